// The battle scene in a tree of its own: the line-up it builds, hits in both modes through the
// cars' signals, respawn, the end with its results, and whole battles of autopilots.
#include "battle/arenas/arena_types.h"
#include "battle/arenas/battle_arena.h"
#include "battle/balloons.h"
#include "battle/battle_controller.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/input/touch_controls.h"
#include "engine/core/features.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/render/sub_viewport.h"
#include "items/item_row.h"
#include "engine/scene/scene_tree.h"
#include "engine/input/input.h"
#include "engine/input/key_codes.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/gui.h"
#include "engine/ui/press_guard.h"
#include "engine/ui/label.h"
#include "engine/ui/sub_viewport_container.h"
#include "hud/fit_to_screen.h"
#include "hud/hi_res_view.h"
#include "hud/minimap.h"
#include "toolkit/speedometer.h"
#include "vehicle/arcade_car.h"
#include "vehicle/battle_ai.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Battle {
    SceneTree tree;
    BattleController* bc = nullptr;

    Battle(int arena, const std::string& mode, int opponents, std::vector<std::string> players, bool teams = false,
           uint64_t seed = 11) {
        Features::set_headless(true);
        ArenaTypes::install();
        Game& game = Game::instance();
        game.arena_index = arena;
        game.battle_mode = mode;
        game.battle_teams = teams;
        game.opponents = opponents;
        Controls::instance().players = std::move(players);
        auto scene = std::make_unique<BattleController>();
        bc = scene.get();
        bc->seed = seed;
        tree.get_root()->add_child(std::move(scene));
    }
    ~Battle() {
        Controls::instance().players.clear();
        Game& game = Game::instance();
        game.opponents = 0;
        game.battle_teams = false;
        game.battle_mode = "balloons";
        game.arena_index = 0;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            tree.process_pass(SceneTree::PHYSICS_STEP);
            tree.physics_pass();
            tree.end_of_frame();
        }
    }
    // Children of "World" whose name starts with `name` (siblings get numbered names).
    int world_children(const std::string& name) {
        int n = 0;
        for (Node* c : bc->world->get_children())
            if (c->get_name().rfind(name, 0) == 0 && !c->is_queued_for_deletion()) ++n;
        return n;
    }
    Fighter& f(int i) { return *bc->_fighters[size_t(i)]; }
    std::string label(int i, const char* name) { return f(i).hud->get_node_as<Label>(name)->get_text(); }
};

}  // namespace

TEST(BattleSetUp, OnePlayerGetsOneOpponentWithBalloons) {
    Battle b(0, "balloons", 0, {});
    ASSERT_TRUE(b.bc->arena);
    ASSERT_EQ(b.bc->_fighters.size(), 2u);
    EXPECT_TRUE(b.f(0).is_ai);
    EXPECT_FALSE(b.f(1).is_ai);
    EXPECT_EQ(b.f(1).car->device, "keyboard");
    EXPECT_EQ(b.f(0).team, 1);
    EXPECT_EQ(b.f(1).team, 0);
    EXPECT_FALSE(b.bc->views[1]->is_visible());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(b.f(i).balloons, 3);
        ASSERT_TRUE(b.f(i).balloon_holder);
        EXPECT_EQ(b.f(i).balloon_holder->count(), 3);
        EXPECT_TRUE(b.f(i).car->frozen);
        // On its spawn slot, 1.1 m up.
        const Vec3 spot = b.bc->arena->spawn_transform(i, 2).origin;
        EXPECT_LT(glm::length(b.f(i).car->get_global_position() - (spot + Vec3(0, 1.1, 0))), 0.01);
    }
    EXPECT_EQ(b.f(0).car->autopilot, b.f(0).driver);
    ASSERT_EQ(b.f(0).driver->enemies.size(), 1u);
    EXPECT_EQ(b.f(0).driver->enemies[0].get(), b.f(1).car);
    EXPECT_FALSE(b.bc->_rows.empty());
    b.frames(1);
    EXPECT_EQ(b.label(1, "Lap"), "Ballons: ● ● ● ");
    EXPECT_EQ(b.label(1, "Time"), "3:00");
    EXPECT_EQ(b.bc->countdown_label->get_text(), "3");
}

