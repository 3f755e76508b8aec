// What the battle controller, the arena autopilot and the online room ask of the three arenas:
// start poses, item spots, edge turns, routes and hazards, and the plans the minimap draws.
#include "battle/arenas/battle_arena.h"
#include "battle/arenas/crater_arena.h"
#include "battle/arenas/harbor_arena.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "engine/ui/gui.h"
#include "hud/minimap.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double bearing_deg(const Vec3& p) { return rad_to_deg(fposmod(std::atan2(p.z, p.x), TAU)); }

// The pose's -Z points at the centre in the ground plane.
void expect_faces_centre(const Transform3D& pose) {
    const Vec3 forward = -pose.basis[2];
    const Vec3 to_centre = normalized(flat(-pose.origin));
    EXPECT_NEAR(glm::dot(forward, to_centre), 1.0, 1e-9) << pose.origin.x << ", " << pose.origin.z;
}

void expect_point(const Vec3& got, const Vec3& want, double tolerance = 1e-6) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The colour of the last triangle the map drew over a point: what the player sees there.
Color colour_at(const Control& map, const Vec2& p) {
    Color seen(0, 0, 0, 0);
    for (const auto& item : map.get_canvas_commands().items()) {
        const auto& v = item.vertices;
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            const glm::vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
            auto cross = [](glm::vec2 o, glm::vec2 s, glm::vec2 t) {
                return (s.x - o.x) * (t.y - o.y) - (s.y - o.y) * (t.x - o.x);
            };
            const glm::vec2 q(p);
            const float d1 = cross(a, b, q), d2 = cross(b, c, q), d3 = cross(c, a, q);
            const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
            if (neg && pos) continue;
            const glm::vec4 col = v[i].color;
            if (col.a < 0.5f) continue;  // antialiasing fringe
            seen = Color(col.r, col.g, col.b, col.a);
        }
    }
    return seen;
}

// One map unit per metre, the centre at (200, 200).
void draw(const BattleArena& arena, Control& map) {
    arena.draw_map(map, [](const Vec3& p) { return Vec2(200.0 + p.x, 200.0 + p.z); }, 1.0);
}

void expect_colour(const Control& map, const Vec2& world_xz, const Color& want) {
    const Color got = colour_at(map, Vec2(200.0, 200.0) + world_xz);
    EXPECT_NEAR(got.r, want.r, 0.01) << world_xz.x << ", " << world_xz.y;
    EXPECT_NEAR(got.g, want.g, 0.01) << world_xz.x << ", " << world_xz.y;
    EXPECT_NEAR(got.b, want.b, 0.01) << world_xz.x << ", " << world_xz.y;
}

// --- Colosseum

TEST(Colosseum, SpawnsLieOnTheSixtyMetreCircleFacingTheCentre) {
    BattleArena arena;
    EXPECT_EQ(arena.spawn_transform(0, 0).origin, arena.spawn_transform(0, 1).origin);
    const Transform3D first = arena.spawn_transform(0, 8);
    EXPECT_NEAR(length(first.origin), 60.0, 1e-9);
    EXPECT_NEAR(bearing_deg(first.origin), 45.0 + 22.5, 1e-9);
    for (int i = 0; i < 8; ++i) expect_faces_centre(arena.spawn_transform(i, 8));
}

TEST(Colosseum, FiveItemRowsTheLastOnThePlatform) {
    BattleArena arena;
    const auto spots = arena.item_spots();
    ASSERT_EQ(spots.size(), 5u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(length(spots[size_t(k)].origin), 36.0, 1e-9);
        expect_faces_centre(spots[size_t(k)]);
    }
    EXPECT_EQ(spots[4].origin, Vec3(0, 3, 0));
    EXPECT_EQ(spots[4].basis, Basis(1.0));
}

