// An 8-fighter balloon battle in the colosseum, headless: one whole second of it (60 frames of the
// cars' input, the arena autopilots, balloons, rules, HUD and physics). A fight that ends early is
// started afresh outside the timing.
#include "battle/arenas/arena_types.h"
#include "battle/battle_controller.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/arcade_car.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct BenchBattle {
    SceneTree tree;
    BattleController* battle = nullptr;

    BenchBattle() {
        Features::set_headless(true);
        ArenaTypes::install();
        Game& game = Game::instance();
        game.arena_index = 0;
        game.battle_mode = "balloons";
        game.opponents = 7;
        Controls::instance().players = {"keyboard"};
        auto scene = std::make_unique<BattleController>();
        battle = scene.get();
        battle->seed = 5;
        tree.get_root()->add_child(std::move(scene));
        for (int i = 0; i < 4 * 60; ++i) frame();  // past the countdown
    }
    void frame() {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
    }
};

// With `items` the cars' item waits count in the battle's own time, as in a battle played at real
// speed: the autopilots fire rockets and drop bombs, which explode and knock cars about. Without,
// the waits run on the wall clock and the fast headless battle hardly uses an item.
void battle_seconds(benchmark::State& state, bool items) {
    auto b = std::make_unique<BenchBattle>();
    SceneTree* tree = &b->tree;
    if (items) ArcadeCar::clock_seconds = [&tree] { return double(tree->get_physics_frames()) * SceneTree::PHYSICS_STEP; };
    for (auto _ : state) {
        if (b->battle->_state == BattleController::State::RESULTS) {
            state.PauseTiming();
            b.reset();
            b = std::make_unique<BenchBattle>();
            tree = &b->tree;
            state.ResumeTiming();
        }
        for (int i = 0; i < 60; ++i) b->frame();
    }
    ArcadeCar::clock_seconds = nullptr;
}

void BM_BattleSecond(benchmark::State& state) { battle_seconds(state, false); }
BENCHMARK(BM_BattleSecond)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BattleSecondWithItems(benchmark::State& state) { battle_seconds(state, true); }
BENCHMARK(BM_BattleSecondWithItems)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
BENCHMARK_MAIN();
