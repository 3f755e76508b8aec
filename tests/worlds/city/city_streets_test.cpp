// Street fronts: the seeded frontage, footprints, side streets and their keep-clear points.
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "tests/worlds/city/city_fixture.h"
#include "worlds/city/city_streets.h"
#include "worlds/city/inner_city_rail.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Names and plan positions of the holder's direct children, in order.
std::vector<std::pair<std::string, Vec3>> frontage(RaceTrack* t) {
    // Without a holder the list stays empty, and children that are not Node3D are left out.
    std::vector<std::pair<std::string, Vec3>> out;
    auto* holder = t->get_node_as<Node3D>(CityStreets::HOLDER);
    if (!holder) return out;
    for (Node* c : holder->get_children())
        if (auto* n = dynamic_cast<Node3D*>(c)) out.push_back({n->get_name(), n->get_position()});
    return out;
}

}  // namespace

TEST(CityStreets, NothingWithoutSectionsOrWallsAndAnOldHolderGoes) {
    SceneTree tree;
    auto* t = make_track<RaceTrack>(tree, circle_curve(1000), circle_point(1000, 0.5));
    // An old holder has to go even when build then finds nothing to place and returns no points.
    t->create_child<Node3D>(CityStreets::HOLDER);
    EXPECT_TRUE(CityStreets::build(t).empty());
    EXPECT_EQ(t->get_node_or_null(CityStreets::HOLDER), nullptr);
}

TEST(CityStreets, TheSameTrackGetsTheSameStreetsOnEveryBuild) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "innenstadt");
    ASSERT_NE(t, nullptr);
    const auto first_points = CityStreets::build(t);
    const auto first = frontage(t);
    const auto again_points = CityStreets::build(t);
    const auto again = frontage(t);
    // The minimum makes sure that the loop compares a real frontage. Random state carried over
    // from the first build would show up as shifted names or places in the second.
    ASSERT_GT(first.size(), 100u);
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].first, again[i].first) << i;
        EXPECT_LT(glm::length(first[i].second - again[i].second), 1e-9) << i;
    }
    EXPECT_EQ(first_points, again_points);
    // A second build replaces the first holder.
    int holders = 0;
    for (Node* c : t->get_children()) holders += c->get_name() == CityStreets::HOLDER;
    EXPECT_EQ(holders, 1);
}

TEST(CityStreets, FootprintsKeepClearOfTheRoadAndTheRail) {
    SceneTree tree;
    auto* t = make_track<RaceTrack>(tree, circle_curve(1000), circle_point(1000, 0.0), [](RaceTrack& r) {
        r.street_sections = {Vec2(20, 60)};
    });
    ASSERT_NE(t, nullptr);
    // The build comes first because _footprint_clear and _road_distance take no track: they
    // measure against the static _road.
    CityStreets::build(t);
    const double r = 1000 / TAU;
    const Vec3 along(0, 0, 1), out(1, 0, 0);
    // length runs along the road (z here) and depth away from it (x). The first case, 10 m deep
    // with its centre at r + 15.6, has its front face at r + 10.6; the second stands 0.7 m nearer
    // and fails. The last case covers z = -16 to -4 and shows that a shared edge is no overlap.
    struct Case {
        const char* what;
        Vec3 center;
        double length, depth;
        bool rail;
        bool clear;
    };
    // On the circle's +X point, the road runs along z; "out" leads away from the centre.
    const Case cases[] = {
        {"front face on the street front", Vec3(r + 10.6 + 5, 0, 0), 12, 10, false, true},
        {"corners inside the clearance", Vec3(r + 9.9 + 5, 0, 0), 12, 10, false, false},
        {"far from everything", Vec3(r + 60, 0, 0), 20, 20, false, true},
        {"over the rail's rectangle", Vec3(-40, 0, 3), 12, 10, true, false},
        {"touching the rail's rectangle only", Vec3(-40, 0, -4 - 6), 12, 12, true, true},
    };
    for (const Case& c : cases) {
        // The rail's rectangle is static as well, so each case sets it afresh; an empty one means
        // no rail.
        CityStreets::_rail_clearance = c.rail ? CityStreets::Rect{ElevatedRail::CLEARANCE_FROM, ElevatedRail::CLEARANCE_SIZE}
                                              : CityStreets::Rect{};
        EXPECT_EQ(CityStreets::_footprint_clear(c.center, along, out, c.length, c.depth), c.clear) << c.what;
    }
    CityStreets::_rail_clearance = {};
    // With no road samples the distance is infinite, which passes any minimum clearance. The
    // lambda restores _road because later calls share it.
    EXPECT_TRUE(std::isinf([] {
        auto saved = CityStreets::_road;
        CityStreets::_road.clear();
        double d = CityStreets::_road_distance(Vec3(0.0));
        CityStreets::_road = saved;
        return d;
    }()));
}

