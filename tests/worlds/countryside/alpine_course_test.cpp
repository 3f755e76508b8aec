// The mountain pass: what it keeps clear, the driveway's rail gap, gate and junction (also where
// the opening reaches over the lap's seam), rebuilds, and the cable car's supports and cabins.
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/track/track/track_fixture.h"
#include "track/race_track.h"
#include "worlds/countryside/alpine_course.h"
#include "worlds/countryside/cableway.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double LAP = 1200.0;

// A mountain-pass circle whose finish line lies `finish` metres along the curve.
RaceTrack* pass_track(SceneTree& tree, double finish, std::vector<Vec2> tunnels) {
    return make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, TAU * finish / LAP), [&](RaceTrack& r) {
        r.scene_name = "bergpass";
        r.edge_style = "mountain";
        r.barriers = false;
        r.markings = false;
        r.horizon = "none";
        r.tunnels = tunnels;
    });
}

int holders(const RaceTrack& t) {
    int n = 0;
    for (const Node* c : t.get_children()) n += c->get_name() == AlpineCourse::HOLDER;
    return n;
}

// Signed metres from `centre` to `offset` along the lap, in (-L/2, L/2].
double along(double offset, double centre, double L) { return fposmod(offset - centre + L / 2, L) - L / 2; }

Node3D* gate_of(const RaceTrack& t) {
    return t.get_node_as<Node3D>("AlpineCourse/Gesperrte Almzufahrt/Geschlossene Schranke");
}

}  // namespace

TEST(AlpineCourse, DrivewayGateStandsInTheRailGap) {
    SceneTree tree;
    RaceTrack* t = pass_track(tree, 100.0, {Vec2(300, 370)});
    const double F = t->finish_offset();
    ASSERT_NEAR(F, 100.0, 1.0);
    const Vec2 open = AlpineCourse::driveway_opening(t);
    EXPECT_NEAR(open.x, F + 232.1, 1e-9);
    EXPECT_NEAR(open.y, F + 237.9, 1e-9);
    EXPECT_EQ(AlpineCourse::rail_opening(*t), open);

    Node3D* gate = gate_of(*t);
    ASSERT_NE(gate, nullptr);
    const Transform3D at = t->transform_at(F + 235.0);
    const Vec3 expected = at.origin + at.basis[0] * AlpineCourse::GATE_SIDE + Vec3(0, 0.13, 0);
    EXPECT_LT(glm::length(gate->get_global_transform().origin - expected), 1e-6);
    // The gate's collider (5.25 m along the road) fits the 5.8 m gap.
    EXPECT_LT(5.25, open.y - open.x);
}

TEST(AlpineCourse, DrivewayOpeningAcrossTheSeamAgreesWithRailAndGate) {
    SceneTree tree;
    // The finish 30 m before the lap's seam and the tunnel 96 m after it: the opening's middle
    // lies 1 m past the seam, its start before it.
    RaceTrack* t = pass_track(tree, LAP - 30.0, {Vec2(96, 160)});
    const double L = t->length(), F = t->finish_offset();
    const Vec2 open = AlpineCourse::driveway_opening(t);
    const double centre = F + 96.0 - 65.0;
    ASSERT_GT(centre, L);
    ASSERT_LT(open.x, L);
    const Vec2 rail = AlpineCourse::rail_opening(*t);
    EXPECT_NEAR(rail.x, open.x, 1e-9);
    EXPECT_NEAR(rail.y - rail.x, 5.8, 1e-9);

    // The rail: no steel within the gap on either side of the seam, but steel just beyond it.
    auto* steel = t->get_node_as<MeshInstance3D>("MountainEdges/Stahlleitplanke");
    ASSERT_NE(steel, nullptr);
    const Transform3D to_world = steel->get_global_transform();
    int inside = 0, before = 0, after = 0;
    const Mesh& mesh = *steel->get_mesh();
    for (int s = 0; s < mesh.get_surface_count(); ++s)
        for (const glm::vec3& p : mesh.surface_get_arrays(s).positions) {
            const Vec3 w = to_world.xform(Vec3(p));
            const double d = along(t->closest_offset(w), fposmod(centre, L), L);
            if (std::abs(d) < 2.7) ++inside;
            if (d < -2.95 && d > -5.0) ++before;
            if (d > 2.95 && d < 5.0) ++after;
        }
    EXPECT_EQ(inside, 0);
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
    // No rail posts in the gap or within 0.15 m of it.
    auto* posts = t->get_node_as<MultiMeshInstance3D>("MountainEdges/Leitplankenpfosten");
    ASSERT_NE(posts, nullptr);
    const auto& mm = *posts->get_multimesh();
    for (int i = 0; i < mm.get_instance_count(); ++i) {
        const Vec3 w = posts->get_global_transform().xform(mm.get_instance_transform(i).origin);
        EXPECT_GT(std::abs(along(t->closest_offset(w), fposmod(centre, L), L)), 2.9 + 0.15 - 0.05) << i;
    }
    // The gate and the driveway's first keep-out point sit at the same place as the gap.
    Node3D* gate = gate_of(*t);
    ASSERT_NE(gate, nullptr);
    EXPECT_NEAR(along(t->closest_offset(gate->get_global_transform().origin), fposmod(centre, L), L), 0.0, 0.1);
}

