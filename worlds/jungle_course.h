#pragma once
// Cliffs, waterfalls and the basin beside the first bridge of the jungle track.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class JungleCourse {
public:
    static constexpr const char* HOLDER = "JungleCourse";
    // Replaces the holder child "JungleCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
};
