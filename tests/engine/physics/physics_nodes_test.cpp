// The node types in a scene tree, stepped by the tree's physics passes.
#include "engine/physics/animatable_body_3d.h"
#include "engine/physics/area_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/ray_cast_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/world_3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A subtree with a world of its own, as an online room or a sub-viewport has.
class Room : public Node3D {
public:
    explicit Room(std::string name) : Node3D(std::move(name)) {}

protected:
    // Bodies below the room are simulated in this world instead of the tree's, so equal
    // coordinates in two rooms do not meet.
    World3D* _own_world_3d() override { return &_world; }

private:
    // Held by value, so it lives exactly as long as the room; as a member of the derived class it
    // is destroyed before the Node3D part.
    World3D _world;
};

// Position and shape are set while the body is still outside the tree, so it enters physics
// complete and at its place, not at the origin first. The parent takes ownership and the returned
// pointer is valid only until the body is removed and destroyed.
template <class T>
T* add_body(Node* parent, const std::string& name, std::shared_ptr<Shape3D> shape, const Vec3& at) {
    auto body = std::make_unique<T>(name);
    body->set_position(at);
    body->template create_child<CollisionShape3D>()->set_shape(std::move(shape));
    return parent->add_child(std::move(body));
}

// Sizes are full lengths, so with the centre at y = -0.5, as the tests place it, the top surface
// is y = 0. A ball at rest on it has its centre at its own radius.
std::shared_ptr<Shape3D> floor_shape() { return Shape3D::box(Vec3(40, 1, 40)); }

class PhysicsNodes : public ::testing::Test {
protected:
    // Runs physics passes only, each a sixtieth of a second, so steps(60) is one simulated second.
    void steps(int n) {
        for (int i = 0; i < n; ++i) tree.physics_pass();
    }
    Node* root() { return tree.get_root(); }

    SceneTree tree;
};

}  // namespace

TEST_F(PhysicsNodes, BallRollsDownAMeshRampAgainstABoxAndTheCarIsFoundFromIt) {
    // Ramp falling towards +x, 3 m over 9 m, then nearly flat ground.
    std::vector<Vec3> faces;
    // Splits the quad into two triangles, ordered so that both normals point up when the corners
    // are given as they are below.
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) { faces.insert(faces.end(), {a, c, b, a, d, c}); };
    for (int i = 0; i < 6; ++i) {
        double x0 = 1.5 * i, x1 = 1.5 * (i + 1);
        quad(Vec3(x0, 3 - x0 / 3, -4), Vec3(x1, 3 - x1 / 3, -4), Vec3(x1, 3 - x1 / 3, 4), Vec3(x0, 3 - x0 / 3, 4));
    }
    // The run-out falls gently towards the box, so the ball settles pressed against it.
    quad(Vec3(9, 0, -4), Vec3(30, -0.42, -4), Vec3(30, -0.42, 4), Vec3(9, 0, 4));
    auto* ramp = add_body<StaticBody3D>(root(), "Ramp", Shape3D::concave(faces), Vec3(0.0));
    auto* box = add_body<StaticBody3D>(root(), "Box", Shape3D::box(Vec3(1, 2, 8)), Vec3(16.5, 1, 0));
    ramp->hide();  // hidden colliders stay solid

    auto* car = root()->create_child<Node3D>("Car");
    auto* ball = add_body<RigidBody3D>(car, "Ball", Shape3D::sphere(0.5), Vec3(0.5, 3.5, 0));
    ball->set_contact_monitor(true);
    ball->set_max_contacts_reported(4);
    std::vector<std::string> touched;
    Node* found_car = nullptr;
    ball->body_entered.connect([&](Node* other) { touched.push_back(other->get_name()); });

    // The game's side: whoever touches the box, the car is the parent of a body named "Ball".
    auto* box_area = add_body<Area3D>(root(), "BoxArea", Shape3D::box(Vec3(1.2, 2, 8)), Vec3(16.5, 1, 0));
    // The area is 1.2 wide around a box 1 wide, so its near face is at x = 15.9 and a ball pressed
    // against the box at 16 reaches into it. The name test is needed because the area overlaps
    // other bodies too, such as the box itself.
    box_area->body_entered.connect([&](Node* body) {
        if (body->get_name() == "Ball") found_car = body->get_parent();
    });

    steps(60 * 8);
    Vec3 p = ball->get_global_position();
    // The box's near face is at x = 16, less the ball's radius of 0.5. The run-out drops 0.42 over
    // 21 m, or 0.02 per metre, so at x = 15.5 the ground is at -0.13 and the ball's centre near
    // 0.37.
    EXPECT_NEAR(p.x, 15.5, 0.01);
    EXPECT_NEAR(p.y, 0.5 - 0.02 * (15.5 - 9), 0.03);
    EXPECT_NEAR(p.z, 0.0, 0.05);
    EXPECT_LT(length(ball->get_linear_velocity()), 0.1);
    EXPECT_EQ(found_car, car);
    // From Bullet's own object back to the node.
    const btCollisionObject* raw = ball->get_physics_object()->bt_object();
    EXPECT_EQ(CollisionObject3D::from_physics(PhysicsSpace::object_of(raw)), ball);
    // At least two rather than exactly two, since a rolling ball may lose contact with the ramp
    // and touch it again.
    ASSERT_GE(touched.size(), 2u);
    EXPECT_EQ(touched.front(), "Ramp");
    EXPECT_NE(std::find(touched.begin(), touched.end(), "Box"), touched.end());
    std::vector<Node*> now = ball->get_colliding_bodies();
    EXPECT_EQ(now.size(), 2u) << "resting on the ground and against the box";
    EXPECT_NE(std::find(now.begin(), now.end(), box), now.end());
}

