#include "tools/drive/line_pilot.h"

#include "vehicle/arcade_car.h"

#include <cmath>

void LinePilot::drive(ArcadeCar& car, double delta) {
    // Standing still while free to go: the car's own reset (the tow drone) puts it back.
    const bool free = !car.frozen && !car.is_benched();
    _still = free && std::abs(car.forward_speed) < still_speed ? _still + delta : 0.0;
    if (_still > reset_after) {
        _still = 0.0;
        car.request_respawn();
    }
    if (!closest_offset || !transform_at) {
        car.set_ai_input(0.0, 0.0);
        return;
    }
    const Vec3 here = car.ball->get_global_position();
    const double offset = closest_offset(here);
    const double ahead = look_ahead + std::max(car.forward_speed, 0.0) * look_ahead_time;
    const Vec3 target = transform_at(offset + direction * ahead).origin;
    const Vec3 nose = flat(-car.car_mesh->get_global_basis()[2]);
    const Vec3 to = flat(target - here);
    double error = 0.0;
    if (length_squared(nose) > 1e-9 && length_squared(to) > 1e-9)
        error = signed_angle_to(normalized(nose), normalized(to), Vec3(0, 1, 0));
    const double steer = clampd(error * steer_gain, -1.0, 1.0);
    // Ease off when the nose points far from the line ahead.
    const double throttle = std::abs(error) > 0.5 && car.forward_speed > 14.0 ? 0.2 : max_throttle;
    car.set_ai_input(throttle, steer);
}
