// The lagoon's height field, its two height queries, the ground meshes with their collider, and
// the sea's height texture.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/image_texture.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "tests/worlds/lagoon/lagoon_fixture.h"
#include "worlds/lagoon/lagoon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The one sample of a short ring stands at its finish point.
Vec3 only_sample(const RaceTrack& t) { return t.transform_at(t.finish_offset()).origin; }

double flat_distance(const Lagoon::Land& land, int i, int j, const Vec3& p) {
    const Vec3 v = land.vertex(i, j);
    return std::hypot(v.x - p.x, v.z - p.z);
}

// A hand-made grid: heights given row by row.
Lagoon::Land grid(int width, int depth, std::vector<float> heights) {
    Lagoon::Land land;
    land.low = Vec2(10.0, -20.0);
    land.width = width;
    land.depth = depth;
    land.heights = std::move(heights);
    land.rock.assign(land.heights.size(), 0);
    land.near.assign(land.heights.size(), 50.0f);
    return land;
}

}  // namespace

TEST(LagoonHeights, AWetRoadSampleFallsAwayAtTheShoreAndSeaSlopes) {
    SceneTree tree;
    RaceTrack* t = lagoon_ring(tree, 10.0, -0.5);
    const Lagoon::Land land = Lagoon::_heights(*t);
    const Vec3 s = only_sample(*t);
    // 96 m of margin on each side of the single sample.
    EXPECT_EQ(land.width, int(2 * Lagoon::REACH / Lagoon::CELL) + 2);
    EXPECT_EQ(land.depth, land.width);
    EXPECT_NEAR(land.low.x, s.x - Lagoon::REACH, 1e-9);
    EXPECT_NEAR(land.low.y, s.z - Lagoon::REACH, 1e-9);
    // Below -0.15 m the beach is 1 m wide: 0.016 per metre for a metre, then 0.055, and beyond
    // -1.3 m 0.255 per metre; the reach is (11.5 + 1 + 42) / 4 + 1 = 14 vertices.
    auto expected = [](double r) {
        const double p = std::max(r - 11.5, 0.0);
        double h = -0.53 - 0.016 * std::min(p, 1.0) - 0.055 * std::max(p - 1.0, 0.0);
        if (h < -1.3) h = -1.3 - (-1.3 - h) * (1.0 + 0.2 / 0.055);
        return std::max(h, -8.0);
    };
    const int ci = int((s.x - land.low.x) / 4.0), cj = int((s.z - land.low.y) / 4.0);
    int checked = 0;
    for (int j = 0; j < land.depth; ++j)
        for (int i = 0; i < land.width; ++i) {
            const double r = flat_distance(land, i, j, s);
            const bool reached = std::abs(i - ci) <= 14 && std::abs(j - cj) <= 14;
            const double want = reached ? expected(r) : -8.0;
            ASSERT_NEAR(land.height(i, j), want, 1e-4) << "r = " << r;
            EXPECT_EQ(land.rock[land.index(i, j)], 0);
            if (reached) {
                EXPECT_NEAR(land.near[land.index(i, j)], r, 1e-3);
            } else {
                EXPECT_TRUE(std::isinf(land.near[land.index(i, j)]));
            }
            checked += reached && r > 11.5 && r < 40.0;
        }
    EXPECT_GT(checked, 100);
    // 12.5 m of road level less 1.6 cm, then 0.055 per metre, then the sea floor's slope.
    EXPECT_NEAR(expected(13.5), -0.601, 1e-9);
    EXPECT_NEAR(expected(30.0), -2.2667, 1e-3);
}

TEST(LagoonHeights, RoadLevelGroundNearADrySampleAndNothingFromARaisedOne) {
    SceneTree tree;
    RaceTrack* dry = lagoon_ring(tree, 10.0, 0.3);
    const Lagoon::Land land = Lagoon::_heights(*dry);
    const Vec3 s = only_sample(*dry);
    for (int j = 0; j < land.depth; ++j)
        for (int i = 0; i < land.width; ++i)
            if (flat_distance(land, i, j, s) <= 11.5) {
                // Level with the road less 3 cm, and no dunes within 14 m of the route.
                EXPECT_NEAR(land.height(i, j), 0.27, 1e-5);
            }
    SceneTree tree2;
    RaceTrack* deck = lagoon_ring(tree2, 10.0, 1.5);
    const Lagoon::Land high = Lagoon::_heights(*deck);
    for (float h : high.heights) ASSERT_FLOAT_EQ(h, -8.0f);
}