TEST_F(PhysicsNodes, AreaSignalsEnterAndExitOnceAndMonitoringWaitsForTheStep) {
    auto* area = add_body<Area3D>(root(), "Trigger", Shape3D::box(Vec3(2, 2, 2)), Vec3(0, 1, 0));
    auto* floor = add_body<StaticBody3D>(root(), "Floor", floor_shape(), Vec3(0, -0.5, 0));
    floor->set_collision_layer(2);  // outside the area's mask
    auto* ball = add_body<RigidBody3D>(root(), "Ball", Shape3D::sphere(0.3), Vec3(-5, 0.3, 0));
    ball->set_gravity_scale(0.0);
    ball->set_linear_velocity(Vec3(5, 0, 0));
    int entered = 0, exited = 0;
    area->body_entered.connect([&](Node* body) {
        EXPECT_EQ(body, ball);
        ++entered;
        // The list of overlapping bodies is already up to date when the signal arrives, so a
        // listener may query it.
        EXPECT_TRUE(area->overlaps_body(ball));
    });
    area->body_exited.connect([&](Node* body) {
        EXPECT_EQ(body, ball);
        ++exited;
    });
    // 150 steps at 5 m/s carry the ball 12.5 m, from x = -5 to 7.5, right through the trigger that
    // spans -1 to 1.
    steps(150);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(area->has_overlapping_bodies());

    // Switching monitoring off from inside a signal is safe and waits for the step's end.
    ball->set_linear_velocity(Vec3(0.0));
    ball->set_global_position(Vec3(0, 1, 0));
    bool still_on = false;
    area->body_entered.connect([&](Node*) {
        // Inside a delivery the switch is only noted down, so is_monitoring() still reads true on
        // the next line.
        area->set_monitoring(false);
        still_on = area->is_monitoring();
    });
    // One pass finds the overlap and a further one is allowed for, since a step's reports go out
    // with the next flush. The first listener is still connected, so entered goes to 2.
    steps(2);
    EXPECT_EQ(entered, 2);
    EXPECT_TRUE(still_on);
    EXPECT_FALSE(area->is_monitoring()) << "off after the step";
    steps(2);
    // The ball has not moved out; the exit comes from the switch alone and keeps enters and exits
    // balanced.
    EXPECT_EQ(exited, 2) << "switching off tells of the body inside";
}

TEST_F(PhysicsNodes, AreaThatIgnoresMeshesStillSeesBoxesAndBalls) {
    // Two triggers sunk into the same mesh floor: only the ordinary one reports it.
    auto* plain = add_body<Area3D>(root(), "Plain", Shape3D::box(Vec3(2, 2, 2)), Vec3(0, 0, 0));
    auto* pad = add_body<Area3D>(root(), "Pad", Shape3D::box(Vec3(2, 2, 2)), Vec3(0, 0, 0));
    pad->set_ignores_meshes(true);
    // Both triangles lie in the plane y = 0, which cuts through the middle of the two triggers, so
    // position cannot explain why only one reports the floor.
    const std::vector<Vec3> quad = {Vec3(-20, 0, -20), Vec3(20, 0, 20), Vec3(20, 0, -20),
                                    Vec3(-20, 0, -20), Vec3(-20, 0, 20), Vec3(20, 0, 20)};
    auto* floor = add_body<StaticBody3D>(root(), "Floor", Shape3D::concave(quad), Vec3(0.0));
    auto* crate = add_body<StaticBody3D>(root(), "Crate", Shape3D::box(Vec3(0.5)), Vec3(0.5, 0.25, 0));
    steps(2);
    EXPECT_TRUE(plain->overlaps_body(floor));
    EXPECT_FALSE(pad->overlaps_body(floor));
    EXPECT_TRUE(pad->overlaps_body(crate)) << "only meshes are skipped";
    auto* ball = add_body<RigidBody3D>(root(), "Ball", Shape3D::sphere(0.3), Vec3(0, 0.3, 0));
    ball->set_gravity_scale(0.0);
    steps(2);
    EXPECT_TRUE(pad->overlaps_body(ball));
    // The crate and the ball; the mesh floor is still left out after a moving body has come in.
    EXPECT_EQ(pad->get_overlapping_bodies().size(), 2u);
}

