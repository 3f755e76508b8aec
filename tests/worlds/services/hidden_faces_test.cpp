#include "worlds/common/hidden_faces.h"

#include "engine/render/box_mesh.h"
#include "engine/scene/node_3d.h"
#include "toolkit/vehicle_geometry.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<Mesh> bevelled_box(const Vec3& size, double bevel = 0.05) {
    Node3D scratch;
    return VehicleGeometry::solid(&scratch, Vec3(0.0), size, nullptr, bevel)->get_mesh();
}

}  // namespace

TEST(HiddenFaces, OnlyTrianglesWhollyInsideABoxGoAndTheRestKeepTheirNormals) {
    // A 1 m bevelled cube (60 triangles) against boxes in its own frame.
    struct Case {
        const char* what;
        std::vector<Aabb> boxes;
        size_t kept;
    };
    const Case cases[] = {
        {"nothing inside", {Aabb(Vec3(2, 2, 2), Vec3(1))}, 60},
        {"the bottom on the ground", {Aabb(Vec3(-0.5, -0.5, -0.5), Vec3(1, 0, 1))}, 54},
        // The end face at -z with the bevels round it; the side faces reach past the zone.
        {"one end in a post", {Aabb(Vec3(-0.5, -0.5, -0.5), Vec3(1, 1, 0.05))}, 48},
        {"both ends and the bottom",
         {Aabb(Vec3(-0.5, -0.5, -0.5), Vec3(1, 1, 0.05)), Aabb(Vec3(-0.5, -0.5, 0.45), Vec3(1, 1, 0.05)),
          Aabb(Vec3(-0.5, -0.5, -0.5), Vec3(1, 0, 1))},
         30},
        {"all of it", {Aabb(Vec3(-1), Vec3(2))}, 0},
    };
    for (const Case& c : cases) {
        auto mesh = bevelled_box(Vec3(1));
        const SurfaceArrays before = mesh->surface_get_arrays(0);
        ASSERT_EQ(before.positions.size(), 180u);
        EXPECT_TRUE(HiddenFaces::drop_within(*mesh, c.boxes)) << c.what;
        const SurfaceArrays& after = mesh->surface_get_arrays(0);
        EXPECT_EQ(after.positions.size() / 3, c.kept) << c.what;
        // Each kept corner is one of the box's corners with the normal the whole box gave it.
        for (size_t i = 0; i < after.positions.size(); ++i) {
            bool found = false;
            for (size_t j = 0; j < before.positions.size() && !found; ++j)
                found = after.positions[i] == before.positions[j] && after.normals[i] == before.normals[j];
            ASSERT_TRUE(found) << c.what << " corner " << i;
        }
    }
}

TEST(HiddenFaces, IndexedOrManySurfacedMeshesStayAsTheyAre) {
    auto indexed = BoxMesh::create(Vec3(1));
    const size_t indices = indexed->surface_get_arrays(0).indices.size();
    ASSERT_GT(indices, 0u);
    EXPECT_FALSE(HiddenFaces::drop_within(*indexed, {Aabb(Vec3(-1), Vec3(2))}));
    EXPECT_EQ(indexed->surface_get_arrays(0).indices.size(), indices);
    auto two = bevelled_box(Vec3(1));
    two->add_surface(two->surface_get_arrays(0));
    EXPECT_FALSE(HiddenFaces::drop_within(*two, {Aabb(Vec3(-1), Vec3(2))}));
    EXPECT_EQ(two->surface_get_arrays(0).positions.size(), 180u);
}

TEST(HiddenFaces, ABoxWithoutBevelsKeepsItsTwelveRealTriangles) {
    // Without bevels four of the five bands and half of each cap fold to nothing; with them
    // every triangle has an area and stays.
    auto sharp = bevelled_box(Vec3(1.9, 2.0, 1.9), 0.0);
    ASSERT_EQ(sharp->surface_get_arrays(0).positions.size(), 180u);
    EXPECT_TRUE(HiddenFaces::drop_flat(*sharp));
    const SurfaceArrays& a = sharp->surface_get_arrays(0);
    ASSERT_EQ(a.positions.size(), 36u);
    double area = 0.0;
    for (size_t t = 0; t < a.positions.size(); t += 3)
        area += 0.5 * glm::length(glm::cross(a.positions[t + 1] - a.positions[t], a.positions[t + 2] - a.positions[t]));
    EXPECT_NEAR(area, 2 * (1.9 * 1.9) + 4 * (1.9 * 2.0), 1e-4);  // the whole outside is still there
    EXPECT_LT(glm::length(sharp->get_aabb().size - Vec3(1.9, 2.0, 1.9)), 1e-5);  // float corners
    auto soft = bevelled_box(Vec3(1));
    EXPECT_TRUE(HiddenFaces::drop_flat(*soft));
    EXPECT_EQ(soft->surface_get_arrays(0).positions.size(), 180u);
}
