/*
 * Each physics step eases the camera towards a point behind the target, then updates the field of
 * view and the shake. set_car must supply a target first; without one the step leaves the camera
 * where it is.
 */
#include "vehicle/chase_camera.h"

#include "engine/render/physics_interpolation.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>

ChaseCamera::ChaseCamera(std::string name) : Camera3D(std::move(name)) {
    set_fov(fov_slow);
    // After the cars have moved in the same physics step.
    set_physics_process_priority(100);
}

Vec3 ChaseCamera::wanted_position() const {
    Node3D* target = _target.get();
    if (!target) return get_global_position();
    const Transform3D t = target->get_global_transform();
    Vec3 back = flat(t.basis[2]);
    // A heading with no horizontal part cannot be normalised, so world +Z stands in.
    back = length_squared(back) > 1e-12 ? normalized(back) : Vec3(0, 0, 1);
    return t.origin + back * distance + Vec3(0.0, height, 0.0);
}

void ChaseCamera::set_car(ArcadeCar* car) {
    _car = car;
    // Falls back to a lookup by name when car_mesh is not set.
    _target = car ? (car->car_mesh ? car->car_mesh : car->get_node_as<Node3D>("CarMesh")) : nullptr;
    if (!_target) return;
    const Vec3 at = wanted_position();
    const Vec3 look = _target->get_global_position() + Vec3(0.0, JUMP_LOOK_UP, 0.0);
    look_at_from_position(at, look, Vec3(0, 1, 0));
    // A jump, not a glide: no smoothing from the old place.
    PhysicsInterpolation::reset(this);
}

void ChaseCamera::shake(double amount) { _shake = std::max(_shake, amount); }

void ChaseCamera::_physics_process(double delta) {
    ArcadeCar* car = _car.get();
    Node3D* target = _target.get();
    if (!car || !target) return;

    const Vec3 pos = get_global_position();
    // At 60 steps a second the default speed closes a tenth of the gap per step; the clamp keeps a
    // long step from passing the goal.
    const Vec3 next = pos + (wanted_position() - pos) * clampd(follow_speed * delta, 0.0, 1.0);
    look_at_from_position(next, target->get_global_position() + Vec3(0.0, LOOK_UP, 0.0), Vec3(0, 1, 0));

    // The floor on max_speed avoids dividing by zero.
    const double ratio = clampd(std::abs(car->forward_speed) / std::max(car->max_speed, 1e-6), 0.0, 1.0);
    const double fov = fov_slow + (fov_fast - fov_slow) * ratio;
    set_fov(get_fov() + (fov - get_fov()) * clampd(FOV_RATE * delta, 0.0, 1.0));

    // A shake of 1 dies out in half a second, and at zero both offsets return to zero.
    _shake = std::max(_shake - SHAKE_FADE * delta, 0.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    set_h_offset(unit(_rng) * _shake * SHAKE_SHIFT);
    set_v_offset(unit(_rng) * _shake * SHAKE_SHIFT);
}
