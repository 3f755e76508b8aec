// The race scene: set-up and grid, start, catch-up with boosts, respawns, a frame without heap
// allocations, and whole headless races of seven AI drivers and one scripted player.
#include "tests/support/alloc_counter.h"
#include "tests/race/race_fixture.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/sub_viewport_container.h"
#include "hud/minimap.h"
#include "race/race_controller.h"
#include "tools/drive/race_starter.h"
#include "track/race_track.h"
#include "track/start_lights.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"
#include "vehicle/skid_marks.h"
#include "engine/physics/rigid_body_3d.h"
#include "tools/drive/line_pilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Signed sideways distance in metres of p from the track's line at the given offset. The dot
// product with the track's side axis drops the height and the part along the road; negative values
// lie to the left, as with the grid lanes.
double lateral(const RaceTrack& track, const Vec3& p, double offset) {
    const Transform3D t = track.transform_at(offset);
    return glm::dot(p - t.origin, t.basis[0]);
}

}  // namespace

TEST(RaceSetUp, TwoPlayersAndFiveAiDriversOnFourRows) {
    // The AI drivers come first in the racer list, so indices 0 to 4 are AI and 5 and 6 are the
    // players. r.racer counts from 0 over the whole field, r.player from 1 over the players only.
    Race r("level1", 5, 2);
    RaceController& rc = *r.race;
    ASSERT_TRUE(rc.track);
    ASSERT_EQ(rc.total(), 7);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(r.racer(i).is_ai);
        EXPECT_EQ(r.racer(i).number, i + 1);
        EXPECT_TRUE(r.racer(i).driver);
        // The car is steered through its autopilot pointer, so it has to be the very driver object
        // that the racer holds.
        EXPECT_EQ(r.racer(i).car->autopilot, r.racer(i).driver);
    }
    // Start numbers are counted separately for AI drivers and players, so number 1 occurs twice in
    // this field.
    EXPECT_EQ(r.racer(5).number, 1);
    EXPECT_EQ(r.racer(6).number, 2);
    EXPECT_EQ(r.racer(5).car->device, "keyboard");
    EXPECT_EQ(r.racer(6).car->device, "pad:0");
    // Each car on its slot: rows 8, 17, 26 and 35 m behind the line, left lane for even indices.
    for (int i = 0; i < 7; ++i) {
        const GridSlot s = RaceRules::grid_slot(i, 7);
        const double at = rc.finish - s.behind;
        const Vec3 p = r.racer(i).car->get_global_position();
        EXPECT_NEAR(lateral(*rc.track, p, at), s.lane, 0.05) << i;
        // A car behind the line has nearly a full lap since the line: 8 m behind it reads as
        // length - 8. The tolerance of 0.3 m allows for finding the closest point on the curve.
        EXPECT_NEAR(RaceRules::since_line(rc.course().closest_offset(p), rc.finish, 1.0, rc.length), rc.length - s.behind,
                    0.3)
            << i;
        EXPECT_EQ(r.racer(i).car->skids, static_cast<Node*>(rc.skids)) << "one shared skid-mark layer";
        EXPECT_TRUE(r.racer(i).car->frozen);
    }
    // Scene contract and the two views.
    for (const char* n : {"World", "Screens/View1", "Screens/View2", "Countdown", "Help", "Results", "%Table",
                          "%NamePrompt", "%Buttons", "%Title", "%Board", "%Again", "%OtherTrack", "%Menu"})
        EXPECT_TRUE(rc.get_node_or_null(n)) << n;
    EXPECT_TRUE(rc.views[0]->is_visible());
    EXPECT_TRUE(rc.views[1]->is_visible());
    // With two players both pictures are being looked at, so neither may be marked as unused and
    // dropped.
    for (int n = 1; n <= 2; ++n) EXPECT_FALSE(r.player(n).hud->is_picture_unused()) << n;
    for (int n = 1; n <= 2; ++n) {
        SubViewport* hud = r.player(n).hud;
        ASSERT_TRUE(hud);
        EXPECT_TRUE(hud->is_audio_listener_enabled());
        for (const char* node : {"ChaseCamera", "PlayerName", "Lap", "Time", "LapTimes", "Place", "Message", "WrongWay",
                                 "Rockets", "Minimap", "Speedometer"})
            EXPECT_TRUE(hud->get_node_or_null(node)) << node;
        EXPECT_TRUE(hud->get_node_as<Label>("PlayerName")->is_visible());
        EXPECT_TRUE(hud->get_node_as<Label>("Place")->is_visible());
        EXPECT_FALSE(hud->get_node_as<Label>("Message")->is_visible());
        auto* map = hud->get_node_as<Minimap>("Minimap");
        EXPECT_EQ(map->cars.size(), 7u);
        EXPECT_EQ(map->own_car, r.player(n).car);
        EXPECT_DOUBLE_EQ(map->get_offset(Control::SIDE_LEFT), -180.0);
    }
    EXPECT_NE(r.player(1).hud, r.player(2).hud);
}

