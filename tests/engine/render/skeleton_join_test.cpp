// Surfaces of a skinned mesh that share one material are shown as one surface of the deformed
// copy: the vertices are those each would have been skinned to alone, and the coarse lists never
// draw a part coarser than its own lists would.
#include "engine/render/image_texture.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/standard_material.h"
#include "tests/engine/render/two_bone_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A grid of `n` x `n` quads one unit wide, standing from y0 to y0 + 1; vertices above y = 1
// follow the arm.
void add_grid(SkinnedMesh& mesh, int n, float x0, float y0, std::shared_ptr<Material> material) {
    SurfaceArrays a;
    SkinnedMesh::Weights w;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const glm::vec3 p(x0 + float(i) / float(n), y0 + float(j) / float(n), 0.1f * float((i * 7 + j * 3) % 5) / float(n));
            a.positions.push_back(p);
            a.normals.push_back({0, 0, 1});
            w.joints.push_back({p.y > 1.0f ? 1u : 0u, 0, 0, 0});
            w.weights.push_back({1, 0, 0, 0});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t k = uint32_t(j * (n + 1) + i), up = k + uint32_t(n + 1);
            a.indices.insert(a.indices.end(), {k, k + 1, up, k + 1, up + 1, up});
        }
    mesh.add_skinned_surface(std::move(a), std::move(w), std::move(material));
}

}  // namespace

TEST(SkeletonJoin, SurfacesOfOneMaterialAreOneSurfaceSkinnedAsEachAlone) {
    Rig rig;
    auto wool = StandardMaterial::create(Color(1, 1, 1, 1));
    auto hoof = StandardMaterial::create(Color(0.1, 0.1, 0.1, 1));
    auto source = SkinnedMesh::create();
    add_grid(*source, 12, 0.0f, 0.5f, wool);  // big enough for coarse lists
    add_grid(*source, 2, 2.0f, 0.5f, hoof);
    add_grid(*source, 4, 4.0f, 0.5f, wool);
    rig.mesh = source;
    Figure f = rig.make();
    const Quat bent = quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), 0.6));
    f.skeleton->set_bone_pose_rotation(f.arm, bent);
    f.skeleton->force_update();

    const std::shared_ptr<Mesh> shown = f.body->get_mesh();
    ASSERT_EQ(shown->get_surface_count(), 2);
    EXPECT_EQ(shown->surface_get_material(0), wool);
    EXPECT_EQ(shown->surface_get_material(1), hoof);

    // Each part's vertices where skinning it alone puts them.
    const Transform3D arm = Transform3D(basis_from_axis_angle(Vec3(0, 0, 1), 0.6), Vec3(0, 1, 0)) *
                            Transform3D(Basis(1.0), Vec3(0, -1, 0));
    const SurfaceArrays& joined = shown->surface_get_arrays(0);
    std::vector<glm::vec3> want;
    for (int s : {0, 2})
        for (const glm::vec3& p : source->surface_get_arrays(s).positions)
            want.push_back(p.y > 1.0f ? glm::vec3(arm.xform(Vec3(p))) : p);
    ASSERT_EQ(joined.positions.size(), want.size());
    for (size_t v = 0; v < want.size(); ++v) {
        EXPECT_NEAR(joined.positions[v].x, want[v].x, 1e-5) << v;
        EXPECT_NEAR(joined.positions[v].y, want[v].y, 1e-5) << v;
    }
    const size_t first = source->surface_get_arrays(0).indices.size();
    EXPECT_EQ(joined.indices.size(), first + source->surface_get_arrays(2).indices.size());

    // Every level takes, for each part, one of the lists that part has alone (or all of it), and
    // its error is no smaller than that list's; the errors grow from level to level.
    const uint32_t split = uint32_t(source->surface_get_arrays(0).positions.size());
    const auto own = coarse_levels(source->surface_get_arrays(0), LOD_DERIVED_LEVELS);
    ASSERT_FALSE(own.empty());
    const std::vector<Mesh::Lod>& lods = shown->get_surface(0)->lods;
    // One more list at the end clusters the joined surface as a whole (the small parts have none).
    ASSERT_EQ(lods.size(), own.size() + 1);
    const Mesh::Lod& whole = lods.back();
    EXPECT_LE(2 * whole.indices.size(), lods[own.size() - 1].indices.size());
    EXPECT_GE(whole.error, lods[own.size() - 1].error);
    EXPECT_TRUE(whole.fills_hollows);
    for (uint32_t i : whole.indices) EXPECT_LT(i, joined.positions.size());
    for (size_t l = 0; l < own.size(); ++l) {
        std::vector<uint32_t> big, small;
        for (uint32_t i : lods[l].indices) (i < split ? big : small).push_back(i);
        EXPECT_EQ(big, own[l].indices) << l;
        EXPECT_GE(lods[l].error, own[l].error) << l;
        EXPECT_EQ(small.size(), source->surface_get_arrays(2).indices.size()) << l;  // too small for lists
        if (l > 0) {
            EXPECT_GE(lods[l].error, lods[l - 1].error) << l;
        }
    }
}

