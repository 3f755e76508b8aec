#pragma once
// Sand ground, sea, plants, camp, piers and crystal caves of the lagoon track.
// Until the scenery lands this builds only its empty holder.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class Lagoon {
public:
    static constexpr const char* HOLDER = "Lagoon";
    // Replaces the holder child "Lagoon" of the track.
    static void build(RaceTrack* track);
};
