// A physics step in steady state makes no heap allocation: balls bouncing in a closed box (contact
// reports, bodies coming and going through areas), a moving platform, and rays cast every step.
#include "tests/support/alloc_counter.h"
#include "engine/physics/animatable_body_3d.h"
#include "engine/physics/area_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/ray_cast_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

template <class T>
T* add_body(Node* parent, std::shared_ptr<Shape3D> shape, const Vec3& at) {
    auto* body = parent->create_child<T>();
    body->set_position(at);
    body->template create_child<CollisionShape3D>()->set_shape(std::move(shape));
    return body;
}

}  // namespace

TEST(PhysicsSteps, SteadyStepsAllocateNothing) {
    SceneTree tree;
    Node* root = tree.get_root();
    // A closed box of 20 m without gravity: the balls keep bouncing off the walls and each other.
    const double half = 10;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = -1; side <= 1; side += 2) {
            Vec3 size(2 * half + 2), at(0.0);
            size[axis] = 1;
            at[axis] = side * (half + 0.5);
            add_body<StaticBody3D>(root, Shape3D::box(size), at)->set_bounce(1.0);
        }
    }
    auto* platform = add_body<AnimatableBody3D>(root, Shape3D::box(Vec3(4, 0.5, 4)), Vec3(0, -6, 0));
    int events = 0;
    std::vector<RigidBody3D*> balls;
    for (int i = 0; i < 24; ++i) {
        auto* ball = add_body<RigidBody3D>(root, Shape3D::sphere(0.5), Vec3((i % 4) * 3.0 - 4.5, (i / 4) * 2.5 - 6, 0));
        ball->set_gravity_scale(0.0);
        ball->set_bounce(1.0);
        ball->set_friction(0.0);
        ball->set_linear_velocity(Vec3(4 + i % 3, 3 - i % 5, 2 + i % 4));
        if (i % 3 == 0) {
            ball->set_contact_monitor(true);
            ball->set_max_contacts_reported(4);
            ball->body_entered.connect([&](Node*) { ++events; });
            ball->body_exited.connect([&](Node*) { ++events; });
        }
        // A ray under each ball, past the ball itself, against the walls.
        auto* ray = ball->create_child<RayCast3D>();
        ray->set_target_position(Vec3(0, -4, 0));
        if (i % 2) ray->add_exception(platform);
        balls.push_back(ball);
    }
    // Areas the balls keep crossing.
    for (int i = 0; i < 6; ++i) {
        auto* area = add_body<Area3D>(root, Shape3D::box(Vec3(3, 3, 3)), Vec3(i * 3.0 - 7.5, 0, 0));
        area->body_entered.connect([&](Node*) { ++events; });
        area->body_exited.connect([&](Node*) { ++events; });
    }
    // Free rays through the box.
    for (int i = 0; i < 8; ++i) {
        auto* ray = root->create_child<RayCast3D>();
        ray->set_position(Vec3(i * 2.0 - 7, 9, 0));
        ray->set_target_position(Vec3(0, -18, 0));
        ray->set_collide_with_areas(true);
    }

    double t = 0;
    auto step = [&] {
        t += SceneTree::PHYSICS_STEP;
        platform->set_position(Vec3(4 * std::sin(t), -6, 0));
        tree.physics_pass();
    };
    for (int i = 0; i < 240; ++i) step();  // contacts and overlaps have been seen once
    const int events_before = events;

    AllocCounter::start();
    for (int i = 0; i < 240; ++i) step();
    EXPECT_EQ(AllocCounter::stop(), 0);

    EXPECT_GT(events - events_before, 20) << "the steps counted saw bodies come and go";
    int moving = 0;
    for (RigidBody3D* ball : balls) moving += length(ball->get_linear_velocity()) > 1.0;
    EXPECT_GT(moving, 12);
}
