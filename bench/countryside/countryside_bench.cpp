// The mountain pass and the autumn forest built headless, whole build order with the scatter,
// first with cold caches and then warm (target: under 1.5 s each); and the wet-leaf probe a car
// asks on every physics step.
//   build/bench/countryside/countryside_bench
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/countryside/autumn_course.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The tree takes ownership, so the returned pointer is valid only while that tree lives. It is
// null when the scene file cannot be loaded, and callers check for that.
RaceTrack* build(SceneTree& tree, const std::string& base) {
    auto node = TrackSceneLoader::load("scenes/tracks/" + base);
    if (!node) return nullptr;
    return static_cast<RaceTrack*>(tree.get_root()->add_child(std::move(node)));
}

void BM_BuildTrack(benchmark::State& state, const std::string& base) {
    for (auto _ : state) {
        SceneTree tree;
        RaceTrack* t = build(tree, base);
        if (!t) {
            state.SkipWithError("Streckendatei fehlt");
            return;
        }
        // The road-gap patches land after two physics steps, so both passes count as part of the
        // build.
        tree.physics_pass();
        tree.physics_pass();
        benchmark::DoNotOptimize(t);
    }
}
// The cold case has to be registered before the warm one and run a single iteration, as a second
// would already find the caches filled.
BENCHMARK_CAPTURE(BM_BuildTrack, bergpass_cold, std::string("bergpass"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildTrack, bergpass, std::string("bergpass"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildTrack, herbstwald_cold, std::string("herbstwald"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildTrack, herbstwald, std::string("herbstwald"))->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WetLeafProbe(benchmark::State& state) {
    SceneTree tree;
    RaceTrack* t = build(tree, "herbstwald");
    if (!t) {
        state.SkipWithError("Streckendatei fehlt");
        return;
    }
    const double F = t->finish_offset();
    // The span is measured from the finish line, so F is added below: a span from 100 to 160 has
    // its middle at 130 and is probed at F + 130.
    const double mid = 0.5 * (t->wet_leaf_span.x + t->wet_leaf_span.y);
    const Vec3 at = t->transform_at(F + mid, 1.0, -3.0).origin;
    double sum = 0.0;
    // Adding up the results and handing over the sum keeps the compiler from dropping the calls.
    for (auto _ : state) sum += AutumnCourse::wet_leaf_cover_at(at, *t, F);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_WetLeafProbe);

}  // namespace

// Written out instead of BENCHMARK_MAIN so that headless mode is set before any case loads a
// track.
int main(int argc, char** argv) {
    Features::set_headless(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