TEST(BattleSetUp, TeamsAndPointsAndTheClamp) {
    Battle t(1, "points", 0, {"keyboard", "pad:0"}, true);
    ASSERT_EQ(t.bc->_fighters.size(), 3u);
    EXPECT_TRUE(t.bc->_teams);
    EXPECT_EQ(t.f(0).team, 1);
    EXPECT_EQ(t.f(1).team, 0);
    EXPECT_EQ(t.f(2).team, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.f(i).balloons, 0);
        EXPECT_FALSE(t.f(i).balloon_holder);
    }
    t.frames(1);
    EXPECT_EQ(t.label(1, "LapTimes"), "Team Blau 0  :  0 Team Rot");
    EXPECT_EQ(t.label(1, "Lap"), "Punkte: 0 / 10");
}

// Each player's view renders through a native-resolution view and its minimap shows the arena
// with every fighter in list order; split screen shrinks the widgets into their corners.
TEST(BattleSetUp, PlayerViewsShowTheArenaMinimap) {
    for (const int players : {1, 2}) {
        std::vector<std::string> devices = {"keyboard", "pad:0"};
        devices.resize(size_t(players));
        Battle b(2, "balloons", 2, devices);
        const size_t n = b.bc->_fighters.size();
        ASSERT_EQ(n, size_t(2 + players));
        for (int p = 0; p < players; ++p) {
            Fighter& f = b.f(2 + p);
            ASSERT_TRUE(f.hud);
            EXPECT_TRUE(dynamic_cast<HiResView*>(f.hud->get_parent())) << players;
            auto* map = f.hud->get_node_as<Minimap>("Minimap");
            ASSERT_EQ(map, f.minimap);
            EXPECT_EQ(map->arena, static_cast<const MapArena*>(b.bc->arena));
            EXPECT_EQ(map->own_car, f.car);
            ASSERT_EQ(map->cars.size(), n);
            for (size_t i = 0; i < n; ++i) {
                EXPECT_EQ(map->cars[i], b.f(int(i)).car);
                EXPECT_EQ(map->colors[i], b.f(int(i)).color);
            }
            auto* speed = f.hud->get_node_as<Speedometer>("Speedometer");
            auto* lap = f.hud->get_node_as<Label>("Lap");
            if (players == 2) {
                EXPECT_EQ(map->get_offset(Control::SIDE_LEFT), -180);
                EXPECT_EQ(map->get_offset(Control::SIDE_BOTTOM), map->get_offset(Control::SIDE_TOP) + 160);
                EXPECT_EQ(speed->get_offset(Control::SIDE_TOP), -136);
                EXPECT_EQ(speed->get_offset(Control::SIDE_RIGHT), 136);
                EXPECT_TRUE(f.hud->get_node_as<Label>("PlayerName")->is_visible());
                EXPECT_EQ(lap->get_offset(Control::SIDE_TOP), 50);
            } else {
                EXPECT_EQ(map->get_offset(Control::SIDE_LEFT), -244);
                EXPECT_FALSE(f.hud->get_node_as<Label>("PlayerName")->is_visible());
                EXPECT_EQ(lap->get_offset(Control::SIDE_TOP), 16);  // up into the name's place
            }
        }
        // The results panel is kept within the window's height.
        EXPECT_TRUE(dynamic_cast<FitToScreen*>(b.bc->get_node_or_null("Results/Center/Panel/FitToScreen")));
        for (const char* hidden : {"%NamePrompt", "%NameEdit", "%Board"}) {
            auto* c = dynamic_cast<Control*>(b.bc->get_node_or_null(hidden));
            ASSERT_TRUE(c) << hidden;
            EXPECT_FALSE(c->is_visible()) << hidden;
        }
    }
}

TEST(BattleSetUp, TouchPlayerGetsThePadAndItsPauseButton) {
    Battle b(0, "balloons", 1, {"touch"});
    TouchControls* touch = nullptr;
    for (Node* c : b.bc->get_children())
        if ((touch = dynamic_cast<TouchControls*>(c))) break;
    ASSERT_TRUE(touch);
    int pauses = 0;
    b.bc->pause_requested = [&] { ++pauses; };
    touch->menu_requested.emit();
    EXPECT_EQ(pauses, 1);
    // The pad's buttons leave the touch player's speed dial its own corner.
    auto* speed = b.f(1).hud->get_node_as<Control>("Speedometer");
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->get_offset(Control::SIDE_TOP), TouchControls::SPEEDO_TOP);
}

