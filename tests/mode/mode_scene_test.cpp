// A car taken out of its race or battle before the scene goes outlives the scene's records: none
// of its signals may still reach the scene (its racers, fighters, cameras, views), and emitting
// every one of them afterwards touches nothing that is gone.
#include "battle/arenas/arena_types.h"
#include "battle/battle_controller.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "tests/race/race_fixture.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

struct CarSignal {
    const char* name;
    std::function<int(ArcadeCar&)> connections;
    std::function<void(ArcadeCar&)> emit;
};

template <class... Args, class... Values>
CarSignal car_signal(const char* name, Signal<Args...> ArcadeCar::*signal, Values... values) {
    return {name, [signal](ArcadeCar& c) { return (c.*signal).get_connection_count(); },
            [signal, values...](ArcadeCar& c) { (c.*signal).emit(values...); }};
}

// Every signal through which a car reports to its mode.
std::vector<CarSignal> car_signals() {
    return {car_signal("respawn_requested", &ArcadeCar::respawn_requested),
            car_signal("fired", &ArcadeCar::fired),
            car_signal("drone_launched", &ArcadeCar::drone_launched),
            car_signal("bomb_thrown", &ArcadeCar::bomb_thrown, true),
            car_signal("special_used", &ArcadeCar::special_used, std::string("magnet")),
            car_signal("screen_tint", &ArcadeCar::screen_tint, Color(1, 0, 0), 0.5),
            car_signal("fell_out", &ArcadeCar::fell_out),
            car_signal("hit_taken", &ArcadeCar::hit_taken),
            car_signal("hit_by", &ArcadeCar::hit_by, static_cast<ArcadeCar*>(nullptr)),
            car_signal("landed", &ArcadeCar::landed, 1.0)};
}

// A race of one player and two AI drivers; takes car `index` out of the scene, then frees it.
std::unique_ptr<Node> outlive_race(int index) {
    std::unique_ptr<Node> kept;
    Race race("level1", 2, 1);
    race.frames(2);
    ArcadeCar* car = race.racer(index).car;
    kept = race.race->world->remove_child(car);
    return kept;
}

// A battle of one player and two AI opponents, the same way.
std::unique_ptr<Node> outlive_battle(int index) {
    Features::set_headless(true);
    ArenaTypes::install();
    Game& game = Game::instance();
    game.arena_index = 0;
    game.opponents = 2;
    Controls::instance().players = {"keyboard"};
    std::unique_ptr<Node> kept;
    {
        SceneTree tree;
        auto scene = std::make_unique<BattleController>();
        BattleController* battle = scene.get();
        battle->seed = 5;
        tree.get_root()->add_child(std::move(scene));
        for (int i = 0; i < 2; ++i) {
            tree.process_pass(SceneTree::PHYSICS_STEP);
            tree.physics_pass();
            tree.end_of_frame();
        }
        kept = battle->world->remove_child(battle->_fighters[size_t(index)]->car);
    }
    Controls::instance().players.clear();
    game.opponents = 0;
    return kept;
}

}  // namespace

TEST(ModeScene, ACarOutlivingItsSceneReachesNothingOfIt) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Node>()> make;
    };
    // AI drivers come first in both modes, the player last.
    const Case cases[] = {
        {"race, player", [] { return outlive_race(2); }},
        {"race, AI driver", [] { return outlive_race(0); }},
        {"battle, player", [] { return outlive_battle(2); }},
        {"battle, AI opponent", [] { return outlive_battle(0); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Node> kept = c.make();
        auto* car = dynamic_cast<ArcadeCar*>(kept.get());
        ASSERT_TRUE(car) << c.what;
        for (const CarSignal& s : car_signals()) {
            EXPECT_EQ(s.connections(*car), 0) << c.what << ": " << s.name << " still reaches the freed scene";
            s.emit(*car);
        }
    }
}
