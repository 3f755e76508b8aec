// The procedural trees: sizes, variants drawn from the caller's generator, the template cache and
// the grove mesh.
#include "engine/render/mesh_instance_3d.h"
#include "track/forest_trees.h"
#include "tests/track/scenery/scenery_test_util.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

// Relies on the layout of tree, then Geometry, then mesh instance, each as first child. The
// pointer is borrowed from the tree and must not be used after it is gone.
const MeshInstance3D* tree_mesh(const Node3D* tree) {
    return dynamic_cast<const MeshInstance3D*>(tree->get_child(0)->get_child(0));
}

// The triangles of a surface's index list (the full one for `level` 0, else its coarse list).
std::vector<std::array<Vec3, 3>> triangles(const Mesh::Surface& s, size_t level) {
    // Level 0 is the full list and level n is lods[n - 1], so level may be at most lods.size().
    // All levels index the same positions array.
    const std::vector<uint32_t>& idx = level == 0 ? s.arrays.indices : s.lods[level - 1].indices;
    std::vector<std::array<Vec3, 3>> out;
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
        out.push_back({Vec3(s.arrays.positions[idx[t]]), Vec3(s.arrays.positions[idx[t + 1]]),
                       Vec3(s.arrays.positions[idx[t + 2]])});
    return out;
}

// The nearest hit of a ray: its distance, and whether the triangle turns its drawn side to the
// ray (stored clockwise from the front). Distance < 0: none.
std::pair<double, bool> first_hit(const std::vector<std::array<Vec3, 3>>& tris, const Vec3& from, const Vec3& dir) {
    // A negative distance stands for no hit so far and is also what the caller gets if nothing is
    // met.
    double best = -1.0;
    bool front = false;
    for (const auto& t : tris) {
        // The usual ray and triangle solution: u and v are the hit's weights along the two edges
        // and d its distance along dir, in metres only if dir has length 1. Triangles are tested
        // from both sides, since the caller needs to learn which side was met.
        const Vec3 e1 = t[1] - t[0], e2 = t[2] - t[0], h = glm::cross(dir, e2);
        const double det = glm::dot(e1, h);
        // The ray runs parallel to the triangle, or the triangle has no area; dividing by det
        // would give meaningless weights.
        if (std::abs(det) < 1e-14) continue;
        const Vec3 o = from - t[0], q = glm::cross(o, e1);
        const double u = glm::dot(o, h) / det, v = glm::dot(dir, q) / det, d = glm::dot(e2, q) / det;
        // Drops hits outside the triangle, at or behind the start, and those no nearer than the
        // best so far.
        if (u < 0 || v < 0 || u + v > 1 || d <= 0 || (best >= 0 && d >= best)) continue;
        best = d;
        // For corners (0,0,0), (0,1,0), (1,0,0), clockwise as seen from +Z, the cross product is
        // (0,0,1). A ray along -Z gives a dot product of -1, so it meets the front.
        front = glm::dot(glm::cross(t[2] - t[0], t[1] - t[0]), dir) < 0;
    }
    return {best, front};
}

}  // namespace