TEST(BattleSetUp, FighterCountClampedToMaxDrivers) {
    Battle b(2, "balloons", 30, {"keyboard", "pad:0"});
    EXPECT_EQ(int(b.bc->_fighters.size()), Game::MAX_DRIVERS);
}

TEST(BattleFight, HitsEliminationAndTheEnd) {
    Battle b(0, "balloons", 1, {"keyboard", "pad:0"});
    ASSERT_EQ(b.bc->_fighters.size(), 3u);
    // During the countdown hits are ignored.
    b.f(0).car->hit_by.emit(b.f(1).car);
    EXPECT_EQ(b.f(0).balloons, 3);
    b.frames(200);
    ASSERT_EQ(b.bc->_state, BattleController::State::FIGHTING);
    // Player 1 hits the AI three times: out, but player 2 is still in.
    for (int i = 0; i < 3; ++i) b.f(0).car->hit_by.emit(b.f(1).car);
    EXPECT_TRUE(b.f(0).out);
    EXPECT_FALSE(b.f(0).car->is_visible());
    EXPECT_EQ(b.f(1).hits, 3);
    EXPECT_EQ(b.f(0).balloon_holder->count(), 0);
    EXPECT_EQ(b.bc->_state, BattleController::State::FIGHTING);
    // Own car, then lava: the lava costs player 2 a balloon.
    b.f(2).car->hit_by.emit(b.f(2).car);
    EXPECT_EQ(b.f(2).balloons, 3);
    b.f(2).car->fell_out.emit();
    EXPECT_EQ(b.f(2).balloons, 2);
    b.frames(1);
    EXPECT_EQ(b.label(2, "Lap"), "Ballons: ● ● ○ ");
    EXPECT_EQ(b.label(1, "Place"), "1. / 3");
    for (int i = 0; i < 2; ++i) b.f(2).car->hit_by.emit(b.f(1).car);
    EXPECT_EQ(b.bc->_state, BattleController::State::RESULTS);
    EXPECT_EQ(b.bc->title_text.find(" GEWINNT!") != std::string::npos, true);
    EXPECT_EQ(b.world_children("Konfetti"), 1);  // over the one winner
    EXPECT_EQ(b.world_children("Platzer"), 6);   // one burst per popped balloon
    b.frames(100);
    EXPECT_EQ(b.world_children("Platzer"), 0);
    // After the end nothing counts.
    b.f(1).car->hit_by.emit(b.f(2).car);
    EXPECT_EQ(b.f(1).balloons, 3);
    auto* table = dynamic_cast<GridContainer*>(b.bc->get_node_or_null("%Table"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->get_child_count(), 4 * 4);
    EXPECT_EQ(dynamic_cast<Label*>(table->get_child(2))->get_text(), "Ballons");
    EXPECT_EQ(dynamic_cast<Label*>(table->get_child(5))->get_text(), b.f(1).display_name);
}

TEST(BattleFight, FallRespawnsWithoutLossAtTheSafestSlot) {
    Battle b(0, "balloons", 1, {});
    b.frames(200);
    Fighter& p = b.f(1);
    p.car->ball->set_global_position(Vec3(0, -9, 0));
    b.frames(1);
    EXPECT_TRUE(p.car->is_benched());
    EXPECT_EQ(p.balloons, 3);
}

TEST(BattleFight, LeavingMidFlashTouchesNothing) {
    Battle b(0, "balloons", 1, {});
    b.frames(200);
    b.f(1).car->hit_by.emit(b.f(0).car);
    EXPECT_TRUE(b.f(1).message->is_visible());
    EXPECT_EQ(b.f(1).balloon_holder->count(), 2);
    // The popped balloon waits on a timer; the flash runs on the scene's own frame and needs none.
    EXPECT_EQ(b.tree.get_timer_count(), 1);
    // The scene goes while the flash shows and a popped balloon waits to be freed.
    b.tree.get_root()->remove_child(b.bc);
    b.bc = nullptr;
    EXPECT_EQ(b.tree.get_node_count(), 1) << "only the root is left";
    b.frames(120);
    // Nothing of the battle came back or stays scheduled: the balloon's timer ran out on a freed
    // receiver.
    EXPECT_EQ(b.tree.get_node_count(), 1);
    EXPECT_EQ(b.tree.get_tween_count(), 0);
    EXPECT_EQ(b.tree.get_timer_count(), 0);
}

TEST(BattleFight, TimeOutWithEqualTeamsIsADraw) {
    Battle b(0, "points", 1, {});
    b.frames(200);
    b.bc->_time_left = 0.01;
    b.frames(1);
    EXPECT_EQ(b.bc->_state, BattleController::State::RESULTS);
    EXPECT_EQ(b.bc->title_text, "UNENTSCHIEDEN!");
    EXPECT_EQ(b.world_children("Konfetti"), 0);
    EXPECT_EQ(b.label(1, "Time"), "0:00");
}

// Whole battles of autopilots: the player's car is driven by the arena autopilot too.
class BattleRun : public ::testing::TestWithParam<std::tuple<int, const char*>> {};

TEST_P(BattleRun, AutopilotsFightToTheEnd) {
    const auto [arena, mode] = GetParam();
    Battle b(arena, mode, 3, {});
    ASSERT_TRUE(b.bc->arena);
    BattleAi pilot(b.tree.rng());
    pilot.arena = b.bc->arena;
    for (auto& f : b.bc->_fighters)
        if (f->team != b.f(3).team) pilot.enemies.emplace_back(f->car);
    pilot.others.assign(b.bc->_all_cars.begin(), b.bc->_all_cars.end());
    pilot.rows.assign(b.bc->_rows.begin(), b.bc->_rows.end());
    pilot.base_max_speed = b.f(3).car->max_speed;
    b.f(3).car->autopilot = &pilot;
    int frames = 0;
    while (b.bc->_state != BattleController::State::RESULTS && frames < 200 * 60) {
        b.frames(60);
        frames += 60;
    }
    EXPECT_EQ(b.bc->_state, BattleController::State::RESULTS);
    EXPECT_FALSE(b.bc->title_text.empty());
    int hits = 0;
    for (auto& f : b.bc->_fighters) hits += f->hits;
    RecordProperty("hits", hits);
    if (getenv("BATTLE_TRACE"))
        for (auto& f : b.bc->_fighters)
            printf("clock %.2f team %d balloons %d points %d hits %d out %d\n", b.bc->_clock, f->team, f->balloons, f->points, f->hits, int(f->out));
}

INSTANTIATE_TEST_SUITE_P(Arenas, BattleRun,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values("balloons", "points")));

