// The chase camera: placement behind the car, lag, field of view and shake.
#include "flat_ground.h"

#include "vehicle/chase_camera.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ChaseCamera, WithoutACarItDoesNothing) {
    SceneTree tree;
    auto* cam = tree.get_root()->create_child<ChaseCamera>();
    cam->set_position(Vec3(1, 2, 3));
    // Only physics passes are run, ten of them, so a camera that moved by itself in the physics
    // step would show up in the position.
    for (int i = 0; i < 10; ++i) tree.physics_pass();
    EXPECT_EQ(cam->get_position(), Vec3(1, 2, 3));
    EXPECT_DOUBLE_EQ(cam->get_fov(), 70.0);
}

TEST(ChaseCamera, JumpsBehindTheCarAndGlidesAfterARespawn) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    // The car gets time to settle on the ground first. No step runs between set_car and the
    // checks, so the camera must take its place at once inside set_car.
    world.seconds(0.2);
    auto* cam = world.tree.get_root()->create_child<ChaseCamera>();
    cam->set_car(car);
    const Vec3 body = car->car_mesh->get_global_position();
    // Level behind the heading (-Z forward, so behind is +Z).
    EXPECT_NEAR(length(cam->get_global_position() - (body + Vec3(0, 3.2, 7.5))), 0.0, 1e-6);
    // A camera looks along its negative Z axis. That direction is compared with the line to a
    // point 1.0 above the car body.
    Vec3 look = -cam->get_global_basis()[2];
    EXPECT_NEAR(length(normalized(body + Vec3(0, 1.0, 0) - cam->get_global_position()) - look), 0.0, 1e-6);

    // Teleported away: the camera closes 10 % of the gap per step, no jump.
    Transform3D far = car->car_mesh->get_global_transform();
    far.origin += Vec3(100, 0, 0);
    car->teleport(far);
    world.step();
    const double gap = length(cam->wanted_position() - cam->get_global_position());
    // One step closes a tenth of the 100 m jump, so about 90 m remain. The tolerance of 1 m leaves
    // room for the car's own small movement.
    EXPECT_NEAR(gap, 90.0, 1.0);
    // At 60 steps per second this is 180 steps, and 0.9 to the power of 180 leaves practically
    // nothing of the gap.
    world.seconds(3.0);
    EXPECT_LT(length(cam->wanted_position() - cam->get_global_position()), 0.1);
}

TEST(ChaseCamera, FieldOfViewWidensToTheFastValueAndNoFurther) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    auto* cam = world.tree.get_root()->create_child<ChaseCamera>();
    cam->set_car(car);
    world.seconds(0.2);
    car->puppet = true;  // holds its values: the physics step does nothing
    // The speed ratio of 1.3 has to count as 1: the view ends at 82, which is 12 above the resting
    // 70. At half speed, further down, it ends at 70 + 12 * 0.5 = 76.
    car->forward_speed = car->max_speed * 1.3;  // a turbo over the top
    world.seconds(4.0);
    EXPECT_NEAR(cam->get_fov(), 82.0, 0.01);
    car->forward_speed = car->max_speed * 0.5;
    world.seconds(4.0);
    EXPECT_NEAR(cam->get_fov(), 76.0, 0.01);
}

TEST(ChaseCamera, ShakesDoNotAddUpFadeInTimeAndStayWithinTheirShift) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    auto* cam = world.tree.get_root()->create_child<ChaseCamera>();
    cam->set_car(car);
    cam->shake(0.9);
    // The weaker shake comes second, so it must neither replace the running 0.9 nor add to it to
    // make 1.2.
    cam->shake(0.3);
    EXPECT_DOUBLE_EQ(cam->get_shake(), 0.9);
    double widest = 0.0;
    int steps = 0;
    // The limit of 100 steps ends the loop if the shake never fades. The duration check after it
    // then fails instead of the test hanging.
    while (cam->get_shake() > 0.0 && steps < 100) {
        world.step();
        ++steps;
        widest = std::max({widest, std::abs(cam->get_h_offset()), std::abs(cam->get_v_offset())});
    }
    // A shake of 0.9 lasts 0.45 s, or 27 steps, with one and a half steps of tolerance.
    EXPECT_NEAR(steps / 60.0, 0.45, 1.5 / 60.0);
    EXPECT_LE(widest, 0.36);
    EXPECT_GT(widest, 0.05);
    // The offset is read after one more step, by which time the camera must be back in its exact
    // place.
    world.step();
    EXPECT_DOUBLE_EQ(cam->get_h_offset(), 0.0);
}
