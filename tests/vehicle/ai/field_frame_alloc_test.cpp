// A full field on a dressed track in steady state: eight autopilot cars race, the null renderer
// builds every frame from a chase camera, and neither a frame nor a physics step allocates.
#include "tests/support/alloc_counter.h"
#include "engine/render/camera_3d.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/scene_tree.h"
#include "tools/drive/watch_scene.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Field {
    SceneTree tree;
    NullRenderer renderer;
    WatchScene* watch = nullptr;
    Camera3D* camera = nullptr;
    long frame_allocations = 0, step_allocations = 0, picture_allocations = 0;

    explicit Field(const std::string& track) {
        auto scene = std::make_unique<WatchScene>(track, "racecar", 1, WatchScene::MAX_FIELD, 1.0, 3);
        watch = scene.get();
        tree.get_root()->add_child(std::move(scene));
        camera = tree.get_root()->create_child<Camera3D>("Kamera");
        camera->set_far(800);
        camera->make_current();
    }

    // One frame of the game's loop: the frame's callbacks, one physics step, the picture.
    void frame() {
        const long at_start = AllocCounter::count();
        tree.process_pass(SceneTree::PHYSICS_STEP);
        const long before_step = AllocCounter::count();
        tree.physics_pass();
        const long after_step = AllocCounter::count();
        // Behind the leading car, as the chase camera sits.
        const Transform3D t = watch->entries[0].car->ball->get_global_transform();
        const Vec3 ahead = normalized(flat(-watch->entries[0].car->get_global_transform().basis[2]));
        camera->set_position(t.origin - ahead * 7.0 + Vec3(0, 3, 0));
        camera->look_at(t.origin + ahead * 5.0);
        const long before_picture = AllocCounter::count();
        renderer.draw_frame(tree, {1280, 720});
        picture_allocations += AllocCounter::count() - before_picture;
        tree.end_of_frame();
        step_allocations += after_step - before_step;
        frame_allocations += (before_step - at_start) + (AllocCounter::count() - after_step);
    }
};

}  // namespace

// Warm-up (the start, the first corners, every buffer at its size), then four seconds counted.
void race(Field& field) {
    ASSERT_NE(field.watch->track, nullptr) << "Teststrecke nicht ladbar";
    ASSERT_EQ(field.watch->entries.size(), 8u);
    for (int i = 0; i < 6 * 60; ++i) field.frame();
    AllocCounter::start();
    field.frame_allocations = field.step_allocations = field.picture_allocations = 0;
    for (int i = 0; i < 4 * 60; ++i) field.frame();
    AllocCounter::stop();
    const RenderFrame& f = field.renderer.get_last_frame();
    EXPECT_GT(f.stats.visible, 50) << "the camera sees the track";
    for (const WatchScene::Entry& e : field.watch->entries) EXPECT_GT(e.progress, 50.0) << "every car is racing";
}

TEST(FieldFrame, EightCarsOnADressedTrackDrawWithoutAllocating) {
    Field field("scenes/tracks/teststrecke");
    race(field);
    EXPECT_EQ(field.picture_allocations, 0) << "in 240 pictures";
}

// The whole frame: pictures, the fixed steps of eight cars with their autopilots, the crowd.
TEST(FieldFrame, EightCarsOnADressedTrackAllocateNothingPerFrame) {
    Field field("scenes/tracks/teststrecke");
    race(field);
    EXPECT_EQ(field.step_allocations, 0) << "in 240 physics steps";
    EXPECT_EQ(field.frame_allocations, 0) << "in 240 frames (callbacks and picture)";
}
