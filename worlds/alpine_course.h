#pragma once
// Mountain backdrop, ridge, chalet, cable car and woods of the mountain pass.
// Until the scenery lands this builds only its empty holder and keeps nothing clear.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class AlpineCourse {
public:
    static constexpr const char* HOLDER = "AlpineCourse";
    // Replaces the holder child "AlpineCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
    // The closed driveway junction beside the mountain road as absolute centre-line offsets
    // (start, end), not wrapped: a 5.8 m opening round finish + first tunnel start - 65 m that the
    // edge builder leaves for the chalet's driveway. The zero pair (no opening) on every other
    // track and without tunnels.
    static Vec2 driveway_opening(const RaceTrack* track);
};
