// Drawing between physics steps: what the frame builder places where.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/null_renderer.h"
#include "engine/render/physics_interpolation.h"
#include "engine/render/render_world.h"
#include "engine/scene/main_loop.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

namespace {

// Moves one metre along +X on every physics step.
class Mover : public Node3D {
public:
    Mover() : Node3D("Mover") {}
    void _physics_process(double) override { translate(Vec3(1, 0, 0)); }
};

struct Interpolation : ::testing::Test {
    MainLoop loop;
    NullRenderer renderer;
    SceneTree& tree = loop.tree();

    void SetUp() override {
        auto* cam = tree.get_root()->create_child<Camera3D>("Kamera");
        cam->set_position(Vec3(0, 0, 20));
        cam->make_current();
        renderer.attach(loop, nullptr);
    }
    MeshInstance3D* mesh(Node* parent) {
        auto* mi = parent->create_child<MeshInstance3D>("Teil");
        mi->set_mesh(BoxMesh::create(Vec3(1.0)));
        return mi;
    }
    // The drawn x position of the first instance after a frame of `delta` seconds.
    double drawn_x(double delta) {
        loop.step(delta);
        const RenderFrame& f = renderer.get_last_frame();
        EXPECT_FALSE(f.instances.empty());
        return f.instances.empty() ? 0.0 : double(f.instances[0].model[3].x);
    }
    static constexpr double STEP = SceneTree::PHYSICS_STEP;
};

TEST_F(Interpolation, NodesMovedByTheStepAreDrawnBetweenSteps) {
    auto* mover = tree.get_root()->add_child(std::make_unique<Mover>());
    mesh(mover);
    // The world's first frame: nothing was recorded before it was ever drawn.
    EXPECT_NEAR(drawn_x(STEP), 1.0, 1e-6);
    // Fraction 0 right after a step: the pose before it (the drawing runs one step behind).
    EXPECT_NEAR(drawn_x(STEP), 1.0, 1e-6);
    // Part of a step more: no step runs; drawn between the last two poses (1 and 2).
    EXPECT_NEAR(drawn_x(STEP * 0.5), 1.5, 1e-3);
    EXPECT_NEAR(drawn_x(STEP * 0.25), 1.75, 1e-3);
    EXPECT_NEAR(mover->get_global_position().x, 2.0, 1e-9);
    // The query for game code gives the same pose, also for a node that is not drawn itself
    // (followed from its first query on).
    EXPECT_NEAR(PhysicsInterpolation::get_global_transform(mover->get_child(0)->as_node_3d()).origin.x, 1.75, 1e-3);
    EXPECT_NEAR(PhysicsInterpolation::get_global_transform(mover).origin.x, 2.0, 1e-9);
    loop.step(STEP * 0.25);  // a step: 2 to 3
    loop.step(STEP * 0.5);
    EXPECT_NEAR(PhysicsInterpolation::get_global_transform(mover).origin.x, 2.5, 1e-3);
}

TEST_F(Interpolation, ResetOffAndPerFrameMovesAreDrawnWhereTheyAre) {
    auto* mover = tree.get_root()->add_child(std::make_unique<Mover>());
    MeshInstance3D* part = mesh(mover);
    drawn_x(STEP);
    drawn_x(STEP);
    EXPECT_NEAR(drawn_x(STEP * 0.5), 1.5, 1e-3);

    // A jump reset on an ancestor: the child is drawn at the new place until the next step,
    // then interpolated from there.
    mover->set_position(Vec3(5, 0, 0));
    PhysicsInterpolation::reset(mover);
    EXPECT_NEAR(drawn_x(STEP * 0.25), 5.0, 1e-6);
    EXPECT_NEAR(drawn_x(STEP * 0.25), 5.0, 1e-6);  // the step from 5 to 6, at fraction 0
    EXPECT_NEAR(drawn_x(STEP * 0.5), 5.5, 1e-3);

    // Switched off on the ancestor: drawn where it is; a descendant's own setting wins.
    PhysicsInterpolation::set_enabled(mover, false);
    EXPECT_FALSE(PhysicsInterpolation::is_enabled(part));
    EXPECT_NEAR(drawn_x(STEP * 0.25), 6.0, 1e-6);
    PhysicsInterpolation::set_enabled(part, true);
    EXPECT_NEAR(drawn_x(STEP * 0.25), 6.0, 1e-6);  // the step from 6 to 7
    EXPECT_NEAR(drawn_x(STEP * 0.5), 6.5, 1e-3);
    PhysicsInterpolation::clear_setting(part);
    PhysicsInterpolation::clear_setting(mover);
    EXPECT_TRUE(PhysicsInterpolation::is_enabled(part));

    // Moved per frame (outside the step): drawn at the new place at once.
    mover->set_physics_process(false);
    EXPECT_NEAR(drawn_x(STEP), 7.0, 1e-6);
    mover->set_position(Vec3(-3, 0, 0));
    EXPECT_NEAR(drawn_x(STEP * 0.25), -3.0, 1e-6);
}

TEST_F(Interpolation, RigidBodyChildFollowsTheBodysInterpolatedPose) {
    auto* body = tree.get_root()->create_child<RigidBody3D>("Ball");
    body->set_position(Vec3(0, 10, 0));
    body->create_child<CollisionShape3D>()->set_shape(Shape3D::sphere(0.5));
    auto* part = mesh(body);
    part->set_position(Vec3(2, 0, 0));
    for (int i = 0; i < 10; ++i) loop.step(STEP);
    loop.step(STEP * 0.4);
    double f = tree.get_physics_interpolation_fraction();
    EXPECT_NEAR(f, 0.4, 1e-6);
    Transform3D want = body->get_interpolated_global_transform(f) * part->get_transform();
    const RenderFrame& frame = renderer.get_last_frame();
    bool found = false;
    for (const InstanceData& inst : frame.instances)
        if (std::abs(inst.model[3].x - 2.0f) < 1e-4) {
            found = true;
            EXPECT_NEAR(inst.model[3].y, want.origin.y, 1e-4);
            EXPECT_GT(inst.model[3].y, body->get_global_position().y + 1e-4);  // behind the falling body
        }
    EXPECT_TRUE(found);
}

TEST_F(Interpolation, CameraIsInterpolatedToo) {
    auto* cam = dynamic_cast<Camera3D*>(tree.get_root()->get_node("Kamera"));
    mesh(tree.get_root());
    struct CamMover : Node {
        Camera3D* cam;
        explicit CamMover(Camera3D* c) : Node("CamMover"), cam(c) {}
        void _physics_process(double) override { cam->translate(Vec3(0, 1, 0)); }
    };
    tree.get_root()->add_child(std::make_unique<CamMover>(cam));
    loop.step(STEP);
    loop.step(STEP);
    loop.step(STEP * 0.5);
    EXPECT_NEAR(renderer.get_last_frame().camera_position.y, 1.5, 1e-3);
    // Off for the whole program: exact current poses.
    PhysicsInterpolation::set_globally_enabled(false);
    loop.step(STEP * 0.25);
    EXPECT_NEAR(renderer.get_last_frame().camera_position.y, 2.0, 1e-9);
    PhysicsInterpolation::set_globally_enabled(true);
}

}  // namespace
