#pragma once
// Street fronts along a track's street sections: kit buildings facing the road (factory halls and
// container stacks on industry streets), closed side streets with their lights, street lamps and
// low concrete blocks in every gap (in the warehouse hall pallet racks, two bays and barriers);
// city walls when the track asks for them, and the elevated rail on the inner-city track.
// Decoration beside the road: nothing here collides. One seeded generator per build, drawn in a
// fixed order, so every build of a track gets the same streets.
#include "engine/core/math.h"

#include <memory>
#include <string>
#include <vector>

class Material;
class Mesh;
class Node3D;
class RaceTrack;
class Rng;

class CityStreets {
public:
    static constexpr const char* HOLDER = "CityStreets";
    static constexpr uint64_t SEED = 2024;

    static constexpr double FRONT = 10.6;
    static constexpr double WIDTH_MIN = 12.0, WIDTH_MAX = 17.0;
    static constexpr double JUNCTION_EVERY_MIN = 34.0, JUNCTION_EVERY_MAX = 58.0;
    static constexpr double JUNCTION_WIDTH = 11.0;
    static constexpr double JUNCTION_LENGTH = 42.0;
    static constexpr double JUNCTION_MIN_LENGTH = 14.0;
    static constexpr double JUNCTION_CLEARANCE = 18.0;
    static constexpr double BLOCK_LENGTH = 2.4;
    static constexpr double LAMP_EVERY = 26.0;
    static constexpr double ROAD_CLEARANCE = 10.2;
    static constexpr double CURVE_LIMIT = 16.0;  // degrees
    static constexpr double CONTAINER_CHANCE = 0.45;
    static constexpr double CONTAINER_LENGTH = 6.1;

    static const std::vector<std::string>& BUILDINGS();
    static const std::vector<std::string>& INDUSTRY_BUILDINGS();
    static constexpr const char* ROADS = "assets/city-kit-roads/models/%s.glb";

    // Replaces the holder child "CityStreets" of the track; returns the ground points the scatterer
    // keeps clear: building footprints, side streets and far buildings in the order they arise, then
    // the rail's pier feet.
    static std::vector<Vec3> build(RaceTrack* track);

    // Least plan distance from the point to the last build's centre-line samples (infinite with none).
    static double _road_distance(const Vec3& point);
    // Whether a footprint of `length` along and `depth` out may stand: clear of the rail's rectangle
    // and every corner at least ROAD_CLEARANCE from the centre line.
    static bool _footprint_clear(const Vec3& center, const Vec3& along, const Vec3& out, double length, double depth);
    // How long the side street at `d` (curve offset) on `side` can be: an even number of metres to 42.
    static double _junction_length(const RaceTrack& track, double d, double side);
    // Whether the heading turns by less than CURVE_LIMIT over `length` metres from `d`.
    static bool _is_straight(const RaceTrack& track, double d, double length);

    // The plan rectangle (x, z from; size) no footprint may overlap; empty when none is in force.
    struct Rect {
        Vec2 from{0.0}, size{0.0};
        bool empty() const { return size.x <= 0.0 || size.y <= 0.0; }
    };
    static thread_local Rect _rail_clearance;
    static thread_local std::vector<Vec2> _road;

private:
    struct Side;
    static void _build_side(Side& s, double from, double to);
    static double _building(Side& s, double d, double width);
    static double _containers(Side& s, double d);
    static void _junction(Side& s, double d, double length);
    static void _block(Side& s, double d);
    static void _lamp(Side& s, double d);
    static void _street_model(Side& s, const std::string& file, double height, double distance, double offset);
    static Transform3D _facing_road(const Vec3& at, const Vec3& outward);
    static thread_local std::shared_ptr<Mesh> _block_mesh, _stripe_mesh;
    static thread_local std::shared_ptr<Material> _block_material, _stripe_material;
    // Every side street is one stretched quad and copies of one dash, so all streets in view draw
    // in two calls.
    static thread_local std::shared_ptr<Mesh> _street_mesh, _dash_mesh;
    static thread_local std::shared_ptr<Material> _asphalt_material, _paint_material;
};
