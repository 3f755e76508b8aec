// ArcadeCar: what the car shows of its physics step — smoke, dust and spray, skid marks and the
// leaf wake, and the body animation (lean, drift angle, spins, pitch, wheelies, steering and
// rolling wheels). The nodes themselves are built by CarLooks.
#include "engine/core/clock.h"
#include "vehicle/arcade_car.h"
#include "vehicle/skid_marks.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

double wrap_pi(double a) { return std::remainder(a, 2.0 * PI); }

constexpr double SKID_SPACING = 0.5;  // metres of slid path per mark
constexpr int MAX_SKID_STAMPS = 8;    // per step

// The skid marks of the rear wheels at fraction `t` of the way from the frame `from` to `to`,
// each turned along its wheel's path over that step (on the spot: along the car), so that the
// marks of a drift join into a band instead of standing askew like stair steps.
void stamp_wheels(SkidMarks& marks, const Transform3D& from, const Transform3D& to, double t, bool bike) {
    static const Vec3 CAR_WHEELS[2] = {Vec3(-0.8, 0.04, 1.3), Vec3(0.8, 0.04, 1.3)};
    static const Vec3 BIKE_WHEEL[1] = {Vec3(0.0, 0.04, 0.95)};
    const Vec3 f = -to.basis[2];
    const double heading = std::atan2(-f.x, -f.z);
    for (const Vec3& w : bike ? std::span<const Vec3>(BIKE_WHEEL) : std::span<const Vec3>(CAR_WHEELS)) {
        const Vec3 a = from.xform(w), b = to.xform(w);
        const Vec3 path = flat(b - a);
        const double yaw = length(path) > 1e-4 ? std::atan2(-path.x, -path.z) : heading;
        marks.stamp(a + (b - a) * t, yaw, bike ? 0.55 : 1.0);
    }
}

}  // namespace





void ArcadeCar::add_headlights(bool bright) { _looks.add_headlights(body, bright); }

// --- Effects step

void ArcadeCar::_surface_effects(double delta) {
    const Vec3 right = _right();
    _looks.side_speed = std::abs(glm::dot(ball->get_linear_velocity(), right));
    const bool fast = std::abs(forward_speed) > 5.0;
    _looks.sliding = _drive.on_ground && !_drive.off_road && !_drive.sand &&
               (_looks.side_speed > 5.0 || (_drive.drift_held && forward_speed > 8.0) ||
                (_drive.throttle < -0.5 && forward_speed > 12.0 && !frozen));
    if (_drive.wet_leaf_probe && !_looks.leaf_wake) _looks.build_leaf_wake(car_mesh);
    if (_looks.leaf_wake) {
        const bool leaves = _drive.on_ground && _drive.wet_leaf_cover > 0.22 && fast;
        if (_looks.leaf_wake->is_emitting() != leaves) _looks.leaf_wake->set_emitting(leaves);
    }
    _looks.dusty = _drive.on_ground && (_drive.off_road || _drive.mud) && fast;
    const bool splashing = _drive.on_ground && fast && (_drive.shallow_water || car_mesh->get_global_position().y < water_level);
    const bool sandy = _drive.on_ground && _drive.sand && fast && !splashing && (_drive.packed_sand || _looks.side_speed > 4.0 || _drive.drift_held);
    const bool burnout = on_grid && frozen && _drive.on_ground && _drive.rev > 0.6 && !_looks.antigrav;
    if (_looks.smoke) {
        const bool on = (_looks.sliding && !_looks.antigrav) || _looks.dusty || sandy || splashing || burnout;
        Color c(0.85f, 0.85f, 0.85f, 0.6f);
        if (splashing) c = Color(0.95f, 1.0f, 1.0f, 0.75f);
        else if (_looks.dusty || sandy) c = _drive.mud ? Color(0.3f, 0.2f, 0.1f, 0.7f) : dust_color;
        _looks.smoke->set_color(c);
        if (_looks.smoke->is_emitting() != on) _looks.smoke->set_emitting(on);
    }

    // Ground rumble: a steady buzz in short pieces while on rough ground or sliding hard.
    if ((_looks.dusty || (_looks.sliding && _looks.side_speed > 3.0)) && _sound.rumble_until - now() < 0.02) {
        const double ratio = clampd(std::abs(forward_speed) / std::max(max_speed, 1e-6), 0.0, 1.0);
        const double buzz = (_looks.dusty ? (_drive.mud ? 0.3 : 0.18) : 0.12) * (0.4 + ratio);
        _rumble(buzz, 0.4 * buzz, 0.12);
    }

    auto* marks = dynamic_cast<SkidMarks*>(skids);
    if (_looks.sliding && marks && !_looks.antigrav) {
        const Transform3D frame = car_mesh->get_global_transform();
        if (!_looks.skid_trail) _looks.skid_from = frame;  // a new band starts where the car is now
        const double moved = length(ball->get_linear_velocity()) * delta;
        _looks.skid_distance += moved;
        // A mark for every 0.5 m slid, each where its 0.5 m was reached within this step, so the
        // spacing holds at any speed and frame rate; a jump of more than a few marks starts afresh.
        for (int n = 0; _looks.skid_distance > SKID_SPACING; ++n) {
            _looks.skid_distance -= SKID_SPACING;
            if (n == MAX_SKID_STAMPS) {
                _looks.skid_distance = 0.0;
                break;
            }
            const double t = moved > 1e-9 ? clampd(1.0 - _looks.skid_distance / moved, 0.0, 1.0) : 1.0;
            stamp_wheels(*marks, _looks.skid_from, frame, t, vehicle_id == "motorrad");
        }
        _looks.skid_from = frame;
        _looks.skid_trail = true;
    } else {
        _looks.skid_trail = false;
    }
}

