// ArcadeCar: the network hooks. Everything that arrives here comes from the wire: a value that is
// not finite or lies outside what the game ever sends is dropped and counted, never applied.
#include "engine/render/physics_interpolation.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>

void ArcadeCar::_mirror(const char* method, VariantArray args) {
    // A server announces every mirrored call to its listeners. A forwarding car emits a request
    // instead, except while apply_net_effect is replaying an effect, which would otherwise be sent
    // straight back.
    if (net_server) net_effect.emit(method, args);
    else if (net_forward && !_net.echo) net_request.emit(method, args);
}

void ArcadeCar::set_net_input(double throttle, double steer, int flags) {
    // NaN has to be stopped here, because clamping further down would not remove it.
    if (!std::isfinite(throttle) || !std::isfinite(steer)) {
        ++_net.rejected;
        return;
    }
    // The flags are bits: 1 drift, 2 reset, 4 fire, 8 next item, 16 fire backwards. A value of 20
    // therefore fires backwards.
    const bool reset = flags & 2, fire = flags & 4, next = flags & 8;
    // Item switching is handled before the block below, so a player can change items while
    // benched, frozen or stunned.
    if (next && !_net.switch_held && net_items) next_item();
    _net.switch_held = next;
    if (is_benched() || frozen || is_spinning() || is_exploding()) {
        // A frozen car that still rolls forwards faster than 1 is braked with full reverse
        // throttle; in the other blocked states the throttle is zero.
        _drive.throttle = frozen && forward_speed > 1.0 ? -1.0 : 0.0;
        _drive.steer = 0.0;
        _drive.drift_held = false;
        // The buttons are still tracked while the car is blocked. Without this, a fire button held
        // through a spin would count as a new press as soon as the car recovers.
        _net.reset_held = reset;
        _net.fire_held = fire;
        return;
    }
    // Finite values beyond the range are clamped rather than rejected, so 1.5 drives like 1.0.
    _drive.throttle = clampd(throttle, -1.0, 1.0);
    _drive.steer = clampd(steer, -1.0, 1.0);
    _drive.drift_held = flags & 1;
    // Reset and fire act on the change from released to held, so repeated input with the button
    // down triggers them once.
    if (reset && !_net.reset_held) request_respawn();
    if (net_items && fire && !_net.fire_held) use_item(flags & 16);
    _net.reset_held = reset;
    _net.fire_held = fire;
}

VariantArray ArcadeCar::net_state() const {
    if (!ball || !car_mesh) return {};
    // The order is position, velocity, spin and rotation, and net_set reads the same indexes, so
    // both must change together. The rotation comes from the car mesh, not from the rolling ball.
    return {Variant(ball->get_global_position()), Variant(ball->get_linear_velocity()),
            Variant(ball->get_angular_velocity()), Variant(quat_from_basis(car_mesh->get_global_basis()))};
}

void ArcadeCar::net_set(const VariantArray& state) {
    if (!ball || !car_mesh) return;
    // The check has to precede the indexing below, which relies on four entries of the right kind.
    if (!CarNetMirror::state_ok(state)) {
        ++_net.rejected;
        return;
    }
    const Vec3 position = state[0].as_vec3(), velocity = state[1].as_vec3(), spin = state[2].as_vec3();
    const Quat rotation = state[3].as_quat();
    // Starts from the current transform so that only the position is replaced and the ball keeps
    // its own orientation.
    Transform3D t = ball->get_global_transform();
    t.origin = position;
    ball->set_global_transform(t);
    ball->set_linear_velocity(velocity);
    ball->set_angular_velocity(spin);
    // The mesh is placed from the same position as the ball, so the two cannot drift apart. The
    // quaternion is normalized because only a unit one yields a pure rotation.
    car_mesh->set_global_transform(Transform3D(basis_from_quat(glm::normalize(rotation)), position + SPHERE_OFFSET));
    // Keeps _crash_check from taking the correction for an impact: a jump from 20 to 0 would
    // otherwise sound like a crash.
    _sound.prev_velocity = flat(velocity);
}

VariantArray ArcadeCar::net_look() const {
    // The order steer, gas, drift side is the one puppet_update unpacks.
    return {Variant(_drive.steer), Variant(std::max(_drive.throttle, _drive.rev)), Variant(_drift.dir)};
}

VariantArray ArcadeCar::net_inventory() const { return _inventory.net_list(); }

void ArcadeCar::set_net_inventory(const VariantArray& data) {
    if (!_inventory.take_over(data)) ++_net.rejected;
}

void ArcadeCar::apply_net_effect(const std::string& method, const VariantArray& args) {
    if (!CarNetMirror::effect_ok(method, args)) {
        ++_net.rejected;
        return;
    }
    auto arg = [&](size_t i) -> const Variant& { return CarNetMirror::arg(args, i); };
    // Marks the calls below as a replay for _mirror. It must be cleared again at the end, or this
    // car would stop forwarding its own effects.
    _net.echo = true;
    // The names must match those the methods pass to _mirror; a name without a branch has no
    // effect here.
    if (method == "slow_down") slow_down(arg(0).as_real());
    else if (method == "push_away") push_away(arg(0).as_vec3(), arg(1).as_real());
    else if (method == "slip") slip(arg(0).as_real());
    else if (method == "start_wheelie") start_wheelie();
    else if (method == "start_boost") start_boost(arg(0).as_real(), arg(1).as_bool(true));
    else if (method == "spring_jump") spring_jump();
    else if (method == "strip_powers") strip_powers();
    else if (method == "put_out_flames") put_out_flames();
    else if (method == "give_shield") give_shield();
    else if (method == "give_flames") give_flames();
    else if (method == "take_hit") {
        ArcadeCar* attacker = nullptr;
        // An id that belongs to something other than a car becomes null through the cast, and the
        // hit then counts as one without an attacker.
        if (arg(0).is_int()) attacker = dynamic_cast<ArcadeCar*>(Object::from_id(ObjectId{uint64_t(arg(0).as_int())}));
        take_hit(attacker, arg(1).as_bool(false));
    } else if (method == "squash") squash();
    else if (method == "give_item") give_item(arg(0).as_string());
    _net.echo = false;
}

