#pragma once
// The farm world's drivable shortcut lane through the orchard: its centre line and the test for
// points on it (track furniture keeps posts and tufts off the lane).
#include "engine/core/math.h"

#include <memory>

class Curve3D;
class RaceTrack;

class OrchardShortcut {
public:
    static constexpr double HALF_WIDTH = 3.6;
    // A new curve on each call: from the road 295 m past the finish line (3.5 m left of the centre
    // line) through three field points to the road 398 m past the line.
    static std::shared_ptr<Curve3D> route_for(const RaceTrack* track);
    // Closer than the lane's half width plus 1.5 m to the lane's centre line.
    static bool is_near_lane(const Curve3D& lane, const Vec3& point);
};