TEST(RaceSetUp, OnePlayerAloneStandsCentred) {
    Race r("level1", 0, 1);
    RaceController& rc = *r.race;
    ASSERT_EQ(rc.total(), 1);
    const Vec3 p = r.racer(0).car->get_global_position();
    EXPECT_NEAR(lateral(*rc.track, p, rc.finish - 8.0), 0.0, 0.05);
    EXPECT_FALSE(rc.views[1]->is_visible());
    // Nobody looks through the second view: its picture may go.
    EXPECT_FALSE(r.racer(0).hud->is_picture_unused());
    auto* second = rc.views[1]->find_child_as<SubViewport>("Viewport", true);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->is_picture_unused());
    // With a field of one there is no place to show, and with one player no name is needed to tell
    // the views apart.
    EXPECT_FALSE(r.racer(0).hud->get_node_as<Label>("Place")->is_visible());
    EXPECT_FALSE(r.racer(0).hud->get_node_as<Label>("PlayerName")->is_visible());
    // The name gap is closed: the lap counter moved up to where the name was.
    EXPECT_DOUBLE_EQ(r.racer(0).hud->get_node_as<Label>("Lap")->get_offset(Control::SIDE_TOP), 16.0);
}

TEST(RaceSetUp, BackwardsTheGridStandsBehindTheLineTheOtherWay) {
    Race r("level1", 3, 1, 0, false, true);
    RaceController& rc = *r.race;
    ASSERT_DOUBLE_EQ(rc.direction, -1.0);
    for (int i = 0; i < 4; ++i) {
        // The slot itself does not depend on the direction. Only its position on the curve does:
        // backwards, 8 m behind the line lies at finish + 8, and since_line with -1 turns that
        // into length - 8 again.
        const GridSlot s = RaceRules::grid_slot(i, 4);
        const Vec3 p = r.racer(i).car->get_global_position();
        const double o = rc.course().closest_offset(p);
        EXPECT_NEAR(RaceRules::since_line(o, rc.finish, -1.0, rc.length), rc.length - s.behind, 0.3) << i;
        // Facing the backwards direction.
        const Vec3 nose = -r.racer(i).car->get_global_transform().basis[2];
        // Forward is the negative z axis, for the car as for the track, hence the two minus signs.
        // A dot product above 0.95 allows about 18 degrees between the nose and the road.
        EXPECT_GT(glm::dot(nose, -rc.track->transform_at(o, -1.0).basis[2]), 0.95) << i;
    }
    ASSERT_TRUE(rc.gantry) << "the test track has a start gantry";
    EXPECT_TRUE(rc.gantry->is_reversed());
}

TEST(RaceSetUp, RacersAreClampedToTheMaximum) {
    // Seven AI drivers and two players are one too many. The cut must come out of the AI drivers,
    // so both players are still there afterwards.
    Race r("level1", 7, 2);
    EXPECT_EQ(r.race->total(), Game::MAX_DRIVERS);
    int players = 0;
    for (auto& x : r.race->_racers) players += x->is_ai ? 0 : 1;
    EXPECT_EQ(players, 2);
}

TEST(RaceStart, CountdownThenGoAndTheStarts) {
    Race r("level1", 3, 1);
    RaceController& rc = *r.race;
    std::vector<std::string> shown;
    // 200 frames are 3.3 s at 60 per second, a bound that ends the loop even if the race does not
    // start. The text is read after each frame and before the state is tested again, so the frame
    // that starts the race still adds its "LOS!".
    for (int f = 0; f < 200 && rc.state == RaceController::State::COUNTDOWN; ++f) {
        r.frames(1);
        const std::string& t = rc.countdown_label->get_text();
        if (shown.empty() || shown.back() != t) shown.push_back(t);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "LOS!"}));
    EXPECT_EQ(rc.state, RaceController::State::RACING);
    for (auto& x : rc._racers) EXPECT_FALSE(x->car->frozen);
    EXPECT_EQ(r.player(1).hud->get_node_as<Label>("Place")->get_text(), "1. / 4");
    r.frames(70);
    EXPECT_FALSE(rc.countdown_label->is_visible());

    Racer& p = r.player(1);
    auto* message = p.hud->get_node_as<Label>("Message");
    // No key is pressed in this test, so the time of the press is set by hand and the start is
    // judged by a direct call. 0.5 s lies in the superstart window, and 2.5 s further down is
    // beyond the 2 s stall limit.
    p.gas_since = 0.5;
    rc._superstart(p);
    EXPECT_GT(p.car->drift().boost, 1.0);
    EXPECT_EQ(message->get_text(), "SUPERSTART!");
    EXPECT_TRUE(message->is_visible());
    p.gas_since = 2.5;
    rc._superstart(p);
    EXPECT_GT(p.car->status().slow, 0.0);
    EXPECT_EQ(message->get_text(), "ABGEWÜRGT!");
    r.frames(80);  // the message goes after 1.2 s
    EXPECT_FALSE(message->is_visible());
}