TEST(ForestTrees, SizeEightGivesTheNominalHeightStandingOnTheOrigin) {
    for (const std::string& kind : ForestTrees::KINDS()) {
        for (double size : {8.0, 4.0}) {
            // The same seed for both sizes picks the same variant, so the heights differ only by
            // the factor size / 8.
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
    // Stands in for the one draw among four variants. The next numbers of a and b agree only if
    // create used up exactly as much of the generator; a second draw would shift everything a
    // caller draws after placing a tree.
    b.randi_range(0, 3);
    EXPECT_EQ(a.randi(), b.randi());
}

TEST(ForestTrees, VariantsAreCachedAndShared) {
    std::map<std::string, std::set<const Mesh*>> meshes;
    Rng rng(1);
    // Sixty draws among four variants miss a given one with a chance of 0.75 to the 60th, about 3
    // in 100 million, so all four are expected to turn up for every kind.
    for (int i = 0; i < 60; ++i) {
        for (const std::string& kind : ForestTrees::KINDS()) {
            auto tree = ForestTrees::create(kind, 8.0, rng);
            // Each tree is destroyed at the end of its round. Counting addresses works because the
            // cache keeps the meshes alive, so a freed address cannot be reused for another mesh.
            meshes[kind].insert(tree_mesh(tree.get())->get_mesh().get());
        }
    }
    for (auto& [kind, set] : meshes) EXPECT_EQ(set.size(), 4u) << kind;
    // Hundreds of trees have been created by now, so this bound shows that the cache grows with
    // the variants and not with the trees.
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
        // The surface order is a rule that other tests here build on: 0 is the bark and 1 the
        // leaves.
        ASSERT_EQ(mesh.get_surface_count(), 2) << kind;
        EXPECT_EQ(mesh.surface_get_material(0)->get_name(), "bark_tree_soft");
        EXPECT_EQ(mesh.surface_get_material(1)->get_name(), "leaf_soft_tree");
    }
}

TEST(ForestTrees, SupportsOnlyTheKinds) {
    for (const std::string& kind : ForestTrees::KINDS()) EXPECT_TRUE(ForestTrees::supports(kind));
    // Names must match in case as well: treeLarge and pine are kinds, TreeLarge and Pine are not.
    for (const char* k : {"TreeLarge", "Pine", "", "oak", "rock"}) EXPECT_FALSE(ForestTrees::supports(k)) << k;
}

TEST(ForestTrees, GroveMeshIsNewEachTimeWithTheSameShape) {
    for (int v = 0; v < ForestTrees::VARIANTS; ++v) {
        auto a = ForestTrees::autumn_grove_mesh(v), b = ForestTrees::autumn_grove_mesh(v);
        // Compares pointers: two calls for one variant give separate mesh objects, unlike the
        // shared meshes of create, while the positions below must be equal.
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
            // Without an index list the corners are simply stored in order, three per triangle.
            uint32_t i = a.indices.empty() ? uint32_t(t + k) : a.indices[t + k];
            p[k] = Vec3(a.positions[i]);
            // The normals are summed without normalising, because only the sign of the dot product
            // below is used.
            n += Vec3(a.normals[i]);
        }
        Vec3 front = glm::cross(p[2] - p[0], p[1] - p[0]);
        // A triangle without area has no side to judge and is left out of the total.
        if (glm::length(front) < 1e-12) continue;
        ++total;
        if (glm::dot(front, n) < 0) ++bad;
    }
    // Guards the next check, which would also pass if no triangle had been looked at.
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
            // Broadleaf crowns have a far shell besides.
            const bool shell = kind != "pine" && kind != "palm";
            ASSERT_EQ(surface.lods.size(), shell ? 3u : 2u) << kind << " surface " << s;
            for (size_t l = 0; l < surface.lods.size(); ++l)
                EXPECT_EQ(surface.lods[l].fills_hollows, shell && l == 2) << kind << " list " << l;
            // Both values are carried from level to level: every coarse list must be shorter than
            // the one before it and have a larger error. Starting at 0 means even the first coarse
            // list must report some error.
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
            // The coarsest list must have fewer than half the corners of the full one.
            EXPECT_LT(surface.lods.back().indices.size() * 2, surface.arrays.indices.size()) << kind;
        }
    }
}

