#include "engine/render/mesh_lod.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/sphere_mesh.h"

#include <gtest/gtest.h>

namespace {

// The surface's box over its used vertices.
void box_of(const SurfaceArrays& a, const std::vector<uint32_t>& indices, glm::vec3& lo, glm::vec3& hi) {
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    for (uint32_t i : indices) {
        lo = glm::min(lo, a.positions[i]);
        hi = glm::max(hi, a.positions[i]);
    }
}

}  // namespace

TEST(MeshLod, ClusteringKeepsTheShapeWithFewerTriangles) {
    auto sphere = SphereMesh::create(1.0, 64, 32);
    const SurfaceArrays& a = sphere->get_surface(0)->arrays;
    ASSERT_FALSE(a.indices.empty());
    std::vector<uint32_t> coarse = clustered_indices(a, 16);
    ASSERT_FALSE(coarse.empty());
    EXPECT_EQ(coarse.size() % 3, 0u);
    EXPECT_LT(coarse.size() * 2, a.indices.size());
    glm::vec3 lo, hi, clo, chi;
    box_of(a, a.indices, lo, hi);
    box_of(a, coarse, clo, chi);
    // Vertices move by at most a cell, so the outline stays.
    EXPECT_NEAR(glm::length(chi - hi), 0.0f, 2.0f / 16 * 1.8f);
    EXPECT_NEAR(glm::length(clo - lo), 0.0f, 2.0f / 16 * 1.8f);
    for (size_t t = 0; t < coarse.size(); t += 3) {
        EXPECT_NE(coarse[t], coarse[t + 1]);
        EXPECT_NE(coarse[t + 1], coarse[t + 2]);
        EXPECT_NE(coarse[t], coarse[t + 2]);
        EXPECT_LT(coarse[t], a.positions.size());
    }
}

TEST(MeshLod, ThinPartsKeepTheirSidesAndBadInputGivesNothing) {
    // A thin two-sided sliver: both faces fall into one cell but face apart, so they stay.
    SurfaceArrays a;
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.001f}, {1, 0, 0.001f}, {0, 1, 0.001f}};
    a.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    a.indices = {0, 2, 1, 3, 4, 5};
    EXPECT_EQ(clustered_indices(a, 4).size(), 6u);
    // A triangle smaller than a cell folds away.
    SurfaceArrays tiny = a;
    tiny.positions.push_back({0.01f, 0.01f, 0});
    tiny.normals.push_back({0, 0, -1});
    tiny.indices.insert(tiny.indices.end(), {0, 6, 0});
    EXPECT_EQ(clustered_indices(tiny, 4).size(), 6u);
    // No indices, a flat point cloud, indices out of range, no grid: nothing.
    SurfaceArrays unindexed = a;
    unindexed.indices.clear();
    EXPECT_TRUE(clustered_indices(unindexed, 8).empty());
    SurfaceArrays point;
    point.positions = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    point.indices = {0, 1, 2};
    EXPECT_TRUE(clustered_indices(point, 8).empty());
    SurfaceArrays broken = a;
    broken.indices = {0, 1, 99};
    EXPECT_TRUE(clustered_indices(broken, 8).empty());
    EXPECT_TRUE(clustered_indices(a, 0).empty());
}

TEST(MeshLod, SmallPartsSwitchLaterAndKeepTheirShadowWhole) {
    // Sphere sizes around the thresholds: none below the minimum, and small parts lead with the
    // surface itself carrying the next list's error (so a view drawing them whole leaves their
    // shadow whole); each coarse list at least halves the one before, with a growing error.
    struct Case {
        int segments, rings;
        bool lists, small;
    };
    const Case cases[] = {{6, 4, false, false}, {10, 6, true, true}, {16, 8, true, true}, {40, 20, true, false}};
    for (const Case& c : cases) {
        auto sphere = SphereMesh::create(1.0, c.segments, c.rings);
        const SurfaceArrays& a = sphere->get_surface(0)->arrays;
        const size_t triangles = a.indices.size() / 3;
        SCOPED_TRACE(triangles);
        ASSERT_EQ(triangles < size_t(LOD_MIN_TRIANGLES), !c.lists);
        ASSERT_EQ(triangles < size_t(LOD_FULL_TRIANGLES), c.small || !c.lists);
        const std::vector<Mesh::Lod> lods = coarse_levels(a, 3);
        // Lists joined level by level with other parts' leave small parts whole.
        const std::vector<Mesh::Lod> joined = coarse_levels(a, 3, false);
        EXPECT_EQ(joined.empty(), c.small || !c.lists);
        if (!joined.empty()) {
            ASSERT_EQ(joined.size(), lods.size());
            for (size_t l = 0; l < lods.size(); ++l) EXPECT_EQ(joined[l].indices, lods[l].indices);
        }
        if (!c.lists) {
            EXPECT_TRUE(lods.empty());
            continue;
        }
        ASSERT_GE(lods.size(), c.small ? 2u : 1u);
        EXPECT_LE(lods.size(), 3u);
        size_t first_coarse = 0;
        if (c.small) {
            EXPECT_EQ(lods[0].indices, a.indices);
            EXPECT_EQ(lods[0].error, lods[1].error);
            first_coarse = 1;
        }
        for (size_t l = first_coarse; l < lods.size(); ++l) {
            const size_t before = l == 0 || (c.small && l == 1) ? a.indices.size() : lods[l - 1].indices.size();
            EXPECT_LE(lods[l].indices.size() * 2, before) << "list " << l;
            if (l > first_coarse) {
                EXPECT_GT(lods[l].error, lods[l - 1].error);
            }
        }
    }
}

