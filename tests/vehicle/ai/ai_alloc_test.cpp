// The autopilots allocate nothing per frame: every heap allocation made while they drive is counted.
#include "tests/support/alloc_counter.h"
#include "engine/scene/scene_tree.h"
#include "battle/arenas/battle_arena.h"
#include "tools/drive/fixed_boxes.h"
#include "tools/drive/watch_scene.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"
#include "vehicle/battle_ai.h"

#include <gtest/gtest.h>

#include <memory>

TEST(AutopilotFrame, RaceAndArenaAutopilotsDriveWithoutAllocating) {
    SceneTree tree;
    FixedBoxes boxes;
    // Seven race cars share the scene; entry 6, the last one, is also driven by the arena
    // autopilot below.
    auto scene = std::make_unique<WatchScene>("scenes/tracks/teststrecke", "racecar", 1, 7, 1.0, 2);
    WatchScene* watch = scene.get();
    ASSERT_TRUE(watch->track) << "Teststrecke nicht ladbar";
    for (int i = 0; i < 10; ++i)
        boxes.red.push_back(watch->track->transform_at(watch->track->finish_offset() + 25.0 * i, 1.0, 1.0).origin);
    watch->rows = {&boxes};
    // Set before the scene enters the tree, where the track builds.
    watch->track->lava = {60.0};
    tree.get_root()->add_child(std::move(scene));
    watch->freeze_figures();
    // Three seconds of normal running at 60 steps a second, so that one-time setup and growing
    // buffers are done before counting starts.
    for (int i = 0; i < 3 * 60; ++i) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
    }
    // With items in hand, the item code of the autopilots has something to decide as well.
    watch->entries[0].car->give_item("rocket");
    watch->entries[0].car->give_item("bomb");
    BattleArena arena;
    Rng seed(3);
    BattleAi hunter(seed);
    hunter.arena = &arena;
    hunter.rows = {&boxes};
    for (auto& e : watch->entries) hunter.enemies.push_back(e.car);
    // The counter itself counts.
    AllocCounter::start();
    auto probe = std::make_unique<int>(1);
    // Without this, a counter that is not hooked in would report 0 and the real check would pass
    // for nothing.
    ASSERT_EQ(AllocCounter::stop(), 1);

    AllocCounter::start();
    for (int frame = 0; frame < 120; ++frame) {
        // Only the autopilots run between start and stop; a physics pass here would count its own
        // allocations too.
        for (auto& e : watch->entries) e.driver->drive(*e.car, SceneTree::PHYSICS_STEP);
        hunter.drive(*watch->entries[6].car, SceneTree::PHYSICS_STEP);
    }
    EXPECT_EQ(AllocCounter::stop(), 0);
}
