// Building the development track headless: load the scene file, let the track run its build
// order as it enters the tree, and the two physics steps after which the road-gap patches land.
// Target: the whole build well under a second.
#include "engine/core/features.h"
#include "engine/io/assets.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BuildWerkstatt(benchmark::State& state) {
    Features::set_headless(true);
    const std::string file = Assets::source_folder() + "/tests/fixtures/tracks/werkstatt.json";
    for (auto _ : state) {
        SceneTree tree;
        auto node = TrackSceneLoader::load(file);
        if (!node) {
            state.SkipWithError("werkstatt.json fehlt");
            return;
        }
        Node* track = tree.get_root()->add_child(std::move(node));
        tree.physics_pass();
        tree.physics_pass();
        benchmark::DoNotOptimize(track->get_node_or_null("RoadPatches"));
    }
}
BENCHMARK(BM_BuildWerkstatt)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