TEST(LagoonHeights, AnIsletRisesFromTheFloorWithItsPlateauAndSlopes) {
    SceneTree tree;
    // A raised single sample shapes nothing: only the islet 60 m away counts.
    RaceTrack* t = lagoon_ring(tree, 10.0, 1.5, [](RaceTrack& r) { r.lagoon_islets = {Vec3(0.0)}; });
    const Lagoon::Land probe = Lagoon::_heights(*t);
    // Centre the islet on a grid vertex, radius 20 m.
    const Vec3 c = probe.vertex(10, 20);
    t->lagoon_islets = {Vec3(c.x, c.z, 20.0)};
    const Lagoon::Land land = Lagoon::_heights(*t);
    // 32 m out: 21 m beyond 55 % of the radius, t = 0.65 - 1.89 = -1.24, below the dune line.
    EXPECT_NEAR(land.height(18, 20), -1.24, 1e-5);
    EXPECT_NEAR(land.height(10, 28), -1.24, 1e-5);
    // 12 m out: t = 0.56, 3 t + 1.3 = 2.98, plus dunes of up to 1.3 m (no route nearby).
    EXPECT_GE(land.height(13, 20), 2.98 - 1e-5);
    EXPECT_LE(land.height(13, 20), 2.98 + 1.3 + 1e-5);
    // The plateau: 3.25 m plus dunes.
    EXPECT_GE(land.height(10, 20), 3.25 - 1e-5);
    EXPECT_LE(land.height(10, 20), 4.55 + 1e-5);
}

TEST(LagoonHeights, ACaveSampleRaisesARockMountainBesideTheRoad) {
    SceneTree tree;
    RaceTrack* t = lagoon_ring(tree, 10.0, 0.3, [](RaceTrack& r) { r.caves = {Vec2(0.0, 5.0)}; });
    const Lagoon::Land land = Lagoon::_heights(*t);
    const Vec3 s = only_sample(*t);
    int rock = 0;
    for (int j = 0; j < land.depth; ++j)
        for (int i = 0; i < land.width; ++i) {
            const double r = flat_distance(land, i, j, s);
            const bool is_rock = land.rock[land.index(i, j)] != 0;
            if (r < 18.0) {
                EXPECT_FALSE(is_rock) << r;
            }
            if (r > 30.0 && r < 40.0) {
                // Full rise, hardly any fall yet: 34 m give or take the crags.
                EXPECT_TRUE(is_rock) << r;
                EXPECT_GT(land.height(i, j), 20.0) << r;
            }
            rock += is_rock;
        }
    EXPECT_GT(rock, 100);
}

TEST(LagoonHeights, CaveSpansAndTheLakeWidening) {
    SceneTree tree;
    RaceTrack* t = lagoon_ring(tree, 10.0, 0.3, [](RaceTrack& r) { r.caves = {Vec2(100.0, 200.0)}; });
    EXPECT_TRUE(Lagoon::_in_cave(*t, 100.0));
    EXPECT_TRUE(Lagoon::_in_cave(*t, 200.0));
    EXPECT_FALSE(Lagoon::_in_cave(*t, 99.9));
    EXPECT_TRUE(Lagoon::_in_cave(*t, 97.0, 3.0));
    EXPECT_FALSE(Lagoon::_in_cave(*t, 203.1, 3.0));
    const Vec2 span(100.0, 200.0);
    struct Case {
        double d, extra;
    } cases[] = {{100.0, 0.0}, {130.0, 0.0}, {145.0, 24.0}, {155.0, 24.0}, {162.0, 24.0}, {178.0, 0.0}, {200.0, 0.0}};
    for (const Case& c : cases) EXPECT_NEAR(Lagoon::_lake_extra(span, c.d), c.extra, 1e-9) << c.d;
    EXPECT_NEAR(Lagoon::_lake_extra(span, 137.5), 12.0, 1e-9);
}

