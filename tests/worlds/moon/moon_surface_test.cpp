// The moon relief: its height maths, the crater list, the boulder filter and the flat ground along
// the road and round the sites of the moon track.
#include "engine/core/rng.h"
#include "engine/scene/scene_tree.h"
#include "worlds/moon/moon_surface.h"
#include "worlds/moon/moonbase.h"
#include "worlds/common/world_builders.h"
#include "../world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A straight road along x at z = 0, samples 5 m apart from -300 to 300.
std::vector<Vec3> straight_road() {
    std::vector<Vec3> road;
    for (double x = -300.0; x <= 300.0; x += 5.0) road.push_back(Vec3(x, 0.0, 0.0));
    return road;
}

std::vector<Vec3> moon_sites() {
    std::vector<Vec3> sites(Moonbase::STATIONS.begin(), Moonbase::STATIONS.end());
    sites.insert(sites.end(), Moonbase::PADS.begin(), Moonbase::PADS.end());
    return sites;
}

}  // namespace

TEST(SurfaceRelief, HeightFadesFromTheRoadSitesAndBorder) {
    const SurfaceRelief relief(straight_road(), {Vec3(0.0, 28.0, 200.0)});
    EXPECT_DOUBLE_EQ(relief.height(30.0, 10.0), SurfaceRelief::FLAT);
    EXPECT_DOUBLE_EQ(relief.clearance(30.0, 10.0), 10.0);
    // Inside the site's circle and at the border the ground lies flat as well.
    EXPECT_DOUBLE_EQ(relief.height(10.0, 210.0), SurfaceRelief::FLAT);
    for (double v : {-576.0, 576.0}) {
        EXPECT_DOUBLE_EQ(relief.height(v, 300.0), SurfaceRelief::FLAT);
        EXPECT_DOUBLE_EQ(relief.height(-300.0, v), SurfaceRelief::FLAT);
    }
    // 40 m from the road, the raise above the flat is smoothstep(18, 58, 40) of the full one.
    const double fade = smoothstep(18.0, 58.0, 40.0);
    EXPECT_NEAR(fade, 0.575, 1e-3);
    for (const Vec2& p : {Vec2(-250, -300), Vec2(120, -410), Vec2(300, 120)}) {
        const double full = relief.height(p.x, p.y, 100.0), part = relief.height(p.x, p.y, 40.0);
        EXPECT_GE(full, 0.05 - 1e-12);
        EXPECT_NEAR(part + 0.16, fade * (full + 0.16), 1e-9);
    }
    // Without road samples every point counts as far from the road.
    const SurfaceRelief open({}, {});
    EXPECT_TRUE(std::isinf(open.clearance(0.0, 0.0)));
    EXPECT_TRUE(std::isinf(open._site_distance(0.0, 0.0)));
    EXPECT_GE(open.height(0.0, 0.0), 0.05 - 1e-12);
}

TEST(SurfaceRelief, CraterProfile) {
    struct Case {
        double r, share;
    };
    for (const Case& c : {Case{0.0, -1.0}, Case{0.2, -1.0}, Case{0.94, 0.65}, Case{1.38, 0.0}, Case{2.5, 0.0}}) {
        SCOPED_TRACE(c.r);
        EXPECT_NEAR(SurfaceRelief::crater_profile(c.r), c.share, 1e-12);
    }
    EXPECT_NEAR(SurfaceRelief::crater_profile(1.36), 0.0, 1e-12);
    EXPECT_LT(SurfaceRelief::crater_profile(0.6), 0.0);
}

TEST(SurfaceRelief, CratersKeepClearOfRoadAndSitesAndRepeat) {
    const SurfaceRelief a(straight_road(), moon_sites()), b(straight_road(), moon_sites());
    ASSERT_FALSE(a.craters().empty());
    EXPECT_LE(a.craters().size(), 65u);
    ASSERT_EQ(a.craters().size(), b.craters().size());
    for (size_t i = 0; i < a.craters().size(); ++i) {
        const Vec4& c = a.craters()[i];
        EXPECT_EQ(c, b.craters()[i]);
        EXPECT_GE(c.z, 16.0);
        EXPECT_LT(c.z, 54.0);
        EXPECT_GE(c.w, 0.12 * c.z - 1e-9);
        EXPECT_LE(c.w, 0.19 * c.z + 1e-9);
        EXPECT_GT(a.clearance(c.x, c.y), c.z + 21.0);
        EXPECT_GT(a._site_distance(c.x, c.y), c.z + 20.0);
        EXPECT_LE(std::max(std::abs(c.x), std::abs(c.y)), 510.0);
    }
    // With no road and no sites, every attempt is accepted.
    EXPECT_EQ(SurfaceRelief({}, {}).craters().size(), 65u);
}

