// The farm track's scenery: the creek's width rule and keep-clear points, the fences' gap at the
// orchard lane, the fixed fields, trees and bales, and a rebuild leaving one holder.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/farm/farm_course.h"
#include "worlds/farm/orchard_shortcut.h"

#include "tests/worlds/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks what FarmCourse builds on the real farm track, and its rules for the creek's width, the
// ramp foot, the bank profile and the fence runs. The scene tests load the track into a fresh tree
// and read either the returned keep-clear points or the nodes under HOLDER. Two of them empty a
// list on the loaded track and ask again, which relies on FarmCourse reading the track's lists at
// each call.
TEST(FarmCourse, CreekNarrowsOverItsLastEighteenMetres) {
    const double L = 240.0;
    struct Case {
        double d, want;
    };
    // The width is 4.86 + 1.05 sin(0.091 d) + 0.44 sin(0.23 d), whole up to L - 18 and then scaled
    // down to 0.18 of itself at L. At d = 100 the angles are 9.1 and 23.0 radians; at L - 18 = 222
    // the narrowing has not begun.
    for (const Case& c : {Case{0.0, 4.86}, Case{100.0, 4.86 + 1.05 * std::sin(9.1) + 0.44 * std::sin(23.0)},
                          Case{L - 18.0, 4.86 + 1.05 * std::sin(0.091 * 222) + 0.44 * std::sin(0.23 * 222)},
                          Case{L, 0.18 * (4.86 + 1.05 * std::sin(0.091 * L) + 0.44 * std::sin(0.23 * L))}})
        EXPECT_NEAR(FarmCourse::creek_half_width(c.d, L), c.want, 1e-9) << c.d;
    // Halfway into the narrowing: smoothstep(0, 18, 9) = 0.5.
    const double base = 4.86 + 1.05 * std::sin(0.091 * (L - 9)) + 0.44 * std::sin(0.23 * (L - 9));
    // The factor falls from 1 to 0.18, a drop of 0.82, so halfway it is 0.18 + 0.41 = 0.59.
    EXPECT_NEAR(FarmCourse::creek_half_width(L - 9.0, L), base * (0.18 + 0.41), 1e-9);
    // The two waves add at most 1.05 + 0.44 = 1.49, so the widest is 6.35. At the narrowest, 0.18
    // * (4.86 - 1.49) is still about 0.6, so the banks cannot cross.
    for (double d = 0; d <= L; d += 0.5) {
        EXPECT_GT(FarmCourse::creek_half_width(d, L), 0.0) << d;
        EXPECT_LT(FarmCourse::creek_half_width(d, L), 6.36) << d;
    }
}

TEST(FarmCourse, KeepsCreekTreesLaneAndBalesClearInThatOrder) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "bauernhof");
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->bridges.empty());
    const auto points = FarmCourse::build(t);
    EXPECT_EQ(holder_count(*t, FarmCourse::HOLDER), 1) << "building again replaces the holder";

    const Vec2 b = t->bridges[0];
    // A bridge holds its start and end measured from the finish line, so half their sum is its
    // middle. The creek is laid from that point, and the same curve is made here to compare with.
    const Vec3 mid = t->transform_at(t->finish_offset() + (b.x + b.y) / 2).origin;
    auto creek = FarmCourse::creek_curve(mid);
    const double L = creek->get_baked_length();
    const int n = int(std::ceil(L / FarmCourse::CREEK_STEP));
    // Samples 0, 3, 6 and so on up to n give three points each. With n = 10 these are samples 0,
    // 3, 6 and 9, so 3 * (10 / 3 + 1) = 12 points in whole-number division.
    const size_t creek_points = size_t(3 * (n / 3 + 1));
    auto route = OrchardShortcut::route_for(t);
    // Every eighth sample of the lane is kept, counting the first. A lane of 100 m has ceil(100 /
    // 0.65) = 154 steps, and 154 / 8 + 1 = 20 points.
    const size_t corridor = size_t(std::ceil(route->get_baked_length() / 0.65)) / 8 + 1;
    ASSERT_EQ(points.size(), creek_points + 9 + corridor + 7);

    // Every third sample: its centre, then the two edge points on the ground at the half width.
    for (size_t i = 0; i < creek_points; i += 3) {
        // Three points per group and a stride of three samples cancel out, so i is also the
        // sample's number: i = 6 is the third group and sample 6.
        const double d = L * double(i / 3 * 3) / n;
        const Vec3 c = points[i];
        EXPECT_LT(glm::length(c - creek->sample_baked(d)), 1e-6) << i;
        for (size_t e : {i + 1, i + 2}) {
            EXPECT_EQ(points[e].y, 0.0);
            // The centre keeps the curve's own height while the edges lie at y = 0, so the width
            // is measured on the ground plane alone.
            EXPECT_NEAR(glm::length(flat(points[e] - c)), FarmCourse::creek_half_width(d, L), 1e-6) << e;
        }
    }
    EXPECT_LT(glm::length(points[0] - FarmCourse::CREEK[0]), 1e-6);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(points[creek_points + size_t(i)], Vec3(FarmCourse::TREES[i].x, 0, FarmCourse::TREES[i].y));
    EXPECT_LT(glm::length(points[creek_points + 9] - route->sample_baked(0.0)), 1e-6) << "the corridor starts at the lane's start";
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(points[points.size() - 7 + size_t(i)], Vec3(FarmCourse::BALES[i].x, 0.85, FarmCourse::BALES[i].z));

    // Rebuilding gives the same points and still one holder.
    EXPECT_EQ(FarmCourse::build(t), points);
    EXPECT_EQ(holder_count(*t, FarmCourse::HOLDER), 1);
}

