// The castle on its track: where the road makes gates, the keep-out grid, the palas battlements,
// the drawbridge's choice of bridge and its chains, the tourney's length threshold, and the
// village's placement rules.
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/track/track/track_fixture.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/castle/castle_drawbridge.h"
#include "worlds/castle/castle_grounds.h"
#include "worlds/castle/castle_tourney.h"
#include "worlds/castle/castle_village.h"
#include "worlds/lagoon/lagoon_life.h"
#include "worlds/common/world_builders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Returns null when the scene fails to load or its root is not a RaceTrack. The tree takes
// ownership of the node, so the returned pointer lasts no longer than the caller's SceneTree.
RaceTrack* load_burg(SceneTree& tree) {
    WorldBuilders::install();
    auto node = TrackSceneLoader::load("scenes/tracks/burg");
    if (!node || !cast<RaceTrack>(node.get())) return nullptr;
    return cast<RaceTrack>(tree.get_root()->add_child(std::move(node)));
}

// Nodes of that name; a repeated name gets a suffix in the tree.
int count_named(const Node* node, const std::string& name) {
    // The match is by prefix and includes the node itself, so a suffixed repeat counts along with
    // the bare name.
    int n = node->get_name().rfind(name, 0) == 0;
    for (const Node* c : node->get_children()) n += count_named(c, name);
    return n;
}

// Road samples along the line x = const, every 4 m.
std::vector<Vec3> road_along_z(double x, double z0, double z1) {
    std::vector<Vec3> road;
    for (double z = z0; z <= z1; z += 4.0) road.push_back(Vec3(x, 0, z));
    return road;
}

}  // namespace

TEST(CastleGrounds, KeepOutGridCoversTheCastleAndItsMoat) {
    const auto grid = CastleGrounds::keep_out_grid({Vec2(0, 0), Vec2(100, 80)});
    // The points stand 10 m apart, starting 23.5 m outside the rectangle. Across x the span is 100
    // + 47 = 147 m, which holds 14 steps and so 15 points; across z it is 127 m, 12 steps and 13
    // points.
    ASSERT_EQ(grid.size(), 195u);  // 15 x 13
    EXPECT_EQ(grid.front(), Vec3(-23.5, 0, -23.5));
    EXPECT_EQ(grid.back(), Vec3(-23.5 + 140, 0, -23.5 + 120));
    // A span that is a whole number of steps keeps its last point.
    EXPECT_EQ(CastleGrounds::keep_out_grid({Vec2(0, 0), Vec2(73, 73)}).size(), 13u * 13u);
}

TEST(CastleGrounds, CountsWholeStepsWithoutLosingTheLastOne) {
    EXPECT_EQ(CastleGrounds::steps_within(10.0, 64.0, 3.6), 16);  // 54 / 3.6 is a whole 15 steps
    EXPECT_EQ(CastleGrounds::steps_within(-34.0, 18.0, 3.6), 15);
    // An empty span still holds its starting point, while a limit below the start gives 0, not a
    // negative count.
    EXPECT_EQ(CastleGrounds::steps_within(0.0, 0.0, 1.0), 1);
    EXPECT_EQ(CastleGrounds::steps_within(1.0, 0.0, 1.0), 0);
    // Wall positions stop short of the far corner tower: 11.5 ... 171.5 on a side of 188 m.
    EXPECT_EQ(CastleGrounds::steps_below(11.5, 188.0 - 6.5, 10.0), 17);
    // steps_below leaves out the limit itself: 181.5 is exactly 17 steps from 11.5 and gets no
    // position. With 2 m more the limit is 183.5, so 181.5 fits as the 18th.
    EXPECT_EQ(CastleGrounds::steps_below(11.5, 190.0 - 6.5, 10.0), 18);
    EXPECT_EQ(CastleGrounds::sides({Vec2(0, 0), Vec2(188, 100)})[0].positions.size(), 17u);
    Node3D holder;
    // 15 merlons along each side: along z the last step would stand on the far row's first.
    EXPECT_EQ(CastleGrounds::_build_palas(&holder), 4 * 15);
}