TEST(MeshLod, ClusteringTellsHowFarAVertexMoves) {
    auto sphere = SphereMesh::create(1.0, 32, 16);
    const SurfaceArrays& a = sphere->get_surface(0)->arrays;
    float coarse = 0.0f, fine = 0.0f;
    ASSERT_FALSE(clustered_indices(a, 4, &coarse).empty());
    ASSERT_FALSE(clustered_indices(a, 16, &fine).empty());
    // Within its cell (2 m across the box, 4 or 16 cells), and less on the finer grid.
    EXPECT_GT(coarse, 0.0f);
    EXPECT_LE(coarse, 2.0f / 4 * 1.7321f);
    EXPECT_LT(fine, coarse);
    EXPECT_LE(fine, 2.0f / 16 * 1.7321f);
    float none = -1.0f;
    SurfaceArrays empty;
    EXPECT_TRUE(clustered_indices(empty, 4, &none).empty());
    EXPECT_EQ(none, 0.0f);
}

TEST(MeshLod, ThinPolesOfSmallPartsNeitherVanishNorOpen) {
    // A lamp pole: 5 m tall, 10 cm thick, far thinner than any cell. Clustering folds its sides
    // away whole; no list may lose a tenth of its area.
    auto pole = std::make_shared<CylinderMesh>(0.05, 0.05, 5.0, 12, 4);
    const SurfaceArrays& a = pole->get_surface(0)->arrays;
    ASSERT_GE(a.indices.size() / 3, size_t(LOD_MIN_TRIANGLES));
    ASSERT_LT(a.indices.size() / 3, size_t(LOD_FULL_TRIANGLES));
    auto area = [&a](const std::vector<uint32_t>& idx) {
        double sum = 0.0;
        for (size_t t = 0; t + 2 < idx.size(); t += 3)
            sum += 0.5 * glm::length(glm::cross(a.positions[idx[t + 1]] - a.positions[idx[t]],
                                                a.positions[idx[t + 2]] - a.positions[idx[t]]));
        return sum;
    };
    const double full = area(a.indices);
    for (const Mesh::Lod& l : coarse_levels(a, 3)) EXPECT_GE(area(l.indices), 0.9 * full) << l.indices.size() / 3;
}

TEST(MeshLod, APartClustersAloneOnCellsNoLargerThanAsked) {
    // Two balls side by side in one surface: the second clustered alone keeps to its own
    // vertices, moves none farther than a cell (its cells fit the asked size) and thins out as
    // the cell grows; a cell finer than the finest part grid gives nothing, and a part with a
    // broken triangle clusters the rest.
    auto ball = SphereMesh::create(0.5, 24, 12);
    const SurfaceArrays& one = ball->get_surface(0)->arrays;
    SurfaceArrays a = one;
    const uint32_t base = uint32_t(a.positions.size());
    for (const glm::vec3& p : one.positions) a.positions.push_back(p + glm::vec3(3, 0, 0));
    a.normals.insert(a.normals.end(), one.normals.begin(), one.normals.end());
    std::vector<uint32_t> second;
    for (uint32_t i : one.indices) second.push_back(i + base);
    a.indices.insert(a.indices.end(), second.begin(), second.end());
    size_t before = second.size();
    for (float cell : {0.05f, 0.2f, 0.5f}) {
        SCOPED_TRACE(cell);
        const std::optional<std::vector<uint32_t>> coarse = part_clustered(a, second, cell);
        ASSERT_TRUE(coarse.has_value());
        ASSERT_FALSE(coarse->empty());
        EXPECT_LT(coarse->size(), before);
        before = coarse->size();
        glm::vec3 lo, hi;
        box_of(a, *coarse, lo, hi);
        EXPECT_GE(lo.x, 2.5f - 1e-4f);
        EXPECT_NEAR(hi.x, 3.5f, cell * 1.7321f);
        for (uint32_t i : *coarse) EXPECT_GE(i, base);
    }
    EXPECT_FALSE(part_clustered(a, second, 1.0f / float(LOD_FINEST_PART_GRID + 8)).has_value());
    EXPECT_FALSE(part_clustered(a, {}, 0.2f).has_value());
    EXPECT_FALSE(part_clustered(a, second, 0.0f).has_value());
    std::vector<uint32_t> broken = second;
    broken.insert(broken.end(), {base, base + 1, 999999});
    EXPECT_EQ(part_clustered(a, broken, 0.2f), part_clustered(a, second, 0.2f));
}
