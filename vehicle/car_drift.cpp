/*
 * Collects a drift's charge, turns it into a level from 0 to 3 and clears both when the drift
 * ends.
 */
#include "vehicle/car_drift.h"

#include "engine/core/math.h"

void CarDrift::add_charge(double delta, double steer, const std::string& trait) {
    const double along = clampd(steer * dir, -1.0, 1.0);
    // Neutral steering charges at 1.0, full lock into the drift at 1.3, full lock against it at
    // 0.7.
    double rate = lerp(0.7, 1.3, (along + 1.0) / 2.0);
    if (trait == "drift_ass") rate *= 1.5;
    charge += delta * rate;
}

bool CarDrift::raise_level() {
    int reached = 0;
    for (double threshold : DRIFT_LEVELS)
        if (charge >= threshold) ++reached;
    // The level does not sink here, so a rise is reported once.
    if (reached <= level) return false;
    level = reached;
    return true;
}

int CarDrift::end() {
    const int had = level;
    dir = 0;
    charge = 0.0;
    level = 0;
    return had;
}