// A minute and a half of points battle in the harbour, every car on the arena autopilot, with
// three line-ups of opponents: they keep driving, turn along the basin's edge and brake when water
// lies ahead instead of running in at full speed (before, 11 falls in these three battles, and
// most fighters of a balloon battle were out through the water within a minute).
TEST(BattleRunHarbour, AutopilotsKeepOutOfTheBasin) {
    int falls = 0;
    double moved = 0.0;
    for (const uint64_t line_up : {1, 2, 3}) {
        Battle b(1, "points", 7, {}, false, line_up);  // the seed picks the opponents' vehicles
        ASSERT_TRUE(b.bc->arena);
        Rng rng(5);
        BattleAi pilot(rng);
        Fighter& player = b.f(7);
        pilot.arena = b.bc->arena;
        for (auto& f : b.bc->_fighters)
            if (f->team != player.team) pilot.enemies.emplace_back(f->car);
        pilot.rows.assign(b.bc->_rows.begin(), b.bc->_rows.end());
        pilot.base_max_speed = player.car->max_speed;
        player.car->autopilot = &pilot;
        for (auto& f : b.bc->_fighters) f->car->fell_out.connect([&falls] { ++falls; });
        std::vector<Vec3> last;
        for (auto& f : b.bc->_fighters) last.push_back(f->car->ball->get_global_position());
        for (int s = 0; s < 93 && b.bc->_state != BattleController::State::RESULTS; ++s) {
            b.frames(60);
            for (size_t i = 0; i < last.size(); ++i) {
                const Vec3 p = b.bc->_fighters[i]->car->ball->get_global_position();
                moved += length(flat(p - last[i]));
                last[i] = p;
            }
        }
    }
    std::printf("%d Stürze ins Becken, %.0f m gefahren in 3 x 90 s\n", falls, moved);
    // Items in play (hits and spins near the edge) still send a few in: about 9 in these three.
    EXPECT_LE(falls, 12);
    EXPECT_GT(moved, 3 * 8 * 90 * 15.0);  // 15 m/s on average at the least: nobody stands braking
}

