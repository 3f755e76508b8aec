// Cost of the skid-mark layer with a full ring: one stamp, and one stamp followed by the bounds
// query the renderer makes every frame.
#include "vehicle/skid_marks.h"

#include <benchmark/benchmark.h>

namespace {

void fill(SkidMarks& marks) {
    for (int i = 0; i < SkidMarks::MAX_MARKS; ++i) marks.stamp(Vec3(i * 0.5, 0.04, 0.0), i * 0.01);
}

void BM_Stamp(benchmark::State& state) {
    SkidMarks marks;
    fill(marks);
    double x = 0.0;
    for (auto _ : state) {
        marks.stamp(Vec3(x, 0.04, 1.0), x * 0.01, 0.55);
        x += 0.5;
    }
}
BENCHMARK(BM_Stamp);

void BM_StampAndBounds(benchmark::State& state) {
    SkidMarks marks;
    fill(marks);
    double x = 0.0;
    for (auto _ : state) {
        marks.stamp(Vec3(x, 0.04, 1.0), x * 0.01);
        benchmark::DoNotOptimize(marks.get_aabb());
        x += 0.5;
    }
}
BENCHMARK(BM_StampAndBounds);

}  // namespace

BENCHMARK_MAIN();
