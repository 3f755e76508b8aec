#pragma once
// The south-sea world of the lagoon track: sand and rock ground shaped from the route itself, a sea
// that reaches the horizon, red and white road-edge poles, palm groves, flowers, beach sets and a
// camp of stilt huts. Static operations without state; every build draws its placements from fixed
// seeds, so two builds place the same world. The scatter operations also dress other worlds.
//
// Split by topic: lagoon_terrain.cpp (height field and its queries), lagoon_ground.cpp (ground
// meshes and collider), lagoon_sea.cpp (sea plane and its height texture), lagoon_scatter.cpp
// (multi-instance scatters and small shared helpers), lagoon_shore.cpp (poles, palms, flowers,
// camp), lagoon_beach.cpp (beach sets and surfboard racks), lagoon.cpp (the build order).
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/standard_material.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LagoonLife;
class MeshInstance3D;
class SurfaceBuilder;
class Node;
class Node3D;
class RaceTrack;
class StaticBody3D;

class Lagoon {
public:
    static constexpr const char* HOLDER = "Lagoon";
    static constexpr const char* PIRATE = "assets/pirate-kit/models/%s.glb";
    static constexpr const char* NATURE = "assets/nature-kit/models/%s.glb";
    static constexpr const char* BOATS = "assets/watercraft-kit/models/%s.glb";
    static constexpr const char* SEA_LIFE = "assets/sea-life/%s.glb";
    static constexpr const char* WATER_SHADER = "materials/lagoon_water";

    // Sea level (also the car's water level on lagoon tracks), and the height below which a car
    // counts as drowned.
    static constexpr double WATER_Y = -0.3;
    static constexpr double DROWN_Y = -1.45;

    // Height grid and the shore it is shaped into.
    static constexpr double CELL = 4.0;
    static constexpr double REACH = 96.0;
    static constexpr double SAMPLE_STEP = 12.0;
    static constexpr double SHORE_REACH = 42.0;
    static constexpr double FLOOR_Y = -8.0;
    static constexpr double HEIGHT_TOP = 2.0;
    static constexpr double ROAD_EDGE = 11.5;
    static constexpr double BEACH_MIN = 9.0;
    static constexpr double BEACH_MAX = 30.0;
    static constexpr double BEACH_SLOPE = 0.016;
    static constexpr double SHORE_SLOPE = 0.055;
    static constexpr double SEA_SLOPE = 0.2;
    static constexpr double HILL_START = 19.0;
    static constexpr double HILL_HEIGHT = 34.0;
    static constexpr double LAKE_WIDTH = 24.0;
    // Samples above this shape nothing (bridge decks); cells wholly below these are not drawn,
    // or carry no collider.
    static constexpr double SHAPING_TOP = 1.0;
    static constexpr double DRAWN_BELOW = FLOOR_Y + 1.0;
    static constexpr double SOLID_BELOW = -3.0;
    static constexpr double SEA_SIZE = 5000.0;
    static constexpr Color MOUNTAIN_ROCK = Color(0.5f, 0.45f, 0.4f);
    static constexpr Color ROAD_SAND = Color(0.8f, 0.62f, 0.38f);
    static constexpr Color WET_SAND = Color(0.74f, 0.6f, 0.4f);
    static constexpr Color DRY_SAND = Color(0.99f, 0.88f, 0.66f);

    // Caves: ring and strip spacing, the floor's fade beyond the mouths, the glow at the mouths.
    static constexpr double CAVE_STEP = 3.0;
    static constexpr double CAVE_FADE = 16.0;
    static constexpr double CRYSTAL_EDGE = 0.3;
    static constexpr Color TEAL = Color(0.15f, 1.0f, 0.92f);
    static constexpr Color CAVE_ROCK = Color(0.2f, 0.18f, 0.27f);
    static const std::vector<Color>& CRYSTAL_COLORS();
    // Most crabs and monkeys of one world, whatever the lap.
    static constexpr int MAX_CRABS = 22;
    static constexpr int MAX_MONKEYS = 18;
    static constexpr int MAX_DOCKS = 9;

