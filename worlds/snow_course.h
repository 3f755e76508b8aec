#pragma once
// Mountains, the overpass, the frozen lake and the floodlights of the snow track.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class SnowCourse {
public:
    static constexpr const char* HOLDER = "SnowCourse";
    // Replaces the holder child "SnowCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
};
