// The drive harness: its input scripts and its fallback to flat test ground.
#include "engine/scene/scene_tree.h"
#include "tools/drive/drive_scene.h"
#include "tools/drive/timed_script.h"
#include "vehicle/arcade_car.h"
#include "vehicle/chase_camera.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TimedScript, ParsesTimedInputAndRejectsMalformedText) {
    auto script = TimedScript::parse("3:1,0.5;0:1,0;6:-1,0,1");
    ASSERT_TRUE(script);
    ASSERT_EQ(script->entries().size(), 3u);
    EXPECT_DOUBLE_EQ(script->entries()[0].from, 0.0);  // sorted by time
    EXPECT_DOUBLE_EQ(script->entries()[1].steer, 0.5);
    EXPECT_TRUE(script->entries()[2].drift);
    for (const char* bad : {"", ";", "x", "1:1", "1:1,0,1,2", "-1:1,0", "0:2,0", "0:1,nan", "0:1,0x"}) {
        std::string error;
        EXPECT_FALSE(TimedScript::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(DriveScene, UnloadableTrackGivesFlatGroundAndTheScriptDrives) {
    SceneTree tree;
    auto script = TimedScript::parse("0:1,0;1:1,1");
    ASSERT_TRUE(script);
    auto scene = std::make_unique<DriveScene>("scenes/tracks/gibt_es_nicht", "racecar");
    DriveScene* drive = scene.get();
    drive->autopilot = &*script;
    tree.get_root()->add_child(std::move(scene));
    EXPECT_EQ(drive->track, nullptr);
    ASSERT_NE(drive->car, nullptr);
    ASSERT_NE(drive->camera, nullptr);
    for (int i = 0; i < 90; ++i) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
    }
    EXPECT_GT(drive->progress(), 20.0);
    EXPECT_LT(drive->lateral_of(drive->car->ball->get_global_position()), -1.0);  // steered left
    EXPECT_EQ(drive->camera->get_car(), drive->car);
}