TEST_F(PhysicsNodes, RemovingABodyFromTheTreeTellsTheArea) {
    auto* area = add_body<Area3D>(root(), "Trigger", Shape3D::box(Vec3(4)), Vec3(0.0));
    auto* ball = add_body<RigidBody3D>(root(), "Ball", Shape3D::sphere(0.3), Vec3(0.0));
    ball->set_gravity_scale(0.0);
    std::vector<std::string> log;
    area->body_entered.connect([&](Node* b) { log.push_back("in " + b->get_name()); });
    area->body_exited.connect([&](Node* b) { log.push_back("out " + b->get_name()); });
    steps(2);
    // The exit is reported during remove_child(), with no step in between. The body is still alive
    // then, held by the returned pointer, so the listener can read its name.
    std::unique_ptr<Node> taken = root()->remove_child(ball);
    EXPECT_EQ(log, (std::vector<std::string>{"in Ball", "out Ball"}));
    taken.reset();
    // Destroying the body and stepping on must not report the same exit again.
    steps(3);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(area->get_overlapping_bodies().empty());
}

TEST_F(PhysicsNodes, ContactReportsAreCappedAndExceptionsWork) {
    add_body<StaticBody3D>(root(), "Floor", floor_shape(), Vec3(0, -0.5, 0));
    auto* plate = add_body<RigidBody3D>(root(), "Plate", Shape3D::box(Vec3(4, 0.2, 4)), Vec3(0, 0.1, 0));
    std::vector<RigidBody3D*> balls;
    for (int i = 0; i < 5; ++i)
        balls.push_back(add_body<RigidBody3D>(root(), "B" + std::to_string(i), Shape3D::sphere(0.25),
                                              Vec3(-1.2 + 0.6 * i, 0.45, 0)));
    plate->set_contact_monitor(true);
    // Five balls on top and the floor below give more contact points than this, so the cap is
    // certain to be reached.
    plate->set_max_contacts_reported(3);
    int entered = 0;
    plate->body_entered.connect([&](Node*) { ++entered; });
    steps(30);
    EXPECT_EQ(plate->get_contact_count(), 3);
    // A limit, not an exact count, because the cap is on contact points and several of them may
    // belong to one body.
    EXPECT_LE(entered, 3) << "only bodies in the capped list are reported";
    EXPECT_LE(plate->get_colliding_bodies().size(), 3u);

    // A ball that ignores the plate sinks through it onto the floor.
    balls[2]->add_collision_exception_with(plate);
    // The exception was added on the ball, yet the plate lists it too: it belongs to the pair, and
    // removing it from the ball's side below clears the plate's list as well.
    EXPECT_EQ(plate->get_collision_exceptions(), std::vector<CollisionObject3D*>{balls[2]});
    steps(60);
    // This ball now rests on the floor at its radius of 0.25. The others stay on the plate, whose
    // top is at 0.2, which puts them at 0.45.
    EXPECT_NEAR(balls[2]->get_global_position().y, 0.25, 0.03);
    EXPECT_NEAR(balls[0]->get_global_position().y, 0.45, 0.03);
    balls[2]->remove_collision_exception_with(plate);
    EXPECT_TRUE(plate->get_collision_exceptions().empty());
}

