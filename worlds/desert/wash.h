#pragma once
// The desert track's dry river bed: a strip of packed sand over the left part of the road through
// the hairpin, whose collider puts cars on the ground kinds "packed_sand" and "sand" (slower, less
// grip, dust), and a low drift of blowing sand across the straight after the finish.
#include "engine/core/math.h"

class Node3D;
class RaceTrack;

class Wash {
public:
    static constexpr const char* HOLDER = "Trockenes Flussbett";
    static constexpr const char* BODY = "Fester Sand";
    static constexpr const char* DRIFT = "Flacher Sandflug auf der Geraden";
    // Metres past the finish line.
    static inline const Vec2 SAND_SPAN{280.0, 359.0};
    static constexpr int LANES = 8;
    static constexpr double LANE_OFFSETS[LANES] = {-9.7, -9.25, -8.65, -8.15, -7.48, -6.85, -6.27, -5.62};
    static constexpr double LANE_OPACITY[LANES] = {0, 0.7, 1, 1, 1, 1, 0.65, 0};
    static constexpr const char* LANE_TONES[LANES] = {"c2b196", "ae9a7b", "cfc0a6", "b4a083",
                                                      "d6cab2", "b9a688", "ddd2bd", "c3b294"};
    // The solid part, metres past the finish line.
    static constexpr double SOLID_FROM = 287.0;
    static constexpr double SOLID_TO = 353.0;
    static constexpr double DRIFT_AT = 98.0;

    // Adds "Trockenes Flussbett" with the strip, its body and the drift under `parent`.
    static void build(RaceTrack* track, Node3D* parent);

    // A lane's lateral offset in the row `d` metres past the finish.
    static double lane_offset(int lane, double d);
    static void _build_sand_line(RaceTrack& track, Node3D* holder);
    static void _build_sand_drift(RaceTrack& track, Node3D* holder);
};
