// Building a dressed track headless, from loading its scene file through the whole build order
// with every world builder: the first build with cold caches, then warm ones.
//   build/bench/track/track_build_bench
//   QUIMO_BENCH_TRACKS=suedsee,hafen build/bench/track/track_build_bench
#include "bench/support/bench_tracks.h"
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "track/track_scene_loader.h"
#include "worlds/common/world_builders.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void build(benchmark::State& state, const std::string& track) {
    for (auto _ : state) {
        SceneTree tree;
        auto node = TrackSceneLoader::load("scenes/tracks/" + track);
        if (!node) {
            state.SkipWithError(("Strecke fehlt: " + track).c_str());
            return;
        }
        benchmark::DoNotOptimize(tree.get_root()->add_child(std::move(node)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    Features::set_headless(true);
    WorldBuilders::install();
    for (const std::string& t : bench_tracks("suedsee")) {
        benchmark::RegisterBenchmark(("cold/" + t).c_str(), [t](benchmark::State& s) { build(s, t); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("warm/" + t).c_str(), [t](benchmark::State& s) { build(s, t); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
