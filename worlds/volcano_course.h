#pragma once
// The volcano, lava channels and coast of the volcano island track.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class VolcanoCourse {
public:
    static constexpr const char* HOLDER = "VolcanoCourse";
    // Replaces the holder child "VolcanoCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
};