TEST(CastleGrounds, RoadNearACornerLeavesOpenGapsAndAGateOnlyWhereTheWallResumes) {
    // The road runs along x = 95, crossing the north side 5 m before its end corner.
    const auto runs = CastleGrounds::gap_runs({Vec2(0, 0), Vec2(100, 80)}, road_along_z(95, -60, 140));
    ASSERT_EQ(runs.size(), 3u);
    // A run is a stretch of neighbouring wall positions too close to the road; with a single
    // position, first and last are equal. closed means that wall stands again after the run,
    // before the side's far corner.
    struct Want {
        int side;
        Vec3 first, last;
        bool closed;
    };
    // On side 0 the positions at 81.5 and 91.5 lie 13.5 m and 3.5 m from the road, while 71.5 is
    // 23.5 m off and keeps its wall; the run reaches the side's last position and stays open. Side
    // 1 is 5 m from the road over its whole length. Side 2 is walked back from x = 100, so 88.5
    // comes first, and the wall resumes at 78.5.
    const Want want[3] = {{0, {81.5, 0, 0}, {91.5, 0, 0}, false},
                          {1, {100, 0, 11.5}, {100, 0, 71.5}, false},
                          {2, {88.5, 0, 80}, {88.5, 0, 80}, true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[size_t(i)].side, want[i].side);
        EXPECT_NEAR(glm::length(runs[size_t(i)].first - want[i].first), 0.0, 1e-9);
        EXPECT_NEAR(glm::length(runs[size_t(i)].last - want[i].last), 0.0, 1e-9);
        EXPECT_EQ(runs[size_t(i)].closed, want[i].closed);
    }
    EXPECT_TRUE(CastleGrounds::gap_runs({Vec2(0, 0), Vec2(100, 80)}, road_along_z(300, -60, 140)).empty());
}

TEST(CastleGrounds, BurgHasADrawbridgeAtTheNorthGateAndBraziersAtTheOthers) {
    SceneTree tree;
    RaceTrack* t = load_burg(tree);
    ASSERT_NE(t, nullptr);
    Node* castle = t->get_node_or_null(CastleGrounds::HOLDER);
    ASSERT_NE(castle, nullptr);
    const GroundRect rect = CastleGrounds::rect_of(*t);
    const auto road = CastleGrounds::_road_samples(*t);
    const auto runs = CastleGrounds::gap_runs(rect, road);
    int north = 0, gates = 0;
    for (const auto& r : runs) {
        EXPECT_TRUE(r.closed) << "side " << r.side;
        north += r.side == 0;
        gates += r.closed;
        // The road passes between the gate towers.
        const Vec3 m = (r.first + r.last) * 0.5;
        EXPECT_LT(CastleGrounds::_road_distance(road, m.x, m.z), CastleGrounds::GATE_CLEAR);
    }
    EXPECT_EQ(north, 1);
    EXPECT_GE(gates, 2);
    EXPECT_EQ(count_named(castle, Drawbridge::NODE), 1);
    // The drawbridge takes one gate and each of the others gets a pair of bowls, so three gates
    // would mean 4.
    EXPECT_EQ(count_named(castle, "Feuerschale"), 2 * (gates - 1));
    EXPECT_EQ(count_named(castle, "Feuerkorb mit Glut"), 2);
    // Every wall piece left standing keeps clear of the road.
    for (const auto& side : CastleGrounds::sides(rect))
        for (const Vec3& at : side.positions) {
            bool gap = false;
            for (const auto& r : runs) {
                // a is how far the position lies along the side from the run's start, b the run's
                // length. The cross product measures the distance from the run's line, which rules
                // out runs on other sides. The tolerance lets a run's end positions count, even
                // where b is 0.
                const double a = glm::dot(at - r.first, side.u), b = glm::dot(r.last - r.first, side.u);
                gap = gap || (glm::length(glm::cross(at - r.first, side.u)) < 1e-6 && a >= -1e-6 && a <= b + 1e-6);
            }
            if (!gap) {
                EXPECT_GE(CastleGrounds::_road_distance(road, at.x, at.z), CastleGrounds::GATE_CLEAR);
            }
        }
    // Building again replaces the holder; the grid is the rectangle's.
    const auto points = CastleGrounds::build(t);
    // Loading the track had already built the castle once. The castle pointer belongs to the
    // replaced holder, so the check below searches the track's children instead.
    EXPECT_EQ(points.size(), CastleGrounds::keep_out_grid(rect).size());
    int holders = 0;
    for (const Node* c : t->get_children()) holders += c->get_name() == CastleGrounds::HOLDER;
    EXPECT_EQ(holders, 1);
}

