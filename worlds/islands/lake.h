#pragma once
// The frozen lake of the snow track around the lower road at the crossing: an oval ice sheet, two
// racing lines on the road through it (a blue ice line on the left half, packed snow on the right
// half with a collider in "packed_snow" under it), snow drifts on the shore and two lit cabins.
#include "engine/core/math.h"

#include <vector>

class Node3D;
class RaceTrack;

class Lake {
public:
    static constexpr Vec2 LAKE_RADIUS{27.0, 43.0};
    static constexpr double ROAD_HALF_SPAN = 37.0;
    static constexpr uint64_t SEED = 2918;
    // The collider strip of the packed-snow line, metres right of the centre line.
    static constexpr double SNOW_FROM = 1.38;
    static constexpr double SNOW_TO = 5.43;
    static const std::vector<Vec3>& CABINS();

    // Adds "Zugefrorener See" under `parent`; returns the keep-out points (lake grid, then cabins).
    static std::vector<Vec3> build(RaceTrack* track, Node3D* parent);
    // The curve offset of the lower road's point nearest the world origin.
    static double crossing(const RaceTrack& track);
};