TEST(RaceCatchUp, BoostsAndSlowDownsStillActOnAiCars) {
    Race r("level1", 3, 1);
    RaceController& rc = *r.race;
    r.frames(200);
    ASSERT_EQ(rc.state, RaceController::State::RACING);
    Racer& ai = r.racer(0);
    ASSERT_TRUE(ai.is_ai);
    // The player far behind: the AI car is slowed by the catch-up every frame ...
    r.player(1).progress = ai.progress - 0.5 * rc.length;
    rc._rubber_band();
    // The factor must be applied to the driver's base speed and not to the car's current
    // max_speed. Otherwise ten frames at 0.92 would leave 0.92 to the power of 10, about 43
    // percent, and the lower bound below would fail.
    const double base = ai.driver->base_max_speed;
    EXPECT_NEAR(ai.car->max_speed, base * 0.92, 1e-9);
    // ... and a boost still lifts its top speed above that, frame after frame of catch-up.
    ai.car->start_boost(1.2, false);
    r.frames(10);
    // Boosts act on top_speed, which the car works out from max_speed, so the catch-up can rewrite
    // max_speed every frame without wiping out a boost.
    EXPECT_GT(ai.car->drive().top_speed, ai.car->max_speed * 1.3);
    EXPECT_GE(ai.car->max_speed, base * 0.92 - 1e-9) << "the base is never compounded";
    EXPECT_LE(ai.car->max_speed, base * 1.06 + 1e-9);
    // Together with the ten frames above this makes 1.83 s, more than the boost's 1.2 s. The
    // slow-down is then measured without a boost mixed in.
    r.frames(100);
    ASSERT_EQ(ai.car->drift().boost, 0.0);
    ASSERT_TRUE(ai.car->slow_down(1.0));
    r.frames(10);
    EXPECT_LT(ai.car->drive().top_speed, ai.car->max_speed * 0.6);
}

TEST(RaceRespawn, FifteenMetresBackOnTheLastRoadSpot) {
    Race r("level1", 1, 1);
    RaceController& rc = *r.race;
    r.frames(200);
    Racer& p = r.player(1);
    const double road = std::fmod(rc.finish + 120.0, rc.length);
    p.road_offset = road;
    rc._respawn(p);
    EXPECT_TRUE(p.car->is_benched());
    // The length is added before fmod because fmod keeps the sign of a negative number. A road
    // spot at 5 m gives -10 + length, which is a valid offset, instead of -10.
    const double back = std::fmod(road - 15.0 + rc.length, rc.length);
    EXPECT_NEAR(p.road_offset, back, 1e-6);
    // prev_offset is counted from the line, unlike road_offset, which is a position on the curve:
    // 120 - 15 = 105. It has to move along with the car, or the jump back could be read as
    // movement over the line.
    EXPECT_NEAR(p.prev_offset, 105.0, 1e-6);
    r.frames(3);
    const Vec3 at = rc.track->transform_at(back).origin;
    EXPECT_LT(glm::length(p.car->ball->get_global_position() - at), 3.0);
    // A benched car is not put back again, nor a finished one.
    const double kept = p.road_offset;
    p.road_offset = std::fmod(rc.finish + 300.0, rc.length);
    rc._respawn(p);
    // The road spot was just overwritten by the test and proves nothing, so curve_offset is
    // checked instead: it must still be where the first respawn put the car.
    EXPECT_NEAR(p.curve_offset, kept, 1e-6);
}

