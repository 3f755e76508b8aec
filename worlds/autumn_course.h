#pragma once
// Fallen leaves, the wet-leaf carpet and the waterside of the autumn forest track.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class AutumnCourse {
public:
    static constexpr const char* HOLDER = "AutumnCourse";
    // Replaces the holder child "AutumnCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
};
