#pragma once
// The waterfall beside the jungle track's first bridge: a rock cliff with four sheets of falling
// water, a pool that narrows into the stream under the bridge, spray, foam, bank stones and a
// grove of palms and jungle trees. Scenery only: no collider.
#include "engine/core/math.h"

#include <vector>

class RaceTrack;

class JungleCourse {
public:
    static constexpr const char* HOLDER = "JungleCourse";
    static constexpr uint64_t SEED = 3618;
    struct Sheet {
        double x, width, lip, foot;
    };
    static const std::vector<Sheet>& SHEETS();
    // Pool and stream outline: (z, half width) from the cliff's foot to the stream's end.
    static const std::vector<Vec2>& OUTLINE();

    // The waterfall's frame: 43 m right of the first bridge's middle at height 0, its -Z pointing
    // away from the road. Identity without a bridge.
    static Transform3D frame(const RaceTrack& track);
    // Replaces the holder child "JungleCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
};
