/*
 * Checks that a node subtree stops processing while no camera's frustum touches its box, and
 * resumes once one does. The frustum test is exercised on its own with hand-built matrices, then
 * through a scene tree whose passes count frames in Counter nodes. Cameras reach the enabler
 * through a static query, which CameraHook replaces for the length of a test. The last test runs
 * the stock query against a real Camera3D instead.
 */
#include "engine/render/camera_3d.h"
#include "engine/render/visible_on_screen_enabler_3d.h"
#include "engine/scene/scene_tree.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

// Counts its frames, so a test sees whether it was paused.
class Counter : public Node3D {
public:
    using Node3D::Node3D;
    int frames = 0;
    void _process(double) override { ++frames; }
};

// Returns projection times view, so it maps world space straight to clip space. The far plane is
// at 500. The up vector is +Y, so eye and target must not lie on one vertical line, or lookAt
// degenerates.
glm::dmat4 camera_at(const Vec3& eye, const Vec3& target) {
    return glm::perspective(deg_to_rad(70.0), 16.0 / 9.0, 0.1, 500.0) * glm::lookAt(eye, target, Vec3(0, 1, 0));
}

// The query is static and its lambda captures this, so the destructor must clear it before the
// object goes. Two hooks alive at once would replace each other.
struct CameraHook {
    std::vector<glm::dmat4> cameras;
    CameraHook() {
        VisibleOnScreenEnabler3D::set_camera_query([this](World3D*, std::vector<glm::dmat4>& out) { out = cameras; });
    }
    ~CameraHook() { VisibleOnScreenEnabler3D::set_camera_query(nullptr); }
};

}  // namespace

TEST(VisibleOnScreenEnabler, FrustumTestSeesBoxesInFrontOnly) {
    glm::dmat4 cam = camera_at(Vec3(0, 0, 10), Vec3(0, 0, 0));
    struct Case {
        // Built from a corner and a size: Vec3(-1), Vec3(2) spans -1 to 1 on each axis.
        Aabb box;
        bool seen;
    } cases[] = {
        {Aabb(Vec3(-1), Vec3(2)), true},
        {Aabb(Vec3(-1, -1, 20), Vec3(2)), false},  // behind the camera
        {Aabb(Vec3(200, -1, -1), Vec3(2)), false},  // far to the side
        {Aabb(Vec3(-1, -1, -1000), Vec3(2)), false},  // past the far plane
        {Aabb(Vec3(-100, -1, -1), Vec3(200, 2, 2)), true},  // wider than the view
    };
    for (const Case& c : cases) EXPECT_EQ(VisibleOnScreenEnabler3D::frustum_sees(cam, c.box), c.seen) << c.box.position.x;
}

TEST(VisibleOnScreenEnabler, PausesItsTargetWhileNoCameraSeesIt) {
    SceneTree tree;
    auto* crowd = tree.get_root()->create_child<Counter>("Crowd");
    auto* child = crowd->create_child<Counter>("Person");
    auto* enabler = crowd->create_child<VisibleOnScreenEnabler3D>();
    enabler->set_aabb(Aabb(Vec3(-2), Vec3(4)));
    tree.process_pass(0.016);
    EXPECT_EQ(crowd->frames, 1);  // no camera hook (headless): always seen

    // Declared after the tree, so it is destroyed first and the query is cleared before the nodes
    // go.
    CameraHook hook;
    int exits = 0, entries = 0;
    enabler->screen_exited.connect([&] { ++exits; });
    enabler->screen_entered.connect([&] { ++entries; });
    hook.cameras = {camera_at(Vec3(0, 0, 10), Vec3(0, 0, 20))};  // looking away
    tree.process_pass(0.016);
    tree.process_pass(0.016);
    // Further unseen passes must not emit the signal again; it marks the change, not the state.
    tree.process_pass(0.016);
    EXPECT_FALSE(enabler->is_on_screen());
    EXPECT_EQ(exits, 1);
    int paused_at = crowd->frames;
    // One frame from the first pass, plus at most one more before the pause takes hold.
    EXPECT_LE(paused_at, 2);
    EXPECT_EQ(child->frames, crowd->frames);  // the subtree pauses with it

    // A second camera that looks at the box wakes it up again.
    hook.cameras.push_back(camera_at(Vec3(0, 0, 10), Vec3(0, 0, 0)));
    tree.process_pass(0.016);
    tree.process_pass(0.016);
    EXPECT_TRUE(enabler->is_on_screen());
    EXPECT_EQ(entries, 1);
    EXPECT_GT(crowd->frames, paused_at);
    // Waking restores the mode the node had before, not a forced "always" mode.
    EXPECT_EQ(crowd->get_process_mode(), Node::PROCESS_MODE_INHERIT);
}

TEST(VisibleOnScreenEnabler, CurrentCameraQueryUsesTheWorldsCamera) {
    SceneTree tree;
    auto* cam = tree.get_root()->create_child<Camera3D>();
    cam->set_position(Vec3(0, 0, 10));  // looks along −Z, at the origin
    cam->make_current();
    auto query = VisibleOnScreenEnabler3D::current_camera_query();
    std::vector<glm::dmat4> cams;
    query(tree.get_world_3d(), cams);
    ASSERT_EQ(cams.size(), 1u);
    EXPECT_TRUE(VisibleOnScreenEnabler3D::frustum_sees(cams[0], Aabb(Vec3(-1), Vec3(2))));
    EXPECT_FALSE(VisibleOnScreenEnabler3D::frustum_sees(cams[0], Aabb(Vec3(-1, -1, 15), Vec3(2))));
}
