// The night harbour: its keep-clear points, the wet glints on the copies of the sea and road
// materials, and the tug's patrol.
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/harbor/harbor_course.h"
#include "worlds/harbor/harbor_tug.h"
#include "worlds/common/world_builders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Installs the builders before loading. The type is checked while the node is still owned here, so
// a failed load or another node type gives null and leaves the tree untouched; otherwise the
// tree's root takes ownership and the returned pointer is valid only while the tree lives.
RaceTrack* load_hafen(SceneTree& tree) {
    WorldBuilders::install();
    auto node = TrackSceneLoader::load("scenes/tracks/hafen");
    if (!node || !cast<RaceTrack>(node.get())) return nullptr;
    return cast<RaceTrack>(tree.get_root()->add_child(std::move(node)));
}

int holders(const RaceTrack& t) {
    int n = 0;
    for (const Node* c : t.get_children()) n += c->get_name() == HarborCourse::HOLDER;
    return n;
}

// Null both for a missing material and for one of another type, so one null check covers both. The
// result does not share ownership.
ShaderMaterial* shader_of(const std::shared_ptr<Material>& m) { return dynamic_cast<ShaderMaterial*>(m.get()); }

}  // namespace

TEST(HarborCourse, KeepsFortySixPointsClearInTheirOrder) {
    SceneTree tree;
    RaceTrack* t = load_hafen(tree);
    ASSERT_NE(t, nullptr);
    // The order of the list is fixed: 7 times 3 points along the road at 0 to 20, then 13 at 21 to
    // 33 and 12 at 34 to 45.
    const auto points = HarborCourse::build(t);
    ASSERT_EQ(points.size(), 46u);
    EXPECT_EQ(holders(*t), 1) << "building again replaces the holder";
    const double shore = HarborCourse::shore_offset(*t);
    for (int i = 0; i < 7; ++i) {
        // The groups stand 15.2 m apart along the road, from shore + 7 for the first to shore +
        // 98.2 for the seventh.
        const Transform3D road = t->transform_at(shore + 7.0 + 15.2 * i);
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = points[size_t(3 * i + k)];
            // 15.7 m left of the centre line, 6.2 m ahead, level, 6.2 m back.
            const Vec3 d = flat(p - road.origin);
            EXPECT_NEAR(glm::dot(d, normalized(flat(road.basis[0]))), -15.7, 1e-6) << i << "/" << k;
            // Forward is the negative Z column. The factor 1 - k runs 1, 0, -1, which gives 6.2, 0
            // and -6.2 m.
            EXPECT_NEAR(glm::dot(d, -normalized(flat(road.basis[2]))), 6.2 * (1 - k), 1e-3) << i << "/" << k;
        }
    }
    // A straight row at one z, from x = -18 to -18 + 12.7 * 12 = 134.4.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(points[size_t(21 + i)], Vec3(-18.0 + 12.7 * i, 0.0, -159.14)) << i;
    for (int i = 0; i < 12; ++i) {
        const Vec3 c = points[size_t(34 + i)];
        EXPECT_NEAR(c.x, 51.0 + 7.4 * i, 1e-9);
        EXPECT_NEAR(c.z, -156.9 + 0.75 * std::sin(2.1 * i), 1e-9);
    }
    Node* harbor = t->get_node_or_null(HarborCourse::HOLDER);
    ASSERT_NE(harbor, nullptr);
    int warehouses = 0, cranes = 0, containers = 0;
    for (Node* c : harbor->get_children()) {
        // rfind with start 0 can match only at the front of the name, so this counts names by
        // their prefix, whatever follows it.
        warehouses += c->get_name().rfind("Backsteinspeicher", 0) == 0;
        cranes += c->get_name().rfind("Fachwerkkran", 0) == 0;
        containers += c->get_name().rfind("Frachtcontainer", 0) == 0;
    }
    EXPECT_EQ(warehouses, 7);
    EXPECT_EQ(cranes, 2);
    EXPECT_EQ(containers, 15);
    EXPECT_NE(harbor->get_node_or_null("Frachter am Nordkai"), nullptr);
    EXPECT_NE(harbor->get_node_or_null(HarborTug::PATROL), nullptr);
}

TEST(HarborCourse, RoadGlintsSnapToTheEdgePostSpacing) {
    EXPECT_DOUBLE_EQ(HarborCourse::glint_spacing(1000.0), 16.0);
    EXPECT_LE(HarborCourse::glint_spacing(1001.0), 16.0);
    EXPECT_NEAR(std::round(317.0 / 16.0) * 16.0, 320.0, 1e-9);

    SceneTree tree;
    RaceTrack* t = load_hafen(tree);
    ASSERT_NE(t, nullptr);
    const double L = t->length(), q = HarborCourse::glint_spacing(L);
    // Near the end of the lap the offsets wrap onto the start.
    for (double shore : {HarborCourse::shore_offset(*t), L - 25.0}) {
        const auto g = HarborCourse::road_glints(*t, shore);
        ASSERT_EQ(g.size(), 8u);
        const double offsets[4] = {20, 40, 68, 85};
        for (int k = 0; k < 4; ++k) {
            // Snapped to the nearest multiple of the spacing: with q = 16, a distance of 317
            // becomes 320. For the second shore the 40 m offset gives L + 15, past the end of the
            // lap, before rounding.
            const double at = std::round((shore + offsets[k]) / q) * q;
            const Vec3 left = t->transform_at(at, 1.0, -10.05).origin, right = t->transform_at(at, 1.0, 10.05).origin;
            // Left and right of one distance follow each other, left at 2k and right at 2k + 1. An
            // entry starts with ground x and z, and the right one ends in 0.83 instead of 1.
            EXPECT_EQ(g[size_t(2 * k)], Vec4(left.x, left.z, 39.0, 1.0));
            EXPECT_EQ(g[size_t(2 * k + 1)], Vec4(right.x, right.z, 39.0, 0.83));
            EXPECT_LT(glm::length(flat(left - t->transform_at(fposmod(at, L), 1.0, -10.05).origin)), 1e-6);
        }
    }
}