TEST(AlpineCourse, BuildsItsPartsAndKeepsTheirGroundClear) {
    SceneTree tree;
    RaceTrack* t = pass_track(tree, 100.0, {Vec2(300, 370)});
    for (const char* n : {"Alpengipfel", "Bergrücken am Tunnel/Felsflanken und Graspolster",
                          "Bergrücken am Tunnel/Tannen am Bergrücken", "Almwiese und Felssockel/Felsterrasse",
                          "Almwiese und Felssockel/Almwiese", "Almwiese und Felssockel/Almblumen und Zaun", "Almhütte",
                          "Gesperrte Almzufahrt/Grasbankett der Zufahrt", "Gesperrte Almzufahrt/Ansteigender Schotterweg",
                          "Gesperrte Almzufahrt/Stützböschung der Zufahrt", "Gesperrte Almzufahrt/Holzzaun an der Auffahrt",
                          "Alpenseilbahn", "Tannenwald im Tal"})
        EXPECT_NE(t->get_node_or_null(std::string("AlpineCourse/") + n), nullptr) << n;

    const std::vector<Vec3> keep = AlpineCourse::build(t);
    EXPECT_EQ(holders(*t), 1) << "building again replaces the holder";
    ASSERT_GE(keep.size(), 5u);
    for (size_t k = 0; k < 4; ++k) {
        const Vec3 s = Cableway::SUPPORTS[k];
        EXPECT_EQ(keep[keep.size() - 4 + k], Vec3(s.x, 0.0, s.z)) << k;
    }
    const Vec3 hut = keep[keep.size() - 5];
    const Transform3D porch = t->transform_at(t->finish_offset() + 300.0 - 37.0);
    EXPECT_LT(glm::length(hut - (porch.origin + porch.basis[0] * 25.5 + Vec3(0, 2.6, 0))), 1e-9);
    // The valley pines keep 23 m from the centre line.
    for (auto* tile : t->get_node("AlpineCourse/Tannenwald im Tal")->get_children_as<MultiMeshInstance3D>()) {
        const auto& mm = *tile->get_multimesh();
        for (int i = 0; i < mm.get_instance_count(); ++i) {
            const Vec3 p = mm.get_instance_transform(i).origin;
            const Vec3 c = t->transform_at(t->closest_offset(p)).origin;
            EXPECT_GT(std::hypot(p.x - c.x, p.z - c.z), 22.0);
        }
    }
}

TEST(AlpineCourse, WithoutATunnelOnlyThePeaks) {
    SceneTree tree;
    RaceTrack* t = pass_track(tree, 100.0, {});
    EXPECT_TRUE(AlpineCourse::build(t).empty());
    EXPECT_EQ(AlpineCourse::driveway_opening(t), Vec2(0.0));
    Node* holder = t->get_node_or_null(AlpineCourse::HOLDER);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->get_child_count(), 1);
    EXPECT_EQ(holder->get_child(0)->get_name(), "Alpengipfel");
}

TEST(Cableway, PositionRuleEasesBetweenTheStations) {
    const std::pair<double, double> rows[] = {{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}, {3.0, 1.0}, {-1.0, 1.0},
                                              {0.5, 0.5}, {1.5, 0.5}, {0.22, 0.1239}, {1.39, 0.662}, {3.17, 0.923}};
    for (auto [phase, ratio] : rows) EXPECT_NEAR(Cableway::progress_ratio(phase), ratio, 1e-3) << phase;
}

