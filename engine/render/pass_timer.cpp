/*
 * Measures each render pass in milliseconds, either with GL timer queries or with glFinish and the
 * CPU clock. A pass is bracketed by begin() and end(), and end_frame() publishes the figures that
 * ms() and total_ms() return. Queries live in a ring of slots, one per frame, so results are read
 * some frames after they were issued.
 */
#include "engine/render/pass_timer.h"

#include "engine/core/clock.h"

#include <epoxy/gl.h>

const char* PassTimer::name(Pass pass) {
    switch (pass) {
        case SHADOW: return "Schatten";
        case SCENE: return "Szene";
        case GLOW: return "Leuchten";
        case POST: return "Abschluss";
        default: return "?";
    }
}

PassTimer::~PassTimer() {
    if (_have_queries) glDeleteQueries(RING * PASS_COUNT, &_queries[0][0]);
}

void PassTimer::set_mode(Mode mode) {
    if (mode == Mode::QUERIES && !_have_queries) {
        if (epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_timer_query")) {
            glGenQueries(RING * PASS_COUNT, &_queries[0][0]);
            _have_queries = true;
        } else {
            mode = Mode::FINISH;
        }
    }
    // Figures and issued marks of the former mode are dropped, so they do not mix with new ones.
    _mode = mode;
    _ms.fill(0.0);
    _running.fill(0.0);
    for (auto& row : _issued)
        for (bool& b : row) b = false;
}

void PassTimer::begin(Pass pass) {
    // Passes do not nest, as GL allows one active GL_TIME_ELAPSED query: a begin() inside an open
    // pass is ignored, and the next end() closes the outer one.
    if (_mode == Mode::OFF || _open >= 0) return;
    _open = pass;
    if (_mode == Mode::QUERIES) {
        glBeginQuery(GL_TIME_ELAPSED, _queries[_slot][pass]);
    } else {
        // Waits for earlier GL work, which would otherwise be counted in this pass.
        glFinish();
        _start_us = int64_t(Clock::us());
    }
}

void PassTimer::end() {
    if (_open < 0) return;
    if (_mode == Mode::QUERIES) {
        glEndQuery(GL_TIME_ELAPSED);
        _issued[_slot][_open] = true;
    } else if (_mode == Mode::FINISH) {
        glFinish();
        // Added up, so a pass run several times in a frame reports its sum.
        _running[size_t(_open)] += double(int64_t(Clock::us()) - _start_us) / 1000.0;
    }
    _open = -1;
}

void PassTimer::end_frame() {
    if (_mode == Mode::OFF) return;
    // Closes a pass still open, so that its query ends in the slot it began in.
    end();
    if (_mode == Mode::FINISH) {
        _ms = _running;
        _running.fill(0.0);
        return;
    }
    // The oldest slot: its results are most likely ready.
    _slot = (_slot + 1) % RING;
    bool any = false;
    std::array<double, PASS_COUNT> got{};
    for (int p = 0; p < PASS_COUNT; ++p) {
        if (!_issued[_slot][p]) continue;
        GLint ready = 0;
        glGetQueryObjectiv(_queries[_slot][p], GL_QUERY_RESULT_AVAILABLE, &ready);
        if (!ready) continue;
        GLuint64 ns = 0;
        glGetQueryObjectui64v(_queries[_slot][p], GL_QUERY_RESULT, &ns);
        // A result beyond a minute is no timing (seen on software drivers after long pauses).
        got[size_t(p)] = ns < GLuint64(60e9) ? double(ns) / 1e6 : 0.0;
        _issued[_slot][p] = false;
        any = true;
    }
    // Replaced as a whole once any result has arrived, otherwise the last figures stay. With four
    // slots, what frame 0 issued in slot 0 is read at the end of frame 3.
    if (any) _ms = got;
}

double PassTimer::total_ms() const {
    double t = 0.0;
    for (double v : _ms) t += v;
    return t;
}