TEST(RaceRespawn, AScriptedPlayerStandingStillAsksForTheTow) {
    Race r("level1", 0, 1, 0, true);
    ASSERT_EQ(r.starter->pilots.size(), 1u);
    LinePilot& pilot = *r.starter->pilots[0];
    Racer& p = r.player(1);
    int asked = 0;
    p.car->respawn_requested.connect([&asked] { ++asked; });
    // The countdown plus 240 frames, or 4 s, of free driving. Standing on the grid must not count
    // towards the tow.
    r.frames(int(RaceController::COUNTDOWN_SECONDS * 60) + 240);  // the wait on the grid counts not
    EXPECT_EQ(asked, 0);
    // Held fast as if by a post on the grass: after a few seconds of standing it calls the tow.
    int stood = 0;
    for (int f = 0; f < 10 * 60 && asked == 0; ++f) {
        // The speed is cleared before every frame, because the pilot keeps its foot on the gas and
        // the car would pull away otherwise.
        p.car->ball->set_linear_velocity(Vec3(0.0));
        r.frames(1);
        // Counts standing frames in a row; one frame at or above still_speed starts the count
        // again. The result is compared with reset_after in seconds, with 0.1 s or six frames of
        // leeway.
        stood = std::abs(p.car->forward_speed) < pilot.still_speed ? stood + 1 : 0;
    }
    EXPECT_EQ(asked, 1);
    EXPECT_NEAR(stood / 60.0, pilot.reset_after, 0.1);
}

TEST(RaceFrame, ControllerFrameAllocatesNothing) {
    Race r("level1", 7, 1, 0, true);
    RaceController& rc = *r.race;
    // 8 s take the race well past the countdown, so that set-up and first-use allocations are over
    // before counting begins.
    r.frames(8 * 60);
    ASSERT_EQ(rc.state, RaceController::State::RACING);
    AllocCounter::start();
    // One known allocation shows that the counter works. Without this, a count of 0 below could
    // also come from a counter that is not running.
    auto probe = std::make_unique<int>(1);
    ASSERT_EQ(AllocCounter::stop(), 1);
    AllocCounter::start();
    // step_frame is called directly, so only the controller's own work is counted and not the
    // physics or the rest of the scene tree.
    for (int f = 0; f < 120; ++f) rc.step_frame(SceneTree::PHYSICS_STEP);
    EXPECT_EQ(AllocCounter::stop(), 0);
}

class RaceRun : public ::testing::TestWithParam<const char*> {};

