// ArcadeCar: the item inventory, hits, status effects, powers and contact shoves.
#include "core/vehicles.h"
#include "engine/render/omni_light_3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "vehicle/explosion.h"
#include "vehicle/specials.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double count_down(double& timer, double delta) {
    timer = std::max(timer - delta, 0.0);
    return timer;
}

// Visible while more than the blink time remains, else blinking in 0.3 s beats.
bool power_shown(double left) { return left > 0.0 && (left > ArcadeCar::BLINK_TIME || std::fmod(left, 0.3) > 0.12); }

}  // namespace

// --- Inventory

bool ArcadeCar::give_item(const std::string& kind) {
    if (int(items.size()) >= MAX_ITEMS) return false;
    _mirror("give_item", {Variant(kind)});
    std::string key = kind;
    int uses = Specials::uses_of(kind);
    if (kind == "rocket3") {
        key = "rocket";
        uses = 3;
    } else if (kind == "turbo5") {
        uses = TURBO5_SHOTS;
    }
    const double t = now();
    double usable = t + ROLL_TIME;
    if (autopilot) usable += _rng.randf_range(AI_ITEM_WAIT_MIN, AI_ITEM_WAIT_MAX);
    items.push_back(key);
    item_uses.push_back(uses);
    item_roll.push_back(t + ROLL_TIME);
    item_usable.push_back(usable);
    if (items.size() == 1) selected = 0;
    _rumble(0.35, 0.0, 0.06);
    return true;
}

bool ArcadeCar::has_item(const std::string& kind) const {
    const double t = now();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == kind && t >= item_usable[i]) return true;
    return false;
}

bool ArcadeCar::select_item(const std::string& kind) {
    const double t = now();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == kind && t >= item_usable[i]) {
            selected = int(i);
            return true;
        }
    }
    return false;
}

void ArcadeCar::next_item() {
    if (items.size() < 2) return;
    selected = (selected + 1) % int(items.size());
    _rumble(0.2, 0.0, 0.04);
    if (_human()) _play_flat("click", -6.0);
}

bool ArcadeCar::is_rolling(int index) const {
    return index >= 0 && index < int(items.size()) && item_roll[size_t(index)] > 0.0;
}

std::string ArcadeCar::special_id() const {
    if (!special_override.empty()) return special_override;
    return Vehicles::find(vehicle_id).special;
}

void ArcadeCar::use_item(bool backwards) {
    if (items.empty() || frozen || is_spinning() || is_exploding()) return;
    if (selected < 0 || selected >= int(items.size())) selected = 0;
    const size_t i = size_t(selected);
    if (now() < item_usable[i]) return;
    const std::string kind = items[i];
    if (--item_uses[i] <= 0) {
        items.erase(items.begin() + long(i));
        item_uses.erase(item_uses.begin() + long(i));
        item_roll.erase(item_roll.begin() + long(i));
        item_usable.erase(item_usable.begin() + long(i));
        if (selected >= int(items.size())) selected = 0;
    }
    if (kind == "rocket") {
        fired.emit();
        _rumble(0.4, 0.15, 0.08);
    } else if (kind == "bomb") {
        bomb_thrown.emit(backwards);
        _rumble(0.3, 0.1, 0.08);
    } else if (kind == "shield") {
        give_shield();
    } else if (kind == "flames") {
        give_flames();
    } else if (kind == "turbo5") {
        start_boost(TURBO5_TIME);
    } else if (kind == "drohne") {
        drone_launched.emit();
        _rumble(0.4, 0.15, 0.1);
    } else {
        special_used.emit(kind);
        _rumble(0.4, 0.15, 0.08);
    }
}

void ArcadeCar::_end_rolls() {
    const double t = now();
    for (double& roll : item_roll) {
        if (roll > 0.0 && t >= roll) {
            roll = 0.0;
            if (_human() && !quiet) {
                _play_flat("confirm", -8.0);
                _rumble(0.3, 0.0, 0.05);
            }
        }
    }
}

// --- Hits