// Figures seen small show their plain parts in one material: the parts' colours go into the
// vertex colours and the deformed copy is one surface, skinned as before; a textured part keeps
// its own material, and two skeletons of one figure share one source (and so their poses).
TEST(SkeletonJoin, PlainPartsInOneMaterialAreOneSurfaceWithTheirColoursInTheVertices) {
    Rig rig;
    auto shirt = StandardMaterial::create(Color(0.8f, 0.2f, 0.1f, 1), 0.8);
    auto shoes = StandardMaterial::create(Color(0.1f, 0.1f, 0.1f, 1), 0.6);
    auto badge = StandardMaterial::create(Color(1, 1, 1, 1));
    badge->albedo_texture = std::make_shared<ImageTexture>();
    auto source = SkinnedMesh::create();
    add_grid(*source, 3, 0.0f, 0.5f, shirt);
    add_grid(*source, 2, 2.0f, 0.5f, shoes);
    add_grid(*source, 1, 4.0f, 0.5f, badge);
    rig.mesh = source;
    Figure plain = rig.make(), one = rig.make(), other = rig.make(), glinting = rig.make();
    one.skeleton->show_in_one_material(0.8);
    other.skeleton->show_in_one_material(0.8);
    glinting.skeleton->show_in_one_material(0.8, 0.7);  // the shoes keep their sheen
    const Quat bent = quat_from_basis(basis_from_axis_angle(Vec3(0, 0, 1), 0.6));
    for (Figure* f : {&plain, &one, &other, &glinting}) {
        f->skeleton->set_bone_pose_rotation(f->arm, bent);
        f->skeleton->force_update();
    }

    const std::shared_ptr<Mesh> before = plain.body->get_mesh(), after = one.body->get_mesh();
    ASSERT_EQ(before->get_surface_count(), 3);
    ASSERT_EQ(after->get_surface_count(), 2);
    EXPECT_EQ(other.body->get_mesh(), after);  // one pose, one copy
    auto* joined = dynamic_cast<StandardMaterial*>(after->surface_get_material(0).get());
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->vertex_color_use_as_albedo);
    EXPECT_EQ(joined->albedo_color, Color(1, 1, 1, 1));
    EXPECT_DOUBLE_EQ(joined->roughness, 0.8);
    EXPECT_EQ(after->surface_get_material(1), badge);

    const SurfaceArrays& a = after->surface_get_arrays(0);
    const SurfaceArrays& shirt_part = before->surface_get_arrays(0);
    const SurfaceArrays& shoe_part = before->surface_get_arrays(1);
    ASSERT_EQ(a.positions.size(), shirt_part.positions.size() + shoe_part.positions.size());
    ASSERT_EQ(a.colors.size(), a.positions.size());
    for (size_t v = 0; v < a.positions.size(); ++v) {
        const bool is_shirt = v < shirt_part.positions.size();
        const glm::vec3 want = is_shirt ? shirt_part.positions[v] : shoe_part.positions[v - shirt_part.positions.size()];
        EXPECT_NEAR(glm::distance(a.positions[v], want), 0.0f, 1e-5f) << v;
        const Color c = is_shirt ? shirt->albedo_color : shoes->albedo_color;
        EXPECT_EQ(a.colors[v], glm::vec4(c.r, c.g, c.b, 1.0f)) << v;
    }
    EXPECT_EQ(after->surface_get_arrays(1).positions, before->surface_get_arrays(2).positions);

    const std::shared_ptr<Mesh> kept = glinting.body->get_mesh();
    ASSERT_EQ(kept->get_surface_count(), 3);
    EXPECT_EQ(kept->surface_get_material(0), after->surface_get_material(0));
    EXPECT_EQ(kept->surface_get_material(1), shoes);
    EXPECT_EQ(kept->surface_get_arrays(0).positions.size(), shirt_part.positions.size());
}
