// Roadside tufts: every blade of the kit's tufts kept once, drawn from both sides.
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "tests/track/track/track_fixture.h"
#include "track/grass_tufts.h"
#include "track/props.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

namespace {

using Corners = std::array<std::array<float, 3>, 3>;

// How often each triangle's corner positions (in any order) occur in the mesh.
std::map<Corners, int> triangles_of(const Mesh& mesh) {
    // The key is the three corner positions as exact floats, so meshes match only where their
    // coordinates are identical.
    std::map<Corners, int> out;
    for (int s = 0; s < mesh.get_surface_count(); ++s) {
        const SurfaceArrays& a = mesh.surface_get_arrays(s);
        // An incomplete triple at the end is skipped. Writing i + 2 on the left avoids the
        // unsigned underflow of size() - 2 on an empty list.
        for (size_t i = 0; i + 2 < a.indices.size(); i += 3) {
            Corners c;
            for (int k = 0; k < 3; ++k) {
                const glm::vec3& p = a.positions[a.indices[i + size_t(k)]];
                c[size_t(k)] = {p.x, p.y, p.z};
            }
            // Sorting drops the winding, so a blade and its reversed copy fall on the same key and
            // count as two.
            std::sort(c.begin(), c.end());
            ++out[c];
        }
    }
    return out;
}

}  // namespace

TEST(GrassTufts, EveryBladeOnceFromBothSides) {
    SceneTree tree;
    auto* t = make_track<RaceTrack>(tree, circle_curve(600.0), circle_point(600.0, 0.5),
                                    [](RaceTrack& r) { r.road_tufts = true; });
    GrassTufts::build(t);
    Node* tufts = t->get_node_or_null(GrassTufts::HOLDER);
    ASSERT_NE(tufts, nullptr);
    // The kit's own tufts, as scattered before.
    Node3D kit;
    // One identity transform is enough, as only the meshes are compared. The order of the two
    // calls matters, because the instances are paired by index below.
    Props::scatter(&kit, "grass_large", 0.85, {Transform3D()}, RaceTrack::TUFT_COLOR);
    Props::scatter(&kit, "grass", 0.6, {Transform3D()}, RaceTrack::TUFT_COLOR);
    const auto kits = kit.get_children_as<MultiMeshInstance3D>();
    const auto ours = tufts->get_children_as<MultiMeshInstance3D>();
    ASSERT_EQ(ours.size(), kits.size());
    ASSERT_FALSE(ours.empty());
    for (size_t i = 0; i < ours.size(); ++i) {
        auto* m = dynamic_cast<StandardMaterial*>(ours[i]->get_material_override().get());
        ASSERT_NE(m, nullptr);
        // With culling off a single triangle shows from both sides, which is why no reversed copy
        // is needed.
        EXPECT_EQ(m->cull_mode, StandardMaterial::CullMode::DISABLED);
        EXPECT_GT(ours[i]->get_multimesh()->get_instance_count(), 0);
        const auto kit_triangles = triangles_of(*kits[i]->get_multimesh()->get_mesh());
        const auto our_triangles = triangles_of(*ours[i]->get_multimesh()->get_mesh());
        ASSERT_FALSE(kit_triangles.empty());
        // Equal numbers of distinct triangles, together with each of ours being found in the kit,
        // mean that both sets are the same. How often the kit itself holds a triangle is not
        // checked.
        EXPECT_EQ(our_triangles.size(), kit_triangles.size()) << "a blade lost";
        for (const auto& [corners, n] : our_triangles) {
            EXPECT_EQ(n, 1) << "a blade twice";
            EXPECT_EQ(kit_triangles.count(corners), 1u);
        }
    }
}