TEST(SurfaceRelief, BouldersStayOffTheRoadAndTheSites) {
    const SurfaceRelief relief(straight_road(), moon_sites());
    const auto spots = relief._rock_spots();
    const auto again = relief._rock_spots();
    size_t total = 0;
    for (size_t v = 0; v < 4; ++v) {
        ASSERT_EQ(spots[v].size(), again[v].size());
        EXPECT_LE(spots[v].size(), 160u);
        total += spots[v].size();
        for (size_t i = 0; i < spots[v].size(); ++i) {
            const auto& s = spots[v][i];
            EXPECT_EQ(s.pose.origin, again[v][i].pose.origin);
            const double x = s.pose.origin.x, z = s.pose.origin.z;
            EXPECT_GE(s.clearance, 13.5);
            EXPECT_DOUBLE_EQ(s.clearance, relief.clearance(x, z));
            EXPECT_GE(relief._site_distance(x, z), 3.0);
            EXPECT_LE(s.size.x, s.clearance < 23.0 ? 4.1 : 10.0);
            EXPECT_GE(s.size.x, 1.1);
            EXPECT_GE(s.size.y, 0.28 * s.size.x - 1e-9);
            EXPECT_LE(s.size.y, 0.73 * s.size.x + 1e-9);
            // Sunk by 16 % of its height into the ground, or into y = 0 where the relief lies lower.
            EXPECT_NEAR(s.pose.origin.y, std::max(0.0, relief.height(x, z)) - 0.16 * s.size.y, 1e-9);
            EXPECT_NEAR(glm::length(s.pose.basis[1]), s.size.y, 1e-9);
        }
    }
    EXPECT_GT(total, 100u);
}

TEST(SurfaceRelief, RockMeshIsOneMetreTall) {
    for (int v = 0; v < 4; ++v) {
        const auto mesh = SurfaceRelief::_rock_mesh(v);
        ASSERT_NE(mesh, nullptr);
        const Aabb box = mesh->get_aabb();
        EXPECT_NEAR(box.position.y, 0.0, 1e-4) << v;
        EXPECT_NEAR(box.position.y + box.size.y, 1.0, 1e-4) << v;
        EXPECT_NEAR(box.size.x, 1.0, 0.15) << v;
    }
}

TEST(SurfaceRelief, MoonTrackGroundIsFlatAlongTheRoadAndAtTheSites) {
    SceneTree tree;
    WorldBuilders::install();
    RaceTrack* t = load_world_track(tree, "mond");
    ASSERT_NE(t, nullptr);
    const auto road = Moonbase::_road_samples(*t);
    ASSERT_GT(road.size(), 100u);
    const SurfaceRelief relief(road, moon_sites());
    Rng rng(5);
    // Every point of the road and a margin beside it.
    for (double d = 0.0; d < t->length(); d += 1.7) {
        const Transform3D f = t->transform_at(d);
        for (double side : {-17.5, -10.5, 0.0, 10.5, 17.5}) {
            const Vec3 p = f.origin + f.basis[0] * side;
            ASSERT_DOUBLE_EQ(relief.height(p.x, p.z), SurfaceRelief::FLAT) << d << " " << side;
        }
    }
    for (const Vec3& s : moon_sites())
        for (int i = 0; i < 40; ++i) {
            const double a = rng.randf_range(0.0, TAU), r = rng.randf_range(0.0, s.y);
            EXPECT_DOUBLE_EQ(relief.height(s.x + r * std::cos(a), s.z + r * std::sin(a)), SurfaceRelief::FLAT);
        }
}