    // Roadside palm trunks: one upright cylinder shape shared by all.
    static constexpr double TRUNK_RADIUS = 0.55;
    static constexpr double TRUNK_HEIGHT = 6.0;

    // The height field the lagoon is made of; it lives only while `build` runs.
    struct Land {
        Vec2 low{0.0};
        int width = 0;
        int depth = 0;
        std::vector<float> heights;  // row by row, x fastest
        std::vector<uint8_t> rock;   // 1 where the cave mountain raised the vertex
        std::vector<float> near;     // distance from the route less the lake widening; +inf unreached

        size_t index(int i, int j) const { return size_t(j) * size_t(width) + size_t(i); }
        double height(int i, int j) const { return heights[index(i, j)]; }
        Vec3 vertex(int i, int j) const { return Vec3(low.x + CELL * i, height(i, j), low.y + CELL * j); }
        // The grid vertex nearest to (x, z), clamped to the grid.
        size_t nearest(double x, double z) const;
    };
    // Ground height at (x, z): what the sub-builders seat their objects on.
    using Seabed = std::function<double(double x, double z)>;

    struct Flower {
        const char* model;
        double height;
    };
    static const std::vector<Flower>& FLOWERS();
    // Bright tones shared by parasols, towels and surfboards.
    static const std::vector<Color>& BEACH_COLORS();

    // Replaces the holder child "Lagoon" of the track with the whole world.
    static void build(RaceTrack* track);

    // --- Height field
    static Land _heights(const RaceTrack& track);
    // Height of the nearest grid vertex (cheap, blocky: for placement tests).
    static double _height_at(const Land& land, double x, double z);
    // Height of the drawn ground surface (exact on its triangles); the border continues flat.
    static double _ground_height_at(const Land& land, double x, double z);
    static bool _rock_at(const Land& land, double x, double z) { return land.rock[land.nearest(x, z)] != 0; }
    static double _near_at(const Land& land, double x, double z) { return land.near[land.nearest(x, z)]; }
    // `d` a distance after the finish line, compared without wrapping.
    static bool _in_cave(const RaceTrack& track, double d, double margin = 0.0);
    static double _lake_extra(const Vec2& span, double d);
    static Seabed _seabed(const Land& land);

    // --- Ground, sea and the trunk body
    static void _build_ground(Node3D* holder, const Land& land);
    static MeshInstance3D* _build_water(Node3D* holder, const Land& land);
    static StaticBody3D* _solid_body(Node3D* holder);
    // The sea's height bytes (exact, smoothed), one per grid vertex.
    static std::vector<uint8_t> _height_bytes(const Land& land);
    static std::vector<uint8_t> _smoothed(const std::vector<uint8_t>& bytes, int width, int depth);

    // --- Scatters (nothing they make collides)
    // One multi-instance mesh per mesh piece of `model`, each copy at a pose of `plants` on top of
    // the piece's own pose inside the model; the model is freed afterwards.
    static void _scatter_model(Node* holder, std::unique_ptr<Node3D> model, const std::vector<Transform3D>& plants);
    static void _scatter(Node* holder, const std::string& path, double height, const std::vector<Transform3D>& plants);
    static void _scatter_fitted(Node* holder, const std::string& path, double length,
                                const std::vector<Transform3D>& plants);
    // A kit model fitted to `length` (or `height`), at `where`, turned `turn` degrees about up.
    static Node3D* _prop(Node* holder, const std::string& path, double length, const Vec3& where, double turn);
    static Node3D* _prop_tall(Node* holder, const std::string& path, double height, const Vec3& where, double turn);
    static void _group(Node* holder, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> look,
                       const std::vector<Transform3D>& spots);
    static std::shared_ptr<StandardMaterial> _look(const Color& color);
    static MeshInstance3D* _box(Node* parent, const Vec3& size, const Vec3& where, std::shared_ptr<Material> look);