TEST_F(PhysicsNodes, RayCastNodeSkipsItsParentAndExceptions) {
    auto* floor = add_body<StaticBody3D>(root(), "Floor", floor_shape(), Vec3(0, -0.5, 0));
    auto* ball = add_body<RigidBody3D>(root(), "Ball", Shape3D::sphere(0.5), Vec3(0, 0.5, 0));
    auto* lid = add_body<StaticBody3D>(root(), "Lid", Shape3D::box(Vec3(2, 0.2, 2)), Vec3(0, 1.5, 0));
    auto* ray = ball->create_child<RayCast3D>("GroundRay");
    // The target is relative to the ray's node. From the ball's centre at y = 0.5 the ray runs to
    // -1.5 and meets the floor at 0.
    ray->set_target_position(Vec3(0, -2, 0));
    steps(2);
    ASSERT_TRUE(ray->is_colliding()) << "the parent body is skipped";
    EXPECT_EQ(ray->get_collider(), floor);
    EXPECT_NEAR(ray->get_collision_point().y, 0.0, 1e-3);
    EXPECT_NEAR(ray->get_collision_normal().y, 1.0, 1e-4);

    auto* probe = root()->create_child<RayCast3D>("Probe");
    probe->set_position(Vec3(0, 3, 0));
    probe->set_target_position(Vec3(0, -5, 0));
    // Casts at once, so the result can be read without a physics step.
    probe->force_raycast_update();
    EXPECT_EQ(probe->get_collider(), lid);
    // Going down from y = 3 the probe meets the lid at 1.6, the ball at 1.0 and the floor at 0.
    // With the first two as exceptions the floor is what is left.
    probe->add_exception(lid);
    probe->add_exception(ball);
    probe->force_raycast_update();
    EXPECT_EQ(probe->get_collider(), floor);
    probe->set_collision_mask_value(1, false);
    probe->force_raycast_update();
    EXPECT_FALSE(probe->is_colliding());

    // Started above its parent the ray crosses the parent's shape (a ray starting inside a
    // shape never sees it): skipped by the rule, hit without it.
    auto* above = ball->create_child<RayCast3D>("Above");
    // The ray starts at y = 1.2, between the ball's top at 1.0 and the lid's underside at 1.4, so
    // the ball is the first thing in its way.
    above->set_position(Vec3(0, 0.7, 0));
    above->set_target_position(Vec3(0, -2, 0));
    steps(1);
    EXPECT_EQ(above->get_collider(), floor);
    above->set_exclude_parent_body(false);
    above->force_raycast_update();
    EXPECT_EQ(above->get_collider(), ball);

    // An on-demand ray is left alone by the physics steps and cast only when forced.
    auto* on_demand = root()->create_child<RayCast3D>("OnDemand");
    on_demand->set_position(Vec3(0, 3, 0));
    on_demand->set_target_position(Vec3(0, -5, 0));
    on_demand->set_cast_on_demand(true);
    steps(2);
    EXPECT_FALSE(on_demand->is_colliding());
    // The lid is hit although the probe ignores it, because exceptions belong to one ray node and
    // are not shared.
    on_demand->force_raycast_update();
    EXPECT_EQ(on_demand->get_collider(), lid);

    // The direct query of the world, with exclusions and a mask.
    WorldPhysics* physics = WorldPhysics::of(tree.get_world_3d());
    ASSERT_NE(physics, nullptr);
    RayHit3D hit = physics->intersect_ray(Vec3(0, 3, 0), Vec3(0, -3, 0), 0xFFFFFFFF, {lid});
    EXPECT_EQ(hit.collider, ball);
    // The value is a set of bits, and 4 has none in common with the mask 1 used next, so the ray
    // passes the lid without an exclusion. The change counts at once, with no step between.
    lid->set_collision_layer(4);
    EXPECT_EQ(physics->intersect_ray(Vec3(0, 3, 0), Vec3(0, -3, 0), 1).collider, ball);

    // A freed collider reads as none.
    probe->clear_exceptions();
    probe->set_collision_mask(0xFFFFFFFF);
    probe->force_raycast_update();
    EXPECT_EQ(probe->get_collider(), lid);
    root()->remove_child(lid).reset();
    // The ray has not been cast again; the stored result itself must stop naming a destroyed body.
    EXPECT_EQ(probe->get_collider(), nullptr);
}

