/*
 * Sums up per-frame timings and turns them into one text line for each window of about a second.
 * tick() adds the renderer's times and, once the window is long enough, prints what line()
 * returns. line() also closes the window: it averages the sums, clears them and starts the next
 * window at the last tick. The destructor prints whatever frames remain.
 */
#include "engine/render/frame_stats.h"

#include "engine/core/clock.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A "VmRSS:   1234 kB" line of /proc/self/status.
size_t status_kb(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    size_t kb = 0, n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        // The colon must follow at once, so a longer field name that merely begins with the key
        // does not match.
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            // strtoull skips the blanks before the number and stops at " kB".
            kb = size_t(std::strtoull(line + n + 1, nullptr, 10));
            break;
        }
    }
    std::fclose(f);
    return kb;
}

}  // namespace

size_t process_rss_bytes() { return status_kb("VmRSS") * 1024; }
size_t process_peak_rss_bytes() { return status_kb("VmHWM") * 1024; }

FrameStatsMeter::FrameStatsMeter(Renderer* renderer, bool finish_passes, std::FILE* out)
    : _renderer(renderer), _out(out) {
    // For a null renderer or one of another kind the cast gives null, and the line goes without
    // GPU times.
    if (auto* gl = dynamic_cast<GlRenderer*>(renderer))
        gl->pass_timer().set_mode(finish_passes ? PassTimer::Mode::FINISH : PassTimer::Mode::QUERIES);
    _window_start = _last_tick = Clock::us();
}

FrameStatsMeter::~FrameStatsMeter() {
    // line() still reads from the renderer, so the renderer must outlive this meter.
    if (_frames > 0) std::fprintf(_out, "%s\n", line().c_str());
}

void FrameStatsMeter::tick() {
    uint64_t now = Clock::us();
    ++_frames;
    ++_frames_total;
    if (auto* gl = dynamic_cast<GlRenderer*>(_renderer)) {
        _cpu_ms += gl->get_cpu_ms();
        // _gpu_ms has five slots, so PASS_COUNT must not exceed five.
        for (int p = 0; p < PassTimer::PASS_COUNT; ++p) _gpu_ms[p] += gl->pass_timer().ms(PassTimer::Pass(p));
    }
    _last_tick = now;
    // Flushed so that the line shows at once even when the output is a pipe or a file.
    if (now - _window_start >= 1000000) std::fprintf(_out, "%s\n", line().c_str()), std::fflush(_out);
}

std::string FrameStatsMeter::line() {
    // Measured up to the last tick, not to now, so idle time after the last frame does not lower
    // the rate: 90 frames in 1.5 s give 60.
    double seconds = double(_last_tick - _window_start) / 1e6;
    // At least 1, so a call without frames divides by one instead of zero.
    int n = std::max(_frames, 1);
    _fps = seconds > 0.0 ? _frames / seconds : 0.0;
    char buf[512];
    int len = std::snprintf(buf, sizeof buf, "Statistik: %.1f Bilder/s", _fps);
    auto* gl = dynamic_cast<GlRenderer*>(_renderer);
    if (gl) {
        len += std::snprintf(buf + len, sizeof buf - size_t(len), ", CPU %.1f ms, %zu Texturen, %zu Netze", _cpu_ms / n,
                             gl->cached_texture_count(), gl->cached_mesh_count());
        if (gl->pass_timer().mode() != PassTimer::Mode::OFF) {
            double total = 0.0;
            for (double v : _gpu_ms) total += v;
            len += std::snprintf(buf + len, sizeof buf - size_t(len), ", GPU %.1f ms (", total / n);
            for (int p = 0; p < PassTimer::PASS_COUNT; ++p)
                len += std::snprintf(buf + len, sizeof buf - size_t(len), "%s%s %.1f", p ? ", " : "",
                                     PassTimer::name(PassTimer::Pass(p)), _gpu_ms[p] / n);
            len += std::snprintf(buf + len, sizeof buf - size_t(len), ")");
        }
    }
    if (_renderer) {
        // These counts are the renderer's current ones, not averages over the window like the
        // times above.
        const RenderFrame::Stats& s = _renderer->get_drawn_stats();
        len += std::snprintf(buf + len, sizeof buf - size_t(len),
                             ", %d Zeichenaufrufe (+%d Schatten), %zu Dreiecke, %d Lichter", s.draw_calls,
                             s.shadow_draw_calls, s.triangles, s.lights);
    }
    std::snprintf(buf + len, sizeof buf - size_t(len), ", Speicher %.0f MB (Spitze %.0f MB)",
                  double(process_rss_bytes()) / 1048576.0, double(process_peak_rss_bytes()) / 1048576.0);
    // A second call before the next tick therefore reports 0 frames per second. _frames_total and
    // _fps are kept.
    _frames = 0;
    _cpu_ms = 0.0;
    for (double& v : _gpu_ms) v = 0.0;
    _window_start = _last_tick;
    return buf;
}
