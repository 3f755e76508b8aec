#pragma once
// What the track's furniture asks of a car on it: a boost pad gives it a push, the stands cheer
// when it races past. The car implements this, so the track never names the car's class.
#include "engine/core/math.h"

class RoadUser {
public:
    virtual ~RoadUser() = default;
    // A boost pad under the car (every physics step it is inside one).
    virtual void pad_boost() = 0;
    // Where the car is and its forward speed while it races (it has a body, is shown and not
    // frozen); false otherwise.
    virtual bool racing_at(Vec3& position, double& forward_speed) const = 0;
};
