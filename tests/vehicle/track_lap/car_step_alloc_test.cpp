// The car's own frame and physics step allocate nothing once it is rolling: every heap
// allocation made inside them on the test track is counted.
#include "tests/support/alloc_counter.h"
#include "engine/scene/scene_tree.h"
#include "tools/drive/drive_scene.h"
#include "tools/drive/line_pilot.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CarStepAllocations, ACarLappingTheTestTrackStepsWithoutAllocating) {
    SceneTree tree;
    LinePilot pilot;
    auto scene = std::make_unique<DriveScene>("scenes/tracks/teststrecke", "racecar", 1.0);
    DriveScene* drive = scene.get();
    drive->autopilot = &pilot;
    pilot.closest_offset = [drive](const Vec3& p) { return drive->offset_of(p); };
    pilot.transform_at = [drive](double o) { return drive->line_transform(o); };
    tree.get_root()->add_child(std::move(scene));
    ASSERT_NE(drive->track, nullptr) << "Teststrecke nicht ladbar";
    ArcadeCar* car = drive->car;
    ASSERT_NE(car, nullptr);
    // The tree steps everything else; the car's two callbacks run here, counted apart.
    car->set_process(false);
    car->set_physics_process(false);
    const double dt = SceneTree::PHYSICS_STEP;
    // One frame; returns the allocations made inside the car's callbacks.
    auto step = [&] {
        tree.process_pass(dt);
        AllocCounter::start();
        car->_process(dt);
        long made = AllocCounter::stop();
        tree.physics_pass();
        AllocCounter::start();
        car->_physics_process(dt);
        made += AllocCounter::stop();
        tree.end_of_frame();
        return made;
    };
    for (int i = 0; i < 3 * 60; ++i) step();  // off the grid and up to speed
    long allocations = 0;
    for (int i = 0; i < 6 * 60; ++i) allocations += step();
    EXPECT_GT(car->forward_speed, 10.0);
    EXPECT_EQ(allocations, 0);
}