TEST(Colosseum, EdgeTurnOnlyWhenHeadingOutBeyondSixtyOneMetres) {
    BattleArena arena;
    struct Case {
        Vec3 at, forward, want;
    };
    for (const Case& c : {Case{{60, 0, 0}, {1, 0, 0}, {0, 0, 0}},          // inside 61 m
                          Case{{65, 0, 0}, {1, 0, 0}, {-65, 0, 0}},        // heading out
                          Case{{65, 0, 0}, {0, 0, 1}, {0, 0, 0}},          // along the wall
                          Case{{65, 0, 0}, {-1, 0, 0}, {0, 0, 0}},         // inward
                          Case{{65, 0, 0}, {0.2, 0, 0.98}, {0, 0, 0}}}) {  // just not outward enough
        const Vec3 got = arena.edge_turn(c.at, c.forward);
        EXPECT_EQ(got, c.want) << c.at.x << " heading " << c.forward.x << ", " << c.forward.z;
    }
    EXPECT_FALSE(arena.is_hazard(Vec3(0.0)));
    EXPECT_EQ(arena.route(Vec3(10, 0, 0), Vec3(-30, 0, 5)), Vec3(-30, 0, 5));
}

// The way round the platform: straight where nothing stands between, on the ring beyond the
// ramps' feet where the drum or a ramp's side wall would, up the nearest ramp to the platform.
TEST(Colosseum, RoutesGoRoundThePlatformOrUpARamp) {
    BattleArena arena;
    const double foot = arena.platform_radius - 0.5 + arena.ramp_length();
    EXPECT_NEAR(foot, 27.61, 0.01);
    // Nothing in the way.
    EXPECT_EQ(arena.route(Vec3(40, 0, 40), Vec3(40, 0, -40)), Vec3(40, 0, -40));
    EXPECT_EQ(arena.route(Vec3(-50, 0, 10), Vec3(-20, 0, 40)), Vec3(-20, 0, 40));
    // Straight across the drum: round it the shorter way, on the ring beyond the ramps.
    for (const auto& [from, to] : {std::pair{Vec3(45, 0, 8), Vec3(-45, 0, -8)}, std::pair{Vec3(0, 0, 60), Vec3(5, 0, -60)},
                                   std::pair{Vec3(50, 0, 3), Vec3(-30, 0, 2)}}) {
        const Vec3 way = arena.route(from, to);
        EXPECT_NEAR(length(flat(way)), foot + 6.4, 0.01) << from.x << ", " << from.z;
        EXPECT_GT(length(flat(way - from)), 5.0);
    }
    // Across a ramp's side wall from between two ramps: out along the middle of the gap first.
    expect_point(arena.route(Vec3(20, 0, 15), Vec3(20, 0, -15)), Vec3(1, 0, 1) * ((foot + 6.4) / std::sqrt(2.0)));
    // Bound for the platform: the approach far out on the nearest ramp's axis, then up the ramp.
    expect_point(arena.route(Vec3(60, 0, 30), Vec3(0, 3, 0)), Vec3(foot + 20, 0, 0));
    expect_point(arena.route(Vec3(40, 0, 2), Vec3(0, 3, 0)), Vec3(28, 0, 0));
    expect_point(arena.route(Vec3(16, 1, 0.5), Vec3(2, 3, 0)), Vec3(10, 0, 0));
    EXPECT_EQ(arena.route(Vec3(15, 3, 0), Vec3(2, 3, 0)), Vec3(2, 3, 0));
    // Down from the platform any way.
    EXPECT_EQ(arena.route(Vec3(5, 3, 5), Vec3(-60, 0, -10)), Vec3(-60, 0, -10));
}

TEST(Colosseum, MapShowsRimFloorAndPlatform) {
    BattleArena arena;
    Control map;
    draw(arena, map);
    expect_colour(map, Vec2(0, 0), Color(0.45f, 0.42f, 0.38f));
    expect_colour(map, Vec2(40, 0), Color(0.22f, 0.24f, 0.28f));
    expect_colour(map, Vec2(0, 76.6), Color(1, 1, 1));
}