TEST(Drawbridge, TakesTheNearestBridgeWithinFortyTwoMetres) {
    SceneTree tree;
    RaceTrack* t = load_burg(tree);
    ASSERT_NE(t, nullptr);
    ASSERT_GE(t->bridges.size(), 2u);
    const Vec2 b0 = t->bridges[0];
    // A bridge is a start and an end measured from the finish line; finish_offset turns their mean
    // into a distance along the curve.
    const Vec3 mid = t->transform_at(t->finish_offset() + (b0.x + b0.y) / 2.0).origin;
    EXPECT_EQ(Drawbridge::nearest_bridge(*t, Vec2(mid.x, mid.z)), 0);
    // The limit is inclusive: exactly 42 m still counts, a millimetre more does not.
    EXPECT_EQ(Drawbridge::nearest_bridge(*t, Vec2(mid.x + 42.0, mid.z)), 0);
    const Vec2 far(mid.x, mid.z - 42.001);
    EXPECT_EQ(Drawbridge::nearest_bridge(*t, far), -1);
    Node3D holder;
    EXPECT_FALSE(Drawbridge::build(t, &holder, far, 5.0));
    EXPECT_EQ(holder.get_child_count(), 0);
    EXPECT_TRUE(Drawbridge::build(t, &holder, Vec2(mid.x, mid.z - (42.0 - 1e-9)), 5.0));
    const auto saved = t->bridges;
    t->bridges.clear();
    EXPECT_EQ(Drawbridge::nearest_bridge(*t, Vec2(mid.x, mid.z)), -1);
    t->bridges = saved;
}

TEST(Drawbridge, ChainsReachTheDeckEdgeOnTheirOwnSideAndLongerChainsHaveMoreLinks) {
    for (double way : {1.0, -1.0}) {
        // The centre line crossing the bridge northward (right = +x) or southward (right = -x).
        const Transform3D outer(Basis(Vec3(way, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, way)), Vec3(5, 0.3, -120));
        // The sign names a world side: -1 gives x = -5.53 and 1 gives x = 15.53 in both
        // directions, although the frame's right vector flips. Taken along the frame's own x axis,
        // the two sides would swap when way is -1.
        const Vec3 left = Drawbridge::deck_point(outer, -1.0), right = Drawbridge::deck_point(outer, 1.0);
        EXPECT_NEAR(left.x, 5 - 10.53, 1e-9) << way;
        EXPECT_NEAR(right.x, 5 + 10.53, 1e-9) << way;
        EXPECT_NEAR(right.y, 1.1, 1e-9);
    }
    EXPECT_EQ(Drawbridge::link_count(Vec3(0), Vec3(0, 0, 10)), 24);
    EXPECT_EQ(Drawbridge::link_count(Vec3(0), Vec3(0, 0, 0.43)), 1);
    EXPECT_GT(Drawbridge::link_count(Vec3(0), Vec3(0, 0, 12)), 24);
    Node3D holder;
    // This chain is 10 m long as well, since 6 and 8 make 10, so its slope leaves the count at 24.
    // Each link is one child.
    Drawbridge::_chain(&holder, Vec3(0), Vec3(0, 6, 8), nullptr);
    EXPECT_EQ(holder.get_child_count(), 24);
}

TEST(TourneyHorses, NeedAtLeast834Metres) {
    for (double lap : {833.0, 835.0}) {
        SceneTree tree;
        RaceTrack* t = make_track(tree, circle_curve(lap), circle_point(lap, 0.0));
        // The length is measured on the built curve, which can differ a little from lap, so the
        // assertion first confirms that the two circles fall on either side of the threshold.
        const bool long_enough = t->length() >= TourneyHorses::DISTANCE + 20.0;
        ASSERT_EQ(long_enough, lap > 834.0) << t->length();
        auto* castle = t->create_child<Node3D>("Castle");
        TourneyHorses::Line line;
        const GroundRect r = TourneyHorses::build(t, castle, &line);
        EXPECT_EQ(r.has_area(), long_enough);
        EXPECT_EQ(castle->get_child_count(), long_enough ? 1 : 0);
        // The continue matters: line.turnout, read below, is there to read after a build that
        // succeeded.
        if (!long_enough) {
            EXPECT_EQ(r.position, Vec2(0.0));
            continue;
        }
        const Vec3 o = line.turnout->get_position();
        EXPECT_TRUE(r.has_point(o.x, o.z));
        EXPECT_NE(line.turnout->get_node_or_null("Anbindestrick am Schimmel"), nullptr);
        EXPECT_NE(line.turnout->get_node_or_null("Anbindestrick am Fuchs"), nullptr);
        // 15.8 m left of the centre line, level with the ground.
        const Transform3D p = t->transform_at(t->finish_offset() + TourneyHorses::DISTANCE);
        // basis[0] points to the right of travel and flat drops its height, so the product is a
        // sideways distance in plan, negative on the left.
        EXPECT_NEAR(glm::dot(o - p.origin, normalized(flat(p.basis[0]))), -15.8, 1e-3);
        EXPECT_NEAR(o.y, 0.012, 1e-9);
    }
}

