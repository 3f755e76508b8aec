// A skeleton skins its meshes each frame only as far as a camera needs it: every frame when seen
// up close, in turns when small on screen or when only its shadow is in view, not at all when
// neither is; and the meshes catch up the moment they come into view.
#include "engine/render/bone_attachment_3d.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/engine/render/two_bone_rig.h"

#include <gtest/gtest.h>

namespace {

// The two-bone figure at the origin, in a tree.
struct SkinView : ::testing::Test {
    SceneTree tree;
    Skeleton3D* skeleton = nullptr;
    MeshInstance3D* body = nullptr;
    int arm = -1;
    double angle = 0.0;

    SkinView() {
        Figure f = Rig().make();
        arm = f.arm;
        body = f.body;
        skeleton = tree.get_root()->add_child(std::move(f.skeleton));
        skeleton->force_update();
    }
    Camera3D* camera(const Vec3& at, const Vec3& target, const Vec3& up = Vec3(0, 1, 0)) {
        auto* c = tree.get_root()->create_child<Camera3D>();
        c->set_viewport_size(Vec2(1280, 720));
        c->look_at_from_position(at, target, up);
        c->make_current();
        return c;
    }
    DirectionalLight3D* sun() {
        auto* l = tree.get_root()->create_child<DirectionalLight3D>();
        l->set_shadow(true);
        // Shining down and towards -X at 45 degrees: the figure's shadow falls 3-4 units to -X.
        l->look_at_from_position(Vec3(0), Vec3(-1, -1, 0), Vec3(0, 0, 1));
        return l;
    }
    // One frame with the arm turned a little further; true when the meshes were skinned.
    bool frame() {
        angle += 0.05;
        skeleton->set_bone_pose_rotation(arm, quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), angle)));
        const uint64_t runs = Skeleton3D::skinning_runs();
        tree.process_pass(1.0 / 60.0);
        return Skeleton3D::skinning_runs() > runs;
    }
    int skinned_of(int frames) {
        int n = 0;
        for (int i = 0; i < frames; ++i) n += frame();
        return n;
    }
    // The arm's top left vertex as skinned now, and where the bones hold it.
    glm::vec3 shown_top() const { return body->get_mesh()->surface_get_arrays(0).positions[2]; }
    glm::vec3 posed_top() const {
        return glm::vec3(skeleton->get_bone_global_pose(arm).xform(Vec3(0, 1, 0)));
    }
};

}  // namespace

TEST_F(SkinView, HowOftenFollowsWhatTheCameraSees) {
    struct Case {
        const char* what;
        Vec3 at, target, up;
        bool with_sun;
        int interval, skinned_of_eight;
    };
    const Case cases[] = {
        {"close and in view", {0, 1, 6}, {0, 1, 0}, {0, 1, 0}, false, 1, 8},
        {"mid distance", {0, 1, 40}, {0, 1, 0}, {0, 1, 0}, false, Skeleton3D::SMALL_EVERY, 4},
        {"far off", {0, 1, 90}, {0, 1, 0}, {0, 1, 0}, false, Skeleton3D::TINY_EVERY, 2},
        {"looking away, no sun", {0, 1, 6}, {0, 1, 20}, {0, 1, 0}, false, 0, 0},
        // Looking straight down at the ground left of the figure, where its shadow lies.
        {"only the shadow in view", {-5, 2, 0}, {-5, 0, 0}, {1, 0, 0}, true, Skeleton3D::SHADOW_EVERY, 2},
        {"neither it nor its shadow", {30, 2, 0}, {30, 0, 0}, {1, 0, 0}, true, 0, 0},
        {"the shadow's ground without a sun", {-5, 2, 0}, {-5, 0, 0}, {1, 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.with_sun) sun();
        Camera3D* cam = camera(c.at, c.target, c.up);
        EXPECT_EQ(skeleton->skin_interval(), c.interval);
        EXPECT_EQ(skinned_of(8), c.skinned_of_eight);
        cam->queue_free();
        for (Node* n : tree.get_root()->get_children())
            if (dynamic_cast<DirectionalLight3D*>(n)) n->queue_free();
        tree.end_of_frame();
        skeleton->force_update();
    }
}

TEST_F(SkinView, WithoutACameraEveryFrameIsSkinned) {
    EXPECT_EQ(skeleton->skin_interval(), 1);
    EXPECT_EQ(skinned_of(5), 5);
    EXPECT_NEAR(glm::distance(shown_top(), posed_top()), 0.0f, 1e-5f);
}

TEST_F(SkinView, UnseenMeshesCatchUpWhenTheyComeIntoViewButAttachmentsNeverWait) {
    auto* hand = skeleton->create_child<BoneAttachment3D>("Hand");
    hand->set_bone_name("arm");
    Camera3D* cam = camera(Vec3(0, 1, 90), Vec3(0, 1, 200));  // looking away
    EXPECT_EQ(skinned_of(6), 0);
    EXPECT_TRUE(skeleton->is_skin_stale());
    EXPECT_GT(glm::distance(shown_top(), posed_top()), 0.1f);
    // The attachment follows the bones even while nothing is skinned.
    EXPECT_NEAR(glm::distance(glm::vec3(hand->get_transform().origin),
                              glm::vec3(skeleton->get_bone_global_pose(arm).origin)), 0.0f, 1e-5f);
    // Far off but turned towards it: skinned in the very frame it shows, though far ones wait in turns.
    cam->look_at(Vec3(0, 1, 0));
    EXPECT_TRUE(frame());
    EXPECT_FALSE(skeleton->is_skin_stale());
    EXPECT_NEAR(glm::distance(shown_top(), posed_top()), 0.0f, 1e-5f);
    // A still skeleton left stale is skinned on coming into view, with no pose change to prompt it.
    cam->look_at(Vec3(0, 1, 200));
    frame();
    EXPECT_TRUE(skeleton->is_skin_stale());
    cam->look_at(Vec3(0, 1, 0));
    const uint64_t runs = Skeleton3D::skinning_runs();
    tree.process_pass(1.0 / 60.0);
    EXPECT_GT(Skeleton3D::skinning_runs(), runs);
    EXPECT_NEAR(glm::distance(shown_top(), posed_top()), 0.0f, 1e-5f);
    // A hidden figure needs no skinning.
    body->hide();
    EXPECT_EQ(skeleton->skin_interval(), 0);
}