// --- Body animation

void ArcadeCar::_animate_body(double delta) {
    if (!body) return;
    Vec3 rot = body->get_rotation();  // pitch (x), yaw (y), roll (z)
    const double ratio = clampd(std::abs(forward_speed) / std::max(max_speed, 1e-6), 0.0, 1.0);

    double roll_target = -_drive.steer * ratio * deg_to_rad(body_tilt) * (_looks.antigrav ? 1.45 : 1.0);
    rot.z += (roll_target - rot.z) * std::min(6.0 * delta, 1.0);

    const double along = clampd(_drive.steer * _drift.dir, -1.0, 1.0);
    const double drift_target = _drift.dir * DRIFT_YAW * lerp(0.75, 1.15, (along + 1.0) / 2.0);
    _looks.drift_yaw += (drift_target - _looks.drift_yaw) * std::min(8.0 * delta, 1.0);
    if (_status.spin > 0.0 && _status.spin_total > 0.0) rot.y = (1.0 - _status.spin / _status.spin_total) * 4.0 * PI;
    else rot.y = _looks.drift_yaw;
    if (_drift.trick_spin > 0.0) {
        _drift.trick_spin = std::max(_drift.trick_spin - delta, 0.0);
        rot.y = (1.0 - _drift.trick_spin / TRICK_SPIN) * 2.0 * PI;
    }

    if (wheel_fl && wheel_fr) {
        Vec3 w = wheel_fl->get_rotation();
        w.y += (_drive.steer * deg_to_rad(wheel_turn) - w.y) * std::min(12.0 * delta, 1.0);
        wheel_fl->set_rotation(w);
        Vec3 wr = wheel_fr->get_rotation();
        wr.y = w.y;
        wheel_fr->set_rotation(wr);
        for (Node3D* f : _looks.steer_fenders) {
            Vec3 fr = f->get_rotation();
            fr.y = w.y;
            f->set_rotation(fr);
        }
    }
    for (size_t i = 0; i < _looks.wheels.size(); ++i) {
        Node3D* w = _looks.wheels[i];
        Vec3 wr = w->get_rotation();
        wr.x = wrap_pi(wr.x + forward_speed * delta / _looks.wheel_radii[i]);
        w->set_rotation(wr);
    }
    const double blur = clampd((std::abs(forward_speed) - 1.0) / 6.0, 0.0, 1.0);
    for (MeshInstance3D* m : _looks.wheel_meshes) m->set_instance_shader_parameter("blur", blur);

    const double accel = (forward_speed - _looks.prev_forward_speed) / std::max(delta, 0.001);
    _looks.prev_forward_speed = forward_speed;
    if (_drive.on_ground) _looks.pitch_accel += (clampd(accel, -40.0, 40.0) - _looks.pitch_accel) * std::min(4.0 * delta, 1.0);
    const bool wheelie = _status.wheelie > 0.0;
    const double pitch_target = wheelie ? WHEELIE_PITCH : clampd(_looks.pitch_accel * 0.004, -0.07, 0.07);
    rot.x += (pitch_target - rot.x) * std::min((wheelie ? 8.0 : 5.0) * delta, 1.0);
    body->set_rotation(rot);

    Vec3 p = body->get_position();
    p.y = _status.crush_time > 0.0 ? std::abs(std::sin(12.0 * double(Clock::ms()) / 1000.0)) * 0.25 : 0.0;
    p.z = 0.0;
    if (rot.x > 0.08) {
        p.y += WHEELIE_AXLE * std::sin(rot.x);
        p.z = WHEELIE_AXLE * (1.0 - std::cos(rot.x));
    }
    if (!is_benched()) body->set_position(p);
}
