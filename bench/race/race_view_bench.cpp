// The race scene as a player sees it, on the GL renderer (llvmpipe offscreen, 1280x720): the
// player views at the window's pixels with their HUD and minimap, seven computer drivers, the
// players' cars on the centre line, fixed 60 Hz steps and one drawn frame per step, each ending in
// glFinish. Reports frames per second (wall clock, so a busy machine reads low), the process's CPU
// milliseconds per frame (every rasterizer thread counted: steadier on a shared machine) and the
// main thread's own (the frame build and the driver's vertex work, which no raster thread shares), the
// passes' milliseconds (a second run, each pass ended by glFinish; `ms_Bild` is the whole of the
// views and the main world, `ms_Oberflaeche` the window's 2D layer), the triangles the views drew,
// the samples written (every pass, overdraw included) and the resident and peak memory.
//   build/bench/race/race_view_bench [--benchmark_filter=bauernhof]
//   QUIMO_BENCH_TRACKS=bauernhof,suedsee build/bench/race/race_view_bench
// QUIMO_BENCH_AS_GPU=1 draws as on a GPU (the views multisampled, no edge filter), to compare.
// QUIMO_BENCH_VEHICLE=ID gives the players that vehicle (the racing car unless set).
// QUIMO_BENCH_BREAKDOWN=N prints the N surfaces of the player views that hand the most triangles
// to the driver in the timed frames.
// QUIMO_BENCH_AB=NAME flips a renderer switch frame by frame in 2x120 more frames and reports the
// main thread's and the process's CPU with it on and off (`ab_on_main_ms`, `ab_off_main_ms`,
// `ab_on_cpu_ms`, `ab_off_cpu_ms`, wall clock `ab_on_ms`, `ab_off_ms`; bench/support/renderer_ab.h).
// QUIMO_BENCH_WARM_UP=N starts the timed frames after N frames instead of 150 (the start phase:
// a few, as the first frames build programs).
// QUIMO_BENCH_NO_HUD=1 lays the views' HUD out as ever but leaves it out of their pictures: the
// difference in the views' passes is what drawing the HUD into them costs.
#include "bench/support/frame_breakdown.h"
#include "bench/support/offscreen_gl.h"
#include "bench/support/renderer_ab.h"
#include "core/game/highscores.h"
#include "engine/core/features.h"
#include "engine/render/frame_stats.h"
#include "engine/render/pass_timer.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/main_loop.h"
#include "engine/ui/canvas_commands.h"
#include "engine/ui/gui.h"
#include "hud/hi_res_view.h"
#include "race/race_controller.h"
#include "tools/drive/race_starter.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr int WARM_UP_FRAMES = 150;  // uploads, the start lights, the field gets going
constexpr int FRAMES = 120;

int warm_up_frames() {
    const char* e = std::getenv("QUIMO_BENCH_WARM_UP");
    return e && *e ? std::max(0, std::atoi(e)) : WARM_UP_FRAMES;
}

double cpu_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double process_cpu_seconds() { return cpu_seconds(CLOCK_PROCESS_CPUTIME_ID); }
// This thread's own: the one that builds the frames and hands them to the driver.
double thread_cpu_seconds() { return cpu_seconds(CLOCK_THREAD_CPUTIME_ID); }

struct RaceView {
    OffscreenGl gl{WIDTH, HEIGHT};
    MainLoop loop;
    RaceController* race = nullptr;
    std::unique_ptr<RaceStarter> starter;
    // The timed run: the views and the main world (draw_frame), and the window's 2D layer.
    bool timing = false;
    double frame_ms = 0.0, gui_ms = 0.0, frame_cpu_ms = 0.0, gui_cpu_ms = 0.0;
    // Samples that passed the depth test in the timed frames (shadow maps, views, window), counted
    // by the driver: what the rasterizer wrote, overdraw included.
    double samples = 0.0;
    unsigned samples_query = 0;

    bool no_hud = false;

    RaceView(const std::string& track, int players) {
        if (!gl.renderer) return;
        if (const char* e = std::getenv("QUIMO_BENCH_NO_HUD"); e && *e == '1') no_hud = true;
        if (const char* e = std::getenv("QUIMO_BENCH_AS_GPU"); e && *e == '1') gl.renderer->set_software(false);
        Features::set_headless(false);
        Highscores::instance().path =
            (std::filesystem::temp_directory_path() / ("quimo_race_view_bench_" + std::to_string(::getpid())) /
             "highscores.cfg")
                .string();
        ArcadeCar::register_scene();
        RaceController::register_scene();
        TrackSceneLoader::install();
        HiResView::display_scale = 1.0;
        RaceChoices c;
        c.track = track;
        c.opponents = 8 - players;
        c.players = players;
        c.self_driving = true;
        if (const char* v = std::getenv("QUIMO_BENCH_VEHICLE"); v && *v) c.vehicle = v;
        c.seed = 5;
        starter = std::make_unique<RaceStarter>(c);
        race = starter->race;
        loop.tree().change_scene_to_node(std::move(starter->scene));
        loop.step(0.0);
        if (!race->track) {
            race = nullptr;
            return;
        }
        starter->bind_pilots();
        loop.render = [this](double fraction) {
            const glm::ivec2 size(WIDTH, HEIGHT);
            gl.renderer->set_physics_interpolation_fraction(fraction);
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = process_cpu_seconds();
            if (timing) {
                if (!samples_query) glGenQueries(1, &samples_query);
                glBeginQuery(GL_SAMPLES_PASSED, samples_query);
            }
            gl.renderer->draw_frame(loop.tree(), size);
            if (timing) glFinish();
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = process_cpu_seconds();
            if (Gui* gui = Gui::find(loop.tree())) gui->draw(*gl.renderer, size);
            if (no_hud)
                for (SubViewport* vp : SubViewport::get_viewports(&loop.tree())) vp->get_canvas().clear();
            glFinish();
            if (!timing) return;
            glEndQuery(GL_SAMPLES_PASSED);
            GLuint64 passed = 0;
            glGetQueryObjectui64v(samples_query, GL_QUERY_RESULT, &passed);
            samples += double(passed);
            frame_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
            gui_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
            frame_cpu_ms += (c1 - c0) * 1000.0;
            gui_cpu_ms += (process_cpu_seconds() - c1) * 1000.0;
        };
        for (int i = 0; i < warm_up_frames(); ++i) loop.step(SceneTree::PHYSICS_STEP);
    }
    ~RaceView() {
        loop.tree().change_scene_to_node(nullptr);
        loop.step(0.0);
    }
    // The triangles (scene and shadow map) and draw calls of the views drawn in the last frame.
    void tally(double& scene, double& shadow, double& calls, double& shadow_calls) {
        const RenderFrame::Stats& s = gl.renderer->get_drawn_stats();
        scene += double(s.triangles - s.triangles_left_out);
        shadow += double(s.shadow_triangles);
        calls += s.draw_calls;
        shadow_calls += s.shadow_draw_calls;
    }
};

