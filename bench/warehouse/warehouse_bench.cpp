// The warehouse track built headless, whole build order with the hall, its racks, the dock and
// both bays, first with cold caches and then warm (target: under 1.5 s each).
//   build/bench/warehouse/warehouse_bench
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_BuildWarehouse(benchmark::State& state) {
    for (auto _ : state) {
        SceneTree tree;
        auto node = TrackSceneLoader::load("scenes/tracks/lagerhalle");
        if (!node) {
            state.SkipWithError("Streckendatei fehlt");
            return;
        }
        auto* t = static_cast<RaceTrack*>(tree.get_root()->add_child(std::move(node)));
        tree.physics_pass();
        tree.physics_pass();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_BuildWarehouse)->Name("lagerhalle_cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWarehouse)->Name("lagerhalle")->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Features::set_headless(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