TEST(FarmCourse, BuildsItsNamedPartsAtTheirFixedPlaces) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "bauernhof");
    ASSERT_NE(t, nullptr);
    FarmCourse::build(t);
    Node* farm = t->get_node_or_null(FarmCourse::HOLDER);
    ASSERT_NE(farm, nullptr);
    for (const char* name : {"Bachufer", "Bachlauf", "Ufersteine und Blüten", "Brückenzufahrten", "Weiße Weidezäune",
                             "Pfützen im Feldweg", "Weizenfelder am Ortsrand", "Hofbäume", "Heuballen am Feldweg"})
        EXPECT_NE(farm->get_node_or_null(name), nullptr) << name;
    ASSERT_NE(farm->get_node_or_null(OrchardShortcut::BODY), nullptr);
    // The creek's stones stretch across the farm: they come in pieces, each culled and
    // coarsened by its own distance, none casting a shadow.
    int pieces = 0;
    for (auto* piece : farm->get_node_or_null("Ufersteine und Blüten")->get_children_as<MeshInstance3D>()) {
        ++pieces;
        EXPECT_TRUE(piece->get_mesh()->is_spread());
        EXPECT_FALSE(piece->is_casting_shadow());
    }
    EXPECT_GT(pieces, 3);

    Node* fields = farm->get_node_or_null("Weizenfelder am Ortsrand");
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->get_child_count(), 6);
    for (int k = 0; k < 6; ++k) {
        auto* f = cast<Node3D>(fields->get_child(k));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->get_name(), "Weizenschlag " + std::to_string(k + 1));
        const FarmCourse::Field& want = FarmCourse::FIELDS[k];
        EXPECT_EQ(f->get_position(), Vec3(want.x, 0, want.z));
        // Turned about the vertical by the field's angle.
        const Vec3 x = f->get_transform().basis[0];
        // Turning by an angle a about the vertical takes the x axis to (cos a, 0, -sin a), hence
        // the minus sign: 90 degrees gives (0, 0, -1) and atan2(1, 0).
        EXPECT_NEAR(std::atan2(-x.z, x.x), deg_to_rad(want.turn_degrees), 1e-9) << k;
        EXPECT_GT(f->get_child_count(), 0) << "filled with wheat";
    }
    Node* trees = farm->get_node_or_null("Hofbäume");
    ASSERT_EQ(trees->get_child_count(), 9);
    for (int i = 0; i < 9; ++i) {
        auto* tr = cast<Node3D>(trees->get_child(i));
        const bool large = i == 2 || i == 4 || i == 5;
        EXPECT_EQ(tr->get_name().rfind(large ? "Tree_treeLarge" : "Tree_treeSmall", 0), 0u) << i;
        EXPECT_EQ(tr->get_position(), Vec3(FarmCourse::TREES[i].x, 0, FarmCourse::TREES[i].y));
        // Grown to its kind's height for a size of 7.5 to 9.8, and turned only about the vertical.
        const double scale = glm::length(tr->get_basis()[1]), height = large ? 11.0 : 7.0;
        // A small tree scales from 7 * 7.5 / 8 = 6.56 to 8.58, a large one from 10.31 to 13.48.
        EXPECT_GE(scale, height * 7.5 / 8 - 1e-9) << i;
        EXPECT_LE(scale, height * 9.8 / 8 + 1e-9) << i;
        EXPECT_NEAR(tr->get_basis()[1].y, scale, 1e-9) << i;
    }
    Node* bales = farm->get_node_or_null("Heuballen am Feldweg");
    ASSERT_EQ(bales->get_child_count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(cast<Node3D>(bales->get_child(i))->get_position(), Vec3(FarmCourse::BALES[i].x, 0.85, FarmCourse::BALES[i].z));

    // Both approach banks are off-road ground with a collider; both abutments stand.
    Node* approaches = farm->get_node_or_null("Brückenzufahrten");
    int banks = 0, walls = 0;
    for (Node* c : approaches->get_children()) {
        if (auto* body = cast<StaticBody3D>(c)) {
            ++banks;
            EXPECT_TRUE(body->is_in_group("offroad"));
            EXPECT_NE(body->get_node_or_null("Grasböschung"), nullptr);
            bool solid = false;
            for (auto* s : body->get_children_as<CollisionShape3D>()) solid |= s->get_shape() && s->get_shape()->is_concave();
            EXPECT_TRUE(solid);
        } else {
            walls += c->get_name().rfind("Steinwiderlager", 0) == 0;
        }
    }
    EXPECT_EQ(banks, 2);
    EXPECT_EQ(walls, 2);
}

