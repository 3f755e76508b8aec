// The industrial dressing: piers under the elevated road, the foundry halls, the lava posts, and
// the foundry crane's carriage.
#include "engine/render/mesh_instance_3d.h"
#include "tests/worlds/city/city_fixture.h"
#include "tests/worlds/world_fixture.h"
#include "worlds/city/foundry_crane.h"
#include "worlds/city/industrial_park.h"
#include "worlds/common/loop_clock.h"

#include <gtest/gtest.h>

namespace {

Node3D* holder_of(RaceTrack* t) { return t->get_node_as<Node3D>(IndustrialPark::HOLDER); }

}  // namespace

TEST(IndustrialPark, PiersStandUnderTheElevatedRoadClearOfTheLowerOne) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "industrie");
    ASSERT_NE(t, nullptr);
    const auto points = IndustrialPark::build_viaduct(t);
    Node3D* h = holder_of(t);
    ASSERT_NE(h, nullptr);
    auto piers = children_named(h, "Betonpfeiler");
    ASSERT_GE(piers.size(), 6u);
    EXPECT_EQ(h->get_meta("support_count").as_int(), int64_t(piers.size()));
    // Piers, foundry halls, then the eight warning posts of each lava strip.
    ASSERT_EQ(points.size(), piers.size() + children_named(h, "Gießereihalle").size() + 8 * t->lava.size());

    std::vector<Vec3> lower;
    for (double s = 0.0; s < t->length(); s += 1.0) {
        const Vec3 p = t->transform_at(s).origin;
        if (p.y < IndustrialPark::ELEVATED) lower.push_back(p);
    }
    double previous = -1e9;
    for (size_t i = 0; i < piers.size(); ++i) {
        const Vec3 at = piers[i]->get_position();
        EXPECT_GE(at.y, IndustrialPark::ELEVATED);
        EXPECT_EQ(points[i], Vec3(at.x, 0.0, at.z));
        for (const Vec3& p : lower) ASSERT_GE(plan_distance(p, at), 14.0 - 1.6) << i;
        const double s = t->closest_offset(at);
        EXPECT_GE(s - previous, 28.0 - 0.5) << i;
        previous = s;
    }
    ASSERT_NE(h->get_node_or_null("Hochstraßenträger"), nullptr);
}

TEST(IndustrialPark, AFlatTrackGetsHallsPostsAndCranesButNoGirders) {
    SceneTree tree;
    const double lap = 1200.0;
    auto* t = make_track<RaceTrack>(tree, circle_curve(lap), circle_point(lap, 0.3), [](RaceTrack& r) {
        r.street_style = "industry";
        r.lava = {100.0, 300.0};
        r.tunnels = {Vec2(500, 560), Vec2(700, 710)};
        r.tunnel_style = "industry";
    });
    // A circle of radius 191 keeps both foundry spots far from its road.
    const auto points = IndustrialPark::build_viaduct(t);
    Node3D* h = holder_of(t);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->get_meta("support_count").as_int(), 0);
    EXPECT_EQ(h->get_node_or_null("Hochstraßenträger"), nullptr);
    EXPECT_TRUE(children_named(h, "Betonpfeiler").empty());
    auto halls = children_named(h, "Gießereihalle");
    ASSERT_EQ(halls.size(), 2u);
    ASSERT_EQ(points.size(), 2u + 16u);
    EXPECT_EQ(points[0], IndustrialPark::FOUNDRY_SPOTS[0]);
    EXPECT_EQ(points[1], IndustrialPark::FOUNDRY_SPOTS[1]);
    EXPECT_EQ(children_named(h, "Schlotrauch").size(), LoopClock::in_editor() ? 0u : 2u);
    EXPECT_EQ(children_named(h, FoundryCrane::CRANE).size(), 2u);
    // Eight posts per lava strip, each of three cylinders, merged.
    auto* posts = h->get_node_as<Node3D>("Warnpfosten");
    ASSERT_NE(posts, nullptr);
    EXPECT_EQ(posts->get_child_count(), 1);
}

TEST(IndustrialPark, AFoundrySpotNearTheLowerRoadIsLeftOut) {
    SceneTree tree;
    // A circle through the first spot (-42, -85): radius 94.8 round the origin.
    const double r = std::hypot(42.0, 85.0), lap = TAU * r;
    auto* t = make_track<RaceTrack>(tree, circle_curve(lap, 0.0, 0.5), circle_point(lap, 0.0),
                                    [](RaceTrack& tr) { tr.street_style = "industry"; });
    const auto points = IndustrialPark::build_viaduct(t);
    // The second spot lies 23 m or more from the circle: |hypot(64, 30) - 94.8| = 24.1.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], IndustrialPark::FOUNDRY_SPOTS[1]);
    EXPECT_EQ(children_named(holder_of(t), "Gießereihalle").size(), 1u);
}

