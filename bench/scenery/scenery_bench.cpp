// The scenery library's build costs: every landmark, a scatter's worth of trees and kit props, a
// wheat field, and the place search of a crowd on the racing kit's grandstand.
#include "toolkit/kit.h"
#include "track/crowd.h"
#include "track/forest_trees.h"
#include "track/props.h"

#include <benchmark/benchmark.h>

// Times the construction of scenery with the Google Benchmark library, one kind of work per
// benchmark. Random generators and the grandstand are made before the timed loops, while the built
// pieces are made inside them and passed to DoNotOptimize where a result is returned.
static void BM_AllLandmarks(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& name : Props::LANDMARKS()) benchmark::DoNotOptimize(Props::landmark(name, 1.0));
}
BENCHMARK(BM_AllLandmarks)->Unit(benchmark::kMillisecond);

static void BM_HundredTrees(benchmark::State& state) {
    Rng rng(7);
    // The index runs 0 to 6, so KINDS needs at least seven entries; of 100 trees, kinds 0 and 1
    // get 15 and the other five 14.
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(ForestTrees::create(ForestTrees::KINDS()[size_t(i % 7)], 8.0, rng));
}
BENCHMARK(BM_HundredTrees)->Unit(benchmark::kMillisecond);

static void BM_HundredKitProps(benchmark::State& state) {
    const char* words[] = {"rock", "bush", "log", "house", "farm", "container", "parked", "cactus", "ruin", "cow"};
    Rng rng(7);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(Props::kit_scenery(words[i % 10], 1.0, rng));
}
BENCHMARK(BM_HundredKitProps)->Unit(benchmark::kMillisecond);

static void BM_WheatField(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh parent per iteration keeps fields from piling up; its destruction is timed too.
        Node3D holder;
        Props::Wheat::field(&holder, Vec2(38, 32), 41);
    }
}
BENCHMARK(BM_WheatField)->Unit(benchmark::kMillisecond);

static void BM_GrandstandPlaces(benchmark::State& state) {
    auto stand = Kit::spawn("grandStand", 8.0);
    Rng shuffle(1);
    for (auto _ : state) benchmark::DoNotOptimize(Crowd::stand_spots(stand.get(), 30, false, shuffle));
}
BENCHMARK(BM_GrandstandPlaces)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
