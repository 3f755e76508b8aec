/*
 * Turns bench progress into the height of the body, the pose of the drone and the length of its
 * rope, with no stored state.
 */
#include "vehicle/car_respawn.h"

#include "vehicle/tow_drone.h"

#include <cmath>

double CarRespawn::body_height(double t) {
    double l = clampd((t - TOW_SHOW) / (TOW_DROP - TOW_SHOW), 0.0, 1.0);
    // Eases out: halfway down the span l becomes 0.75, leaving a quarter of TOW_HEIGHT.
    l = 1.0 - (1.0 - l) * (1.0 - l);
    return TOW_HEIGHT * (1.0 - l);
}

namespace {

// Share of the drone's flight away after the drop, 0..1.
double flown_off(double t) { return clampd((t - CarRespawn::TOW_DROP) / (1.0 - CarRespawn::TOW_DROP), 0.0, 1.0); }

}  // namespace

double CarRespawn::rope_length(double t) { return lerp(2.05, 0.1, smoothstep(0.0, 0.78, flown_off(t))); }

Transform3D CarRespawn::tow_pose(double t, double body_y, double visual_height) {
    const double a = flown_off(t);
    const double away = a * a;
    // 2.05 is also the full length in rope_length; change both together.
    const double y = body_y + visual_height + 0.15 + 2.05 - TowDrone::WINCH_Y + 9.0 * away;
    return Transform3D(basis_from_axis_angle(Vec3(1, 0, 0), -0.17 * away), Vec3(0.0, y, 2.1 * away));
}

bool CarRespawn::ghost_shows() const { return std::fmod(ghost, 0.2) > 0.08; }
