// One frame of the trophy ceremony with all nine stands filled, headless: the cup, camera and
// spotlights, the confetti, the fireworks schedule and every live shell, spark and fountain.
#include "core/game/game.h"
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "race/trophy_ceremony.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {
int count_nodes(const Node* n) {
    int total = 1;
    for (Node* c : n->get_children()) total += count_nodes(c);
    return total;
}

void BM_CeremonyFrame(benchmark::State& state) {
    Features::set_headless(true);
    SceneTree tree;
    Game::instance().ceremony_podium = {"kart", "racecar", "buggy"};
    auto* c = static_cast<TrophyCeremony*>(tree.get_root()->add_child(std::make_unique<TrophyCeremony>()));
    // Past the intro, with salvos and fountains going.
    for (int i = 0; i < 12 * 60; ++i) {
        tree.process_pass(1.0 / 60.0);
        tree.end_of_frame();
    }
    const double cpu0 = double(std::clock()) / CLOCKS_PER_SEC;
    for (auto _ : state) {
        tree.process_pass(1.0 / 60.0);
        tree.end_of_frame();
    }
    const double per_frame = (double(std::clock()) / CLOCKS_PER_SEC - cpu0) / double(state.iterations());
    state.counters["ms_CPU_je_Bild"] = per_frame * 1000.0;
    state.counters["Knoten"] = count_nodes(c);
    state.SetLabel("9 Tribünen mit Zuschauern, Konfetti, Feuerwerk");
}
BENCHMARK(BM_CeremonyFrame)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