TEST_F(PhysicsNodes, TwoWorldsStepSideBySideWithoutInteraction) {
    auto* room_a = root()->create_child<Room>("RoomA");
    auto* room_b = root()->create_child<Room>("RoomB");
    add_body<StaticBody3D>(room_a, "Floor", floor_shape(), Vec3(0, -0.5, 0));
    auto* ball_a = add_body<RigidBody3D>(room_a, "Ball", Shape3D::sphere(0.5), Vec3(0, 2, 0));
    auto* ball_b = add_body<RigidBody3D>(room_b, "Ball", Shape3D::sphere(0.5), Vec3(0, 2, 0));
    auto* area_b = add_body<Area3D>(room_b, "Trigger", Shape3D::box(Vec3(1)), Vec3(0, -0.5, 0));
    int seen_in_b = 0;
    // Ball A comes to rest at these same coordinates in its own room, so a mix-up between the
    // worlds would show here as a wrong body.
    area_b->body_entered.connect([&](Node* n) {
        EXPECT_EQ(n, ball_b);
        ++seen_in_b;
    });
    steps(120);
    EXPECT_NE(WorldPhysics::space_of(ball_a->get_world_3d()), WorldPhysics::space_of(ball_b->get_world_3d()));
    EXPECT_NEAR(ball_a->get_global_position().y, 0.5, 0.03);
    // Two seconds of free fall from y = 2 end near -17.6.
    EXPECT_LT(ball_b->get_global_position().y, -10.0) << "no floor in room B";
    EXPECT_EQ(seen_in_b, 1);
    // One pass of the tree steps each world exactly once.
    EXPECT_EQ(WorldPhysics::space_of(ball_a->get_world_3d())->get_step_count(), 120);
    EXPECT_EQ(WorldPhysics::space_of(ball_b->get_world_3d())->get_step_count(), 120);
}

TEST_F(PhysicsNodes, AnimatableBodyPushesAndFrozenBodiesHold) {
    add_body<StaticBody3D>(root(), "Floor", floor_shape(), Vec3(0, -0.5, 0));
    auto* pusher = add_body<AnimatableBody3D>(root(), "Pusher", Shape3D::box(Vec3(1, 2, 4)), Vec3(-3, 1, 0));
    auto* ball = add_body<RigidBody3D>(root(), "Ball", Shape3D::sphere(0.5), Vec3(0, 0.5, 0));
    for (int i = 0; i < 90; ++i) {
        // Moves 0.05 m per step, which is 3 m/s. After 90 steps the pusher stands at x = 1.5 with
        // its front face at 2.0, so the ball must have been pushed ahead of it.
        pusher->set_position(Vec3(-3 + 3.0 * (i + 1) / 60.0, 1, 0));
        tree.physics_pass();
    }
    EXPECT_GT(ball->get_global_position().x, 1.9);
    // No velocity was ever set on the pusher; it is worked out from the change of position between
    // steps.
    EXPECT_NEAR(pusher->get_linear_velocity().x, 3.0, 0.05);

    ball->set_freeze_enabled(true);
    ball->set_global_position(Vec3(8, 4, 0));
    steps(30);
    // Exact equality is right here, since a frozen body keeps the written position and nothing is
    // integrated.
    EXPECT_EQ(ball->get_global_position(), Vec3(8, 4, 0)) << "frozen in the air";
    ball->set_freeze_mode(RigidBody3D::FREEZE_MODE_KINEMATIC);
    ball->set_global_position(Vec3(8, 3, 0));
    steps(1);
    EXPECT_EQ(ball->get_global_position(), Vec3(8, 3, 0));
    ball->set_freeze_enabled(false);
    ball->set_linear_velocity(Vec3(2, 0, 0));
    // The fall from y = 3 to 0.5 takes about 0.7 s. At 2 m/s the ball has travelled some 1.4 m by
    // then, so it is past x = 9 when it lands.
    steps(60);
    EXPECT_NEAR(ball->get_global_position().y, 0.5, 0.05) << "falls once unfrozen";
    EXPECT_GT(ball->get_global_position().x, 9.0);
}

TEST_F(PhysicsNodes, DirectWritesAndShapeChangesTakeEffect) {
    auto* floor = add_body<StaticBody3D>(root(), "Floor", floor_shape(), Vec3(0, -0.5, 0));
    auto* ball = add_body<RigidBody3D>(root(), "Ball", Shape3D::sphere(0.5), Vec3(0, 0.5, 0));
    steps(10);
    ball->set_global_position(Vec3(5, 3, 5));
    steps(1);
    EXPECT_NEAR(ball->get_global_position().x, 5.0, 1e-4);
    EXPECT_LT(ball->get_global_position().y, 3.0);
    steps(60);
    EXPECT_NEAR(ball->get_global_position().y, 0.5, 0.03);

    // A paused tree keeps its bodies where they are.
    tree.set_paused(true);
    // An upward speed of 5 would lift the ball visibly within ten steps, so an unchanged height
    // proves that the pause holds.
    ball->set_linear_velocity(Vec3(0, 5, 0));
    steps(10);
    EXPECT_NEAR(ball->get_global_position().y, 0.5, 0.03);
    tree.set_paused(false);
    // Cleared before the next step runs. Otherwise the ball would jump when the pause ends and
    // still be above the floor when the drop is checked.
    ball->set_linear_velocity(Vec3(0.0));

    // Disabling the floor's shape lets the ball drop.
    cast<CollisionShape3D>(floor->get_child(0))->set_disabled(true);
    // Half a second of free fall is about 1.2 m, from 0.5 to roughly -0.7, just past the limit
    // below.
    steps(30);
    EXPECT_LT(ball->get_global_position().y, -0.5);
}