void ArcadeCar::make_puppet() {
    puppet = true;
    net_driven = true;
    // Without a device, _rumble has no controller to address.
    device.clear();
    if (ball) {
        ball->set_freeze_mode(RigidBody3D::FREEZE_MODE_KINEMATIC);
        // The frozen ball is no longer moved by the physics but by puppet_update. _end_bench
        // freezes it again for puppets after a respawn.
        ball->set_freeze_enabled(true);
    }
    PhysicsInterpolation::set_enabled(this, false);
}

void ArcadeCar::puppet_update(const Vec3& ball_position, const Quat& rotation, const Vec3& velocity,
                              const VariantArray& look, double step) {
    if (!ball || !car_mesh) return;
    // All values are checked before any is applied, so a bad update leaves the puppet in its
    // previous state. A step of zero is accepted, one longer than a second is not.
    if (!CarNetMirror::finite_vec(ball_position) || !CarNetMirror::finite_vec(velocity) ||
        !CarNetMirror::finite_quat(rotation) || !std::isfinite(step) || step < 0.0 || step > 1.0 ||
        !CarNetMirror::look_ok(look)) {
        ++_net.rejected;
        return;
    }
    double steer = 0.0, gas = 0.0;
    int side = 0;
    // A look with fewer than three entries leaves steering, gas and drift side neutral.
    if (look.size() >= 3) {
        steer = look[0].as_real(0.0);
        gas = look[1].as_real(0.0);
        side = int(look[2].as_int(0));
    }
    // Kept separately because the ball is placed by hand; net_touch uses this as the speed of a
    // puppet.
    net_velocity = velocity;
    Transform3D t = ball->get_global_transform();
    t.origin = ball_position;
    ball->set_global_transform(t);
    car_mesh->set_global_transform(Transform3D(basis_from_quat(glm::normalize(rotation)), ball_position + SPHERE_OFFSET));
    forward_speed = glm::dot(velocity, _forward());
    _drive.steer = clampd(steer, -1.0, 1.0);
    _drive.throttle = clampd(gas, -1.0, 1.0);
    _drift.dir = side;
    // A puppet does not measure its slide but derives it from the drift side and a speed above 8.
    // The fixed side speed of 6 gives a squeal target of at least 0.6 in _update_sound.
    _looks.sliding = side != 0 && std::abs(forward_speed) > 8.0;
    _looks.side_speed = _looks.sliding ? 6.0 : 0.0;
    _animate_body(step);
    _update_sound(true, step);
}

void ArcadeCar::net_touch(ArcadeCar* other) {
    if (!other || !ball || !other->ball) return;
    const uint64_t key = other->get_instance_id().value;
    if (other == this || !is_visible() || !other->is_visible() || is_benched() || other->is_benched()) {
        // Forgetting the pair makes the next contact count as a new one, which may shove again.
        _net.touching.erase(key);
        return;
    }
    const Vec3 offset = ball->get_global_position() - other->ball->get_global_position();
    const Vec3 flat_offset = flat(offset);
    const double distance = length(flat_offset);
    // The lower limit on the distance also protects the division that yields the normal.
    if (std::abs(offset.y) > 1.6 || distance >= NET_TOUCH_REACH || distance < 0.001) {
        _net.touching.erase(key);
        return;
    }
    const Vec3 normal = flat_offset / distance;
    Transform3D t = ball->get_global_transform();
    // This car moves by half of the overlap, so 0.4 too close shifts it by 0.2. The other car is
    // not moved here.
    t.origin += normal * ((NET_TOUCH_REACH - distance) * 0.5);
    ball->set_global_transform(t);
    const Vec3 theirs = other->puppet ? other->net_velocity : other->ball->get_linear_velocity();
    Vec3 mine = ball->get_linear_velocity();
    const double closing = glm::dot(mine - theirs, normal);
    // Negative means the cars are approaching. Half of that speed is removed: at -6 against a
    // resting car, this one keeps -3 along the normal.
    if (closing < 0.0) {
        mine -= normal * (closing * 0.5);
        ball->set_linear_velocity(mine);
    }
    // Separation and braking run on every call, but the weight shove happens once per contact,
    // until the pair is forgotten above.
    if (_net.touching.count(key)) return;
    _net.touching.insert(key);
    if (_status.shove_cooldown > 0.0) return;
    double difference = other->effective_weight() - effective_weight();
    if (difference > 0.0) {
        _contact_shove(other, theirs);
        return;
    }
    difference = effective_weight() - other->effective_weight();
    // Halves the difference just as _contact_shove does for the lighter car, so the recoil matches
    // the shove on the other side.
    if (other->vehicle_trait == "stabil") difference *= 0.5;
    if (difference > 0.0) {
        shove_recoil(difference);
        _status.shove_cooldown = 0.35;
    }
}
