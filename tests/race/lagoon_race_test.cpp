// Races on the south-sea track: a car that drives into the sea drowns and is put back on the
// road, and the autopilots finish a race at every difficulty.
#include "race/race_rules.h"
#include "tests/race/race_fixture.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"
#include "worlds/lagoon/lagoon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(LagoonRace, ACarThatDrivesIntoTheSeaDrownsAndIsPutBackOnTheRoad) {
    Race r("suedsee", 0, 1);
    RaceController& rc = *r.race;
    r.frames(200);
    ASSERT_EQ(rc.state, RaceController::State::RACING);
    Racer& p = r.player(1);
    EXPECT_DOUBLE_EQ(p.car->water_level, Lagoon::WATER_Y);
    rc.track->off_track_limit = 1000.0;  // only the water or a fall can end this run
    // Over the sandbar stretch, beyond the road's right wall, heading out to the open sea.
    const double at = rc.track->finish_offset() + 180.0;
    const Transform3D line = rc.track->transform_at(at);
    const Vec3 out = normalized(flat(line.basis[0]));
    Transform3D start(basis_looking_at(out), line.origin + out * 12.0 + Vec3(0.0, 0.6, 0.0));
    p.car->teleport(start);
    r.frames(2);
    // The frames at which the car went under the drowning line and fell 4 m below the road.
    int drowned = -1, fell = -1, frame = 0;
    for (; frame < 6 * 60 && !p.car->is_benched(); ++frame) {
        if (frame < 90) {
            Vec3 v = p.car->ball->get_linear_velocity();
            v.x = out.x * 14.0;
            v.z = out.z * 14.0;
            p.car->ball->set_linear_velocity(v);
        }
        const double y = p.car->ball->get_global_position().y;
        if (drowned < 0 && y < Lagoon::DROWN_Y) drowned = frame;
        if (fell < 0 && y < line.origin.y - RaceRules::OFF_TRACK_DROP) fell = frame;
        r.frames(1);
    }
    ASSERT_TRUE(p.car->is_benched());
    ASSERT_GE(drowned, 0);
    // Benched once it had been under water for the off-track delay, before a fall would count.
    const int delay = int(RaceRules::OFF_TRACK_DELAY * 60.0);
    EXPECT_NEAR(frame - drowned, delay, 3);
    if (fell >= 0) {
        EXPECT_LT(frame, fell + delay);
    }
    // Put back 15 m before its last road spot, on the road.
    r.frames(10 * 60);
    EXPECT_FALSE(p.car->is_benched());
    const Vec3 back = p.car->ball->get_global_position();
    const Vec3 road = rc.track->transform_at(p.road_offset).origin;
    EXPECT_LT(glm::length(flat(back - road)), 8.0);
    EXPECT_GT(back.y, Lagoon::DROWN_Y);
}

class LagoonRaceRun : public ::testing::TestWithParam<int> {};

TEST_P(LagoonRaceRun, SevenAutopilotsAndAScriptedPlayerFinish) {
    RaceChoices c;
    c.track = "suedsee";
    c.opponents = 7;
    c.players = 1;
    c.laps = 3;
    c.self_driving = true;
    c.difficulty = GetParam();
    c.seed = 11;
    // No item boxes: what knocks cars into the sea then is their own driving. With items the
    // count followed the boxes' draws and now and then passed its bound.
    c.items = false;
    RaceStarter starter(c);
    SceneTree tree;
    RaceController& rc = *starter.race;
    tree.get_root()->add_child(std::move(starter.scene));
    starter.bind_pilots();
    ASSERT_EQ(rc.total(), 8);
    // Every time a car is taken off the track to be put back.
    int put_back = 0;
    std::vector<bool> benched(rc._racers.size(), false);
    for (int f = 0; f < 600 * 60 && !rc.all_finished(); ++f) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
        for (size_t i = 0; i < benched.size(); ++i) {
            const bool now = rc._racers[i]->car->is_benched();
            put_back += now && !benched[i];
            benched[i] = now;
        }
    }
    EXPECT_TRUE(rc.all_finished()) << "after " << rc.race_clock << " s";
    for (auto& x : rc._racers) EXPECT_EQ(x->laps_done, 3) << x->short_name;
    // One car pushed into the sea by another may happen; more would mean the autopilots cannot
    // keep to this road.
    EXPECT_LE(put_back, 1) << "cars drowned, left the track or got stuck";
    Controls::instance().players.clear();
}

INSTANTIATE_TEST_SUITE_P(Difficulties, LagoonRaceRun, ::testing::Values(0, 1, 2));
