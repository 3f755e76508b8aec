// Frames per second of a dressed track on the GL renderer (llvmpipe offscreen, 1280x720): seven
// autopilot cars and one standing player car, the chase camera behind the middle of the grid, the
// same fixed path every run (fixed seed, fixed 60 Hz steps). Each frame ends in glFinish, so a
// frame's time is the whole of its GPU work. A second run times each pass on its own; a third puts
// a chase-camera view every 10 m round the lap, both ways, and reports the most draw calls seen.
//   build/bench/render/track_frame_bench [--benchmark_filter=bauernhof]
//   QUIMO_BENCH_TRACKS=vulkan,hafen build/bench/render/track_frame_bench
// QUIMO_BENCH_BREAKDOWN=N prints, after each frames/ run, the N surfaces that hand the most
// triangles to the driver (node, material, copies and triangles per frame in each pass).
#include "bench/support/bench_tracks.h"
#include "bench/support/frame_breakdown.h"
#include "engine/render/frame_stats.h"
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/skeleton_3d.h"
#include "engine/render/window.h"
#include "engine/render/camera_3d.h"
#include "engine/scene/main_loop.h"
#include "track/race_track.h"
#include "tools/drive/watch_scene.h"
#include "vehicle/chase_camera.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr int WARM_UP_FRAMES = 90;  // uploads, and the field gets going
constexpr int FRAMES = 180;         // three seconds of race

struct Stage {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<MainLoop> loop;
    std::string error;
};

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A fresh race on the track, warmed up; null with the reason on failure.
std::unique_ptr<Stage> start(const std::string& track, std::string& error) {
    auto stage = std::make_unique<Stage>();
    if (!bench_window(WIDTH, HEIGHT)) {
        error = "kein OpenGL-Kontext";
        return nullptr;
    }
    stage->renderer = GlRenderer::create();
    if (!stage->renderer) {
        error = "kein GL-Renderer";
        return nullptr;
    }
    stage->loop = std::make_unique<MainLoop>();
    MainLoop& loop = *stage->loop;
    auto scene = std::make_unique<WatchScene>("scenes/tracks/" + track + ".json", "racecar", 1, 7, 1.0, 1);
    WatchScene* w = scene.get();
    if (!w->track) {
        error = "Strecke fehlt: " + track;
        return nullptr;
    }
    w->player_device = "keyboard";
    loop.tree().change_scene_to_node(std::move(scene));
    loop.step(0.0);
    if (w->entries.size() < 4) {
        error = "zu wenige Wagen";
        return nullptr;
    }
    auto* cam = w->create_child<ChaseCamera>();
    cam->make_current();
    cam->set_car(w->entries[3].car);
    GlRenderer* r = stage->renderer.get();
    loop.render = [&loop, r](double) {
        r->draw_world(loop.tree().get_world_3d(), {WIDTH, HEIGHT});
        glFinish();
    };
    for (int i = 0; i < WARM_UP_FRAMES; ++i) loop.step(SceneTree::PHYSICS_STEP);
    return stage;
}