// A seeded battle repeats exactly: vehicles, drivers, items, balloons and the crater's eruptions
// all come from the battle's seed.
TEST(SeededBattle, TheSameSeedRepeatsEveryFightersScoreAndPose) {
    struct Result {
        std::vector<std::string> vehicles;
        std::vector<int> scores;
        std::vector<Transform3D> poses;
    };
    auto run = [](uint64_t seed) {
        Result out;
        Battle b(2, "balloons", 5, {}, false, seed);
        EXPECT_TRUE(b.bc->arena);
        if (!b.bc->arena) return out;
        BattleAi pilot(b.tree.rng());
        Fighter& player = *b.bc->_fighters.back();
        pilot.arena = b.bc->arena;
        for (auto& f : b.bc->_fighters)
            if (f->team != player.team) pilot.enemies.emplace_back(f->car);
        pilot.others.assign(b.bc->_all_cars.begin(), b.bc->_all_cars.end());
        pilot.rows.assign(b.bc->_rows.begin(), b.bc->_rows.end());
        pilot.base_max_speed = player.car->max_speed;
        player.car->autopilot = &pilot;
        b.frames(40 * 60);  // past the first eruption (15 to 20 s in)
        for (auto& f : b.bc->_fighters) {
            out.vehicles.push_back(f->car->vehicle_id);
            out.scores.push_back(f->balloons * 1000 + f->hits * 10 + int(f->out));
            out.poses.push_back(f->car->ball->get_global_transform());
        }
        return out;
    };
    const Result first = run(17), second = run(17);
    ASSERT_EQ(first.poses.size(), 6u);
    EXPECT_EQ(second.vehicles, first.vehicles);
    EXPECT_EQ(second.scores, first.scores);
    ASSERT_EQ(second.poses.size(), first.poses.size());
    for (size_t i = 0; i < first.poses.size(); ++i) {
        EXPECT_EQ(second.poses[i].origin, first.poses[i].origin) << i;
        EXPECT_EQ(second.poses[i].basis, first.poses[i].basis) << i;
    }
}

TEST(BattleResults, TheFireKeyStillDownAtTheEndPressesNoResultButton) {
    Battle b(0, "balloons", 1, {"keyboard"});
    Gui::of(b.tree);
    std::vector<std::string> scenes;
    b.bc->scene_change = [&scenes](const std::string& path) { scenes.push_back(path); };
    Input& input = Input::singleton();
    input.reset();
    b.frames(200);
    input.inject(InputEvent::make_key(KEY_SPACE, true));  // firing as the time runs out
    b.bc->_end();
    ASSERT_TRUE(b.bc->results_layer->is_visible());
    // Its repeats and a fresh press of another key in the first moments press nothing ...
    b.tree.push_input(InputEvent::make_key(KEY_SPACE, true, true));
    b.tree.push_input(InputEvent::make_key(KEY_ENTER, true));
    b.frames(int(PressGuard::GUARD_SECONDS * 60) + 6);
    b.tree.push_input(InputEvent::make_key(KEY_SPACE, true, true));
    EXPECT_TRUE(scenes.empty());
    // ... a new press after letting go is the results' own ("Nochmal").
    b.tree.push_input(InputEvent::make_key(KEY_SPACE, false));
    input.inject(InputEvent::make_key(KEY_SPACE, false));
    b.tree.push_input(InputEvent::make_key(KEY_SPACE, true));
    EXPECT_EQ(scenes, (std::vector<std::string>{BattleController::SCENE}));
    input.reset();
}
