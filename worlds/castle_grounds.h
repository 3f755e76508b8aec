#pragma once
// The castle from the track's castle rectangle: moat, walls, keep, yard and village.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class CastleGrounds {
public:
    static constexpr const char* HOLDER = "Castle";
    // Replaces the holder child "Castle" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
};
