// The inner-city rail: pier filter, the plaza's strip, and the trains on their one clock.
#include "engine/core/features.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "tests/worlds/city/city_fixture.h"
#include "worlds/city/city_streets.h"
#include "worlds/city/inner_city_rail.h"
#include "worlds/common/loop_clock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The inner-city track with its streets built; its rail, or null.
Node3D* built_rail(SceneTree& tree, RaceTrack** track = nullptr, std::vector<Vec3>* points = nullptr) {
    RaceTrack* t = load_scene(tree, "innenstadt");
    if (!t) return nullptr;
    auto kept = CityStreets::build(t);
    if (track) *track = t;
    if (points) *points = kept;
    auto found = named(t, ElevatedRail::NAME);
    return found.empty() ? nullptr : cast<Node3D>(found[0]);
}

std::vector<Node3D*> trains(Node3D* rail) { return children_named(rail, ElevatedRail::TRAIN); }

}  // namespace

TEST(ElevatedRail, TrainPositionFollowsTheEasedShuttle) {
    struct Case {
        double phase, x;
    };
    const Case cases[] = {{0.0, -132.0}, {1.0, 49.0}, {0.5, -41.5}, {1.5, -41.5}, {2.0, -132.0},
                          {0.1, -126.93}, {1.1, 43.93}, {-0.9, 43.93}, {3.1, 43.93}};
    for (const Case& c : cases) EXPECT_NEAR(ElevatedRail::_train_position(c.phase), c.x, 0.01) << c.phase;
}

TEST(ElevatedRail, PiersStandOnlyWhereTheRoadLeavesRoom) {
    SceneTree tree;
    // A circle of radius 60 round the origin passes close to the candidates at -63, 54 and 63.
    auto* t = make_track<RaceTrack>(tree, circle_curve(TAU * 60.0), circle_point(TAU * 60.0, 0.0));
    const auto feet = ElevatedRail::pier_feet(*t);
    std::vector<double> xs;
    for (const Vec3& f : feet) xs.push_back(f.x);
    for (double x : ElevatedRail::PIER_XS) {
        // Distance from the foot to the circle of radius 60 round the origin.
        const double d = std::abs(std::hypot(x, ElevatedRail::RAIL_Z) - 60.0);
        const bool stands = std::find(xs.begin(), xs.end(), x) != xs.end();
        EXPECT_EQ(stands, d >= ElevatedRail::PIER_ROAD_CLEARANCE) << x;
    }
    for (const Vec3& f : feet) {
        EXPECT_EQ(f.y, 0.0);
        EXPECT_EQ(f.z, ElevatedRail::RAIL_Z);
    }
}

TEST(ElevatedRail, TheInnerCityGetsViaductStripAndTwoTrains) {
    SceneTree tree;
    RaceTrack* t = nullptr;
    std::vector<Vec3> points;
    Node3D* rail = built_rail(tree, &t, &points);
    ASSERT_NE(rail, nullptr);
    // The pier feet close the keep-clear list, every one at least 13.7 m from the centre line.
    const auto feet = ElevatedRail::pier_feet(*t);
    ASSERT_GE(feet.size(), 5u);
    ASSERT_GE(points.size(), feet.size());
    EXPECT_TRUE(std::equal(feet.begin(), feet.end(), points.end() - long(feet.size())));
    for (const Vec3& f : feet) EXPECT_GE(CityStreets::_road_distance(f), ElevatedRail::PIER_ROAD_CLEARANCE - 1.5);

    // The structure is merged: one mesh with one surface per material.
    auto* s = rail->get_node_as<Node3D>(ElevatedRail::STRUCTURE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_child_count(), 1);

    auto list = trains(rail);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(list[0]->get_position().x, -126.93, 0.01);
    EXPECT_NEAR(list[1]->get_position().x, 43.93, 0.01);
    EXPECT_NEAR(list[0]->get_position().z, 1.02, 1e-9);
    EXPECT_NEAR(list[1]->get_position().z, 5.78, 1e-9);
    EXPECT_NEAR(list[0]->get_position().y, ElevatedRail::RAIL_HEIGHT, 1e-9);
    // Every car's body paint is the train's own.
    for (Node3D* train : list) {
        int painted = 0;
        std::vector<Node*> stack{train};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            for (Node* c : n->get_children()) stack.push_back(c);
            auto* mi = dynamic_cast<MeshInstance3D*>(n);
            if (!mi || !mi->get_mesh()) continue;
            for (int k = 0; k < mi->get_mesh()->get_surface_count(); ++k) {
                auto m = mi->get_mesh()->surface_get_material(k);
                if (m && m->get_name() == "metalRed") painted += mi->get_surface_override_material(k) != nullptr;
            }
        }
        EXPECT_GE(painted, 3) << train->get_name();
    }
}