TEST_P(RaceRun, SevenAutopilotsAndAScriptedPlayerFinishInProgressOrder) {
    Race r(GetParam(), 7, 1, 3, true);
    RaceController& rc = *r.race;
    ASSERT_TRUE(rc.track);
    ASSERT_EQ(rc.total(), 8);
    std::vector<int> order;
    bool order_matches = true;
    // Runs at the moment a racer finishes. No car still driving may then have more progress than
    // the one that finished, which ties the finishing order to the progress order.
    rc.racer_finished.connect([&](int index) {
        order.push_back(index);
        const Racer& done = *rc._racers[size_t(index)];
        for (auto& x : rc._racers)
            if (!x->finished && x->progress > done.progress) order_matches = false;
    });
    // At most 600 s of race time, so a car that is stuck ends in a failed test and not in an
    // endless loop.
    for (int f = 0; f < 600 * 60 && !rc.all_finished(); ++f) r.frames(1);
    // Collects laps, position and speed of each car that did not finish, so that a failure on one
    // of the tracks shows where the car got stuck.
    std::string unfinished;
    for (auto& x : rc._racers)
        if (!x->finished) {
            const Vec3 at = x->car->ball->get_global_position();
            unfinished += (x->is_ai ? " ai" : " player") + std::string(" laps ") + std::to_string(x->laps_done) +
                          " at " + std::to_string(x->road_offset) + " m (" + std::to_string(at.x) + ", " +
                          std::to_string(at.y) + ", " + std::to_string(at.z) + ");";
            unfinished += " speed " + std::to_string(glm::length(x->car->ball->get_linear_velocity()));
        }
    ASSERT_TRUE(rc.all_finished()) << "after " << rc.race_clock << " s:" << unfinished;
    EXPECT_TRUE(order_matches);
    ASSERT_EQ(order.size(), 8u);
    for (size_t k = 0; k < order.size(); ++k) {
        const Racer& x = *rc._racers[size_t(order[k])];
        EXPECT_EQ(x.place, int(k) + 1);
        EXPECT_EQ(x.laps_done, 3);
        if (k > 0) {
            // Equal times are allowed, since two cars can cross the line in the same frame.
            EXPECT_GE(x.finish_time, rc._racers[size_t(order[k - 1])]->finish_time);
        }
        // Rejects infinity and NaN, so each racer must have a real time for its best lap.
        EXPECT_TRUE(std::isfinite(x.best_lap));
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, RaceRun, ::testing::Values("level1", "bauernhof", "schnee"));

TEST(RaceSetUp, GrandPrixPutsTheLastInTheStandingsOnPole) {
    SceneTree tree;
    RaceChoices c;
    c.players = 1;
    RaceStarter::choose(c);
    Game& game = Game::instance();
    game.start_grand_prix(0, 1);
    ASSERT_EQ(game.opponents, 7);
    // Everyone but the third AI driver has points: it is last in the standings.
    for (size_t i = 0; i < game.gp_drivers.size(); ++i) game.gp_drivers[i].points = i == 2 ? 0 : 10 + int(i);
    RaceStarter starter(c);
    // Set again after the starter is built, so the scene joins the tree with seven opponents and
    // the Grand Prix switched on, whatever the starter did to these fields.
    game.opponents = 7;
    game.grand_prix = true;
    // The pointer is taken before the scene is moved into the tree. The move passes on ownership
    // and leaves the object where it is, so rc stays valid as long as the tree keeps the scene.
    RaceController* rc = starter.race;
    tree.get_root()->add_child(std::move(starter.scene));
    ASSERT_EQ(rc->total(), 8);
    const Racer& pole = *rc->_racers[0];
    EXPECT_EQ(pole.gp_index, 2);
    EXPECT_EQ(pole.short_name, game.gp_drivers[2].name);
    EXPECT_EQ(pole.number, game.gp_drivers[2].number);
    EXPECT_EQ(pole.car->vehicle_id, game.gp_drivers[2].vehicle);
    const Racer& player = *rc->_racers[7];
    EXPECT_FALSE(player.is_ai);
    // Checked with ASSERT because the index is used on the next line; a negative value turned into
    // size_t would reach far outside the list.
    ASSERT_GE(player.gp_index, 0);
    EXPECT_FALSE(game.gp_drivers[size_t(player.gp_index)].ai);
    // Game is one shared instance, so the Grand Prix has to be ended here or it would still be on
    // for the tests that follow in this process.
    game.end_grand_prix();
}

TEST(RaceWrongWay, RollingBackwardsShowsTheWarningAfterASecond) {
    Race r("level1", 0, 1);
    RaceController& rc = *r.race;
    r.frames(200);
    ASSERT_EQ(rc.state, RaceController::State::RACING);
    Racer& p = r.player(1);
    auto* warning = p.hud->get_node_as<Label>("WrongWay");
    const Vec3 ahead = -rc.track->transform_at(p.curve_offset, rc.direction).basis[2];
    auto roll = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // Set anew before each frame so that drag and the slope of the road cannot slow the
            // roll. 6 m/s is well above the speed at which a car rolling back nose forwards counts
            // as going the wrong way.
            p.car->ball->set_linear_velocity(-ahead * 6.0);
            r.frames(1);
        }
    };
    roll(54);  // 0.9 s
    EXPECT_FALSE(warning->is_visible());
    // 54 + 15 frames make 1.15 s, just past the one-second delay.
    roll(15);
    EXPECT_TRUE(warning->is_visible());
    EXPECT_LE(warning->get_modulate().a, 1.0f);
    // The warning's opacity may vary, but it has to stay at 0.2 or more so that the text does not
    // vanish while it applies.
    EXPECT_GE(warning->get_modulate().a, 0.2f);
    // Rolling the right way again clears it at once.
    p.car->ball->set_linear_velocity(ahead * 6.0);
    r.frames(1);
    EXPECT_FALSE(warning->is_visible());
}

TEST(RaceOffTrack, OnlyLongerThanTheDelayOffTheRoadRespawns) {
    Race r("level1", 0, 1);
    RaceController& rc = *r.race;
    r.frames(200);
    Racer& p = r.player(1);
    const double here = p.curve_offset;
    // Moves the car sideways at one fixed spot along the track, so only the distance from the line
    // changes and the lap progress stays out of it.
    auto put = [&](double side) { p.car->teleport(rc.track->transform_at(here, rc.direction, side)); };
    put(25.0);  // far beyond the 13 m limit
    r.frames(60);
    put(0.0);   // back on the road after 1 s: nothing happens
    r.frames(2);
    EXPECT_FALSE(p.car->is_benched());
    // The time must be back at exactly 0 and not merely stopped, or the 1 s already spent off the
    // road would be added to the next trip.
    EXPECT_DOUBLE_EQ(p.off_track_time, 0.0);
    put(25.0);
    // 80 frames exceed the 1.2 s delay by themselves, so the respawn comes from this second trip
    // alone.
    r.frames(80);  // 1.33 s
    EXPECT_TRUE(p.car->is_benched());
}
