// Each battle arena's whole build as the headless server does it when a room opens: the scene
// file loaded and the level built on entering a tree (target under 1 s each).
#include "battle/arenas/arena_types.h"
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "track/track_scene_loader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void build_arena(benchmark::State& state, const std::string& scene) {
    ArenaTypes::install();
    Features::set_headless(true);
    for (auto _ : state) {
        SceneTree tree;
        auto root = TrackSceneLoader::load(scene);
        if (!root) {
            state.SkipWithError((scene + " fehlt").c_str());
            return;
        }
        benchmark::DoNotOptimize(tree.get_root()->add_child(std::move(root)));
    }
}

void BM_BuildKolosseum(benchmark::State& state) { build_arena(state, "scenes/arenas/kolosseum"); }
void BM_BuildVulkankrater(benchmark::State& state) { build_arena(state, "scenes/arenas/vulkankrater"); }
void BM_BuildHafenbecken(benchmark::State& state) { build_arena(state, "scenes/arenas/hafenbecken"); }

BENCHMARK(BM_BuildKolosseum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildVulkankrater)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildHafenbecken)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