TEST(CityStreets, TightBendsGetBlocksOnly) {
    SceneTree tree;
    // A 250 m lap turns by more than 16 degrees within 13 m.
    auto* t = make_track<RaceTrack>(tree, circle_curve(250), circle_point(250, 0.0), [](RaceTrack& r) {
        // The bend is the same all along this section: 360 / 250 = 1.44 degrees per metre, or 18.7
        // degrees in 13 m.
        r.street_sections = {Vec2(10, 60)};
    });
    CityStreets::build(t);
    auto* holder = t->get_node_as<Node3D>(CityStreets::HOLDER);
    ASSERT_NE(holder, nullptr);
    int blocks = 0, other = 0;
    // Blocks are counted, warning tape and lamps are tolerated, and whatever else stands here,
    // such as a building, ends up in other.
    for (Node* c : holder->get_children()) {
        const std::string& n = c->get_name();
        if (n.rfind("Betonblock", 0) == 0) ++blocks;
        else if (n.rfind("Warnband", 0) != 0 && n != "light-curved" && n.rfind("light-curved", 0) != 0) ++other;
    }
    // 50 m every 2.5 m on each side.
    EXPECT_EQ(blocks, 2 * 20);
    EXPECT_EQ(other, 0);
}

TEST(CityStreets, SideStreetsEndShortOfOtherRoad) {
    SceneTree tree;
    const double lap = 200.0, r = lap / TAU;
    auto* t = make_track<RaceTrack>(tree, circle_curve(lap), circle_point(lap, 0.0), [](RaceTrack& r) {
        r.street_sections = {Vec2(0, 10)};
    });
    CityStreets::build(t);
    // The circle runs anticlockwise seen from above: +X of travel points away from the centre.
    const Vec3 centre(0.0), right = t->transform_at(0, 1, 1).origin - t->transform_at(0).origin;
    // A step of 1 m to the right shows which sign leads out of the circle, so the checks below
    // hold whichever way it is driven.
    const double outer = plan_distance(t->transform_at(0).origin + right, centre) > r ? 1.0 : -1.0;
    EXPECT_EQ(CityStreets::_junction_length(*t, 0.0, outer), CityStreets::JUNCTION_LENGTH);
    // Inside, the street stops 18 m before the far side of the circle.
    const double inner = CityStreets::_junction_length(*t, 0.0, -outer);
    // The far side is 2 * r = 63.7 m away, so the street must end 45.7 m from the road's centre
    // line, less FRONT and 2 m. The 2.5 m either way leaves room for lengths that come in whole
    // steps of 2 m.
    EXPECT_GE(inner, 2 * r - 18.0 - CityStreets::FRONT - 2.0 - 2.5);
    EXPECT_LE(inner, 2 * r - 18.0 - CityStreets::FRONT - 2.0 + 2.5);
    EXPECT_EQ(std::fmod(inner, 2.0), 0.0);
}

TEST(CityStreets, JunctionsCloseTheirMouthAndKeepTheirStreetClear) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "innenstadt");
    ASSERT_NE(t, nullptr);
    const auto points = CityStreets::build(t);
    auto* holder = t->get_node_as<Node3D>(CityStreets::HOLDER);
    auto streets = named(holder, "Seitenstraße");
    ASSERT_GE(streets.size(), 4u);
    for (Node* n : streets) {
        auto* s = cast<Node3D>(n);
        // A keep-clear point lies on every side street's middle line, beyond the front.
        const Vec3 mouth = s->get_position();
        // A side street runs along its own -z axis. Each point is split into a part along that
        // axis and a remainder, which must be under 1 cm for the point to lie on the middle line.
        const Vec3 away = -normalized(flat(s->get_transform().basis[2]));
        bool found = false;
        for (const Vec3& p : points) {
            const Vec3 d = flat(p - mouth);
            const double along = glm::dot(d, away);
            if (along > CityStreets::FRONT && glm::length(d - away * along) < 0.01) found = true;
        }
        EXPECT_TRUE(found) << "side street at " << mouth.x << ", " << mouth.z;
    }
    // Street buildings stand clear of the rail, and every keep-clear point except the piers lies
    // off the road.
    for (const Vec3& p : points) EXPECT_GE(CityStreets::_road_distance(p), CityStreets::ROAD_CLEARANCE) << p.x << ", " << p.z;
    EXPECT_EQ(named(holder, ElevatedRail::NAME).size(), 1u);
}

