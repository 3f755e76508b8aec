#pragma once
// Buildings along the street sections, city walls and the elevated rail. Called for every track.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class CityStreets {
public:
    static constexpr const char* HOLDER = "CityStreets";
    // Replaces the holder child "CityStreets" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
};
