#pragma once
// The car's input and the ground under it, and the formulas of one drive step: the top speed the
// ground allows, the push along the nose and the sideways grip. No nodes: ArcadeCar reads the
// ground ray and the ball, asks these and applies the forces.
#include "core/roster/car_params.h"
#include "engine/core/math.h"
#include "vehicle/car_constants.h"

#include <cstdint>
#include <functional>
#include <string>

class CarDrive : public CarConstants {
public:
    // Input: throttle -1..1 (negative brakes or reverses), steering -1..1 (positive turns left),
    // the drift button held; `rev` is the engine revved on the grid while the car may not move.
    double throttle = 0.0;
    double steer = 0.0;
    bool drift_held = false;
    double rev = 0.0;
    // Device buttons held in the last frame (an action fires on the press), and the press counts
    // of the device seen then (a tap between two frames fires too). The counts start unseen.
    bool reset_held = false, fire_held = false, switch_held = false;
    uint32_t reset_presses = 0, fire_presses = 0, switch_presses = 0;
    bool presses_seen = false;

    // The ground (flags kept while in the air, except leaves and packed snow).
    bool on_ground = false;
    bool off_road = false;
    bool mud = false;
    bool sand = false;
    bool packed_sand = false;
    bool packed_snow = false;
    bool shallow_water = false;
    double wet_leaf_cover = 0.0;
    std::function<double(const Vec3&)> wet_leaf_probe;

    // The flight: seconds in the air and the flat speed a low-gravity jump keeps (-1 on the ground).
    double air_time = 0.0;
    double air_speed = -1.0;
    // The top speed the last step drove towards.
    double top_speed = 30.0;
    // The track's gravity multiplier and the ball's own gravity scale.
    double gravity_factor = 1.0;
    double base_gravity = BALL_GRAVITY_SCALE;

    // Mud slows only cars without a trait for it; packed sand all but the dune buggy.
    bool mud_counts(const std::string& trait) const;
    bool packed_sand_counts(const std::string& trait) const;
    // Grip of the current ground: `grip_factor`, at least PACKED_SNOW_GRIP on packed snow, moved
    // ALLRAD_GRIP of the way towards 1 for "allrad".
    double track_grip(const CarParams& car, double grip_factor) const;
    // The top speed of the ground, with a pad or wheelie running (seconds left > 0).
    double ground_top_speed(const CarParams& car, double pad, double wheelie) const;
    // Push along the nose (per unit mass) for the current throttle at that speed and top speed.
    double push(const CarParams& car, double forward_speed, double top, bool drafting, double pad,
                double wheelie) const;
    // Rate at which sideways speed decays this step.
    double side_grip(const CarParams& car, double forward_speed, double grip_factor, bool drifting, double shove,
                     double slip) const;
    // The fastest the car may rise: higher on a spring or after a ramp hop, a little higher
    // again on a low-gravity track.
    double rise_limit(double spring, bool jump_boosted, const std::string& trait) const;
};
