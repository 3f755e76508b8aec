/*
 * Sets up and drives a run in one of four ways: a live window, a timed measurement, pictures
 * written to files, or no drawing at all. choose() settles the flags for drawing, pictures and
 * self-driving, open() builds window, renderer, sound and input from them, and then play(),
 * measure() or run() steps the loop. The order matters, since open() relies on the flags and
 * render() on the window and renderer that open() makes.
 */
#include "tools/drive/mode_display.h"

#include "core/input/controls.h"
#include "core/audio/sfx.h"
#include "engine/audio/audio_server.h"
#include "engine/core/clock.h"
#include "engine/core/features.h"
#include "engine/input/input.h"
#include "engine/input/scene_input.h"
#include "engine/ui/gui.h"
#include "tools/drive/drive_options.h"

#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

void ModeDisplay::choose(bool headless, double& seconds) {
    pictures = !screenshot.empty();
    draw = !headless || pictures;
    self_driving = headless || pictures || stats;
    // A negative length means none was given: a picture run then lasts until the last picture
    // time, or 8 s without times.
    if (pictures && seconds < 0.0) seconds = shot_times.empty() ? 8.0 : shot_times.back();
    set_drawing(draw, pictures);
}

void ModeDisplay::set_drawing(bool draw, bool offscreen) {
    Features::set_headless(!draw);
    Features::set_never_draws(!draw);
    // The offscreen driver is chosen only when the environment names neither a driver nor an X11
    // or Wayland display, so an explicit choice stands. SDL reads the variable when its video
    // starts, so this has to run first.
    if (offscreen && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

bool ModeDisplay::open(MainLoop& loop, const char* title, int width, int height) {
    loop.set_headless(!draw);
    if (draw) {
        Window::Options wo;
        wo.title = title;
        wo.width = width;
        wo.height = height;
        wo.hidden = pictures;
        wo.vsync = !pictures;
        window = Window::create(wo);
        if (!window) return false;
        renderer = GlRenderer::create();
        if (!renderer) return false;
        window->set_swap_late(!pictures && renderer->is_software());
    }
    if (stats) meter.emplace(renderer.get());
    AudioServer::singleton().init(!draw || pictures);
    Sfx::create(loop.tree());
    // self_driving is false only when headless, pictures and stats are all off, so `draw` was true
    // and `window` is set here.
    if (!self_driving) {
        Input& input = Input::singleton();
        input.open();
        input.set_window(window->handle());
        input.set_other_event_handler([&loop](const SDL_Event& event) {
            if (event.type == SDL_QUIT) loop.quit(0);
        });
        SceneInput::attach(input, loop);
        Controls::instance().start();
    }
    return true;
}

void ModeDisplay::render(MainLoop& loop, double fraction) {
    renderer->present_when_drawing(window.get());
    const glm::ivec2 size = window->get_drawable_size();
    renderer->set_physics_interpolation_fraction(fraction);
    Gui::draw_frame(*renderer, loop.tree(), size);
    if (!pictures) window->swap();
    if (meter) meter->tick();
}

namespace {
// CPU seconds of the whole process (every rasterizer thread counted).
double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}
}  // namespace

int ModeDisplay::measure(MainLoop& loop, double seconds) {
    const double cpu_start = process_cpu_seconds();
    const uint64_t start = Clock::us();
    const uint64_t end = start + uint64_t(std::max(seconds, 1.0) * 1e6);
    uint64_t window_start = start;
    int frames = 0, window_frames = 0;
    double worst = -1.0;
    loop.render = [&](double fraction) {
        render(loop, fraction);
        ++frames;
        ++window_frames;
        const uint64_t now = Clock::us();
        // A window closes on the first frame at or past one second and is divided by its true
        // length: 45 frames in 1.02 s count as 44.1 fps. A partial window at the end is left out
        // of `worst`.
        if (now - window_start >= 1000000) {
            const double fps = window_frames * 1e6 / double(now - window_start);
            // The first second holds the first uploads.
            if (window_start != start && (worst < 0.0 || fps < worst)) worst = fps;
            window_start = now;
            window_frames = 0;
        }
        if (now >= end) loop.quit(0);
    };
    const int rc = loop.run_until_quit();
    const double total = double(Clock::us() - start) / 1e6;
    // CPU time adds up over threads, so it can exceed the time a frame takes: 12 CPU seconds over
    // 600 frames are 20 ms each.
    const double cpu_ms = (process_cpu_seconds() - cpu_start) * 1000.0 / std::max(frames, 1);
    std::printf("Messung: %.1f s, %d Bilder, im Mittel %.1f Bilder/s, schlechteste Sekunde %.1f Bilder/s, "
                "CPU %.0f ms je Bild, Speicher Spitze %.0f MB\n",
                total, frames, total > 0.0 ? frames / total : 0.0, std::max(worst, 0.0), cpu_ms,
                double(process_peak_rss_bytes()) / 1048576.0);
    std::fflush(stdout);
    return rc;
}

int ModeDisplay::play(MainLoop& loop) {
    loop.render = [this, &loop](double fraction) { render(loop, fraction); };
    return loop.run_until_quit();
}

int ModeDisplay::run(MainLoop& loop, int frames, const std::function<void()>& report,
                     const std::function<bool()>& done) {
    const std::function<void(double)> draw_frame = [this, &loop](double fraction) { render(loop, fraction); };
    size_t next_shot = 0;
    for (int f = 1; f <= frames && !loop.should_quit(); ++f) {
        // The frame of the next picture: 2.5 s gives 150, and a single picture without times falls
        // on the last frame. -1000 matches no frame, and it also makes the drawing test below true
        // each time, so a run without pictures draws every frame if it has a renderer.
        const int shot_frame =
            next_shot < shot_times.size()
                ? std::max(1, int(std::lround(shot_times[next_shot] * SceneTree::PHYSICS_TICKS_PER_SECOND)))
                : (pictures && shot_times.empty() ? frames : -1000);
        loop.render = renderer && f + 2 >= shot_frame ? draw_frame : nullptr;
        loop.step(SceneTree::PHYSICS_STEP);
        if (meter && !renderer) meter->tick();
        if (f % (30 * SceneTree::PHYSICS_TICKS_PER_SECOND) == 0) report();
        if (pictures && f == shot_frame) {
            const std::string name = shot_times.empty() ? screenshot : picture_name(screenshot, shot_times[next_shot]);
            auto img = window->read_pixels();
            if (!img || !img->save_png(name)) {
                std::fprintf(stderr, "drive: Bild '%s' nicht geschrieben\n", name.c_str());
                return 3;
            }
            std::printf("drive: %s geschrieben (t=%.2f s)\n", name.c_str(), f * SceneTree::PHYSICS_STEP);
            ++next_shot;
            if (!shot_times.empty() && next_shot >= shot_times.size()) break;
        }
        // done() ends only runs without pictures; with pictures the last one or the frame count
        // does.
        if (!pictures && done()) break;
    }
    return 0;
}