TEST(LagoonGroundHeight, ExactOnTheTrianglesAndFlatBeyondTheBorder) {
    // 3 x 3 vertices from (10, -20), 4 m apart.
    const Lagoon::Land land = grid(3, 3, {0.0f, 1.0f, 2.0f,   //
                                          4.0f, 8.0f, 3.0f,   //
                                          -1.0f, 6.0f, 5.0f});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Vec3 v = land.vertex(i, j);
            EXPECT_DOUBLE_EQ(Lagoon::_ground_height_at(land, v.x, v.z), land.height(i, j));
        }
    // Lower triangle of the first cell (p + q <= 1): h00 (1 - p - q) + h10 p + h01 q.
    EXPECT_NEAR(Lagoon::_ground_height_at(land, 10.0 + 1.0, -20.0 + 2.0), 0.0 * 0.25 + 1.0 * 0.25 + 4.0 * 0.5, 1e-12);
    // Upper triangle: h11 (p + q - 1) + h10 (1 - q) + h01 (1 - p).
    EXPECT_NEAR(Lagoon::_ground_height_at(land, 10.0 + 3.0, -20.0 + 3.0), 8.0 * 0.5 + 1.0 * 0.25 + 4.0 * 0.25, 1e-12);
    // On the diagonal both formulas agree: half of h10 and h01.
    EXPECT_NEAR(Lagoon::_ground_height_at(land, 10.0 + 2.0, -20.0 + 2.0), 2.5, 1e-12);
    // The last cell of a row still takes the triangle before the border.
    EXPECT_NEAR(Lagoon::_ground_height_at(land, 10.0 + 7.0, -20.0 + 7.0), 5.0 * 0.5 + 3.0 * 0.25 + 6.0 * 0.25, 1e-12);
    // Beyond the grid the border goes on flat.
    EXPECT_DOUBLE_EQ(Lagoon::_ground_height_at(land, -100.0, -500.0), 0.0);
    EXPECT_DOUBLE_EQ(Lagoon::_ground_height_at(land, 500.0, 500.0), 5.0);
    EXPECT_DOUBLE_EQ(Lagoon::_ground_height_at(land, 14.0, 900.0), 6.0);
    // The nearest-vertex query rounds to the nearest vertex and clamps.
    EXPECT_DOUBLE_EQ(Lagoon::_height_at(land, 11.9, -18.1), 0.0);
    EXPECT_DOUBLE_EQ(Lagoon::_height_at(land, 12.1, -17.9), 8.0);
    EXPECT_DOUBLE_EQ(Lagoon::_height_at(land, -1000.0, 1000.0), -1.0);
    EXPECT_DOUBLE_EQ(Lagoon::_height_at(land, 1000.0, -1000.0), 2.0);
}

TEST(LagoonGround, DeepCellsAreNotDrawnAndTheShelfOnlyCollidesAboveMinusThree) {
    // A row of four cells: dry sand with two rock corners, a shelf at -5, the deep floor, dry again.
    Lagoon::Land land = grid(5, 2, {0.0f, 0.0f, -5.0f, -7.5f, 1.0f,  //
                                    0.0f, 0.0f, -5.0f, -7.5f, 1.0f});
    land.rock[land.index(0, 0)] = land.rock[land.index(0, 1)] = 1;
    Node3D holder("Lagoon");
    Lagoon::_build_ground(&holder, land);
    ASSERT_EQ(holder.get_child_count(), 3);
    auto* sand = cast<MeshInstance3D>(holder.get_child(0));
    auto* rock = cast<MeshInstance3D>(holder.get_child(1));
    auto* body = cast<StaticBody3D>(holder.get_child(2));
    ASSERT_TRUE(sand && rock && body);
    EXPECT_EQ(body->get_name(), "Sand");
    EXPECT_TRUE(body->is_in_group("sand"));
    EXPECT_FALSE(body->is_in_group("offroad"));
    // Cell 0 is rock; cells 1, 2 (highest corner -5 m) and 3 are sand.
    ASSERT_EQ(rock->get_mesh()->get_surface_count(), 1);
    EXPECT_EQ(rock->get_mesh()->surface_get_arrays(0).indices.size(), 6u);
    EXPECT_EQ(sand->get_mesh()->surface_get_arrays(0).indices.size(), 18u);
    // Both meshes share the one vertex grid.
    EXPECT_EQ(sand->get_mesh()->surface_get_arrays(0).positions.size(), 10u);
    // The collider: cells 0, 1 and 3 (cell 2's highest corner is -5 m, below -3 m).
    auto* shape = cast<CollisionShape3D>(body->get_child(0));
    ASSERT_TRUE(shape && shape->get_shape());
    EXPECT_EQ(shape->get_shape()->get_triangle_count(), 6);

    // A cell wholly below -7 m is neither drawn nor solid.
    Lagoon::Land deep = grid(2, 2, {-7.5f, -7.2f, -7.9f, -8.0f});
    Node3D holder2("Lagoon");
    Lagoon::_build_ground(&holder2, deep);
    EXPECT_EQ(cast<MeshInstance3D>(holder2.get_child(0))->get_mesh()->get_surface_count(), 0);
    EXPECT_EQ(cast<CollisionShape3D>(holder2.get_child(2)->get_child(0))->get_shape()->get_triangle_count(), 0);
}