void ArcadeCar::take_hit(ArcadeCar* attacker, bool explode) {
    _mirror("take_hit", {attacker ? Variant(int64_t(attacker->get_instance_id().value)) : Variant(), Variant(explode)});
    if (!is_visible() || is_benched() || is_spinning() || _grace > 0.0 || !ball) return;
    if (has_shield()) {
        _shield_flash = 0.25;
        _rumble(0.6, 0.1, 0.15);
        _play("zap", 0.0);
        return;
    }
    if (explode) {
        _blast_stun = BLAST_STUN_TIME;
        _grace = 1.47;
        _slow = 1.52;
        if (get_parent()) Explosion::at_vehicle(get_parent(), ball->get_global_position());
        Vec3 v = ball->get_linear_velocity();
        v.x *= 0.4;
        v.z *= 0.4;
        v.y = std::max(v.y, BLAST_LIFT * lerp(0.85, 1.0, clampd(_gravity_factor, 0.0, 1.0)));
        ball->set_linear_velocity(v);
        _hop_time = 0.32;
        _trick_spin = 0.0;
        _wheelie = 0.0;
        _throttle = 0.0;
        _steer = 0.0;
        _drifting = false;
        _drift_yaw = 0.0;
        _end_drift(false);
    } else {
        const bool unstoppable = _has_trait("unaufhaltsam");
        const double spin = SPIN_TIME * (unstoppable ? 0.6 : 1.0);
        double after = SLOW_TIME;
        if (_has_trait("stehauf")) after *= 0.4;
        if (unstoppable) after *= 0.6;
        _spin = spin;
        _spin_total = spin;
        _grace = spin + HIT_GRACE;
        _slow = spin + after;
        double keep = lerp(HIT_KEEP_LIGHT, HIT_KEEP_HEAVY, clampd((weight - 0.5) / 4.5, 0.0, 1.0));
        if (unstoppable) keep = 0.75;
        ball->set_linear_velocity(ball->get_linear_velocity() * keep + Vec3(0.0, 4.0, 0.0));
        _end_drift(false);
    }
    _rumble(0.8, 1.0, 0.5);
    hit_taken.emit();
    hit_by.emit(attacker);
}

bool ArcadeCar::slow_down(double seconds) {
    _mirror("slow_down", {Variant(seconds)});
    if (_ghost > 0.0) return false;
    if (has_shield()) {
        _shield_flash = 0.25;
        return false;
    }
    if (_wheelie > 0.0) return false;
    _slow = std::max(_slow, seconds * (_has_trait("dienstwagen") ? 0.5 : 1.0));
    _rumble(0.4, 0.3, 0.15);
    return true;
}

bool ArcadeCar::push_away(const Vec3& direction, double strength) {
    _mirror("push_away", {Variant(direction), Variant(strength)});
    if (_ghost > 0.0) return false;
    if (has_shield()) {
        _shield_flash = 0.25;
        return false;
    }
    if (ball) ball->set_linear_velocity(ball->get_linear_velocity() + direction * strength);
    _shove = std::max(_shove, 0.5);
    _rumble(0.4, 0.4, 0.15);
    return true;
}

void ArcadeCar::slip(double seconds) {
    _mirror("slip", {Variant(seconds)});
    if (has_shield() || _ghost > 0.0) return;
    if (_slip <= 0.0 && ball) {
        const double side = _rng.randf() < 0.5 ? -1.0 : 1.0;
        ball->set_linear_velocity(ball->get_linear_velocity() + _right() * (side * SLIP_KICK));
        _rumble(0.5, 0.3, 0.2);
        _play("squeal", -6.0);
    }
    if (_wheelie > 0.0) return;
    _slip = std::max(_slip, seconds * (_has_trait("stabil") ? 0.5 : 1.0));
}

void ArcadeCar::warn_incoming(double distance) {
    if (!std::isfinite(distance)) return;
    _incoming = 0.15;
    _incoming_distance = distance;
}

void ArcadeCar::_run_warning(double delta) {
    if (_incoming <= 0.0) {
        _incoming_distance = std::numeric_limits<double>::infinity();
        _beep_wait = 0.0;
        return;
    }
    count_down(_incoming, delta);
    if (count_down(_beep_wait, delta) > 0.0 || !_human() || quiet) return;
    _beep_wait = clampd(_incoming_distance / 70.0, 0.07, 0.6);
    _play_flat("beep", -6.0);
    screen_tint.emit(Color(1.0f, 0.15f, 0.1f, 0.22f), 0.09);
}

void ArcadeCar::start_wheelie() {
    _mirror("start_wheelie", {});
    _wheelie = WHEELIE_TIME;
    if (ball) ball->set_linear_velocity(ball->get_linear_velocity() + _forward() * 4.0);
    _rumble(0.5, 0.3, 0.25);
    _play("launch", 0.0);
}

void ArcadeCar::spring_jump() {
    _mirror("spring_jump", {});
    _spring = SPRING_TIME;
    _hop_time = HOP_TIME;
    if (ball) ball->set_linear_velocity(ball->get_linear_velocity() + Vec3(0.0, SPRING_UP, 0.0) + _forward() * SPRING_FORWARD);
    _rumble(0.5, 0.2, 0.15);
    _play("launch", -2.0);
}

