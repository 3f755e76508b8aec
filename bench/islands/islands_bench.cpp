// Building the volcano, snow and jungle tracks headless, dressed: load the scene file, run the
// whole build order as the track enters the tree, and the two physics steps after which the
// road-gap patches land. Target: each under 1.5 s. The first run of each pays for the caches.
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void build(benchmark::State& state, const std::string& base) {
    Features::set_headless(true);
    for (auto _ : state) {
        SceneTree tree;
        auto node = TrackSceneLoader::load("scenes/tracks/" + base);
        if (!node) {
            state.SkipWithError("Strecke fehlt");
            return;
        }
        Node* track = tree.get_root()->add_child(std::move(node));
        tree.physics_pass();
        tree.physics_pass();
        benchmark::DoNotOptimize(track);
    }
}

void BM_BuildVulkan(benchmark::State& s) { build(s, "vulkan"); }
void BM_BuildSchnee(benchmark::State& s) { build(s, "schnee"); }
void BM_BuildDschungel(benchmark::State& s) { build(s, "dschungel"); }
BENCHMARK(BM_BuildVulkan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildSchnee)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildDschungel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