TEST_F(PhysicsNodes, ListenersMayFreeBodiesAndWholeWorlds) {
    auto* room = root()->create_child<Room>("Room");
    auto* area = add_body<Area3D>(room, "Pickup", Shape3D::box(Vec3(4)), Vec3(0.0));
    auto* first = add_body<RigidBody3D>(room, "Ball", Shape3D::sphere(0.3), Vec3(0.0));
    auto* second = add_body<RigidBody3D>(room, "Ball2", Shape3D::sphere(0.3), Vec3(1, 0, 0));
    first->set_gravity_scale(0.0);
    second->set_gravity_scale(0.0);
    int entered = 0, exited = 0;
    // The first entry takes the other ball away at once, the second never comes.
    area->body_entered.connect([&](Node* body) {
        ++entered;
        // Works for either order of delivery: whichever ball is reported first, the other one is
        // destroyed before its own report can go out.
        Node* other = body == first ? static_cast<Node*>(second) : first;
        room->remove_child(other).reset();
    });
    area->body_exited.connect([&](Node*) { ++exited; });
    steps(3);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 0) << "the taken ball was never reported inside";
    EXPECT_EQ(area->get_overlapping_bodies().size(), 1u);

    // A listener that drops the whole room, world and all, mid-delivery.
    auto* ball = add_body<RigidBody3D>(room, "Late", Shape3D::sphere(0.3), Vec3(-1, 0, 0));
    ball->set_gravity_scale(0.0);
    // Destroys the area that is sending the signal, together with the world whose reports are
    // being delivered, so the delivery must not touch either of them afterwards.
    area->body_entered.connect([&](Node*) { root()->remove_child(room).reset(); });
    steps(3);
    EXPECT_EQ(root()->get_child_count(), 0);
    // Further passes make sure that the tree no longer steps the destroyed world.
    steps(2);
}

// A node that runs code whenever a step moves it (as a follower that reacts to its body would).
class Watcher : public Node3D {
public:
    Watcher() { set_notify_transform(true); }
    // May be empty, in which case moves are ignored.
    std::function<void()> moved;

protected:
    void _transform_changed() override {
        get_global_transform();  // read, so the next move notifies again
        // Has to stay the last statement: the callback may destroy this node, as the test below
        // does, and no member can be used after that.
        if (moved) moved();
    }
};

TEST_F(PhysicsNodes, CodeRunByASyncedBodyMayFreeOtherBodiesAndTheWorld) {
    auto* room = root()->create_child<Room>("Room");
    std::vector<RigidBody3D*> balls;
    for (int i = 0; i < 4; ++i) {
        auto* b = add_body<RigidBody3D>(room, "Ball" + std::to_string(i), Shape3D::sphere(0.3), Vec3(i * 2.0, 0, 0));
        b->set_gravity_scale(0.0);
        b->set_linear_velocity(Vec3(0, 1, 0));
        balls.push_back(b);
    }
    // The first ball's follower takes the next ball away, and a new one comes in meanwhile.
    auto* watcher = balls[0]->create_child<Watcher>();
    int calls = 0;
    watcher->moved = [&] {
        // Counts every move but changes the room only on the first, because balls[1] is a dangling
        // pointer once it has been freed.
        if (++calls != 1) return;
        room->remove_child(balls[1]).reset();
        auto* late = add_body<RigidBody3D>(room, "Late", Shape3D::sphere(0.3), Vec3(-3, 0, 0));
        late->set_gravity_scale(0.0);
    };
    steps(3);
    EXPECT_GE(calls, 2);
    // Three steps at 1 m/s lift the ball by 0.05 m. The lower limit still tells a synced ball from
    // one left at its start.
    EXPECT_GT(balls[2]->get_position().y, 0.02) << "the balls after the freed one were still synced";
    EXPECT_NE(room->get_node_or_null("Late"), nullptr);
    // Now the follower takes the whole room down mid-sync.
    watcher->moved = [&] { root()->remove_child(room).reset(); };
    steps(2);
    EXPECT_EQ(root()->get_child_count(), 0);
    steps(2);
}

