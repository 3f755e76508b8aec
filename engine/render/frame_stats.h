#pragma once
// Frame statistics for the tools: frames per second over the last second, CPU and GPU time per
// frame, draw calls, triangles, lights and the process's memory, printed as one line a second.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class Renderer;

// Resident memory of this process in bytes (0 where /proc is missing).
size_t process_rss_bytes();
size_t process_peak_rss_bytes();

class FrameStatsMeter {
public:
    // A GL renderer gets its pass timer switched on (finish mode: exact on llvmpipe, but the frames
    // no longer overlap; queries otherwise).
    explicit FrameStatsMeter(Renderer* renderer, bool finish_passes = false, std::FILE* out = stdout);
    // Prints the frames since the last line (a short run still gets one).
    ~FrameStatsMeter();
    // Once after each frame; prints once a second.
    void tick();
    // The line for the frames since the last print (also used at the end of a run).
    std::string line();
    int frames_total() const { return _frames_total; }
    double fps() const { return _fps; }

private:
    Renderer* _renderer;
    std::FILE* _out;
    uint64_t _window_start = 0;
    uint64_t _last_tick = 0;
    int _frames = 0;
    int _frames_total = 0;
    double _fps = 0.0;
    double _cpu_ms = 0.0;
    double _gpu_ms[5] = {0, 0, 0, 0, 0};
};