TEST(CastleVillage, HousesKeepToTheirRulesAndAStableKeepsThemAway) {
    SceneTree tree;
    RaceTrack* t = load_burg(tree);
    ASSERT_NE(t, nullptr);
    const GroundRect rect = CastleGrounds::rect_of(*t);
    const auto road = CastleGrounds::_road_samples(*t);
    Node3D holder;
    Rng rng(CastleGrounds::SEED);
    const auto layout = CastleVillage::build(t, &holder, road, rect, rng);
    ASSERT_GT(layout.houses.size(), 3u);
    const GroundRect keep_out = rect.grown(36.0);
    for (size_t i = 0; i < layout.houses.size(); ++i) {
        const GroundRect& h = layout.houses[i];
        EXPECT_TRUE(layout.cells[i] == 2 || layout.cells[i] == 3) << i;
        EXPECT_NEAR(h.size.x, layout.cells[i] * CastleVillage::CELL + 3.0, 1e-9);
        EXPECT_FALSE(h.overlaps(keep_out)) << i;
        const Vec2 c = h.position + h.size * 0.5;
        // c.y is the world z here. The distance grows with the house: one 15 m wide needs 10.8 +
        // 11 = 21.8 m between its centre and the road.
        EXPECT_GE(CastleGrounds::_road_distance(road, c.x, c.y), 0.72 * h.size.x + 11.0) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(h.overlaps(layout.houses[j])) << i << " " << j;
    }
    int clear_mills = 0;
    for (const Vec2& w : CastleVillage::WINDMILLS) clear_mills += CastleGrounds::_road_distance(road, w.x, w.y) >= 25.0;
    EXPECT_EQ(layout.windmills, clear_mills);
    // One lantern for each started 38 m of the lap less 8 m: a 1000 m lap gives 992 / 38 = 26.1
    // and so 27.
    EXPECT_EQ(layout.lanterns, int(std::ceil((t->length() - 8.0) / 38.0)));
    EXPECT_GT(layout.trees, 50);

    // A stable over the first house keeps every house off it; an empty one changes nothing.
    const GroundRect stable = layout.houses.front();
    Node3D again;
    Rng rng2(CastleGrounds::SEED);
    // With the same seed and no stable, the first house would land on this very spot again.
    for (const GroundRect& h : CastleVillage::build(t, &again, road, rect, rng2, stable).houses)
        EXPECT_FALSE(h.overlaps(stable));
    Node3D same;
    Rng rng3(CastleGrounds::SEED);
    const auto empty = CastleVillage::build(t, &same, road, rect, rng3, GroundRect{Vec2(10, 10), Vec2(0)});
    EXPECT_EQ(empty.houses.size(), layout.houses.size());
}

TEST(TourneyHorses, RopesEndAtTheBitsAndTheCombFollowsTheHand) {
    SceneTree tree;
    RaceTrack* t = make_track(tree, circle_curve(900.0), circle_point(900.0, 0.0));
    auto* castle = t->create_child<Node3D>("Castle");
    TourneyHorses::Line line;
    ASSERT_TRUE(TourneyHorses::build(t, castle, &line).has_area());
    for (double phase : {0.8, 2.0, 4.4}) {
        TourneyHorses::_animate(phase, line);
        for (int h = 0; h < 2; ++h) {
            auto* bit = line.necks[size_t(h)]->get_node_or_null("Zügelring");
            ASSERT_NE(bit, nullptr);
            // The bit moves with the neck, so its world position is brought into the turnout's
            // frame, where the rope pieces are placed.
            const Vec3 jaw = line.turnout->get_global_transform().xform_inv(bit->as_node_3d()->get_global_position());
            const Node3D* last = line.ropes[size_t(h)].back();
            // A piece ends half a unit along its own y axis; sending that step through the basis
            // includes the piece's turn and stretch.
            const Vec3 end = last->get_position() + last->get_basis() * Vec3(0, 0.5, 0);
            EXPECT_LT(glm::length(end - jaw), 0.02) << phase << " " << h;
        }
        const double stroke = 0.28 * std::sin(3.0 * phase);
        const Vec3 comb = line.comb->get_position();
        EXPECT_NEAR(comb.z, -2.64 + stroke + 0.018, 1e-9);
    }
}

TEST(CastleVillage, TheMillsTurnAboutTheirOwnAxes) {
    LagoonLife life;
    auto* hub = life.create_child<Node3D>("Nabe");
    hub->set_rotation(Vec3(0, PI / 2, 0));
    // Half a radian per second over 2 s makes one radian. The axis is in the hub's own frame, so
    // the spin multiplies the resting rotation from the right; from the left it would turn about
    // the world x axis.
    life.spin(hub, Vec3(1, 0, 0), 0.5);
    life.advance(2.0);
    // One radian about the hub's own x axis, which the quarter turn points along world -z.
    const Basis expect = basis_from_axis_angle(Vec3(0, 1, 0), PI / 2) * basis_from_axis_angle(Vec3(1, 0, 0), 1.0);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(hub->get_basis()[c][r], expect[c][r], 1e-9);
}