// The battle HUD's minimap draws the arena's own plan, framed to the arena, under the car dots.
TEST(ArenaMinimap, ShowsThePlanUnderTheDots) {
    SceneTree tree;
    auto* arena = tree.get_root()->add_child(std::make_unique<HarborArena>());
    auto* map = tree.get_root()->create_child<Minimap>();
    map->set_size(Vec2(220, 220));
    ArcadeCar* own = tree.get_root()->add_child(ArcadeCar::instantiate_scene());
    ArcadeCar* other = tree.get_root()->add_child(ArcadeCar::instantiate_scene());
    own->ball->set_position(Vec3(30, 0, -25));
    other->ball->set_position(Vec3(-40, 0, 30));
    const Color own_colour(1, 0.35f, 0.3f), other_colour(0.35f, 0.6f, 1);
    map->setup_arena(arena, {other, own}, {other_colour, own_colour}, own);
    tree.process_pass(SceneTree::PHYSICS_STEP);
    CanvasList list;
    Gui::of(tree).build(list);
    // +-(60 + 2) m into 196 px.
    EXPECT_NEAR(map->get_scale(), 196.0 / 124.0, 1e-9);
    const struct {
        Vec3 world;
        Color want;
    } cases[] = {
        {{0, 0, 0}, {0.15f, 0.35f, 0.6f}},      // the basin
        {{-9, 0, 5}, {0.55f, 0.4f, 0.25f}},     // a pier
        {{0, 0, -30}, {0.22f, 0.24f, 0.28f}},   // the quay
        {{-52, 0, 8}, {0.5f, 0.5f, 0.5f}},      // a container stack
        {{-40, 0, 30}, other_colour},           // another car's dot
        {{30, 0, -25}, own_colour},             // the own car's dot ...
        {{30, 0, -25 + 8.5 / (196.0 / 124.0)}, {1, 1, 1}},  // ... with its white rim
    };
    for (const auto& c : cases) {
        const Color got = colour_at(*map, map->to_map(c.world));
        EXPECT_NEAR(got.r, c.want.r, 0.01) << c.world.x << ", " << c.world.z;
        EXPECT_NEAR(got.g, c.want.g, 0.01) << c.world.x << ", " << c.world.z;
        EXPECT_NEAR(got.b, c.want.b, 0.01) << c.world.x << ", " << c.world.z;
    }
    // Outside the arena's square only the map's dark background shows.
    EXPECT_LT(colour_at(*map, Vec2(6, 110)).a, 0.5f);
}

// --- Crater

TEST(Crater, SpawnBearingsStepOffTheStreams) {
    CraterArena arena;
    const std::vector<std::vector<double>> table = {
        {45},
        {45, 225},
        {45, 165, 285},
        {45, 135, 225, 315},
        {45, 117, 200, 283, 333},
        {45, 105, 165, 225, 285, 345},
        {45, 107.43, 147.86, 199.29, 250.71, 302.14, 15.57},
        {45, 101, 135, 191, 225, 281, 315, 11},
    };
    for (size_t n = 0; n < table.size(); ++n) {
        for (size_t i = 0; i < table[n].size(); ++i) {
            const Transform3D pose = arena.spawn_transform(int(i), int(n + 1));
            EXPECT_NEAR(bearing_deg(pose.origin), table[n][i], 0.01) << "count " << n + 1 << " index " << i;
            EXPECT_NEAR(length(pose.origin), 53.0, 1e-9);
            expect_faces_centre(pose);
        }
    }
    EXPECT_EQ(arena.spawn_transform(0, 0).origin, arena.spawn_transform(0, 1).origin);
}

TEST(Crater, ItemSpotsOnTheDiagonalsAndTheIsland) {
    CraterArena arena;
    const auto spots = arena.item_spots();
    ASSERT_EQ(spots.size(), 5u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(length(spots[size_t(k)].origin), 32.0, 1e-9);
        EXPECT_NEAR(bearing_deg(spots[size_t(k)].origin), 45.0 + 90.0 * k, 1e-9);
        expect_faces_centre(spots[size_t(k)]);
    }
    EXPECT_EQ(spots[4].origin, Vec3(0, 4.5, 0));
}

