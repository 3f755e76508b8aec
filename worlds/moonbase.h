#pragma once
// Supports, rails, glass tubes, crater relief and outposts of the moon base.
// Until the scenery lands this builds only its empty holder.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class Moonbase {
public:
    static constexpr const char* HOLDER = "Moonbase";
    // Replaces the holder child "Moonbase" of the track.
    static void build(RaceTrack* track);
};