TEST(FarmCourse, RampFootIsWhereTheRoadComesDown) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "bauernhof");
    ASSERT_NE(t, nullptr);
    const double F = t->finish_offset();
    const Vec2 b = t->bridges[0];
    for (int end = 0; end < 2; ++end) {
        // dir points away from the bridge, backwards from its start and forwards from its end, so
        // steps comes out positive on both sides.
        const double dir = end == 0 ? -1.0 : 1.0, E = F + (end == 0 ? b.x : b.y);
        const double foot = FarmCourse::ramp_foot(*t, E, dir);
        const double steps = (foot - E) * dir;
        EXPECT_GE(steps, 1.0);
        EXPECT_LE(steps, 95.0);
        EXPECT_LE(t->transform_at(foot).origin.y, 0.09);
        // One metre nearer to the bridge the road must still be above 0.09, so foot is not further
        // out than needed. With steps = 1 that nearer point is the bridge's end itself and is left
        // out.
        if (steps > 1.0) EXPECT_GT(t->transform_at(foot - dir).origin.y, 0.09);
    }
    // A bank's top lies under the road between the road's edges.
    const auto profile = FarmCourse::_bank_profile(t->transform_at(F + b.x - 3.0), F + b.x - 3.0);
    ASSERT_EQ(profile.size(), 6u);
    const double road = t->transform_at(F + b.x - 3.0).origin.y;
    // The middle pair of points lies 0.16 m under the road, so the bank does not poke through it.
    // The outer pair goes 0.08 m below y = 0, which buries the bank's rim.
    EXPECT_NEAR(profile[2].y, road - 0.16, 1e-9);
    EXPECT_NEAR(profile[3].y, road - 0.16, 1e-9);
    EXPECT_EQ(profile[0].y, -0.08);
    EXPECT_EQ(profile[5].y, -0.08);
}

TEST(FarmCourse, FencesAroundTheBridgeAndEveryCowCrossing) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "bauernhof");
    ASSERT_NE(t, nullptr);
    // Three runs belong to the bridge and each crossing adds four, so two crossings would make 11.
    EXPECT_EQ(FarmCourse::fence_runs(*t).size(), 3 + 4 * t->cow_crossings.size());
    t->cow_crossings.clear();
    EXPECT_EQ(FarmCourse::fence_runs(*t).size(), 3u) << "without crossings only the runs at the bridge";
}

TEST(FarmCourse, NoBridgeBuildsNothingButTheLaneStaysKnown) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "bauernhof");
    ASSERT_NE(t, nullptr);
    FarmCourse::build(t);
    ASSERT_EQ(holder_count(*t, FarmCourse::HOLDER), 1);
    t->bridges.clear();
    EXPECT_TRUE(FarmCourse::build(t).empty());
    EXPECT_EQ(holder_count(*t, FarmCourse::HOLDER), 0) << "the old holder goes, no new one";
    // The furniture still keeps off the lane's route.
    auto route = OrchardShortcut::route_for(t);
    // The route is made from the road and the fixed field points, so an empty bridge list must not
    // change it.
    EXPECT_GT(route->get_baked_length(), 60.0);
    EXPECT_TRUE(OrchardShortcut::is_near_lane(*route, OrchardShortcut::FIELD_POINTS[1]));
}
