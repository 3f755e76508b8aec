#pragma once
// Creek, fences, wheat fields, orchard and the shortcut lane of the farm track.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class FarmCourse {
public:
    static constexpr const char* HOLDER = "FarmCourse";
    // Replaces the holder child "FarmCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
};