TEST(IndustrialPark, TheLavaPostsOfTheIndustrialTrackStandInTheOpen) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "industrie");
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->lava.empty());
    Node* posts = t->get_node_or_null(std::string(IndustrialPark::HOLDER) + "/Warnpfosten");
    ASSERT_NE(posts, nullptr);
    std::vector<Vec3> spots;
    for (double c : t->lava)
        for (double d : {c - 6.6, c + 6.6})
            for (double side : {-1.0, 1.0}) {
                const Transform3D at = t->transform_at(t->finish_offset() + d);
                const Vec3 out = normalized(flat(at.basis[0])) * side, back = normalized(flat(at.basis[2]));
                const Vec3 base(at.origin.x, 0.0, at.origin.z);
                spots.push_back(base + out * 12.75);
                spots.push_back(base + out * 14.07 + back * 0.71);
            }
    // No hall, house or container round a post, up to the post's height (the ground, the road
    // and the sky's far pieces span far more than a building).
    std::vector<std::string> hidden;
    for_each_mesh(t, [&](MeshInstance3D& mi) {
        if (mi.get_parent() == posts) return;
        const Aabb local = mi.get_mesh()->get_aabb();
        Vec3 lo(1e30), hi(-1e30);
        for (int k = 0; k < 8; ++k) {
            const Vec3 w = mi.get_global_transform().xform(local.position + local.size * Vec3(k & 1, (k >> 1) & 1, k >> 2));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        if (hi.x - lo.x > 120.0 || hi.z - lo.z > 120.0) return;
        for (const Vec3& p : spots)
            if (p.x > lo.x && p.x < hi.x && p.z > lo.z && p.z < hi.z && lo.y < 1.0 && hi.y > 0.3)
                hidden.push_back(std::string(mi.get_path()));
    });
    EXPECT_TRUE(hidden.empty()) << hidden.size() << " parts stand on a post, the first " << hidden.front();
}

TEST(FoundryCrane, CarriageShuttlesAcrossTheRoad) {
    struct Case {
        double phase, x;
    };
    const Case cases[] = {{0.0, -6.35}, {1.0, 6.35}, {0.5, 0.0}, {0.25, -4.37}, {2.25, -4.37}, {-1.75, -4.37}, {1.75, -4.37}};
    for (const Case& c : cases) EXPECT_NEAR(FoundryCrane::_position_carriage(c.phase), c.x, 0.01) << c.phase;
}

TEST(FoundryCrane, HangsOverTheHallAndRunsOnTheClock) {
    SceneTree tree;
    const double lap = 1200.0;
    auto* t = make_track<RaceTrack>(tree, circle_curve(lap), circle_point(lap, 0.3));
    auto* parent = t->create_child<Node3D>("Halle");
    FoundryCrane::build(t, parent, Vec2(100, 160));
    FoundryCrane::build(t, parent, Vec2(300, 312));
    auto cranes = children_named(parent, FoundryCrane::CRANE);
    auto pipes = children_named(parent, FoundryCrane::PIPES);
    ASSERT_EQ(cranes.size(), 2u);
    ASSERT_EQ(pipes.size(), 2u);
    // A 60 m hall has merged pipes covering 23.6 m; a 12 m span has none.
    ASSERT_EQ(pipes[0]->get_child_count(), 1);
    const Aabb a = cast<MeshInstance3D>(pipes[0]->get_child(0))->get_mesh()->get_aabb();
    const Vec3 mid = t->transform_at(t->finish_offset() + 130).origin;
    EXPECT_NEAR(plan_distance(a.center(), mid), 0.0, 11.0);
    EXPECT_EQ(pipes[1]->get_child_count(), 0);

    auto* carriage = cranes[0]->get_node_as<Node3D>(FoundryCrane::CARRIAGE);
    ASSERT_NE(carriage, nullptr);
    EXPECT_NE(carriage->get_node_or_null(FoundryCrane::GLOW), nullptr);
    EXPECT_EQ(carriage->get_node_or_null(FoundryCrane::EMBERS) == nullptr, LoopClock::in_editor());
    EXPECT_NEAR(carriage->get_position().x, -4.37, 0.01);
    // The girders hang 7.12 m above the road, the glowing underside well over a car.
    auto* clock = parent->get_node_as<LoopClock>(LoopClock::NAME);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->loop_count(), 2u);
    clock->advance(6.75);  // three quarters of a crossing: phase 1.0
    EXPECT_NEAR(carriage->get_position().x, 6.35, 0.01);
    clock->advance(9.0);  // and back across to phase 2.0
    EXPECT_NEAR(carriage->get_position().x, -6.35, 0.01);
}
