// The procedural trees: sizes, variants drawn from the caller's generator, the template cache and
// the grove mesh.
#include "engine/render/mesh_instance_3d.h"
#include "track/forest_trees.h"
#include "tests/track/scenery/scenery_test_util.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const MeshInstance3D* tree_mesh(const Node3D* tree) {
    return dynamic_cast<const MeshInstance3D*>(tree->get_child(0)->get_child(0));
}

}  // namespace

TEST(ForestTrees, SizeEightGivesTheNominalHeightStandingOnTheOrigin) {
    for (const std::string& kind : ForestTrees::KINDS()) {
        for (double size : {8.0, 4.0}) {
            Rng rng(17);
            auto tree = ForestTrees::create(kind, size, rng);
            Aabb box = placed_bounds(tree.get());
            EXPECT_NEAR(box.size.y, ForestTrees::HEIGHTS().at(kind) * size / 8, 1e-3) << kind;
            EXPECT_NEAR(box.position.y, 0.0, 1e-3) << kind;
        }
    }
}

TEST(ForestTrees, CreateTakesExactlyOneDraw) {
    Rng a(5), b(5);
    ForestTrees::create("pine", 8.0, a);
    b.randi_range(0, 3);
    EXPECT_EQ(a.randi(), b.randi());
}

TEST(ForestTrees, VariantsAreCachedAndShared) {
    std::map<std::string, std::set<const Mesh*>> meshes;
    Rng rng(1);
    for (int i = 0; i < 60; ++i) {
        for (const std::string& kind : ForestTrees::KINDS()) {
            auto tree = ForestTrees::create(kind, 8.0, rng);
            meshes[kind].insert(tree_mesh(tree.get())->get_mesh().get());
        }
    }
    for (auto& [kind, set] : meshes) EXPECT_EQ(set.size(), 4u) << kind;
    EXPECT_LE(ForestTrees::cache_size(), 28u);
    // The same generator state picks the same variant.
    Rng r1(42), r2(42);
    EXPECT_EQ(tree_mesh(ForestTrees::create("autumn", 8, r1).get())->get_mesh(),
              tree_mesh(ForestTrees::create("autumn", 8, r2).get())->get_mesh());
}

TEST(ForestTrees, NamesMetasAndMaterials) {
    Rng rng(3);
    for (const std::string& kind : ForestTrees::KINDS()) {
        auto tree = ForestTrees::create(kind, 8.0, rng);
        EXPECT_EQ(tree->get_name(), "Tree_" + kind);
        EXPECT_EQ(tree->get_meta("forest_tree").as_string(), kind);
        EXPECT_EQ(tree->get_child(0)->get_name(), "Geometry");
        const MeshInstance3D* mi = tree_mesh(tree.get());
        EXPECT_EQ(mi->get_name(), kind == "palm" ? "PalmTree" : "SculptedTree");
        const Mesh& mesh = *mi->get_mesh();
        ASSERT_EQ(mesh.get_surface_count(), 2) << kind;
        EXPECT_EQ(mesh.surface_get_material(0)->get_name(), "bark_tree_soft");
        EXPECT_EQ(mesh.surface_get_material(1)->get_name(), "leaf_soft_tree");
    }
}

TEST(ForestTrees, SupportsOnlyTheKinds) {
    for (const std::string& kind : ForestTrees::KINDS()) EXPECT_TRUE(ForestTrees::supports(kind));
    for (const char* k : {"TreeLarge", "Pine", "", "oak", "rock"}) EXPECT_FALSE(ForestTrees::supports(k)) << k;
}

TEST(ForestTrees, GroveMeshIsNewEachTimeWithTheSameShape) {
    for (int v = 0; v < ForestTrees::VARIANTS; ++v) {
        auto a = ForestTrees::autumn_grove_mesh(v), b = ForestTrees::autumn_grove_mesh(v);
        EXPECT_NE(a, b);
        ASSERT_EQ(a->get_surface_count(), b->get_surface_count());
        for (int s = 0; s < a->get_surface_count(); ++s)
            EXPECT_EQ(a->surface_get_arrays(s).positions, b->surface_get_arrays(s).positions);
        Aabb box = a->get_aabb();
        EXPECT_NEAR(box.end().y, 1.03, 0.05);
        EXPECT_NEAR(box.position.y, 0.0, 0.01);
        EXPECT_LT(a->get_triangle_count(), 1200u);
    }
}

TEST(ForestTrees, FacesPointOutwards) {
    // The drawn side of every trunk triangle faces along its corners' normals.
    Rng rng(0);
    auto tree = ForestTrees::create("treeLarge", 8.0, rng);
    const SurfaceArrays& a = tree_mesh(tree.get())->get_mesh()->surface_get_arrays(0);
    int bad = 0, total = 0;
    for (size_t t = 0; t + 2 < a.index_count(); t += 3) {
        Vec3 p[3], n(0.0);
        for (int k = 0; k < 3; ++k) {
            uint32_t i = a.indices.empty() ? uint32_t(t + k) : a.indices[t + k];
            p[k] = Vec3(a.positions[i]);
            n += Vec3(a.normals[i]);
        }
        Vec3 front = glm::cross(p[2] - p[0], p[1] - p[0]);
        if (glm::length(front) < 1e-12) continue;
        ++total;
        if (glm::dot(front, n) < 0) ++bad;
    }
    EXPECT_GT(total, 100);
    EXPECT_EQ(bad, 0);
}

TEST(ForestTrees, CoarseCopiesReuseTheTreesCornersWithFewerTriangles) {
    for (const std::string& kind : ForestTrees::KINDS()) {
        Rng rng(3);
        auto tree = ForestTrees::create(kind, 8.0, rng);
        const Mesh& mesh = *tree_mesh(tree.get())->get_mesh();
        for (int s = 0; s < mesh.get_surface_count(); ++s) {
            const Mesh::Surface& surface = *mesh.get_surface(s);
            ASSERT_EQ(surface.lods.size(), 2u) << kind << " surface " << s;
            size_t before = surface.arrays.indices.size();
            float error = 0.0f;
            for (const Mesh::Lod& lod : surface.lods) {
                EXPECT_LT(lod.indices.size(), before) << kind;
                EXPECT_GT(lod.error, error) << kind;  // coarser strays farther
                before = lod.indices.size();
                error = lod.error;
                // Every corner a vertex of the full tree, and it stays inside the tree's box.
                for (uint32_t i : lod.indices) ASSERT_LT(i, surface.arrays.positions.size()) << kind;
            }
            EXPECT_LT(surface.lods.back().indices.size() * 2, surface.arrays.indices.size()) << kind;
        }
    }
}