TEST(Crater, HazardIsLavaOffTheBridges) {
    CraterArena arena;
    struct Case {
        Vec3 at;
        bool hazard;
    };
    for (const Case& c : {Case{{50, 0, 3}, true}, Case{{45, 0, 3}, true}, Case{{100, 0, 0}, true},
                          Case{{0, 0, -50}, true}, Case{{50, 0, 5}, false}, Case{{20, 0, 0}, false},
                          Case{{38, 0, 3}, false}, Case{{34.5, 0, 3}, false}, Case{{-3, 0, -38}, false}})
        EXPECT_EQ(arena.is_hazard(c.at), c.hazard) << c.at.x << ", " << c.at.z;
    // The edge turn is the contract's with the crater's 68 m.
    EXPECT_EQ(arena.edge_turn(Vec3(0, 0, 55), Vec3(0, 0, 1)), Vec3(0, 0, -55));
    EXPECT_EQ(arena.edge_turn(Vec3(0, 0, 53), Vec3(0, 0, 1)), Vec3(0.0));
}

TEST(Crater, RoutesCrossOnBridgesOrAlongTheRing) {
    CraterArena arena;
    struct Case {
        Vec3 from, to, want;
    };
    const double d = 19.0 / std::sqrt(2.0);
    for (const Case& c : {
             Case{{40, 0, 10}, {-10, 0, 40}, {13, 0, 38}},     // to the +z bridge's entry
             Case{{14, 0, 36}, {-10, 0, 40}, {-13, 0, 38}},    // at the entry: its far side
             Case{{20, 0, 5}, {-30, 0, 30}, {0, 0, 19}},       // close in: the stream's inner tip
             Case{{2, 0, 18}, {-30, 0, 30}, {-d, 0, d}},       // at the tip: on along the ring
             Case{{40, 0, 10}, {-40, 0, -10}, {d, 0, d}},      // the opposite field: into the ring
             Case{{40, 0, 10}, {10, 0, 40}, {10, 0, 40}},      // same field
             Case{{40, 0, 10}, {5, 0, 5}, {5, 0, 5}},          // goal on the island
             Case{{5, 0, 5}, {-40, 0, -10}, {-40, 0, -10}},    // start on the island
             Case{{38, 0, 3}, {30, 0, -30}, {30, 0, -30}},     // start on a bridge
             Case{{45, 0, -20}, {40, 0, 10}, {38, 0, -13}},    // field 3 to 0 over the +x bridge
             Case{{0, 0, 50}, {40, 0, 10}, {0, 0, 38}}}) {     // on a stream's axis: side 0
        const Vec3 got = arena.route(c.from, c.to);
        expect_point(got, c.want, 0.01);
    }
}

TEST(Crater, MapShowsLavaBridgesAndIsland) {
    CraterArena arena;
    Control map;
    draw(arena, map);
    expect_colour(map, Vec2(0, 0), Color(0.45f, 0.4f, 0.38f));
    expect_colour(map, Vec2(50, 0), Color(1.0f, 0.4f, 0.08f));
    expect_colour(map, Vec2(0, -38), Color(0.6f, 0.58f, 0.55f));
    expect_colour(map, Vec2(38, 5.5), Color(0.6f, 0.58f, 0.55f));  // the bridge is wider than the stream
    expect_colour(map, Vec2(30, 30), Color(0.25f, 0.22f, 0.21f));
    expect_colour(map, Vec2(0, 69.6), Color(1, 1, 1));
}

// --- Harbour

TEST(Harbour, SpawnsOnTheEllipse) {
    HarborArena arena;
    const std::vector<Vec3> want = {{15.31, 0, 28.64},   {-15.31, 0, 28.64}, {-36.96, 0, 11.86},
                                    {-36.96, 0, -11.86}, {-15.31, 0, -28.64}, {15.31, 0, -28.64},
                                    {36.96, 0, -11.86},  {36.96, 0, 11.86}};
    for (int i = 0; i < 8; ++i) {
        expect_point(arena.spawn_transform(i, 8).origin, want[size_t(i)], 0.01);
        expect_faces_centre(arena.spawn_transform(i, 8));
    }
    expect_point(arena.spawn_transform(0, 1).origin, Vec3(-28.28, 0, -21.92), 0.01);
    EXPECT_EQ(arena.spawn_transform(0, 0).origin, arena.spawn_transform(0, 1).origin);
}