TEST(ElevatedRail, TheTrainsRunFromOneClockHalfACycleApart) {
    SceneTree tree;
    Node3D* rail = built_rail(tree);
    ASSERT_NE(rail, nullptr);
    auto* clock = rail->get_node_as<LoopClock>(LoopClock::NAME);
    auto list = trains(rail);
    ASSERT_EQ(list.size(), 2u);
    if (LoopClock::in_editor()) {
        EXPECT_EQ(clock, nullptr);
        return;
    }
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->loop_count(), 2u);
    struct Case {
        double seconds, orange, blue;
    };
    // 56 s per to-and-fro, 28 s per run; the orange train starts at phase 0.1, the blue at 1.1.
    const Case cases[] = {{0.0, -126.93, 43.93}, {25.2, 49.0, -132.0}, {11.2, -41.5, -41.5},
                          {53.2, -132.0, 49.0}, {56.0, -126.93, 43.93}};
    double now = 0.0;
    for (const Case& c : cases) {
        clock->advance(c.seconds - now);
        now = c.seconds;
        EXPECT_NEAR(list[0]->get_position().x, c.orange, 0.02) << c.seconds;
        EXPECT_NEAR(list[1]->get_position().x, c.blue, 0.02) << c.seconds;
        // Mirror images about the middle of the viaduct.
        EXPECT_NEAR(list[0]->get_position().x + list[1]->get_position().x, -83.0, 0.02) << c.seconds;
    }
}

TEST(ElevatedRail, InsideTheEditorTheTrainsStandStill) {
    LoopClock::set_editor(true);
    SceneTree tree;
    Node3D* rail = built_rail(tree);
    LoopClock::set_editor(false);
    ASSERT_NE(rail, nullptr);
    // Only a development build has an editor; elsewhere the switch changes nothing.
    EXPECT_EQ(rail->get_node_or_null(LoopClock::NAME) == nullptr, Features::development_run());
    for (Node3D* train : trains(rail)) EXPECT_TRUE(train->get_position().x < -120 || train->get_position().x > 40);
}

TEST(ElevatedRail, ThePlazaStripCollidesFrom400To440MetresBesideTheRoad) {
    SceneTree tree;
    RaceTrack* t = nullptr;
    Node3D* rail = built_rail(tree, &t);
    ASSERT_NE(rail, nullptr);
    auto* body = rail->get_node_as<StaticBody3D>(ElevatedRail::PLAZA);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->get_groups().empty());
    CollisionShape3D* cs = nullptr;
    MeshInstance3D* paving = nullptr;
    for (Node* c : body->get_children()) {
        if (!cs) cs = dynamic_cast<CollisionShape3D*>(c);
        if (c->get_name() == "Platzpflaster") paving = dynamic_cast<MeshInstance3D*>(c);
    }
    ASSERT_TRUE(cs && cs->get_shape() && cs->get_shape()->is_concave());
    ASSERT_NE(paving, nullptr);
    EXPECT_EQ(cs->get_shape()->get_triangle_count(), 80);
    const double f = t->finish_offset();
    // Every collision vertex lies 5.8 to 9.55 m right of the centre line between 400 and 440 m.
    for (const Vec3& p : cs->get_shape()->get_points()) {
        const double off = t->closest_offset(p);
        const double after = fposmod(off - f, t->length());
        EXPECT_GE(after, 399.5);
        EXPECT_LE(after, 440.5);
        const Transform3D at = t->transform_at(off);
        const double right = glm::dot(flat(p - at.origin), normalized(flat(at.basis[0])));
        EXPECT_GE(right, 5.8 - 0.05);
        EXPECT_LE(right, 9.55 + 0.05);
    }
    // The look fades in over its first and last 8 m and over its outer bands.
    const SurfaceArrays& a = paving->get_mesh()->surface_get_arrays(0);
    ASSERT_EQ(a.colors.size(), a.positions.size());
    EXPECT_EQ(a.positions.size(), 50u * 3u * 6u);
    float most = 0.0f;
    for (size_t i = 0; i < a.positions.size(); ++i) {
        const Vec3 p(a.positions[i]);
        const double off = t->closest_offset(p);
        const double after = fposmod(off - f, t->length());
        const Transform3D at = t->transform_at(off);
        const double right = glm::dot(flat(p - at.origin), normalized(flat(at.basis[0])));
        if (right < 5.5 || right > 9.6 || after < 395.5 || after > 444.5) EXPECT_EQ(a.colors[i].a, 0.0f) << right;
        most = std::max(most, a.colors[i].a);
    }
    EXPECT_FLOAT_EQ(most, 1.0f);
}
