// The balloon cluster on a real car: rest offsets, trailing while driving, the teleport snap,
// popping from the last, and the airflow of a network copy.
#include "battle/balloons.h"
#include "behaviour_world.h"

#include "engine/physics/rigid_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

namespace {

struct BalloonWorld : BehaviourWorld {
    ArcadeCar* car = nullptr;
    Balloons* cluster = nullptr;
    BalloonWorld() {
        car = add_free_car("racecar", Vec3(0.0));
        seconds(0.3);
        cluster = Balloons::create(car, Color(1, 0, 0), 3);
    }
    // The offset in the car's frame (x right, z back).
    Vec3 local(int i) const { return glm::transpose(car->car_mesh->get_global_basis()) * cluster->offset(i); }
};

}  // namespace

TEST(Balloons, RestBehindStoppedCarIsSymmetric) {
    BalloonWorld w;
    w.cluster->set_time(0.0);
    ASSERT_EQ(w.cluster->count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Without flutter the rest offset lies on the string sphere, spread ±0.74 at the sides.
        const Vec3 r = w.cluster->rest(i, 3, Vec3(0.0));
        EXPECT_NEAR(glm::length(r), Balloons::STRING_LENGTH, 1e-6);
    }
    // Settle: the cluster stays symmetric about the car's axis, the middle one leaning back.
    w.seconds(3.0);
    const Vec3 a = w.local(0), b = w.local(1), c = w.local(2);
    EXPECT_NEAR(a.x, -c.x, 0.2);
    EXPECT_LT(a.x, -0.4);
    EXPECT_GT(c.x, 0.4);
    EXPECT_GT(b.z, a.z);
    EXPECT_GT(b.z, c.z);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(glm::length(w.cluster->offset(i)), Balloons::STRING_LENGTH - 0.018, 1e-6);
    // The strings: 8 x 5 x 2 triangles per balloon.
    EXPECT_EQ(w.cluster->string_triangles(), size_t(3 * 8 * 5 * 2));
    EXPECT_TRUE(w.cluster->fastener()->is_visible());
}

TEST(Balloons, TrailBehindWhileDriving) {
    BalloonWorld w;
    w.car->set_net_input(1.0, 0.0, 0);
    w.seconds(4.0);
    const Vec3 v = w.car->ball->get_linear_velocity();
    ASSERT_GT(glm::length(v), 5.0);
    EXPECT_LE(glm::length(w.cluster->airflow()), 1.95 + 1e-9);
    const Vec3 dir = glm::normalize(Vec3(v.x, 0, v.z));
    for (int i = 0; i < 3; ++i) EXPECT_LT(glm::dot(w.cluster->offset(i), dir), 0.0) << i;
}

TEST(Balloons, TeleportSnapsToRest) {
    BalloonWorld w;
    w.seconds(0.5);
    Transform3D t = w.car->get_global_transform();
    t.origin += Vec3(30, 0, 0);
    w.car->set_global_transform(t);
    w.cluster->_update(1.0 / 60.0);
    for (int i = 0; i < 3; ++i) {
        // Reset to rest with no speed; one step of spring leaves only a small velocity.
        EXPECT_LT(glm::length(w.cluster->velocity(i)), 0.2);
        EXPECT_LT(glm::length(w.cluster->offset(i) - w.cluster->rest(i, 3, w.cluster->airflow())), 0.12);
        // The balloon hangs over the moved knot: no stretched string.
        const Vec3 tie = w.cluster->balloon_node(i)->get_transform().xform(Vec3(0, Balloons::TIE_Y, 0));
        EXPECT_NEAR(glm::length(tie - w.cluster->knot()), Balloons::STRING_LENGTH - 0.018, 1e-4);
    }
}

TEST(Balloons, PopFromTheLast) {
    BalloonWorld w;
    w.step();
    MeshInstance3D* last = w.cluster->balloon_node(2);
    const Vec3 p3 = w.cluster->pop();
    EXPECT_FALSE(last->is_visible());
    EXPECT_TRUE(last->is_queued_for_deletion());
    const Vec3 p2 = w.cluster->pop();
    const Vec3 p1 = w.cluster->pop();
    EXPECT_GT(glm::length(p3 - p2), 0.3);
    EXPECT_GT(glm::length(p2 - p1), 0.3);
    EXPECT_EQ(w.cluster->count(), 0);
    EXPECT_FALSE(w.cluster->fastener()->is_visible());
    EXPECT_EQ(w.cluster->string_triangles(), 0u);
    EXPECT_EQ(w.cluster->pop(), w.cluster->get_global_position());
    EXPECT_EQ(w.cluster->count(), 0);
    w.seconds(0.2);  // the freed balloons are gone and nothing touches them
    EXPECT_EQ(w.cluster->string_triangles(), 0u);
}

TEST(Balloons, PuppetUsesNetVelocity) {
    BalloonWorld w;
    w.car->puppet = true;
    w.car->net_velocity = Vec3(0, 0, -20);
    for (int i = 0; i < 60; ++i) w.cluster->_update(1.0 / 60.0);
    EXPECT_GT(w.cluster->airflow().z, 0.5);  // airflow pushes back (+z) against -z motion
}
