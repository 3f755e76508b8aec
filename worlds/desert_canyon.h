#pragma once
// Sandstone formations, cacti, scrub and the dry wash of the desert canyon track.
// Until the scenery lands this builds only its empty holder.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class DesertCanyon {
public:
    static constexpr const char* HOLDER = "DesertCanyon";
    // Replaces the holder child "DesertCanyon" of the track.
    static void build(RaceTrack* track);
};
