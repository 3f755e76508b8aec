// The track's hot queries on the first track's centre line: transform_at is asked by every car,
// AI driver and item on every physics step (target well under 200 ns).
#include "engine/core/rng.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Loads the scene on the first call and keeps it in a static, so the benchmarks share one track
// and a change made by one stays visible to the next. The result is null if the scene's root is no
// RaceTrack, which callers must check.
RaceTrack* teststrecke() {
    static std::unique_ptr<Node> scene = [] {
        auto s = TrackSceneLoader::load("scenes/tracks/teststrecke");
        if (auto* t = cast<RaceTrack>(s.get())) t->bind_nodes();
        return s;
    }();
    return cast<RaceTrack>(scene.get());
}

// The fixed seed gives the same queries in each run. For a length of 1000 they lie between -1000
// and 2000, so about two thirds fall outside the lap.
std::vector<double> offsets(double length) {
    Rng rng(5);
    std::vector<double> out(4096);
    for (double& o : out) o = rng.randf_range(-length, 2.0 * length);
    return out;
}

void BM_TransformAt(benchmark::State& state) {
    RaceTrack* t = teststrecke();
    if (!t) {
        state.SkipWithError("scenes/tracks/teststrecke fehlt");
        return;
    }
    auto offs = offsets(t->length());
    size_t i = 0;
    for (auto _ : state) {
        // Masking with 4095 wraps the index at the table's 4096 entries: query 4096 reads entry 0
        // again.
        Transform3D f = t->transform_at(offs[i & 4095], (i & 1) ? 1.0 : -1.0, 2.5);
        ++i;
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_TransformAt);

void BM_NearLava(benchmark::State& state) {
    RaceTrack* t = teststrecke();
    if (!t) {
        state.SkipWithError("scenes/tracks/teststrecke fehlt");
        return;
    }
    // This changes the shared track, so the list is cleared again after the loop.
    t->lava = {100.0, 300.0, 500.0};
    auto offs = offsets(t->length());
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(t->near_lava(offs[i++ & 4095], 1.0, 80.0, 22.0));
    t->lava.clear();
}
BENCHMARK(BM_NearLava);

// The full polyline search that finish_offset and closest-offset users pay.
void BM_ClosestOffset(benchmark::State& state) {
    RaceTrack* t = teststrecke();
    if (!t) {
        state.SkipWithError("scenes/tracks/teststrecke fehlt");
        return;
    }
    auto offs = offsets(t->length());
    std::vector<Vec3> points;
    // The points are worked out before timing starts, which leaves only the search in the loop.
    for (double o : offs) points.push_back(t->transform_at(o, 1.0, 4.0).origin);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(t->path->get_curve()->get_closest_offset(points[i++ & 4095]));
}
BENCHMARK(BM_ClosestOffset);

}  // namespace

BENCHMARK_MAIN();
