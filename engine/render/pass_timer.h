#pragma once
// Times the GL renderer's passes. With queries, GL timer queries are read back a few frames later
// so the CPU never waits for them; with finish, every pass ends in glFinish and is timed on the
// CPU clock (exact on a software rasterizer, where queries only see the command stream).
#include <array>
#include <cstddef>
#include <cstdint>

class PassTimer {
public:
    enum Pass { SHADOW, SCENE, GLOW, POST, PASS_COUNT };
    enum class Mode { OFF, QUERIES, FINISH };
    static const char* name(Pass pass);  // short German label

    ~PassTimer();
    // Needs a current context; QUERIES falls back to FINISH without timer queries.
    void set_mode(Mode mode);
    Mode mode() const { return _mode; }

    void begin(Pass pass);
    void end();
    // Closes the frame; collects the results that are ready.
    void end_frame();
    // Milliseconds of the last measured frame (0 when not measured).
    double ms(Pass pass) const { return _ms[size_t(pass)]; }
    double total_ms() const;

private:
    static constexpr int RING = 4;
    Mode _mode = Mode::OFF;
    bool _have_queries = false;
    unsigned _queries[RING][PASS_COUNT] = {};
    bool _issued[RING][PASS_COUNT] = {};
    int _slot = 0;
    int _open = -1;
    int64_t _start_us = 0;
    std::array<double, PASS_COUNT> _ms{};
    std::array<double, PASS_COUNT> _running{};
};
