#pragma once
// The one stretch of the lagoon road that runs through shallow sea water: a firm sand bank on the
// right half of the road, its top just above the water line, and the shallow-water tag on the road,
// the lagoon's sand ground and the bank wherever they lie under water inside the stretch. Static
// operations, no state.
#include "engine/core/math.h"

#include <functional>
#include <vector>

class Node3D;
class RaceTrack;

class Sandbar {
public:
    // First and last distance of the stretch, in metres after the finish line.
    static inline const Vec2 SPAN{132.0, 230.0};
    static constexpr double WIDTH = 4.35;
    static constexpr double ROAD_EDGE = 10.05;
    static constexpr double PIER_CLEARANCE = 12.75;
    static constexpr double UNDERPASS_STEP = 2.0;
    // The zone rectangle reaches this far beyond the stretch.
    static constexpr double ZONE_MARGIN = 15.0;
    // A point counts as wet only this far below the water line.
    static constexpr double WET_DEPTH = 0.067;
    static constexpr int COLUMNS = 13;
    static constexpr const char* BODY = "Fester Sandbogen";
    static constexpr const char* MESH = "Auslaufende Sandkante";

    using Seabed = std::function<double(double x, double z)>;

    // The centre-line points (world x, z) every 2 m over the stretch, both ends included.
    static std::vector<Vec2> underpass(const RaceTrack& track);
    // Builds the bank under `holder` (which must hold the lagoon ground "Sand") and tags the road,
    // the ground and the bank; nothing on a track shorter than the stretch's end.
    static void build(RaceTrack* track, Node3D* holder, const Seabed& seabed);

    // The bank's surface point of column `c` (0..12, left to right) at distance `d`.
    static Vec3 _profile_point(const RaceTrack& track, double d, int c, const Seabed& seabed);
    // Whether a world point counts as under water, for the track and the zone rectangle
    // (x, z of its low corner, then of its high corner).
    static bool _water_covers(const RaceTrack& track, const Vec4& zone, const Vec3& point);
    // The zone rectangle of a built bank.
    static Vec4 _zone(const RaceTrack& track, const Seabed& seabed);
};