TEST_F(PhysicsNodes, ShapesFollowTheirPlaceAndTheBodysScale) {
    // A unit box scaled to 4 × 2 × 4 with its top at y = 2, and a second shape placed off-centre.
    auto* floor = root()->create_child<StaticBody3D>("Floor");
    floor->set_position(Vec3(0, 1, 0));
    floor->set_scale(Vec3(4, 2, 4));
    // The shapes are added after the body is in the tree, the opposite order to add_body(), and
    // must be picked up all the same.
    floor->create_child<CollisionShape3D>()->set_shape(Shape3D::box(Vec3(1)));
    auto* step = floor->create_child<CollisionShape3D>();
    step->set_shape(Shape3D::box(Vec3(0.5, 0.5, 0.5)));
    step->set_position(Vec3(0.25, 0.75, 0.25));  // body space: top at 1.0, i.e. y = 3 in the world
    // In the world the step covers x and z from 0 to 2, so this ball at (-1, -1) comes down on the
    // large box and the one at (1, 1) on the step.
    auto* on_box = add_body<RigidBody3D>(root(), "A", Shape3D::sphere(0.25), Vec3(-1, 3, -1));
    auto* on_step = add_body<RigidBody3D>(root(), "B", Shape3D::sphere(0.25), Vec3(1, 4, 1));
    steps(90);
    EXPECT_NEAR(on_box->get_global_position().y, 2.25, 0.02);
    EXPECT_NEAR(on_step->get_global_position().y, 3.25, 0.02);

    // Moving a shape node moves the collider; the ball on it drops to the box below.
    step->set_position(Vec3(0.25, 0.75, -10));
    // Scaled by 4 the step is now 40 m away in z. The ball that stood on it falls from 3.25 to
    // 2.25, the box's top plus the radius.
    steps(90);
    EXPECT_NEAR(on_step->get_global_position().y, 2.25, 0.02);
}

TEST_F(PhysicsNodes, RandomChangesBetweenStepsKeepEverythingConsistent) {
    // A fixed-seed storm of the changes game code makes, checked for crashes (and by the
    // sanitizer builds for bad memory use) and for balanced enter/exit reports.
    uint32_t seed = 12345;
    // Gives 0 to n - 1, and n must be above zero, which is why the callers check for an empty list
    // first. The unsigned product wraps around by definition, and the shift drops the low bits,
    // which repeat soonest in such a generator.
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    add_body<StaticBody3D>(root(), "Floor", floor_shape(), Vec3(0, -0.5, 0));
    std::vector<Area3D*> areas;
    std::map<Area3D*, int> inside;
    for (int i = 0; i < 3; ++i) {
        auto* a = add_body<Area3D>(root(), "Area", Shape3D::box(Vec3(3)), Vec3(-4.0 + 4 * i, 1, 0));
        // The area is captured by value, because the loop variable is gone by the time the signal
        // fires.
        a->body_entered.connect([&inside, a](Node*) { ++inside[a]; });
        a->body_exited.connect([&inside, a](Node*) { --inside[a]; });
        areas.push_back(a);
    }
    std::vector<RigidBody3D*> balls;
    for (int op = 0; op < 1500; ++op) {
        // Two of the nine values add a ball and one removes a ball, so the crowd tends to grow
        // during the storm.
        switch (next(9)) {
            case 0:
            case 1: {
                auto* b = add_body<RigidBody3D>(root(), "Ball", Shape3D::sphere(0.3),
                                                Vec3(next(9) - 4.0, 0.3 + next(3), next(3) - 1.0));
                b->set_contact_monitor(next(2) == 0);
                b->set_max_contacts_reported(next(4));
                balls.push_back(b);
                break;
            }
            case 2:
                if (!balls.empty()) {
                    size_t i = size_t(next(int(balls.size())));
                    root()->remove_child(balls[i]).reset();
                    // Keeps the list to living balls only; the other cases and the final check use
                    // its pointers without testing them.
                    balls.erase(balls.begin() + ptrdiff_t(i));
                }
                break;
            case 3:
                // Even with two or more balls the two draws may pick the same one, so a body
                // excepted from itself is among the cases tried.
                if (balls.size() > 1)
                    balls[size_t(next(int(balls.size())))]->add_collision_exception_with(balls[size_t(next(int(balls.size())))]);
                break;
            case 4:
                if (!balls.empty()) {
                    RigidBody3D* b = balls[size_t(next(int(balls.size())))];
                    b->set_freeze_mode(next(2) ? RigidBody3D::FREEZE_MODE_STATIC : RigidBody3D::FREEZE_MODE_KINEMATIC);
                    b->set_freeze_enabled(next(2) == 0);
                }
                break;
            case 5: areas[size_t(next(3))]->set_monitoring(next(3) != 0); break;
            case 6:
                if (!balls.empty()) balls[size_t(next(int(balls.size())))]->set_linear_velocity(Vec3(next(11) - 5.0, next(5), 0));
                break;
            case 7:
                // Draws 0, 1 or 2, where 0 puts the ball on no layer, so balls can drop out of an
                // area's mask while they are inside it.
                if (!balls.empty()) balls[size_t(next(int(balls.size())))]->set_collision_layer(uint32_t(next(3)));
                break;
            default: steps(1 + next(3)); break;
        }
    }
    // The last step's reports go out with the next flush.
    WorldPhysics* physics = WorldPhysics::of(tree.get_world_3d());
    steps(3);
    // Without this the counters could lag behind the areas' own lists by the reports of the last
    // step.
    physics->flush();
    for (Area3D* a : areas) EXPECT_EQ(inside[a], int(a->get_overlapping_bodies().size())) << "every entry is matched by one exit";
    // The storm may have left some areas switched off. Turning them all on checks that bodies
    // already inside are reported again.
    for (Area3D* a : areas) a->set_monitoring(true);
    steps(3);
    physics->flush();
    for (Area3D* a : areas) {
        EXPECT_TRUE(a->is_monitoring());
        EXPECT_EQ(inside[a], int(a->get_overlapping_bodies().size()));
        // Child 0 is the floor, which was added first and is never removed. The areas reach down
        // to y = -0.5, half a metre below its top.
        EXPECT_TRUE(a->overlaps_body(root()->get_child(0))) << "the floor reaches into every area";
        // Any other pointer in the list would be a ball that has already been destroyed.
        for (Node* n : a->get_overlapping_bodies())
            EXPECT_TRUE(n == root()->get_child(0) || std::find(balls.begin(), balls.end(), n) != balls.end());
    }
    // Leaving bodies still report while the counters exist.
    while (root()->get_child_count() > 0) root()->remove_child(root()->get_child(-1)).reset();
}

