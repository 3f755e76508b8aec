#pragma once
// Buildings along the street sections, city walls and the elevated rail. Called for every track.
// Until the city scenery lands only the warehouse aisles are lined.
#include "engine/core/math.h"

#include <vector>

class Node3D;
class RaceTrack;
class Rng;

class CityStreets {
public:
    static constexpr const char* HOLDER = "CityStreets";
    static constexpr double FRONT = 10.6;
    static constexpr double BLOCK_LENGTH = 2.4;
    static constexpr double ROAD_CLEARANCE = 10.2;
    static constexpr double CURVE_LIMIT = 16.0;  // degrees
    // Replaces the holder child "CityStreets" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);

    // Least plan distance from the point to the last build's centre-line samples (infinite with none).
    static double _road_distance(const Vec3& point);
    // Whether a footprint of `length` along and `depth` out may stand: every corner at least
    // ROAD_CLEARANCE from the centre line.
    static bool _footprint_clear(const Vec3& center, const Vec3& along, const Vec3& out, double length, double depth);
    static std::vector<Vec2> _road;

private:
    static void _warehouse_side(RaceTrack& track, Node3D* holder, Rng& rng, double side, double from, double to);
};
