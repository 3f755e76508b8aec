// Building a dressed world track headless: loading its scene file and running the whole build
// order with the world's builders, first with cold caches, then warm.
//   build/bench/worlds/world_build_bench
//   QUIMO_BENCH_TRACKS=bauernhof,wueste build/bench/worlds/world_build_bench
#include "bench/support/bench_tracks.h"
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "track/track_scene_loader.h"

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

const bool registered = [] {
    for (const std::string& t : bench_tracks("bauernhof,wueste")) {
        // The first build of the run pays for the tree templates, textures and every other cache.
        benchmark::RegisterBenchmark(("cold/" + t).c_str(), [t](benchmark::State& s) { build(s, t); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("warm/" + t).c_str(), [t](benchmark::State& s) { build(s, t); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    Features::set_headless(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