void ArcadeCar::squash() {
    _mirror("squash", {});
    if (!body || !is_inside_tree()) return;
    Node3D* b = body;
    auto tween = create_tween();
    auto set = [b](const Vec3& s) { b->set_scale(s); };
    tween->tween_property<Vec3>(b, set, b->get_scale(), Vec3(1.25, 0.3, 1.25), 0.08);
    tween->tween_interval(1.2);
    tween->tween_property<Vec3>(b, set, Vec3(1.25, 0.3, 1.25), Vec3(1.0), 0.35)
        .set_trans(Tween::TRANS_ELASTIC)
        .set_ease(Tween::EASE_OUT);
}

// --- Powers

void ArcadeCar::give_shield() {
    _mirror("give_shield", {});
    if (!_shield_mesh) _build_shield();
    _end_flames();
    shield_time = POWER_TIME;
    _rumble(0.5, 0.1, 0.12);
    _play("shield_on", 0.0);
}

void ArcadeCar::give_flames() {
    _mirror("give_flames", {});
    if (!_flames) _build_flames();
    if (_flames) _flames->set_visible(true);
    _hide_shield();
    shield_time = 0.0;
    fire_time = POWER_TIME;
    _rumble(0.5, 0.2, 0.15);
    _play("flames_on", 0.0);
}

void ArcadeCar::strip_powers() {
    _mirror("strip_powers", {});
    if (!has_shield() && !has_flames()) return;
    shield_time = 0.0;
    _hide_shield();
    _end_flames();
    _play("power_off", 0.0);
}

void ArcadeCar::put_out_flames() {
    _mirror("put_out_flames", {});
    if (!has_flames()) return;
    _end_flames();
    _play("power_off", 0.0);
}

void ArcadeCar::_hide_shield() {
    if (_shield_mesh) _shield_mesh->set_visible(false);
}

void ArcadeCar::_end_flames() {
    fire_time = 0.0;
    if (_flames) _flames->set_visible(false);
    for (CpuParticles3D* e : _flame_emitters) e->set_emitting(false);
    if (_flame_glow) _flame_glow->set_visible(false);
}

void ArcadeCar::_run_powers(double delta) {
    if (shield_time > 0.0) {
        count_down(_shield_flash, delta);
        if (count_down(shield_time, delta) <= 0.0) _play("power_off", 0.0);
    } else {
        _shield_flash = 0.0;
    }
    if (_shield_mesh) {
        _shield_mesh->set_visible(power_shown(shield_time));
        _shield_mesh->set_scale(Vec3(1.0 + _shield_flash * 0.8));
    }
    if (fire_time > 0.0) {
        if (count_down(fire_time, delta) <= 0.0) {
            _end_flames();
            _play("power_off", 0.0);
        } else {
            const bool shown = power_shown(fire_time);
            if (_flames) _flames->set_visible(shown);
            for (CpuParticles3D* e : _flame_emitters)
                if (e->is_emitting() != shown) e->set_emitting(shown);
            if (_flame_glow) {
                _flame_glow->set_visible(true);
                _flame_glow->set_param_energy(1.5 + _rng.randf_range(0.0, 0.7));
            }
        }
    }
}

// --- Weights and shoves

double ArcadeCar::effective_weight() const {
    if (crush_time > 0.0) return std::max(weight, SHIELD_WEIGHT);
    if (has_shield()) return SHIELD_WEIGHT;
    return weight;
}

void ArcadeCar::_contact_shove(ArcadeCar* other, const Vec3& other_velocity) {
    double difference = other->effective_weight() - effective_weight();
    if (_has_trait("stabil")) difference *= 0.5;
    if (difference <= 0.0 || !ball || !other->ball) return;
    Vec3 away = flat(ball->get_global_position() - other->ball->get_global_position());
    if (length(away) < 1e-6) return;
    away = normalized(away);
    const double closing = std::max(glm::dot(other_velocity - ball->get_linear_velocity(), away), 0.0);
    ball->set_linear_velocity(ball->get_linear_velocity() +
                              away * std::min(difference * (SHOVE_STRENGTH + 0.18 * closing), 14.0));
    _shove = std::min(SHOVE_TIME * difference + 0.15, 0.6);
    _shove_cooldown = 0.35;
    _rumble(0.4, clampd(0.25 * difference, 0.3, 0.8), 0.25);
    other->shove_recoil(difference);
}

void ArcadeCar::shove_recoil(double difference) {
    if (!ball) return;
    const double k = 1.0 - 0.12 / std::max(difference, 1.0);
    Vec3 v = ball->get_linear_velocity();
    ball->set_linear_velocity(Vec3(v.x * k, v.y, v.z * k));
    _rumble(0.3, 0.2, 0.12);
}
