// ArcadeCar: the network hooks. Everything that arrives here comes from the wire: a value that is
// not finite or lies outside what the game ever sends is dropped and counted, never applied.
#include "engine/render/physics_interpolation.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>

namespace {

// Ranges the effect calls use in the game (longest slow-down, strongest push, longest boost),
// with room to spare.
constexpr double MAX_EFFECT_SECONDS = 30.0;
constexpr double MAX_PUSH_STRENGTH = 60.0;

bool finite_vec(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite_quat(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           glm::length(q) > 0.5 && glm::length(q) < 1.5;
}

bool is_vec3(const Variant& v) { return v.type() == Variant::Type::VEC3; }

bool seconds_ok(const Variant& v) {
    if (!v.is_number()) return false;
    const double s = v.as_real();
    return std::isfinite(s) && s >= 0.0 && s <= MAX_EFFECT_SECONDS;
}

}  // namespace

void ArcadeCar::_mirror(const char* method, VariantArray args) {
    if (net_server) net_effect.emit(method, args);
    else if (net_forward && !_net_echo) net_request.emit(method, args);
}

void ArcadeCar::set_net_input(double throttle, double steer, int flags) {
    if (!std::isfinite(throttle) || !std::isfinite(steer)) {
        ++net_rejected;
        return;
    }
    const bool reset = flags & 2, fire = flags & 4, next = flags & 8;
    if (next && !_net_switch_held && net_items) next_item();
    _net_switch_held = next;
    if (is_benched() || frozen || is_spinning() || is_exploding()) {
        _throttle = frozen && forward_speed > 1.0 ? -1.0 : 0.0;
        _steer = 0.0;
        _drifting = false;
        _net_reset_held = reset;
        _net_fire_held = fire;
        return;
    }
    _throttle = clampd(throttle, -1.0, 1.0);
    _steer = clampd(steer, -1.0, 1.0);
    _drifting = flags & 1;
    if (reset && !_net_reset_held) request_respawn();
    if (net_items && fire && !_net_fire_held) use_item(flags & 16);
    _net_reset_held = reset;
    _net_fire_held = fire;
}

VariantArray ArcadeCar::net_state() const {
    if (!ball || !car_mesh) return {};
    return {Variant(ball->get_global_position()), Variant(ball->get_linear_velocity()),
            Variant(ball->get_angular_velocity()), Variant(quat_from_basis(car_mesh->get_global_basis()))};
}

void ArcadeCar::net_set(const VariantArray& state) {
    if (!ball || !car_mesh) return;
    if (state.size() < 4 || !is_vec3(state[0]) || !is_vec3(state[1]) || !is_vec3(state[2]) ||
        state[3].type() != Variant::Type::QUAT) {
        ++net_rejected;
        return;
    }
    const Vec3 position = state[0].as_vec3(), velocity = state[1].as_vec3(), spin = state[2].as_vec3();
    const Quat rotation = state[3].as_quat();
    if (!finite_vec(position) || !finite_vec(velocity) || !finite_vec(spin) || !finite_quat(rotation)) {
        ++net_rejected;
        return;
    }
    Transform3D t = ball->get_global_transform();
    t.origin = position;
    ball->set_global_transform(t);
    ball->set_linear_velocity(velocity);
    ball->set_angular_velocity(spin);
    car_mesh->set_global_transform(Transform3D(basis_from_quat(glm::normalize(rotation)), position + SPHERE_OFFSET));
    _prev_velocity = flat(velocity);
}

VariantArray ArcadeCar::net_look() const {
    return {Variant(_steer), Variant(std::max(_throttle, _rev)), Variant(_drift_dir)};
}

VariantArray ArcadeCar::net_inventory() const {
    VariantArray kinds, uses;
    for (const std::string& k : items) kinds.push_back(Variant(k));
    for (int u : item_uses) uses.push_back(Variant(u));
    return {Variant(kinds), Variant(uses), Variant(selected)};
}

void ArcadeCar::set_net_inventory(const VariantArray& data) {
    if (data.size() < 3 || !data[0].is_array() || !data[1].is_array()) {
        ++net_rejected;
        return;
    }
    const VariantArray& kinds = data[0].as_array();
    const VariantArray& uses = data[1].as_array();
    if (kinds.size() > size_t(MAX_ITEMS) || kinds.size() != uses.size()) {
        ++net_rejected;
        return;
    }
    std::vector<std::string> new_items;
    std::vector<int> new_uses;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (!kinds[i].is_string() || !uses[i].is_number() || ITEM_NAMES.count(kinds[i].as_string()) == 0) {
            ++net_rejected;
            return;
        }
        const int64_t u = uses[i].as_int();
        if (u < 1 || u > TURBO5_SHOTS) {
            ++net_rejected;
            return;
        }
        new_items.push_back(kinds[i].as_string());
        new_uses.push_back(int(u));
    }
    std::vector<double> roll(new_items.size(), 0.0), usable(new_items.size(), 0.0);
    for (size_t i = 0; i < new_items.size() && i < items.size(); ++i) {
        if (items[i] == new_items[i]) {
            roll[i] = item_roll[i];
            usable[i] = item_usable[i];
        }
    }
    items = std::move(new_items);
    item_uses = std::move(new_uses);
    item_roll = std::move(roll);
    item_usable = std::move(usable);
    const int64_t index = data[2].as_int(0);
    selected = items.empty() ? 0 : int(std::clamp<int64_t>(index, 0, int64_t(items.size()) - 1));
}

