#pragma once
// Warehouses, piers, the freighter and the tug of the night harbour track.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class HarborCourse {
public:
    static constexpr const char* HOLDER = "HarborCourse";
    // Replaces the holder child "HarborCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
};