TEST(Cableway, SupportsCablesAndCabins) {
    Node3D parent("Halter");
    const std::vector<Vec3> ground = Cableway::build(&parent);
    ASSERT_EQ(ground.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(ground[k], Vec3(Cableway::SUPPORTS[k].x, 0.0, Cableway::SUPPORTS[k].z));

    Node* holder = parent.get_node_or_null(Cableway::HOLDER);
    ASSERT_NE(holder, nullptr);
    for (const char* n : {"Felsfundament der Bergstation/Alpine Felsflanke", "Bergstation", "Talstation",
                          "Seilbahnstütze", "Seilbahnstütze2", "Tragseil/Gondel", "Tragseil2/Gondel"})
        EXPECT_NE(holder->get_node_or_null(n), nullptr) << n;
    // The towers stand on the ground below their supports.
    for (auto [name, k] : {std::pair{"Seilbahnstütze", 1}, std::pair{"Seilbahnstütze2", 2}}) {
        const Vec3 at = holder->get_node_as<Node3D>(name)->get_position();
        EXPECT_LT(glm::length(at - ground[size_t(k)]), 1e-9) << name;
    }

    const double offsets[2] = {-Cableway::TRACK_SPACING, Cableway::TRACK_SPACING};
    const char* paths[2] = {"Tragseil", "Tragseil2"};
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(paths[c]);
        auto* path = holder->get_node_as<Path3D>(paths[c]);
        ASSERT_NE(path, nullptr);
        const Curve3D& cable = *path->get_curve();
        const Vec3 side = Cableway::across() * offsets[c];
        ASSERT_EQ(cable.get_point_count(), 1 + 17 + 29 + 12);
        EXPECT_LT(glm::length(cable.get_point(0).position - (Cableway::SUPPORTS[0] + side)), 1e-9);
        EXPECT_LT(glm::length(cable.get_point(58).position - (Cableway::SUPPORTS[3] + side)), 1e-9);
        // The last span (12 steps) hangs 1.4 m below its chord at mid-span.
        const Vec3 chord_mid = (Cableway::SUPPORTS[2] + Cableway::SUPPORTS[3]) * 0.5 + side;
        EXPECT_LT(glm::length(cable.get_point(17 + 29 + 6).position - (chord_mid - Vec3(0, 1.4, 0))), 1e-9);
        EXPECT_NEAR(Cableway::cable_length(cable), 284.0, 4.0);

        // Odd phases at the valley station, even ones at the summit.
        auto* cabin = path->get_node_as<Node3D>("Gondel");
        Cableway::_position_cabin(cabin, cable, 1.0);
        EXPECT_LT(glm::length(cabin->get_position() - (Cableway::SUPPORTS[3] + side)), 0.15);
        Cableway::_position_cabin(cabin, cable, 2.0);
        EXPECT_LT(glm::length(cabin->get_position() - (Cableway::SUPPORTS[0] + side)), 0.15);
        // The cabin turns only about the vertical.
        EXPECT_NEAR(cabin->get_transform().basis[1].y, 1.0, 1e-9);
    }
}

// In a running tree each cabin shuttles by itself: a one-way trip of the ~284 m cable at 7.4 m/s
// takes about 38 s, after which the red cabin (starting at phase 0.22) is near phase 1.22.
TEST(Cableway, CabinsRunOnTheirOwn) {
    SceneTree tree;
    RaceTrack* t = pass_track(tree, 100.0, {Vec2(300, 370)});
    auto* path = t->get_node_as<Path3D>("AlpineCourse/Alpenseilbahn/Tragseil");
    ASSERT_NE(path, nullptr);
    auto* cabin = path->get_node_as<Node3D>("Gondel");
    const Curve3D& cable = *path->get_curve();
    const Vec3 start = cabin->get_position();
    const double trip = Cableway::cable_length(cable) / Cableway::TRIP_SPEED;
    for (double s = 0.0; s < trip; s += 0.1) tree.process_pass(0.1);
    Node3D probe("Probe");
    Cableway::_position_cabin(&probe, cable, 1.22);
    EXPECT_LT(glm::length(cabin->get_position() - probe.get_position()), 3.0);
    EXPECT_GT(glm::length(cabin->get_position() - start), 50.0);
}