TEST(ForestTrees, FromOutsideOnlyTheOuterSideShowsAtEveryLevel) {
    // Parts hidden inside the crown are left out: a ray from outside must still meet the drawn
    // side of the crown first, never the inside of a part through a hole.
    for (const std::string& kind : ForestTrees::KINDS()) {
        if (kind == "palm") continue;  // fronds are drawn from both sides
        Rng rng(3);
        auto tree = ForestTrees::create(kind, 8.0, rng);
        const Mesh& mesh = *tree_mesh(tree.get())->get_mesh();
        const Aabb crown = mesh.get_surface(1)->aabb;
        // The upper end is included, since level 0 is the full list and the last level is
        // lods.size(). Trunk and crown are read at the same level, which needs both surfaces to
        // have equally many lists.
        for (size_t level = 0; level <= mesh.get_surface(1)->lods.size(); ++level) {
            std::vector<std::array<Vec3, 3>> tris = triangles(*mesh.get_surface(0), level);
            for (const auto& t : triangles(*mesh.get_surface(1), level)) tris.push_back(t);
            int back = 0, rays = 0;
            // Seeded anew for every level, so all levels of a tree face the same 400 rays.
            Rng aim(11);
            for (int i = 0; i < 400; ++i) {
                // From above the ground all round, at points of the crown's box.
                const double lo = aim.randf_range(0.0, TAU), la = aim.randf_range(0.0, 1.4);
                // Three separate statements fix the order of the draws. As arguments of one
                // constructor call they could be evaluated in any order, and the rays would differ
                // between compilers.
                const double fx = aim.randf();
                const double fy = aim.randf();
                const double fz = aim.randf();
                const Vec3 at = crown.position + crown.size * Vec3(fx, fy, fz);
                // The offset has length 3 and an elevation between 0 and 1.4 rad, about 80
                // degrees, so the ray starts level with its target or above it.
                const Vec3 from = at + 3.0 * Vec3(std::cos(la) * std::cos(lo), std::sin(la), std::cos(la) * std::sin(lo));
                const auto [d, front] = first_hit(tris, from, normalized(at - from));
                // The box has corners the tree does not fill, so some rays meet nothing. They are
                // not counted, and the check on rays makes sure enough are left.
                if (d < 0) continue;
                ++rays;
                back += !front;
            }
            EXPECT_GT(rays, 100) << kind << " level " << level;
            EXPECT_EQ(back, 0) << kind << " level " << level;
        }
    }
}

TEST(ForestTrees, FarCrownCoversAsMuchAsTheFullOne) {
    // The far shell neither shrinks the crown (a shell of chords through its outline would) nor
    // swells it: seen from the side and from above it covers about the full crown's area.
    for (const std::string& kind : {"treeLarge", "treeSmall", "autumn", "jungle"}) {
        Rng rng(1);
        auto tree = ForestTrees::create(kind, 8.0, rng);
        const Mesh::Surface& crown = *tree_mesh(tree.get())->get_mesh()->get_surface(1);
        // Passing lods.size() as the level selects the last list, here the far shell.
        const auto full = triangles(crown, 0), far = triangles(crown, crown.lods.size());
        const Aabb box = crown.aabb;
        const Vec3 mid = box.center();
        // A fifth more than the longest side of the box. It serves both as the width of the ray
        // grid and as the starting distance from the middle, so rays start outside the crown.
        const double span = 1.2 * std::max({box.size.x, box.size.y, box.size.z});
        for (const Vec3& dir : {Vec3(1, 0, 0), Vec3(0, 0, -1), normalized(Vec3(-1, 0, 1)), Vec3(0, -1, 0)}) {
            // The cross product with the up axis vanishes when looking straight down, so the X
            // axis takes its place there.
            const Vec3 u = normalized(glm::cross(dir, std::abs(dir.y) > 0.9 ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
            const Vec3 v = glm::cross(dir, u);
            int covered[2] = {0, 0};
            for (int i = 0; i < 40; ++i)
                for (int j = 0; j < 40; ++j) {
                    // Rays go through the centres of a 40 by 40 grid: i = 0 lies at -0.4875 of the
                    // span and i = 39 at +0.4875. The share of the 1600 rays that hit measures the
                    // area of the silhouette.
                    const Vec3 from = mid - dir * span + (u * ((i + 0.5) / 40 - 0.5) + v * ((j + 0.5) / 40 - 0.5)) * span;
                    covered[0] += first_hit(full, from, dir).first >= 0;
                    covered[1] += first_hit(far, from, dir).first >= 0;
                }
            // The cast keeps this from being an integer division. If 1000 rays hit the full crown,
            // the far one must be hit by 931 to 1069.
            const double ratio = double(covered[1]) / covered[0];
            EXPECT_GT(ratio, 0.93) << kind << " along " << dir.x << " " << dir.y << " " << dir.z;
            EXPECT_LT(ratio, 1.07) << kind << " along " << dir.x << " " << dir.y << " " << dir.z;
        }
    }
}
