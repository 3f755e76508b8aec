// The drive harness: its input scripts, its fallback to flat test ground, and its answer to a
// car's reset (the tow drone benches it at the track's safe spot) in both modes.
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_tree.h"
#include "tools/drive/drive_scene.h"
#include "tools/drive/timed_script.h"
#include "tools/drive/watch_scene.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"
#include "vehicle/chase_camera.h"
#include "vehicle/skid_marks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void run(SceneTree& tree, double seconds) {
    const int steps = int(seconds * SceneTree::PHYSICS_TICKS_PER_SECOND + 0.5);
    for (int i = 0; i < steps; ++i) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
    }
}

}  // namespace

TEST(TimedScript, ParsesTimedInputAndRejectsMalformedText) {
    // An entry reads time:throttle,steer, with optional drift and reset flags after it, and
    // entries are split by semicolons. The one for 3 s is written first on purpose: after sorting
    // it is entry 1, behind the one for 0 s.
    auto script = TimedScript::parse("3:1,0.5;0:1,0;6:-1,0,1;8:0,0,0,1; 9: 0.5 , -1 ,1,0");
    ASSERT_TRUE(script);
    ASSERT_EQ(script->entries().size(), 5u);
    EXPECT_DOUBLE_EQ(script->entries()[0].from, 0.0);  // sorted by time
    EXPECT_DOUBLE_EQ(script->entries()[1].steer, 0.5);
    EXPECT_TRUE(script->entries()[2].drift);
    EXPECT_FALSE(script->entries()[2].reset);
    EXPECT_FALSE(script->entries()[3].drift);
    EXPECT_TRUE(script->entries()[3].reset);
    EXPECT_DOUBLE_EQ(script->entries()[4].throttle, 0.5);  // blanks around values are fine
    EXPECT_DOUBLE_EQ(script->entries()[4].steer, -1.0);
    EXPECT_TRUE(script->entries()[4].drift);
    // Covers empty text, missing or surplus values, negative or infinite times, a throttle outside
    // -1 to 1, flags other than 0 or 1, and trailing characters. The last text has a valid first
    // entry, so one bad entry must reject the whole script.
    for (const char* bad : {"", ";", "x", "1:1", "1:1,0,1,2", "-1:1,0", "0:2,0", "0:1,nan", "0:1,0x", "0:1,0,1,1,0",
                            "0:1,0,,1", "0:1,0,1,", "0:1,0,0,2", "0:1,0,0,yes", "0:1,0,0,0.5", "inf:1,0", ":1,0",
                            "0:1,0;2:1,0,0,1x"}) {
        std::string error;
        // parse has to fail and also fill in the reason. The string is new for each text, so an
        // old message cannot hide a missing one.
        EXPECT_FALSE(TimedScript::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(DriveScene, UnloadableTrackGivesFlatGroundAndTheScriptDrives) {
    SceneTree tree;
    auto script = TimedScript::parse("0:1,0;1:1,1");
    ASSERT_TRUE(script);
    auto scene = std::make_unique<DriveScene>("scenes/tracks/gibt_es_nicht", "racecar");
    // The plain pointer is taken before the scene is moved into the tree, which owns it from then
    // on.
    DriveScene* drive = scene.get();
    // The autopilot is set before the scene enters the tree, as the car exists right after
    // add_child.
    drive->autopilot = &*script;
    tree.get_root()->add_child(std::move(scene));
    EXPECT_EQ(drive->track, nullptr);
    ASSERT_NE(drive->car, nullptr);
    ASSERT_NE(drive->camera, nullptr);
    ASSERT_NE(drive->skids, nullptr);
    EXPECT_EQ(drive->car->skids, drive->skids);
    run(tree, 1.5);
    EXPECT_GT(drive->progress(), 20.0);
    // Full throttle runs for the first second, then steer 1 for the remaining half. Left of the
    // lane counts as negative.
    EXPECT_LT(drive->lateral_of(drive->car->ball->get_global_position()), -1.0);  // steered left
    EXPECT_EQ(drive->camera->get_car(), drive->car);
    EXPECT_EQ(drive->respawns(), 0);
}

TEST(DriveScene, ScriptedResetBenchesTheCarOnceAtTheSafeSpot) {
    SceneTree tree;
    // The reset part holds for two seconds: it still asks only once.
    auto script = TimedScript::parse("0:1,0;2:1,0,0,1;4:1,0");
    ASSERT_TRUE(script);
    auto scene = std::make_unique<DriveScene>("scenes/tracks/teststrecke", "racecar");
    DriveScene* drive = scene.get();
    drive->autopilot = &*script;
    tree.get_root()->add_child(std::move(scene));
    ASSERT_NE(drive->track, nullptr);
    ArcadeCar* car = drive->car;
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->skids, drive->skids);
    run(tree, 2.0);
    const double before = drive->progress();
    // Position and progress are noted before the reset part begins at 2 s, because benching moves
    // the car. The safe spot is later worked out from where the car was, not from where it was
    // put.
    const double here = drive->offset_of(car->ball->get_global_position());
    EXPECT_GT(before, 40.0);
    EXPECT_FALSE(car->is_benched());
    run(tree, 0.1);
    EXPECT_TRUE(car->is_benched());
    EXPECT_EQ(drive->respawns(), 1);
    // Benched on the centre line at the safe spot behind, and the respawn costs those metres.
    const double spot = drive->track->safe_offset(here, 1.0);
    const Vec3 target = drive->track->transform_at(spot, 1.0).origin;
    EXPECT_LT(length(car->car_mesh->get_global_position() - target), 1.0);
    // The progress drops by the respawn distance. The 5 m of tolerance cover what the car still
    // drives before it is lifted.
    EXPECT_NEAR(drive->progress(), before - RaceTrack::RESPAWN_BACK, 5.0);
    // Waits until the bench time is over, with half a second more for driving off. The count must
    // still be 1 after that, even though the script kept asking for a reset while the car was
    // benched.
    run(tree, ArcadeCar::BENCH_TIME + 0.5);
    EXPECT_FALSE(car->is_benched());
    EXPECT_EQ(drive->respawns(), 1);
    EXPECT_GT(car->forward_speed, 3.0);  // the script drives on
}

TEST(DriveScene, ResetOnFlatGroundPutsTheCarBackOnTheLane) {
    SceneTree tree;
    // A second of full steering takes the car off the lane first, so the small sideways distance
    // at the end can only come from being put back. The reset begins at 1 s and the check follows
    // 0.1 s later.
    auto script = TimedScript::parse("0:1,1;1:1,0,0,1");
    ASSERT_TRUE(script);
    auto scene = std::make_unique<DriveScene>("scenes/tracks/gibt_es_nicht", "racecar");
    DriveScene* drive = scene.get();
    drive->autopilot = &*script;
    tree.get_root()->add_child(std::move(scene));
    run(tree, 1.1);
    ASSERT_TRUE(drive->car->is_benched());
    EXPECT_NEAR(drive->lateral_of(drive->car->car_mesh->get_global_position()), 0.0, 0.2);
}

TEST(WatchScene, EveryCarMarksTheSharedLayerAndIsBenchedOnReset) {
    SceneTree tree;
    auto scene = std::make_unique<WatchScene>("scenes/tracks/teststrecke", "racecar", 1, 2);
    WatchScene* watch = scene.get();
    tree.get_root()->add_child(std::move(scene));
    ASSERT_NE(watch->skids, nullptr);
    ASSERT_EQ(watch->entries.size(), 2u);
    // The same layer pointer in every entry means that all cars draw into one set of marks.
    for (const WatchScene::Entry& e : watch->entries) EXPECT_EQ(e.car->skids, watch->skids);
    run(tree, 1.0);
    ArcadeCar* car = watch->entries[1].car;
    // Only the second car asks for a respawn. The first must keep its count of 0, which shows that
    // the scene tells the cars apart.
    car->request_respawn();
    run(tree, 0.05);
    EXPECT_TRUE(car->is_benched());
    EXPECT_EQ(watch->entries[1].respawns, 1);
    EXPECT_EQ(watch->entries[0].respawns, 0);
}
