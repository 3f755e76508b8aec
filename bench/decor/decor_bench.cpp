// Building the dressed first track headless: loading the scene file and running the whole build
// order (road furniture, scatter, gantry, paddock), first with cold caches, then warm; and the
// scatter alone.
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "track/decor.h"
#include "track/test_course.h"
#include "track/track_scene_loader.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

TestCourse* build(SceneTree& tree) {
    auto node = TrackSceneLoader::load("scenes/tracks/teststrecke");
    return static_cast<TestCourse*>(tree.get_root()->add_child(std::move(node)));
}

// The first build of the run pays for the tree templates and every other cache.
void BM_DressedFirstTrackCold(benchmark::State& state) {
    for (auto _ : state) {
        SceneTree tree;
        benchmark::DoNotOptimize(build(tree));
    }
}
BENCHMARK(BM_DressedFirstTrackCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DressedFirstTrack(benchmark::State& state) {
    for (auto _ : state) {
        SceneTree tree;
        benchmark::DoNotOptimize(build(tree));
    }
}
BENCHMARK(BM_DressedFirstTrack)->Unit(benchmark::kMillisecond);

void BM_DecorRebuild(benchmark::State& state) {
    SceneTree tree;
    Decor* decor = build(tree)->get_node_as<Decor>("Decor");
    for (auto _ : state) decor->rebuild();
    state.counters["scenery"] = double(decor->placed_scenery().size());
    state.counters["lights"] = double(decor->placed_lights().size());
}
BENCHMARK(BM_DecorRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Features::set_headless(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
