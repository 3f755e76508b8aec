#pragma once
// Sand ground, sea, plants, camp, piers and crystal caves of the lagoon track.
// Until the scenery lands this builds only its empty holder.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class Lagoon {
public:
    static constexpr const char* HOLDER = "Lagoon";
    // The sea level of the lagoon world, and the depth below which a car counts as drowned.
    static constexpr double WATER_Y = -0.3;
    static constexpr double DROWN_Y = -1.45;
    // Replaces the holder child "Lagoon" of the track.
    static void build(RaceTrack* track);
};