void BM_RaceView(benchmark::State& state, const std::string& track, int players) {
    RaceView view(track, players);
    if (!view.gl.renderer) return state.SkipWithError("kein GL-Fenster");
    if (!view.race) return state.SkipWithError("Strecke nicht ladbar");
    GlRenderer& r = *view.gl.renderer;
    double wall = 0.0, cpu = 0.0, main_cpu = 0.0, triangles = 0.0, shadow_triangles = 0.0, calls = 0.0, shadow_calls = 0.0;
    const size_t rows = breakdown_rows();
    Breakdown breakdown;
    double passes[PassTimer::PASS_COUNT] = {};
    int frames = 0, timed = 0;
    for (auto _ : state) {
        // Frames as they run, then the same number with every pass timed on its own.
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = process_cpu_seconds(), m0 = thread_cpu_seconds();
        for (int i = 0; i < FRAMES; ++i) view.loop.step(SceneTree::PHYSICS_STEP);
        cpu += process_cpu_seconds() - c0;
        main_cpu += thread_cpu_seconds() - m0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        frames += FRAMES;
        state.PauseTiming();
        r.pass_timer().set_mode(PassTimer::Mode::FINISH);
        view.timing = true;
        if (rows) {
            r.set_tally_batches(true);
            r.viewport_drawn = [&breakdown](const SubViewport&, const RenderFrame& f) { breakdown.add(f); };
        }
        for (int i = 0; i < FRAMES / 4; ++i) {
            view.loop.step(SceneTree::PHYSICS_STEP);
            for (int p = 0; p < PassTimer::PASS_COUNT; ++p) passes[p] += r.pass_timer().ms(PassTimer::Pass(p));
            view.tally(triangles, shadow_triangles, calls, shadow_calls);
            ++timed;
        }
        r.pass_timer().set_mode(PassTimer::Mode::OFF);
        r.set_tally_batches(false);
        r.viewport_drawn = nullptr;
        view.timing = false;
        state.ResumeTiming();
    }
    state.counters["fps"] = frames / std::max(wall, 1e-9);
    state.counters["cpu_ms"] = cpu * 1000.0 / std::max(frames, 1);
    state.counters["main_cpu_ms"] = main_cpu * 1000.0 / std::max(frames, 1);
    for (int p = 0; p < PassTimer::PASS_COUNT; ++p)
        state.counters[std::string("ms_") + PassTimer::name(PassTimer::Pass(p))] = passes[p] / std::max(timed, 1);
    // The views' and the main world's passes are in draw_frame; the rest of it is their HUDs,
    // copies and the CPU's share.
    state.counters["ms_Bild"] = view.frame_ms / std::max(timed, 1);
    state.counters["ms_Oberflaeche"] = view.gui_ms / std::max(timed, 1);
    state.counters["cpu_ms_Bild"] = view.frame_cpu_ms / std::max(timed, 1);
    state.counters["cpu_ms_Oberflaeche"] = view.gui_cpu_ms / std::max(timed, 1);
    state.counters["samples"] = view.samples / std::max(timed, 1);
    state.counters["triangles"] = triangles / std::max(timed, 1);
    state.counters["shadow_triangles"] = shadow_triangles / std::max(timed, 1);
    state.counters["draw_calls"] = calls / std::max(timed, 1);
    state.counters["shadow_draw_calls"] = shadow_calls / std::max(timed, 1);
    if (rows) {
        breakdown.print(track + (players == 2 ? " (2 Spieler)" : ""), rows, timed);
        std::fflush(stdout);
    }
    if (const auto flip = renderer_ab_switch()) {
        renderer_ab_counters(state, renderer_ab_frames(r, view.loop, flip, FRAMES));
    }
    state.counters["rss_mb"] = double(process_rss_bytes()) / 1048576.0;
    state.counters["peak_mb"] = double(process_peak_rss_bytes()) / 1048576.0;
    state.SetLabel(players == 2 ? "2 Spieler" : "1 Spieler");
}

const bool registered = [] {
    for (const std::string& t : bench_tracks("bauernhof,suedsee")) {
        benchmark::RegisterBenchmark(("race_view/" + t).c_str(), BM_RaceView, t, 1)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("race_view_split/" + t).c_str(), BM_RaceView, t, 2)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
