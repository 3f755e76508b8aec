// The sandbar of the south-sea track: the bank's profile, the shallow-water tag and its coverage
// test on the road, the lagoon ground and the bank, and the underpass the piers keep clear of.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "tests/worlds/lagoon/lagoon_fixture.h"
#include "worlds/lagoon/lagoon.h"
#include "worlds/lagoon/sandbar.h"

#include <gtest/gtest.h>

namespace {

// What a car's ground ray would be told about a point on that ground.
bool wet(const Node* ground, const Vec3& point) {
    if (!ground || !ground->is_in_group("shallow_water")) return false;
    const Variant cover = ground->get_meta("water_coverage");
    return cover.is_callable() ? cover.call({Variant(point)}).as_bool(false) : true;
}

Vec3 road_point(const RaceTrack& t, double d, double y) {
    Vec3 p = t.transform_at(t.finish_offset() + d).origin;
    p.y = y;
    return p;
}

}  // namespace

TEST(Sandbar, TagsRoadGroundAndBankAndCoversOnlyTheStretchUnderWater) {
    SceneTree tree;
    RaceTrack* t = load_suedsee(tree);
    ASSERT_NE(t, nullptr);
    Node* holder = t->get_node_or_null(Lagoon::HOLDER);
    ASSERT_NE(holder, nullptr);
    auto* bank = cast<StaticBody3D>(holder->get_node_or_null(Sandbar::BODY));
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(bank->is_in_group("sand"));
    ASSERT_NE(bank->get_node_or_null(Sandbar::MESH), nullptr);
    Node* road = t->get_node_or_null("Road");
    Node* sand = holder->get_node_or_null("Sand");
    for (Node* n : {road, sand, static_cast<Node*>(bank)}) {
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(n->is_in_group("shallow_water")) << n->get_name();
        EXPECT_TRUE(n->get_meta("water_coverage").is_callable()) << n->get_name();
    }
    // The road 40 cm under the stretch is wet, the same depth a metre before or after is dry.
    EXPECT_TRUE(wet(road, road_point(*t, 180.0, -0.4)));
    EXPECT_TRUE(wet(road, road_point(*t, 133.0, -0.4)));
    EXPECT_FALSE(wet(road, road_point(*t, 131.0, -0.4)));
    EXPECT_FALSE(wet(road, road_point(*t, 231.0, -0.4)));
    // Counting starts at -0.367 m.
    EXPECT_FALSE(wet(road, road_point(*t, 180.0, -0.36)));
    EXPECT_TRUE(wet(road, road_point(*t, 180.0, -0.37)));
    // Sand under water whose nearest road lies in the stretch but far beyond the rectangle.
    const Transform3D mid = t->transform_at(t->finish_offset() + 180.0);
    const Vec3 far = mid.origin + normalized(flat(mid.basis[0])) * 200.0 + Vec3(0.0, -1.0 - mid.origin.y, 0.0);
    EXPECT_FALSE(wet(sand, far));
    EXPECT_TRUE(wet(sand, mid.origin + normalized(flat(mid.basis[0])) * 12.0 + Vec3(0.0, -0.6 - mid.origin.y, 0.0)));
}

TEST(Sandbar, TheGrownBankStandsDryJustAboveTheWater) {
    SceneTree tree;
    RaceTrack* t = load_suedsee(tree);
    ASSERT_NE(t, nullptr);
    const Sandbar::Seabed floor = [](double, double) { return -2.0; };
    // Fully grown in the middle of the stretch: crest 15 cm over the water with its ripple.
    for (int c = 4; c <= 8; ++c) {
        const Vec3 top = Sandbar::_profile_point(*t, 180.0, c, floor);
        EXPECT_NEAR(top.y, Lagoon::WATER_Y + 0.15, 0.025) << c;
        const Vec4 zone = Sandbar::_zone(*t, floor);
        EXPECT_FALSE(Sandbar::_water_covers(*t, zone, top)) << c;
    }
    // At the ends and the outer columns it dips under the ground: 4.5 cm below the road on it.
    const double road_y = t->transform_at(t->finish_offset() + 132.0).origin.y;
    EXPECT_NEAR(Sandbar::_profile_point(*t, 132.0, 6, floor).y, road_y + 0.02 - 0.045, 1e-9);
    const Vec3 edge = Sandbar::_profile_point(*t, 180.0, 12, floor);
    const Transform3D pose = t->transform_at(t->finish_offset() + 180.0);
    const double lateral = glm::dot(edge - pose.origin, normalized(flat(pose.basis[0])));
    // 7 m to the right plus the wobbled half width; beyond the road edge it rests on the sea floor.
    EXPECT_GT(lateral, 10.05);
    EXPECT_NEAR(edge.y, -2.0 - 0.045, 1e-9);
    // The mesh: 99 rows of 13 columns, 12 cells per strip.
    auto* bank = cast<StaticBody3D>(t->get_node_or_null(std::string(Lagoon::HOLDER) + "/" + Sandbar::BODY));
    ASSERT_NE(bank, nullptr);
    auto* shape = cast<CollisionShape3D>(bank->get_child(1));
    ASSERT_TRUE(shape && shape->get_shape());
    EXPECT_EQ(shape->get_shape()->get_triangle_count(), 98 * 12 * 2);
}

TEST(Sandbar, UnderpassPointsEveryTwoMetresOverTheStretch) {
    SceneTree tree;
    RaceTrack* t = load_suedsee(tree);
    ASSERT_NE(t, nullptr);
    const auto points = Sandbar::underpass(*t);
    ASSERT_EQ(points.size(), 50u);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3 p = t->transform_at(t->finish_offset() + 132.0 + 2.0 * double(i)).origin;
        EXPECT_NEAR(points[i].x, p.x, 1e-9);
        EXPECT_NEAR(points[i].y, p.z, 1e-9);
    }
}

TEST(Sandbar, ATrackShorterThanTheStretchGetsNoBankAndNoWater) {
    SceneTree tree;
    RaceTrack* t = lagoon_ring(tree, 200.0, 0.3, [](RaceTrack& r) { r.lagoon = true; });
    Node* holder = t->get_node_or_null(Lagoon::HOLDER);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->get_node_or_null(Sandbar::BODY), nullptr);
    for (Node* n : {t->get_node_or_null("Road"), holder->get_node_or_null("Sand")}) {
        ASSERT_NE(n, nullptr);
        EXPECT_FALSE(n->is_in_group("shallow_water"));
        EXPECT_FALSE(n->has_meta("water_coverage"));
    }
}

TEST(Sandbar, DistancesCountFromTheFinishAcrossTheCurvesEnd) {
    SceneTree tree;
    // The finish 100 m before the curve's end: the stretch lies past the seam.
    RaceTrack* t = lagoon_ring(tree, 600.0, -0.5);
    const double r = 600.0 / TAU;
    const double finish = 500.0 / r;
    t->finish_line->set_position(Vec3(std::cos(finish) * r, -0.5, std::sin(finish) * r));
    ASSERT_NEAR(t->finish_offset(), 500.0, 1.0);
    const Sandbar::Seabed floor = [](double, double) { return -2.0; };
    const Vec4 zone = Sandbar::_zone(*t, floor);
    EXPECT_TRUE(Sandbar::_water_covers(*t, zone, road_point(*t, 180.0, -0.5)));
    EXPECT_FALSE(Sandbar::_water_covers(*t, zone, road_point(*t, 120.0, -0.5)));
    EXPECT_FALSE(Sandbar::_water_covers(*t, zone, road_point(*t, 240.0, -0.5)));
}
