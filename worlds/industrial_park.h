#pragma once
// Viaduct shell, piers, lamps, foundry and cranes of the industrial track.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class IndustrialPark {
public:
    static constexpr const char* HOLDER = "IndustrialViaduct";
    // Replaces the holder child "IndustrialViaduct" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build_viaduct(RaceTrack* track);
};
