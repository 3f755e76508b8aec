#pragma once
// A plain scripted driver for tests and the drive harness: steers towards a point a little
// ahead on the centre line, eases off in sharp bends, and asks for the car's reset when it has
// stood still for a few seconds (stuck on the grass by a post). No items, no drifts: the race
// autopilot is another matter.
#include "vehicle/autopilot.h"

#include <functional>

#include "engine/core/math.h"

class LinePilot : public Autopilot {
public:
    // The centre line as two queries: the offset nearest a world point, and the pose at an
    // offset (-Z along the driving direction).
    std::function<double(const Vec3&)> closest_offset;
    std::function<Transform3D(double)> transform_at;
    double direction = 1.0;
    double look_ahead = 9.0;       // metres at standstill ...
    double look_ahead_time = 0.45; // ... plus this many seconds of travel
    double steer_gain = 2.2;       // steering per radian of heading error
    double max_throttle = 1.0;
    double reset_after = 3.0;      // seconds standing still before the reset
    double still_speed = 1.0;      // m/s that count as standing still

    void drive(ArcadeCar& car, double delta) override;

private:
    double _still = 0.0;
};