TEST(LagoonSea, HeightTextureMapsTheGridFromFloorToTop) {
    const Lagoon::Land land = grid(3, 2, {-8.0f, 2.0f, -3.0f, 5.0f, -20.0f, 0.0f});
    const auto bytes = Lagoon::_height_bytes(land);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 255, 127, 255, 0, 204}));
    // A flat field stays flat when smoothed.
    const std::vector<uint8_t> flat(12 * 9, 77);
    EXPECT_EQ(Lagoon::_smoothed(flat, 12, 9), flat);

    Node3D holder("Lagoon");
    auto* sea = Lagoon::_build_water(&holder, land);
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->get_name(), "Sea");
    EXPECT_NEAR(sea->get_position().y, Lagoon::WATER_Y, 1e-12);
    EXPECT_FALSE(sea->is_casting_shadow());
    auto* water = dynamic_cast<ShaderMaterial*>(sea->get_material_override().get());
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->get_program_name(), "lagoon_water");
    const glm::vec4 origin = water->get_shader_parameter("map_origin").as_vec4();
    const glm::vec4 size = water->get_shader_parameter("map_size").as_vec4();
    EXPECT_FLOAT_EQ(origin.x, 8.0f);
    EXPECT_FLOAT_EQ(origin.y, -22.0f);
    EXPECT_FLOAT_EQ(size.x, 12.0f);
    EXPECT_FLOAT_EQ(size.y, 8.0f);
    EXPECT_FLOAT_EQ(water->get_shader_parameter("height_low").as_float(), -8.0f);
    EXPECT_FLOAT_EQ(water->get_shader_parameter("height_high").as_float(), 2.0f);
    EXPECT_FLOAT_EQ(water->get_shader_parameter("water_level").as_float(), -0.3f);
    auto map = water->get_shader_parameter("height_map").as_texture();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->get_width(), 12);
    EXPECT_EQ(map->get_height(), 8);
}

TEST(LagoonHeights, BesideAClimbingOrFallingRoadTheGroundStaysBelowIt) {
    SceneTree tree;
    RaceTrack* t = load_suedsee(tree);
    ASSERT_NE(t, nullptr);
    const Lagoon::Land land = Lagoon::_heights(*t);
    int beside = 0;
    for (int j = 0; j < land.depth; ++j)
        for (int i = 0; i < land.width; ++i) {
            if (!(land.near[land.index(i, j)] < Lagoon::ROAD_EDGE)) continue;
            const Vec3 v = land.vertex(i, j);
            const Vec3 road = t->transform_at(t->closest_offset(v)).origin;
            if (std::hypot(v.x - road.x, v.z - road.z) > Lagoon::ROAD_EDGE || road.y > 1.0) continue;
            // Where the road falls into the sandbar stretch, the shore of a higher sample 12 m
            // back would otherwise stand above it. (On the steep bridge ramps the nearest road
            // point moves a little with the vertex's own height.)
            EXPECT_LE(v.y, road.y - 0.03 + 0.005) << v.x << ", " << v.z;
            ++beside;
        }
    EXPECT_GT(beside, 500);
}