TEST(HarborCourse, GlintsGoOnOwnCopiesOfTheSeaAndRoadMaterials) {
    SceneTree tree;
    RaceTrack* t = load_hafen(tree);
    ASSERT_NE(t, nullptr);
    auto* sea = cast<MeshInstance3D>(t->get_node_or_null("Sea"));
    auto* road = cast<MeshInstance3D>(t->get_node_or_null("Road/RoadMesh"));
    ASSERT_TRUE(sea && road);
    // What the sea draws with: its first surface's override, with no node override over it.
    EXPECT_EQ(sea->get_material_override(), nullptr);
    ShaderMaterial* water = shader_of(sea->get_surface_override_material(0));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->get_program_name(), "water");
    EXPECT_EQ(water->get_shader_parameter("wet_light_count").as_int(), 8);
    EXPECT_TRUE(water->has_shader_parameter("deep")) << "the scene's own settings are kept";
    ShaderMaterial* asphalt = shader_of(road->get_material_override());
    ASSERT_NE(asphalt, nullptr);
    // Matches the eight entries road_glints returns, two for each of its four distances.
    EXPECT_EQ(asphalt->get_shader_parameter("wet_light_count").as_int(), 8);

    // The scene's shared materials stay as they were: a fresh load shows them without glints.
    auto fresh = TrackSceneLoader::load("scenes/tracks/hafen");
    ASSERT_NE(fresh, nullptr);
    auto* fresh_sea = cast<MeshInstance3D>(fresh->get_node_or_null("Sea"));
    ASSERT_NE(fresh_sea, nullptr);
    // This load is not put in a tree, and its sea still has the material in the node's override,
    // unlike the built track, where it sits on the first surface.
    ShaderMaterial* shared = shader_of(fresh_sea->get_material_override());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->get_shader_parameter("wet_light_count").as_int(), 0);
    EXPECT_NE(shared, water);
}

TEST(HarborTug, PatrolPoseAndTurnRadiusOverTheLap) {
    const Vec2 p = HarborTug::position(HarborTug::START);
    EXPECT_NEAR(p.x, 154.15, 0.01);
    EXPECT_NEAR(p.y, -182.37, 0.01);
    EXPECT_NEAR(HarborTug::course(HarborTug::START), 1.204, 0.001);
    EXPECT_NEAR(HarborTug::turn_radius(HarborTug::START), 34.88, 0.01);
    double lo = 1e9, hi = 0;
    // Half-degree steps over one full turn, with both ends included. The radius at START, 34.88,
    // lies between the two extremes.
    for (int k = 0; k <= 720; ++k) {
        const double a = HarborTug::START + TAU * k / 720.0;
        lo = std::min(lo, HarborTug::turn_radius(a));
        hi = std::max(hi, HarborTug::turn_radius(a));
    }
    EXPECT_NEAR(lo, 27.27, 0.01);
    EXPECT_NEAR(hi, 36.3, 0.01);

    // Built in a tree: posed at START; the pose a whole lap on is the same.
    SceneTree tree;
    auto* harbor = tree.get_root()->create_child<Node3D>("Hafen");
    Node3D* patrol = HarborTug::build(harbor, -1.6);
    ASSERT_NE(patrol, nullptr);
    auto* boat = cast<Node3D>(patrol->get_node_or_null("Hafenschlepper"));
    auto* wake = cast<MeshInstance3D>(patrol->get_node_or_null("Kielwasser"));
    ASSERT_TRUE(boat && wake);
    EXPECT_NEAR(boat->get_position().x, 154.15, 0.01);
    // The wake lies 0.036 m above the water level passed to build, here at -1.564.
    EXPECT_NEAR(wake->get_position().y, -1.6 + 0.036, 1e-9);
    EXPECT_EQ(wake->get_mesh()->surface_get_arrays(0).vertex_count(), 64u * 3u);
    auto* m = shader_of(wake->get_material_override());
    ASSERT_NE(m, nullptr);
    // The wake's shader gets the turn radius at the boat's angle, the same 34.88 as above.
    EXPECT_NEAR(m->get_shader_parameter("turn_radius").as_float(), 34.88, 0.01);
    const Transform3D at_start = boat->get_transform();
    std::vector<Node3D*> buoys;
    for (Node* c : patrol->get_children())
        if (c->get_name().rfind("Fahrwassertonne", 0) == 0) buoys.push_back(cast<Node3D>(c));
    ASSERT_EQ(buoys.size(), 2u);
    // The buoys are passed in child order, the one at x = 128 first and the one at 204 second, as
    // the checks at the end rely on.
    HarborTug::_update(HarborTug::START + TAU, -1.6, boat, wake, buoys[0], buoys[1]);
    const Transform3D after_lap = boat->get_transform();
    EXPECT_LT(glm::length(after_lap.origin - at_start.origin), 1e-6);
    // Comparing the columns covers heading and tilt as well as place.
    for (int c = 0; c < 3; ++c) EXPECT_LT(glm::length(after_lap.basis[c] - at_start.basis[c]), 1e-6);
    // The buoys only bob: their ground position stays.
    HarborTug::_update(1.0, -1.6, boat, wake, buoys[0], buoys[1]);
    EXPECT_DOUBLE_EQ(buoys[0]->get_position().x, 128.0);
    EXPECT_DOUBLE_EQ(buoys[0]->get_position().z, -174.0);
    EXPECT_DOUBLE_EQ(buoys[1]->get_position().x, 204.0);
}
