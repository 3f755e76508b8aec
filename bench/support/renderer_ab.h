#pragma once
// A renderer switch flipped frame by frame within one run, for the drawing benchmarks:
// QUIMO_BENCH_AB=copy_merging, run_culling, see_through, canvas_pictures, part_cap or shadow_parts
// (none shows the halves' own difference) runs 2xN more frames, the switch on in half of them and
// off in the other half in a shuffled order (the same every run), and gives the main thread's and
// the process's CPU milliseconds a frame for each, and the wall clock's (waits cost no CPU). On a
// shared machine two runs often differ by more than a lever's effect, while frames of one run side
// by side see the same load.
#include "engine/render/gl_renderer.h"
#include "engine/scene/main_loop.h"
#include "engine/ui/canvas_commands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The switch QUIMO_BENCH_AB names, or none.
inline std::function<void(GlRenderer&, bool)> renderer_ab_switch() {
    const char* e = std::getenv("QUIMO_BENCH_AB");
    const std::string name = e ? e : "";
    if (name == "copy_merging") return [](GlRenderer& r, bool on) { r.set_copy_merging(on); };
    if (name == "run_culling") return [](GlRenderer& r, bool on) { r.set_run_culling(on); };
    if (name == "see_through") return [](GlRenderer& r, bool on) { r.set_see_through_joining(on); };
    if (name == "canvas_pictures") return [](GlRenderer&, bool on) { CanvasCommands::set_pictures_placed(on); };
    if (name == "part_cap") return [](GlRenderer& r, bool on) { r.set_part_cap(on); };
    if (name == "shadow_parts") return [](GlRenderer& r, bool on) { r.set_shadow_parts(on); };
    if (name == "none") return [](GlRenderer&, bool) {};
    return nullptr;
}

// Milliseconds a frame with the switch on and off: the main thread's CPU, the whole process's
// (every raster thread counted) and the wall clock's. The switch is left on.
struct RendererAb {
    double on_main = 0.0, off_main = 0.0, on_cpu = 0.0, off_cpu = 0.0, on_wall = 0.0, off_wall = 0.0;
};

inline RendererAb renderer_ab_frames(GlRenderer& renderer, MainLoop& loop,
                                     const std::function<void(GlRenderer&, bool)>& flip, int frames) {
    auto seconds = [](clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    std::vector<bool> order(size_t(2 * frames), false);
    std::fill(order.begin(), order.begin() + frames, true);
    std::mt19937 rng(7);
    std::shuffle(order.begin(), order.end(), rng);
    double main[2] = {0.0, 0.0}, cpu[2] = {0.0, 0.0}, wall[2] = {0.0, 0.0};
    for (const bool on : order) {
        flip(renderer, on);
        const double t0 = seconds(CLOCK_THREAD_CPUTIME_ID), c0 = seconds(CLOCK_PROCESS_CPUTIME_ID),
                     w0 = seconds(CLOCK_MONOTONIC);
        loop.step(SceneTree::PHYSICS_STEP);
        main[on ? 1 : 0] += seconds(CLOCK_THREAD_CPUTIME_ID) - t0;
        cpu[on ? 1 : 0] += seconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
        wall[on ? 1 : 0] += seconds(CLOCK_MONOTONIC) - w0;
    }
    flip(renderer, true);
    const double k = 1000.0 / frames;
    return {main[1] * k, main[0] * k, cpu[1] * k, cpu[0] * k, wall[1] * k, wall[0] * k};
}

// The halves' figures as the benchmark's counters.
inline void renderer_ab_counters(benchmark::State& state, const RendererAb& ab) {
    state.counters["ab_on_main_ms"] = ab.on_main;
    state.counters["ab_off_main_ms"] = ab.off_main;
    state.counters["ab_on_cpu_ms"] = ab.on_cpu;
    state.counters["ab_off_cpu_ms"] = ab.off_cpu;
    state.counters["ab_on_ms"] = ab.on_wall;
    state.counters["ab_off_ms"] = ab.off_wall;
}
