// Skeletons in the same pose share one deformed copy; the shared copy holds exactly what each
// skeleton would have skinned alone, and a skeleton leaving the pose never moves the others.
#include "tests/engine/render/two_bone_rig.h"

#include <gtest/gtest.h>

namespace {

// What one skeleton alone gives: the arm turned by `angle` about Z at its joint (0, 1, 0).
std::vector<glm::vec3> expected(double angle) {
    Transform3D arm(basis_from_axis_angle(Vec3(0, 0, 1), angle), Vec3(0, 1, 0));
    Transform3D skin_arm = arm * Transform3D(Basis(1.0), Vec3(0, -1, 0));
    auto moved = [&](Vec3 p) { return skin_arm.xform(p); };
    Vec3 top_right = (Vec3(1, 2, 0) + moved(Vec3(1, 2, 0))) * 0.5;
    return {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(moved(Vec3(0, 2, 0))), glm::vec3(top_right)};
}

void expect_vertices(const MeshInstance3D* body, double angle, const char* what) {
    const auto& got = body->get_mesh()->surface_get_arrays(0).positions;
    auto want = expected(angle);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << what << " vertex " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << what << " vertex " << i;
    }
}

}  // namespace

TEST(SkeletonShare, EqualPosesShareOneCopyWithTheVerticesOfSkinningAlone) {
    Rig rig;
    Figure a = rig.make(), b = rig.make(), c = rig.make();
    const Quat bent = quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), 0.5));
    const Quat other = quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), -0.8));
    a.skeleton->set_bone_pose_rotation(a.arm, bent);
    b.skeleton->set_bone_pose_rotation(b.arm, bent);
    c.skeleton->set_bone_pose_rotation(c.arm, other);

    const uint64_t runs = Skeleton3D::skinning_runs();
    for (Figure* f : {&a, &b, &c}) f->skeleton->force_update();
    EXPECT_EQ(Skeleton3D::skinning_runs() - runs, 2u);  // a and b skinned once together
    EXPECT_EQ(a.body->get_mesh(), b.body->get_mesh());
    EXPECT_NE(a.body->get_mesh(), c.body->get_mesh());
    EXPECT_NE(a.body->get_mesh().get(), rig.mesh.get());  // never the source itself
    expect_vertices(a.body, 0.5, "a");
    expect_vertices(b.body, 0.5, "b");
    expect_vertices(c.body, -0.8, "c");
    // The materials stay the source's.
    EXPECT_EQ(a.body->get_mesh()->surface_get_material(0), rig.mesh->surface_get_material(0));
}

TEST(SkeletonShare, LeavingASharedPoseLeavesTheOthersWhereTheyStand) {
    Rig rig;
    Figure a = rig.make(), b = rig.make();
    const Quat bent = quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), 0.3));
    for (Figure* f : {&a, &b}) {
        f->skeleton->set_bone_pose_rotation(f->arm, bent);
        f->skeleton->force_update();
    }
    ASSERT_EQ(a.body->get_mesh(), b.body->get_mesh());

    // a moves on, b stands still (a frozen figure keeps what it showed).
    a.skeleton->set_bone_pose_rotation(a.arm, quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), 1.1)));
    a.skeleton->force_update();
    EXPECT_NE(a.body->get_mesh(), b.body->get_mesh());
    expect_vertices(a.body, 1.1, "a after its move");
    expect_vertices(b.body, 0.3, "b left alone");

    // b follows into the same pose and shares again; a lone skeleton keeps rewriting its own copy.
    b.skeleton->set_bone_pose_rotation(b.arm, quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), 1.1)));
    b.skeleton->force_update();
    EXPECT_EQ(a.body->get_mesh(), b.body->get_mesh());
    Figure lone = rig.make();
    lone.skeleton->set_bone_pose_rotation(lone.arm, quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), 0.2)));
    lone.skeleton->force_update();
    const Mesh* own = lone.body->get_mesh().get();
    for (double angle : {0.4, 0.6, 0.9}) {
        lone.skeleton->set_bone_pose_rotation(lone.arm, quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), angle)));
        lone.skeleton->force_update();
        EXPECT_EQ(lone.body->get_mesh().get(), own);
        expect_vertices(lone.body, angle, "lone");
    }
    expect_vertices(a.body, 1.1, "a untouched by the lone one");
}

TEST(SkeletonShare, CopiesOfGoneFiguresAreReusedAndBounded) {
    Rig rig;
    const int before = Skeleton3D::shared_pose_count();
    {
        std::vector<Figure> crowd;
        for (int i = 0; i < 30; ++i) {
            crowd.push_back(rig.make());
            crowd.back().skeleton->set_bone_pose_rotation(
                crowd.back().arm, quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), 0.05 * i)));
            crowd.back().skeleton->force_update();
        }
        EXPECT_EQ(Skeleton3D::shared_pose_count() - before, 30);
    }
    // The crowd is gone: the next figure takes a free copy, and the spares beyond a few are let go.
    Figure next = rig.make();
    next.skeleton->set_bone_pose_rotation(next.arm, quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), 2.0)));
    next.skeleton->force_update();
    expect_vertices(next.body, 2.0, "reused copy");
    EXPECT_LE(Skeleton3D::shared_pose_count() - before, 10);
}
