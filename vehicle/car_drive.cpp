/*
 * Computes the limits and forces of a drive step from the stored input, the ground flags and the
 * car's parameters. All methods are const: they read the state and return a number, and the caller
 * applies it. The top speed from ground_top_speed is meant to be passed on to push, which fades
 * out as the car nears it.
 */
#include "vehicle/car_drive.h"

#include <algorithm>
#include <cmath>

bool CarDrive::mud_counts(const std::string& trait) const {
    return mud && trait != "allrad" && trait != "ackergaul" && trait != "duenenfloh";
}

bool CarDrive::packed_sand_counts(const std::string& trait) const { return packed_sand && trait != "duenenfloh"; }

double CarDrive::track_grip(const CarParams& car, double grip_factor) const {
    double g = grip_factor;
    if (packed_snow) g = std::max(g, PACKED_SNOW_GRIP);
    // A grip of 0.5 becomes 0.5 + 0.5 * 0.6 = 0.8; a grip of 1 or more is left alone.
    if (car.vehicle_trait == "allrad" && g < 1.0) g += (1.0 - g) * ALLRAD_GRIP;
    return g;
}

double CarDrive::ground_top_speed(const CarParams& car, double pad, double wheelie) const {
    const std::string& trait = car.vehicle_trait;
    double top = car.max_speed;
    // The minimum keeps a strong off-road car from getting faster on grass than on the road. The
    // factors below multiply, so several surfaces and boosts add up.
    if (off_road && trait != "ackergaul") top = std::min(top, car.max_speed_offroad * car.offroad_factor);
    // An offroad_factor of 1.2 gives 0.84 of the speed; from about 1.43 upwards mud costs nothing.
    if (mud_counts(trait)) top *= std::min(MUD_SPEED * car.offroad_factor, 1.0);
    if (packed_sand_counts(trait)) top *= PACKED_SAND_SPEED;
    if (packed_snow) top *= PACKED_SNOW_SPEED;
    if (shallow_water) top *= SHALLOW_WATER_SPEED;
    if (pad > 0.0) top *= PAD_SPEED;
    if (wheelie > 0.0) top *= WHEELIE_SPEED;
    return top;
}

double CarDrive::push(const CarParams& car, double forward_speed, double top, bool drafting, double pad,
                      double wheelie) const {
    double push = 0.0;
    if (throttle > 0.0 && forward_speed < top) {
        const double ratio = clampd(forward_speed / std::max(top, 1.0), 0.0, 1.0);
        push = car.acceleration * throttle * lerp(car.launch, car.pull, ratio);
        // Full strength up to 0.7 of the top speed, then a smooth fade. At the top speed itself
        // `left` is 1/3, which leaves about 0.26 * 1.2 = 0.31 of the push, and from there on the
        // condition above cuts it to zero.
        const double left = clampd((TOP_EASE_OVER * top - forward_speed) / std::max(TOP_EASE_BAND * top, 1e-6), 0.0, 1.0);
        push *= left * left * (3.0 - 2.0 * left) * TOP_PUSH;
        if (drafting) push *= SLIPSTREAM_PUSH;
        if (pad > 0.0) push *= PAD_PUSH;
        if (wheelie > 0.0) push *= WHEELIE_PUSH;
    } else if (throttle < 0.0) {
        // Negative throttle brakes while the car still rolls forward faster than 1, then reverses
        // with half the acceleration up to the reverse limit.
        if (forward_speed > 1.0) push = car.brake_force * throttle;
        else if (forward_speed > -car.max_speed_reverse) push = 0.5 * car.acceleration * throttle;
    }
    return push;
}

double CarDrive::side_grip(const CarParams& car, double forward_speed, double grip_factor, bool drifting, double shove,
                           double slip) const {
    double g = drifting ? lerp(car.drift_grip, car.grip, DRIFT_HOLD) : car.grip;
    const double speed_ratio = clampd(std::abs(forward_speed) / std::max(car.max_speed, 1e-6), 0.0, 1.0);
    // A downforce of 1.2 gives 0.9 of the grip at standstill and 1.2 at full speed; a downforce of
    // 1 changes nothing.
    g *= lerp(1.0 - (car.downforce - 1.0) * 0.5, car.downforce, speed_ratio);
    g *= track_grip(car, grip_factor);
    if (mud_counts(car.vehicle_trait)) g *= MUD_GRIP;
    if (packed_sand_counts(car.vehicle_trait)) g *= PACKED_SAND_GRIP;
    g *= lerp(1.0, WET_LEAF_GRIP, wet_leaf_cover);
    if (shove > 0.0) g *= SHOVE_GRIP;
    if (slip > 0.0) g *= SLIP_GRIP;
    return g;
}

double CarDrive::rise_limit(double spring, bool jump_boosted, const std::string& trait) const {
    double limit = MAX_RISE;
    if (spring > 0.0) {
        // A spring replaces the normal limit and ignores a ramp hop. Without one, a hop raises it
        // from 6 to 8, or to 10.5 with the trait below.
        limit = SPRING_UP;
    } else if (jump_boosted) {
        limit += JUMP_BOOST;
        if (trait == "riesenraeder") limit += 2.5;
    }
    if (gravity_factor < 1.0) limit *= LOW_G_RISE;
    return limit;
}