TEST(Harbour, ItemSpotsBesideTheBasin) {
    HarborArena arena;
    const auto spots = arena.item_spots();
    ASSERT_EQ(spots.size(), 5u);
    expect_point(spots[0].origin, Vec3(-38, 0, -16));
    expect_point(spots[3].origin, Vec3(14, 0, 24));
    for (int k = 0; k < 4; ++k) expect_faces_centre(spots[size_t(k)]);
    EXPECT_EQ(spots[4].origin, Vec3(0, 0, 18));
    EXPECT_EQ(spots[4].basis, Basis(1.0));
}

TEST(Harbour, EdgeTurnPerWallAndBasinHazards) {
    HarborArena arena;
    EXPECT_EQ(arena.edge_turn(Vec3(55, 0, 0), Vec3(1, 0, 0)), Vec3(-55, 0, 0));
    EXPECT_EQ(arena.edge_turn(Vec3(55, 0, 0), Vec3(0, 0, 1)), Vec3(0.0));
    EXPECT_EQ(arena.edge_turn(Vec3(0, 0, 40), Vec3(0, 0, 1)), Vec3(0, 0, -40));
    EXPECT_EQ(arena.edge_turn(Vec3(0, 0, 30), Vec3(0, 0, 1)), Vec3(0.0));
    struct Case {
        Vec3 at;
        bool hazard;
    };
    for (const Case& c : {Case{{0, 0, 0}, true}, Case{{18.5, 0, 0}, true}, Case{{12, 0, 5}, true},
                          Case{{9, 0, 0}, false}, Case{{-9, 0, 10}, false}, Case{{19.5, 0, 0}, false},
                          Case{{0, 0, 12.5}, false}, Case{{-6.7, 0, 0}, false}, Case{{-6.5, 0, 0}, true}})
        EXPECT_EQ(arena.is_hazard(c.at), c.hazard) << c.at.x << ", " << c.at.z;
    EXPECT_EQ(arena.route(Vec3(40, 0, 0), Vec3(-40, 0, 0)), Vec3(-40, 0, 0));
}

// Water straight ahead within 20 m: along the basin's nearer edge, a little away from it; a
// pier's deck counts as dry.
TEST(Harbour, EdgeTurnAlongTheBasinWithWaterAhead) {
    HarborArena arena;
    struct Case {
        Vec3 at, forward, want;
    };
    for (const Case& c : {Case{{25, 0, 0}, {-1, 0, 0.2}, {0.3, 0, 1}},     // beside the short side, leaning +z
                          Case{{25, 0, 0}, {-1, 0, -0.2}, {0.3, 0, -1}},   // ... leaning -z
                          Case{{5, 0, 30}, {-0.1, 0, -1}, {-1, 0, 0.3}},   // towards the long side
                          Case{{25, 0, 0}, {1, 0, 0}, {0, 0, 0}},          // heading away
                          Case{{0, 0, 40}, {0, 0, -1}, {0, 0, 0}},         // water 28 m off
                          Case{{9, 0, 16}, {0, 0, -1}, {0, 0, 0}},         // onto a pier
                          Case{{-25, 0, 13}, {1, 0, 0}, {0, 0, 0}}}) {     // along the edge
        const Vec3 got = arena.edge_turn(c.at, normalized(c.forward));
        EXPECT_NEAR(got.x, c.want.x, 1e-9) << c.at.x << ", " << c.at.z;
        EXPECT_NEAR(got.z, c.want.z, 1e-9) << c.at.x << ", " << c.at.z;
    }
}

TEST(Harbour, MapShowsQuayBasinPiersAndStacks) {
    HarborArena arena;
    Control map;
    draw(arena, map);
    expect_colour(map, Vec2(0, 0), Color(0.15f, 0.35f, 0.6f));
    expect_colour(map, Vec2(9, 0), Color(0.55f, 0.4f, 0.25f));
    expect_colour(map, Vec2(-52, 8), Color(0.5f, 0.5f, 0.5f));
    expect_colour(map, Vec2(-30.5, -32), Color(0.5f, 0.5f, 0.5f));  // turned: 6.1 m along x
    expect_colour(map, Vec2(-28, -35), Color(0.22f, 0.24f, 0.28f));
    expect_colour(map, Vec2(61, 0), Color(1, 1, 1));  // 2 map units of border
}

}  // namespace
