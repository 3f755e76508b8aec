// An 8-car race on a dressed track, headless: one physics step, one whole frame (the cars'
// input, the autopilots, the race rules and one physics step: a 60th of a simulated second), and
// the race controller's own frame (rules, places, catch-up, HUD texts).
#include "core/game/highscores.h"
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "engine/render/cpu_particles_3d.h"
#include "race/race_controller.h"
#include "race/race_weather.h"
#include "tools/drive/race_starter.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct BenchRace {
    SceneTree tree;
    std::unique_ptr<RaceStarter> starter;
    RaceController* race = nullptr;

    BenchRace() {
        Features::set_headless(true);
        // A finish writes records: never into the user's own file.
        Highscores::instance().path =
            (std::filesystem::temp_directory_path() / ("quimo_race_bench_" + std::to_string(::getpid())) / "highscores.cfg")
                .string();
        RaceChoices c;
        c.track = "bauernhof";
        c.opponents = 7;
        c.self_driving = true;
        c.seed = 5;
        starter = std::make_unique<RaceStarter>(c);
        race = starter->race;
        tree.get_root()->add_child(std::move(starter->scene));
        starter->bind_pilots();
        // Past the start, the field spread out.
        for (int i = 0; i < 10 * 60; ++i) frame();
    }
    void frame() {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
    }
};

double cpu_seconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

void BM_RacePhysicsStep(benchmark::State& state) {
    BenchRace r;
    if (!r.race->track) return state.SkipWithError("Strecke nicht ladbar");
    for (auto _ : state) r.tree.physics_pass();
    state.SetLabel("8 Wagen");
}
BENCHMARK(BM_RacePhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_RaceFrame(benchmark::State& state) {
    BenchRace r;
    if (!r.race->track) return state.SkipWithError("Strecke nicht ladbar");
    const double cpu0 = cpu_seconds();
    for (auto _ : state) r.frame();
    const double per_frame = (cpu_seconds() - cpu0) / double(state.iterations());
    state.counters["ms_CPU_je_Sim_Sekunde"] = per_frame * 1000.0 * SceneTree::PHYSICS_TICKS_PER_SECOND;
    state.SetLabel("8 Wagen, Regeln, Autopiloten, Physik");
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond);

void BM_RaceControllerFrame(benchmark::State& state) {
    BenchRace r;
    if (!r.race->track) return state.SkipWithError("Strecke nicht ladbar");
    for (auto _ : state) r.race->step_frame(SceneTree::PHYSICS_STEP);
    state.SetLabel("8 Wagen");
}
BENCHMARK(BM_RaceControllerFrame)->Unit(benchmark::kMicrosecond);

// One frame of one player's weather (the heaviest kind is the rain's 1400 streaks).
void BM_RaceWeatherFrame(benchmark::State& state) {
    static const char* const KINDS[] = {"snow", "rain", "ash", "leaves", "sparkle"};
    const char* kind = KINDS[state.range(0)];
    SceneTree tree;
    CpuParticles3D* weather = tree.get_root()->add_child(RaceWeather::make(kind, false));
    weather->advance(0.0);
    for (auto _ : state) {
        weather->translate(Vec3(0.0, 0.0, -0.6));  // the camera at 130 km/h
        weather->advance(SceneTree::PHYSICS_STEP);
    }
    state.SetLabel(kind);
}
BENCHMARK(BM_RaceWeatherFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
