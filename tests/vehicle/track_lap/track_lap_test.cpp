// The car on the test track: a scripted driver that steers to the centre line drives a lap and
// never leaves the corridor between the side walls.
#include "engine/io/assets.h"
#include "engine/scene/scene_tree.h"
#include "models/antigrav_model.h"
#include "tools/drive/drive_scene.h"
#include "tools/drive/line_pilot.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

// Lets the tests report a missing track file separately from a track that fails to load.
bool track_file_exists() {
    return std::filesystem::exists(std::string(QUIMO_SOURCE_DIR) + "/scenes/tracks/teststrecke.json");
}

// What one drive measured. The minima start at 1e9 and bob_high at -1e9, so the first sample
// replaces them; seconds still at 0 means that no step was driven.
struct Lap {
    double progress = 0.0;
    double widest = 0.0;
    double highest = 0.0;
    double longest_air = 0.0;
    double slowest_after_start = 1e9;
    double seconds = 0.0;
    double length = 0.0;
    int respawns = 0;
    double most_thrust = 0.0;
    double bob_low = 1e9, bob_high = -1e9;
};

// Builds a scene of its own, lets the pilot steer it frame by frame and records the extremes. It
// makes no checks itself; the tests judge the returned Lap.
Lap drive_lap(double direction, const std::string& vehicle = "racecar") {
    SceneTree tree;
    LinePilot pilot;
    auto scene = std::make_unique<DriveScene>("scenes/tracks/teststrecke", vehicle, direction);
    // Taken before the scene is moved into the tree, which then owns it. The pointer stays valid
    // because the node itself does not move.
    DriveScene* drive = scene.get();
    drive->autopilot = &pilot;
    pilot.direction = direction;
    pilot.closest_offset = [drive](const Vec3& p) { return drive->offset_of(p); };
    pilot.transform_at = [drive](double o) { return drive->line_transform(o); };
    tree.get_root()->add_child(std::move(scene));
    Lap lap;
    // Track and car exist once the scene has joined the tree. If either is missing, the untouched
    // Lap goes back and its zero seconds tell the caller.
    if (!drive->track || !drive->car) return lap;
    drive->car->respawn_requested.connect([&] { ++lap.respawns; });
    const double length = lap.length = drive->lap_length();
    double air = 0.0;
    // Null for a vehicle whose model does not hover; the thrust and bob fields then keep their
    // start values.
    auto* hover = dynamic_cast<AntigravMotion*>(drive->car->looks().model_root);
    // Allows for an average of 12 m/s at 60 steps per second: a 600 m lap would get 3000 steps, or
    // 50 s. It also ends the loop if the car gets stuck.
    const int limit = int(length / 12.0 * 60.0);  // far slower than a lap should take
    // Drives 20 m past the full length, so the crossing of the start line is part of the
    // measurement.
    for (int i = 0; i < limit && lap.progress < length + 20.0; ++i) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
        const Vec3 p = drive->car->ball->get_global_position();
        lap.widest = std::max(lap.widest, std::abs(drive->lateral_of(p)));
        lap.highest = std::max(lap.highest, p.y);
        // Time in the air adds up step by step and drops to 0 on ground contact, so longest_air
        // holds the longest single flight and not the total.
        air = drive->car->drive().on_ground ? 0.0 : air + SceneTree::PHYSICS_STEP;
        lap.longest_air = std::max(lap.longest_air, air);
        // The first 5 s are left out, because the car starts from rest and would set the minimum
        // to about zero.
        if (i > 5 * 60) lap.slowest_after_start = std::min(lap.slowest_after_start, drive->car->forward_speed);
        lap.progress = drive->progress();
        if (hover) {
            lap.most_thrust = std::max(lap.most_thrust, hover->thrust);
            lap.bob_low = std::min(lap.bob_low, hover->get_position().y);
            lap.bob_high = std::max(lap.bob_high, hover->get_position().y);
        }
        lap.seconds = (i + 1) * SceneTree::PHYSICS_STEP;
    }
    return lap;
}

}  // namespace

TEST(TrackLap, ScriptedDriverDrivesALapInsideTheBarriersBothWays) {
    ASSERT_TRUE(track_file_exists()) << "scenes/tracks/teststrecke.json fehlt";
    for (double direction : {1.0, -1.0}) {
        Lap lap = drive_lap(direction);
        SCOPED_TRACE(direction);
        // Checked first: a lap that did not load has progress and length both 0 and would pass the
        // comparison below.
        ASSERT_GT(lap.seconds, 0.0) << "track did not load";
        EXPECT_GE(lap.progress, lap.length);
        EXPECT_GT(lap.length, 100.0);
        EXPECT_EQ(lap.respawns, 0);
        // The ball's centre can come no closer to a wall than its radius, so that is taken off the
        // barrier offset; 0.3 is the tolerance.
        EXPECT_LT(lap.widest, RaceTrack::BARRIER_OFFSET - ArcadeCar::BALL_RADIUS + 0.3);
        EXPECT_GT(lap.slowest_after_start, 5.0);  // never stuck against a wall
        std::printf("Richtung %+g: %.0f m in %.1f s, weitester Abstand zur Mitte %.2f m, höchster Punkt %.2f m, "
                    "längster Flug %.2f s\n",
                    direction, lap.progress, lap.seconds, lap.widest, lap.highest, lap.longest_air);
    }
}

TEST(TrackLap, HoverCraftDrivesALapOnItsHoverPaths) {
    ASSERT_TRUE(track_file_exists()) << "scenes/tracks/teststrecke.json fehlt";
    Lap lap = drive_lap(1.0, "future");
    ASSERT_GT(lap.seconds, 0.0) << "track did not load";
    EXPECT_GE(lap.progress, lap.length);
    EXPECT_EQ(lap.respawns, 0);
    EXPECT_LT(lap.widest, RaceTrack::BARRIER_OFFSET - ArcadeCar::BALL_RADIUS + 0.3);
    // The car fed the model its throttle, and the model bobbed as it went.
    EXPECT_GT(lap.most_thrust, 0.9);
    EXPECT_GT(lap.bob_high - lap.bob_low, 0.03);
    std::printf("Schwebegleiter: %.0f m in %.1f s, weitester Abstand zur Mitte %.2f m\n", lap.progress, lap.seconds,
                lap.widest);
}