    // --- Shore scenery
    static void _build_markers(const RaceTrack& track, Node3D* holder);
    static void _build_plants(const RaceTrack& track, Node3D* holder, StaticBody3D* solid, const Land& land, Rng& rng);
    static void _build_flowers(const RaceTrack& track, Node3D* holder, const Land& land, Rng& rng);
    static void _build_beach_life(const RaceTrack& track, Node3D* holder, const Land& land, Rng& rng);
    static void _build_camp(const RaceTrack& track, Node3D* holder, const Land& land, Rng& rng);
    static Node3D* _umbrella(Node3D* holder, const Vec3& place, double turn, const Color& color, const Color& towel);
    static Vec3 _canopy_point(int panel, double u, double t);
    static Node3D* _surfboards(Node3D* holder, const Vec3& place, double turn, const std::vector<Color>& shades,
                               Rng& rng, const Land& land);
    static Node3D* _hut(Node3D* holder, const Vec3& where, double turn, std::shared_ptr<Material> wood,
                        std::shared_ptr<Material> straw);
    // The animator "Life" and what is placed among it.
    static void _build_life(const RaceTrack& track, Node3D* holder, const Land& land, Rng& rng);

    // --- Piers under the bridges (positions x, z of the piers built)
    static std::vector<Vec2> _build_piers(const RaceTrack& track, Node3D* holder);
    static bool _pier_in_underpass(const Vec2& pier, const std::vector<Vec2>& clear_span);

    // --- Crystal caves
    static void _build_cave(const RaceTrack& track, Node3D* holder, const Vec2& span, Rng& rng);
    static void _build_cave_floor(const RaceTrack& track, Node3D* holder, const Vec2& span);
    static void _build_crystals(const RaceTrack& track, Node3D* holder, const Vec2& span, Rng& rng);
    static void _build_cave_wreck(const RaceTrack& track, Node3D* holder, const Vec2& span);
    static void _build_sparks(const RaceTrack& track, Node3D* holder, const Vec2& span);
    static void _build_shafts(const RaceTrack& track, Node3D* holder, const Vec2& span);
    static void _build_waterfall(const RaceTrack& track, Node3D* holder, const Vec2& span);
    static void _ring_faces(SurfaceBuilder& tool, const std::vector<Vec3>& here, const std::vector<Vec3>& next);
    static void _strip(SurfaceBuilder& tool, const Transform3D& a, const Transform3D& b, double x0, double x1,
                       double lift, double x2, double x3);
    // Glow of crystals and lights at distance `d`: dim at the mouths, full in the middle.
    static double _crystal_strength(const Vec2& span, double d);
    static void _cluster(std::vector<Transform3D>& spots, std::vector<Color>& tints, const Vec3& base,
                         const Vec3& direction, double height, int count, Rng& rng, double strength = 1.0);
    static std::shared_ptr<Mesh> _crystal_mesh();

    // --- Boats, docks and animals
    static void _build_ships(Node3D* holder, LagoonLife* life, const Land& land);
    static void _build_gulls(const RaceTrack& track, LagoonLife* life, Rng& rng);
    static void _build_buoys(const RaceTrack& track, LagoonLife* life, const Land& land);
    static void _build_docks(const RaceTrack& track, Node3D* holder, LagoonLife* life, const Land& land, Rng& rng);
    static Node3D* _shore_dock(Node3D* holder, const Vec3& origin, double turn, const Land& land);
    static void _build_critters(const RaceTrack& track, Node3D* holder, LagoonLife* life, const Land& land, Rng& rng);
    static void _build_pennants(const RaceTrack& track, Node3D* holder);
    static void _texture_wreck(Node* model);

    // A station's pose: the track pose at `d` metres after the finish line.
    static Transform3D _station(const RaceTrack& track, double d);
    // The level axes of a station: to the right of travel, and backwards along it.
    static Vec3 _right_of(const Transform3D& pose) { return normalized(flat(pose.basis[0])); }
    static Vec3 _back_of(const Transform3D& pose) { return normalized(flat(pose.basis[2])); }
};