void ArcadeCar::apply_net_effect(const std::string& method, const VariantArray& args) {
    if (std::find(NET_EFFECTS.begin(), NET_EFFECTS.end(), method) == NET_EFFECTS.end()) {
        ++net_rejected;
        return;
    }
    auto arg = [&](size_t i) -> const Variant& {
        static const Variant nil;
        return i < args.size() ? args[i] : nil;
    };
    // Checks first; nothing happens to the car unless every argument is usable.
    bool ok = true;
    if (method == "slow_down" || method == "slip") {
        ok = seconds_ok(arg(0));
    } else if (method == "push_away") {
        const Vec3 dir = arg(0).as_vec3(Vec3(NAN));
        const double strength = arg(1).is_number() ? arg(1).as_real() : NAN;
        ok = is_vec3(arg(0)) && finite_vec(dir) && length(dir) <= 1.5 && std::isfinite(strength) && strength >= 0.0 &&
             strength <= MAX_PUSH_STRENGTH;
    } else if (method == "start_boost") {
        ok = seconds_ok(arg(0)) && (arg(1).is_nil() || arg(1).is_bool());
    } else if (method == "take_hit") {
        ok = (arg(0).is_nil() || arg(0).is_int()) && (arg(1).is_nil() || arg(1).is_bool());
    } else if (method == "give_item") {
        ok = arg(0).is_string() && ITEM_NAMES.count(arg(0).as_string()) > 0;
    }
    if (!ok) {
        ++net_rejected;
        return;
    }
    _net_echo = true;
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
        if (arg(0).is_int()) attacker = dynamic_cast<ArcadeCar*>(Object::from_id(ObjectId{uint64_t(arg(0).as_int())}));
        take_hit(attacker, arg(1).as_bool(false));
    } else if (method == "squash") squash();
    else if (method == "give_item") give_item(arg(0).as_string());
    _net_echo = false;
}

void ArcadeCar::make_puppet() {
    puppet = true;
    net_driven = true;
    device.clear();
    if (ball) {
        ball->set_freeze_mode(RigidBody3D::FREEZE_MODE_KINEMATIC);
        ball->set_freeze_enabled(true);
    }
    PhysicsInterpolation::set_enabled(this, false);
}

void ArcadeCar::puppet_update(const Vec3& ball_position, const Quat& rotation, const Vec3& velocity,
                              const VariantArray& look, double step) {
    if (!ball || !car_mesh) return;
    if (!finite_vec(ball_position) || !finite_vec(velocity) || !finite_quat(rotation) || !std::isfinite(step) ||
        step < 0.0 || step > 1.0) {
        ++net_rejected;
        return;
    }
    double steer = 0.0, gas = 0.0;
    int side = 0;
    if (look.size() >= 3) {
        steer = look[0].as_real(0.0);
        gas = look[1].as_real(0.0);
        side = int(look[2].as_int(0));
        if (!std::isfinite(steer) || !std::isfinite(gas) || side < -1 || side > 1) {
            ++net_rejected;
            return;
        }
    }
    net_velocity = velocity;
    Transform3D t = ball->get_global_transform();
    t.origin = ball_position;
    ball->set_global_transform(t);
    car_mesh->set_global_transform(Transform3D(basis_from_quat(glm::normalize(rotation)), ball_position + SPHERE_OFFSET));
    forward_speed = glm::dot(velocity, _forward());
    _steer = clampd(steer, -1.0, 1.0);
    _throttle = clampd(gas, -1.0, 1.0);
    _drift_dir = side;
    _sliding = side != 0 && std::abs(forward_speed) > 8.0;
    _side_speed = _sliding ? 6.0 : 0.0;
    _animate_body(step);
    _update_sound(true, step);
}

void ArcadeCar::net_touch(ArcadeCar* other) {
    if (!other || !ball || !other->ball) return;
    const uint64_t key = other->get_instance_id().value;
    if (other == this || !is_visible() || !other->is_visible() || is_benched() || other->is_benched()) {
        _net_touching.erase(key);
        return;
    }
    const Vec3 offset = ball->get_global_position() - other->ball->get_global_position();
    const Vec3 flat_offset = flat(offset);
    const double distance = length(flat_offset);
    if (std::abs(offset.y) > 1.6 || distance >= NET_TOUCH_REACH || distance < 0.001) {
        _net_touching.erase(key);
        return;
    }
    const Vec3 normal = flat_offset / distance;
    Transform3D t = ball->get_global_transform();
    t.origin += normal * ((NET_TOUCH_REACH - distance) * 0.5);
    ball->set_global_transform(t);
    const Vec3 theirs = other->puppet ? other->net_velocity : other->ball->get_linear_velocity();
    Vec3 mine = ball->get_linear_velocity();
    const double closing = glm::dot(mine - theirs, normal);
    if (closing < 0.0) {
        mine -= normal * (closing * 0.5);
        ball->set_linear_velocity(mine);
    }
    if (_net_touching.count(key)) return;
    _net_touching.insert(key);
    if (_shove_cooldown > 0.0) return;
    double difference = other->effective_weight() - effective_weight();
    if (difference > 0.0) {
        _contact_shove(other, theirs);
        return;
    }
    difference = effective_weight() - other->effective_weight();
    if (other->vehicle_trait == "stabil") difference *= 0.5;
    if (difference > 0.0) {
        shove_recoil(difference);
        _shove_cooldown = 0.35;
    }
}