void run(benchmark::State& state, const std::string& track, bool passes) {
    std::string error;
    std::unique_ptr<Stage> stage = start(track, error);
    if (!stage) {
        state.SkipWithError(error.c_str());
        return;
    }
    GlRenderer& r = *stage->renderer;
    if (passes) r.pass_timer().set_mode(PassTimer::Mode::FINISH);
    const size_t rows = passes ? 0 : breakdown_rows();
    r.set_tally_batches(rows > 0);
    Breakdown breakdown;
    double pass_ms[PassTimer::PASS_COUNT] = {};
    double draw_calls = 0, triangles = 0, left_out = 0, shadow_triangles = 0, still_triangles = 0, lights = 0;
    int still_redraws = 0;
    int frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = process_cpu_seconds();
    const uint64_t skinned0 = Skeleton3D::skinning_runs();
    for (auto _ : state) {
        stage->loop->step(SceneTree::PHYSICS_STEP);
        ++frames;
        for (int p = 0; p < PassTimer::PASS_COUNT; ++p) pass_ms[p] += r.pass_timer().ms(PassTimer::Pass(p));
        const RenderFrame::Stats& s = r.get_stats();
        draw_calls += s.draw_calls + s.shadow_draw_calls;
        triangles += double(s.triangles);
        left_out += double(s.triangles_left_out);
        shadow_triangles += double(s.shadow_triangles);
        still_triangles += double(s.still_shadow_triangles);
        still_redraws += s.still_shadow_triangles > 0;
        lights += s.lights;
        if (rows) breakdown.add(r.get_last_frame());
    }
    if (rows) {
        breakdown.print(track, rows);
        std::fflush(stdout);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Wall clock: the rasteriser threads' time is not this thread's CPU time.
    state.counters["fps"] = wall > 0.0 ? frames / wall : 0.0;
    // All threads' CPU time per frame: the work, whatever else runs on the machine.
    state.counters["work_ms"] = (process_cpu_seconds() - c0) * 1000.0 / frames;
    state.counters["draw_calls"] = draw_calls / frames;
    state.counters["triangles"] = triangles / frames;
    state.counters["triangles_left_out"] = left_out / frames;  // of those, outside the view
    state.counters["shadow_triangles"] = shadow_triangles / frames;
    // Into the kept map of still casters, on the frames that draw it anew.
    state.counters["still_triangles"] = still_triangles / frames;
    state.counters["still_redraws"] = still_redraws;
    state.counters["lights"] = lights / frames;
    // Meshes deformed on the CPU (animals, spectators).
    state.counters["skinnings"] = double(Skeleton3D::skinning_runs() - skinned0) / frames;
    state.counters["peak_MB"] = double(process_peak_rss_bytes()) / 1048576.0;
    if (passes)
        for (int p = 0; p < PassTimer::PASS_COUNT; ++p)
            state.counters[std::string(PassTimer::name(PassTimer::Pass(p))) + "_ms"] = pass_ms[p] / frames;
}

// The chase camera's place behind a car on the centre line, at its widest field of view.
void sweep(benchmark::State& state, const std::string& track) {
    std::string error;
    std::unique_ptr<Stage> stage = start(track, error);
    if (!stage) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* w = static_cast<WatchScene*>(stage->loop->tree().get_current_scene());
    RaceTrack* t = w->track;
    auto* cam = w->create_child<Camera3D>("Rundblick");
    cam->set_fov(82.0);
    cam->make_current();
    const GlRenderer& r = *stage->renderer;
    double most = 0, most_scene = 0, where = 0, sum = 0;
    int views = 0;
    for (auto _ : state) {
        for (double dir : {1.0, -1.0})
            for (double d = 0.0; d < t->length(); d += 10.0) {
                const Transform3D pose = t->transform_at(d, dir);
                const Vec3 ahead = normalized(flat(-pose.basis[2]));
                const Vec3 eye = pose.origin - ahead * 7.5 + Vec3(0, 3.2, 0);
                cam->set_transform(Transform3D(basis_looking_at(pose.origin + Vec3(0, 1.2, 0) - eye), eye));
                stage->loop->step(SceneTree::PHYSICS_STEP);
                const RenderFrame::Stats& s = r.get_stats();
                const double calls = s.draw_calls + s.shadow_draw_calls;
                sum += calls;
                ++views;
                if (calls > most) most = calls, where = d * dir;
                most_scene = std::max(most_scene, double(s.draw_calls));
            }
    }
    state.counters["views"] = views;
    state.counters["most_draw_calls"] = most;
    state.counters["most_scene_calls"] = most_scene;
    state.counters["mean_draw_calls"] = views ? sum / views : 0.0;
    state.counters["at_offset"] = where;  // negative: looking the other way round
}

const bool registered = [] {
    for (const std::string& t : bench_tracks("bauernhof,industrie")) {
        benchmark::RegisterBenchmark(("frames/" + t).c_str(), [t](benchmark::State& s) { run(s, t, false); })
            ->Iterations(FRAMES)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("passes/" + t).c_str(), [t](benchmark::State& s) { run(s, t, true); })
            ->Iterations(FRAMES / 2)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("chase_sweep/" + t).c_str(), [t](benchmark::State& s) { sweep(s, t); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
