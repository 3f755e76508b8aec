// The jungle waterfall: its frame beside the first bridge, its keep-out points, and what a track
// without bridges gets.
#include "tests/worlds/islands/islands_fixture.h"

#include "worlds/islands/jungle_course.h"

#include <gtest/gtest.h>

TEST(JungleCourse, StandsBesideTheFirstBridgeAndKeepsItsSpotsClear) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "dschungel");
    ASSERT_NE(t, nullptr);
    t->bridges.push_back(Vec2(600.0, 620.0));  // only the first bridge counts
    const std::vector<Vec3> keep = JungleCourse::build(t);
    ASSERT_EQ(keep.size(), 48u);
    auto* holder = cast<Node3D>(t->find_child(JungleCourse::HOLDER, false));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(children_named(*t, JungleCourse::HOLDER), 1);
    const Vec2 span = t->bridges[0];
    const Transform3D P = t->transform_at(t->finish_offset() + (span.x + span.y) / 2);
    const Vec3 right = normalized(flat(P.basis[0]));
    const Vec3 at = holder->get_global_position();
    EXPECT_NEAR(at.y, 0.0, 1e-12);
    EXPECT_NEAR(glm::dot(at - P.origin, right), 43.0, 1e-6);
    EXPECT_NEAR(glm::length(flat(at - P.origin - right * 43.0)), 0.0, 1e-6);
    // Its -Z points away from the road; the stream's points run back to the road's centre line.
    EXPECT_NEAR(glm::dot(-holder->get_global_transform().basis[2], right), 1.0, 1e-9);
    EXPECT_NEAR(glm::length(flat(keep[42 + 2] - P.origin)), 1.0, 0.01) << "the stream point at z = 42";
    EXPECT_NEAR(glm::length(flat(keep[0] - (at + right * 12.0 - holder->get_global_transform().basis[0] * 18.0))), 0.0, 1e-6);
    for (const char* name : {"Wasserfallbecken", "Wasserschleier1", "Wasserschleier4", "Gischt", "Spritzwasser"})
        EXPECT_NE(holder->find_child(name, false), nullptr) << name;
    EXPECT_EQ(holder->find_child("Wasserschleier5", false), nullptr);
}

TEST(JungleCourse, NoBridgeNoWaterfall) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "dschungel");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->find_child(JungleCourse::HOLDER, false), nullptr);
    t->bridges.clear();
    EXPECT_TRUE(JungleCourse::build(t).empty());
    EXPECT_EQ(t->find_child(JungleCourse::HOLDER, false), nullptr) << "the older waterfall is removed";
}