TEST_F(PhysicsNodes, AnExitListenerMayFreeTheOtherListener) {
    auto* first = add_body<Area3D>(root(), "First", Shape3D::box(Vec3(4)), Vec3(0.0));
    auto* second = add_body<Area3D>(root(), "Second", Shape3D::box(Vec3(4)), Vec3(0.0));
    auto* ball = add_body<RigidBody3D>(root(), "Ball", Shape3D::sphere(0.3), Vec3(0.0));
    ball->set_gravity_scale(0.0);
    int exits = 0;
    first->body_exited.connect([&](Node*) {
        ++exits;
        // The second area is destroyed while the same removal of the ball still has an exit to
        // tell it about.
        root()->remove_child(second).reset();
    });
    second->body_exited.connect([&](Node*) { ++exits; });
    steps(3);
    root()->remove_child(ball).reset();
    EXPECT_EQ(exits, 1) << "the freed area hears nothing";
    EXPECT_FALSE(first->has_overlapping_bodies());
}

TEST_F(PhysicsNodes, InterpolatedPoseLiesBetweenTheLastTwoSteps) {
    auto* ball = add_body<RigidBody3D>(root(), "Ball", Shape3D::sphere(0.3), Vec3(0.0));
    ball->set_gravity_scale(0.0);
    ball->set_linear_velocity(Vec3(6, 0, 0));
    steps(2);
    double x = ball->get_global_position().x;
    EXPECT_NEAR(ball->get_interpolated_global_transform(1.0).origin.x, x, 1e-9);
    // At 6 m/s a step covers 0.1 m. Fraction 0 is the pose before the last step, 1 the pose after
    // it, and 0.5 the middle.
    EXPECT_NEAR(ball->get_interpolated_global_transform(0.0).origin.x, x - 0.1, 1e-5);
    EXPECT_NEAR(ball->get_interpolated_global_transform(0.5).origin.x, x - 0.05, 1e-5);
    ball->set_global_position(Vec3(20, 0, 0));
    // A direct write replaces the earlier pose too, so even fraction 0 gives the new place rather
    // than a point on the way there.
    EXPECT_EQ(ball->get_interpolated_global_transform(0.0).origin, Vec3(20, 0, 0)) << "a jump is not smoothed";
}