// All side streets draw as one stretched quad and copies of one dash; each keeps its own extent.
TEST(CityStreets, SideStreetsShareOneQuadAndOneDash) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "innenstadt");
    ASSERT_NE(t, nullptr);
    CityStreets::build(t);
    auto streets = named(t->get_node_as<Node3D>(CityStreets::HOLDER), "Seitenstraße");
    ASSERT_GE(streets.size(), 4u);
    const Mesh* quad = nullptr;
    const Mesh* dash = nullptr;
    for (Node* n : streets) {
        auto* surface = cast<MeshInstance3D>(n->get_node_or_null("Fahrbahn"));
        auto* marks = cast<MultiMeshInstance3D>(n->get_node_or_null("Mittelstreifen"));
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(marks, nullptr);
        // The first street sets both pointers and the rest must match them. Comparing addresses
        // proves that one mesh object is shared; an equal copy would fail.
        if (!quad) quad = surface->get_mesh().get(), dash = marks->get_multimesh()->get_mesh().get();
        EXPECT_EQ(surface->get_mesh().get(), quad);
        EXPECT_EQ(marks->get_multimesh()->get_mesh().get(), dash);
        // In the street's frame: the full width, from the front edge away from the road.
        const Aabb box = surface->get_aabb().transformed(surface->get_transform());
        EXPECT_NEAR(box.size.x, CityStreets::JUNCTION_WIDTH - 1.0, 1e-9);
        // The street leads towards -z, so the box's greatest z is the edge nearest the road. The
        // differing lengths come from the surface node's transform, as the quad itself is shared.
        EXPECT_NEAR(box.end().z, -CityStreets::FRONT, 1e-9);
        const double length = box.size.z;
        EXPECT_GE(length, 10.0);
        const MultiMesh& mm = *marks->get_multimesh();
        ASSERT_GE(mm.get_instance_count(), 1);
        for (int i = 0; i < mm.get_instance_count(); ++i) {
            const Aabb d = dash->get_aabb().transformed(mm.get_instance_transform(i));
            EXPECT_LE(d.end().z, -CityStreets::FRONT - 3.0 + 1e-9);
            // Dashes start at least 3 m beyond the near edge, and the last may overhang the far
            // end by up to 0.5 m.
            EXPECT_GE(d.position.z, -CityStreets::FRONT - length - 0.5);
        }
    }
}

TEST(CityStreets, IndustryStreetsStackContainersAndSetHalls) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "industrie");
    ASSERT_NE(t, nullptr);
    CityStreets::build(t);
    auto* holder = t->get_node_as<Node3D>(CityStreets::HOLDER);
    ASSERT_NE(holder, nullptr);
    int containers = 0, halls = 0, shops = 0;
    for (Node* c : holder->get_children()) {
        const std::string& n = c->get_name();
        if (n.rfind("Frachtcontainer", 0) == 0) {
            ++containers;
            const double y = cast<Node3D>(c)->get_position().y;
            // Containers are 2.6 m high and placed by their middle: y = 1.3 is level 0, 3.9 level
            // 1 and 6.5 level 2, the highest allowed. A container floating between levels gives a
            // fraction.
            const double level = y / 2.6 - 0.5;
            EXPECT_NEAR(level, std::round(level), 1e-9);
            EXPECT_LE(std::round(level), 2.0);
        }
        halls += n.rfind("Werkhalle", 0) == 0;
        shops += n.rfind("building-", 0) == 0 && n.find("skyscraper") != std::string::npos;
    }
    EXPECT_GT(containers, 4);
    EXPECT_GT(halls, 2);
    EXPECT_EQ(shops, 0);
}

TEST(CityStreets, RightSideFurnitureStandsOffThePlazaStrip) {
    SceneTree tree;
    RaceTrack* t = load_scene(tree, "innenstadt");
    ASSERT_NE(t, nullptr);
    // Streets along the square itself, so that lamps and junction lights meet the strip.
    t->street_sections = {Vec2(370, 470)};
    CityStreets::build(t);
    auto* holder = t->get_node_as<Node3D>(CityStreets::HOLDER);
    ASSERT_NE(holder, nullptr);
    const double f = t->finish_offset();
    int checked = 0;
    for (const char* kind : {"light-curved", "traffic-light", "construction-light", "dumpster"})
        for (Node3D* n : children_named(holder, kind)) {
            const Vec3 p = n->get_position();
            const double off = t->closest_offset(p);
            const Transform3D at = t->transform_at(off);
            const double lateral = glm::dot(flat(p - at.origin), normalized(flat(at.basis[0])));
            // Measured from the finish line and wrapped into one lap: on a 1000 m lap with f = 60,
            // an offset of 20 becomes 960, not -40.
            const double after = fposmod(off - f, t->length());
            // The section set above reaches 24 m past this range at both ends, and furniture there
            // or on the left side may stand closer to the road.
            if (lateral < 0.0 || after < 394.0 || after > 446.0) continue;
            EXPECT_GE(lateral, 11.9 - 0.05) << kind << " at " << after;
            ++checked;
        }
    // Without this the test would pass when no furniture fell inside the range.
    EXPECT_GT(checked, 0);
}
