/*
 * Sets and runs down the hit timers and answers how heavy the car counts and whether a power is
 * drawn. A new hit overwrites the timers instead of adding to them.
 */
#include "vehicle/car_status.h"

#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

void CarStatus::count_down_frame(double delta) {
    count_down(spin, delta);
    count_down(blast_stun, delta);
    count_down(grace, delta);
    count_down(slow, delta);
    count_down(shove, delta);
    count_down(shove_cooldown, delta);
    count_down(slip, delta);
    count_down(spring, delta);
}

double CarStatus::spin_out(const std::string& trait, double weight) {
    const bool unstoppable = trait == "unaufhaltsam";
    const double time = SPIN_TIME * (unstoppable ? 0.6 : 1.0);
    double after = SLOW_TIME;
    if (trait == "stehauf") after *= 0.4;
    if (unstoppable) after *= 0.6;
    spin = time;
    spin_total = time;
    // Grace and slow start counting now, together with the spin, so each includes the spin time to
    // outlast it.
    grace = time + HIT_GRACE;
    slow = time + after;
    if (unstoppable) return 0.75;
    // Weight 0.5 or less keeps HIT_KEEP_LIGHT, 5 or more HIT_KEEP_HEAVY, and 2.75 the midpoint.
    return lerp(HIT_KEEP_LIGHT, HIT_KEEP_HEAVY, clampd((weight - 0.5) / 4.5, 0.0, 1.0));
}

void CarStatus::blast() {
    blast_stun = BLAST_STUN_TIME;
    grace = 1.47;
    slow = 1.52;
}

double CarStatus::effective_weight(double weight) const {
    if (crush_time > 0.0) return std::max(weight, SHIELD_WEIGHT);
    if (shielded()) return SHIELD_WEIGHT;
    return weight;
}

bool CarStatus::power_shown(double left) {
    return left > 0.0 && (left > BLINK_TIME || std::fmod(left, 0.3) > 0.12);
}
