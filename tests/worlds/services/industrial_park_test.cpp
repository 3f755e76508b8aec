// The industrial models the scatterer places: crane, factory halls and tank.
#include "engine/render/box_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "toolkit/kit.h"
#include "track/props.h"
#include "worlds/city/industrial_park.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every mesh below the node, depth first.
std::vector<const MeshInstance3D*> meshes(const Node* node) {
    std::vector<const MeshInstance3D*> out;
    for (const Node* c : node->get_children()) {
        if (auto* mi = dynamic_cast<const MeshInstance3D*>(c)) out.push_back(mi);
        auto below = meshes(c);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

// The box of the node's meshes in its parent's frame (its own transform applied).
Aabb placed_bounds(const Node3D* node) { return Kit::_bounds(node, node->get_transform()); }

TEST(IndustrialCrane, StandsAbout32MetresTallTimesItsSizeWithAHangingContainer) {
    for (double size : {1.0, 0.5, 1.7}) {
        auto crane = IndustrialPark::crane(size);
        ASSERT_TRUE(crane);
        EXPECT_EQ(crane->get_name(), "Werkkran");
        EXPECT_EQ(crane->get_scale(), Vec3(size));
        Aabb b = placed_bounds(crane.get());
        EXPECT_NEAR(b.position.y, 0.0, 0.05 * size) << size;
        EXPECT_NEAR(b.end().y, 32.0 * size, 0.6 * size) << size;
        // The jib reaches far out in front of the tower.
        EXPECT_LT(b.position.z, -40.0 * size) << size;

        const MeshInstance3D* container = nullptr;
        for (auto* mi : meshes(crane.get()))
            if (mi->get_name() == "Frachtcontainer") container = mi;
        ASSERT_NE(container, nullptr) << size;
        // It hangs below the spreader, clear of the ground.
        Vec3 c = container->get_position();
        EXPECT_NEAR(c.y, 13.42, 1e-9);
        EXPECT_NEAR(c.z, -26.0, 1e-9);
        EXPECT_GT(c.y - Props::CARGO_SIZE.y * 0.5, 10.0);
    }
}

TEST(IndustrialCrane, EveryCallBuildsANewCrane) {
    auto a = IndustrialPark::crane(1.0);
    auto b = IndustrialPark::crane(1.0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    // The frame is merged by material: a handful of meshes, not hundreds of struts.
    EXPECT_LE(meshes(a.get()).size(), 6u);
    EXPECT_EQ(a->get_parent(), nullptr);
}

TEST(IndustrialFactory, VariantsWrapRoundToTwoHallsAndATank) {
    struct Case {
        int64_t variant;
        int64_t model;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 1}, {-1, 2}, {-3, 0}, {-5, 1}};
    for (const Case& c : cases) {
        auto f = IndustrialPark::factory(1.0, c.variant);
        auto ref = IndustrialPark::factory(1.0, c.model);
        ASSERT_TRUE(f && ref) << c.variant;
        EXPECT_EQ(f->get_name(), c.model == 2 ? "Lagertank" : "Werkhalle") << c.variant;
        auto fm = meshes(f.get());
        auto rm = meshes(ref.get());
        ASSERT_EQ(fm.size(), rm.size()) << c.variant;
        ASSERT_FALSE(fm.empty()) << c.variant;
        EXPECT_EQ(fm[0]->get_mesh(), rm[0]->get_mesh()) << c.variant;
    }
}

TEST(IndustrialFactory, ModelsDifferInShape) {
    Aabb pipes = Kit::_bounds(IndustrialPark::factory(1.0, 0).get(), Transform3D());
    Aabb chimneys = Kit::_bounds(IndustrialPark::factory(1.0, 1).get(), Transform3D());
    Aabb tank = Kit::_bounds(IndustrialPark::factory(1.0, 2).get(), Transform3D());
    // The halls are about 16.6 x 12.6 m; the chimneys rise to 17.2 m + cap, the piped hall stays low.
    EXPECT_NEAR(pipes.size.x, 16.6, 0.1);
    EXPECT_NEAR(chimneys.size.x, 16.6, 0.1);
    EXPECT_LT(pipes.end().y, 10.0);
    EXPECT_NEAR(chimneys.end().y, 17.36, 0.1);
    // The tank's dome tops out at 16.9 m; its shell is 8.56 m wide.
    EXPECT_NEAR(tank.end().y, 16.9, 0.1);
    EXPECT_NEAR(tank.size.x, 8.56, 0.2);
}

TEST(IndustrialFactory, CopiesShareTheCachedModelAndCarryTheirOwnScale) {
    auto a = IndustrialPark::factory(1.0, 1);
    auto b = IndustrialPark::factory(2.5, 1);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(b->get_scale(), Vec3(2.5));
    auto am = meshes(a.get());
    auto bm = meshes(b.get());
    ASSERT_EQ(am.size(), bm.size());
    for (size_t i = 0; i < am.size(); ++i) {
        EXPECT_NE(am[i], bm[i]);
        EXPECT_EQ(am[i]->get_mesh(), bm[i]->get_mesh()) << i;
        EXPECT_EQ(am[i]->get_material_override(), bm[i]->get_material_override()) << i;
    }
    // One merged mesh per material, not a node per part.
    EXPECT_LE(am.size(), 8u);
    Aabb big = placed_bounds(b.get());
    Aabb small = placed_bounds(a.get());
    EXPECT_NEAR(big.size.y, small.size.y * 2.5, 1e-6);
    // Changing a copy leaves the next copy as built.
    a->set_scale(Vec3(9.0));
    a->remove_child(a->get_child(0)).reset();
    auto c = IndustrialPark::factory(1.0, 1);
    EXPECT_EQ(meshes(c.get()).size(), bm.size());
    EXPECT_EQ(c->get_scale(), Vec3(1.0));
}

}  // namespace
