// ArcadeCar: the item inventory, hits, status effects, powers and contact shoves.
#include "core/roster/vehicles.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "vehicle/explosion.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>
#include <limits>

// --- Inventory

bool ArcadeCar::give_item(const std::string& kind) {
    // The refusal comes before the mirror call, so an item that does not fit changes nothing and
    // is not announced over the network.
    if (_inventory.full()) return false;
    _mirror("give_item", {Variant(kind)});
    const double t = now();
    // The random wait is drawn only for an autopilot; any other car passes 0.0 and leaves the
    // random sequence untouched.
    const double wait = autopilot ? _rng.randf_range(AI_ITEM_WAIT_MIN, AI_ITEM_WAIT_MAX) : 0.0;
    _inventory.give(kind, t, wait);
    _rumble(0.35, 0.0, 0.06);
    return true;
}

bool ArcadeCar::has_item(const std::string& kind) const { return _inventory.has(kind, now()); }

bool ArcadeCar::select_item(const std::string& kind) { return _inventory.select(kind, now()); }

void ArcadeCar::next_item() {
    if (!_inventory.next()) return;
    _rumble(0.2, 0.0, 0.04);
    if (_human()) _play_flat("click", -6.0);
}

bool ArcadeCar::is_rolling(int index) const { return _inventory.rolling(index); }

std::string ArcadeCar::special_id() const {
    // An override replaces the special of the roster entry for this vehicle.
    if (!special_override.empty()) return special_override;
    return Vehicles::find(vehicle_id).special;
}

void ArcadeCar::use_item(bool backwards) {
    // These checks come before take, so pressing the button while frozen, spinning or exploding
    // does not cost the item.
    if (_inventory.items.empty() || frozen || is_spinning() || is_exploding()) return;
    const std::string kind = _inventory.take(now());
    // take can hand back an empty kind even though the inventory holds something; nothing is fired
    // then.
    if (kind.empty()) return;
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
        // Every kind without a branch of its own ends here and is passed on by name, so a new
        // built-in item needs a branch above or it is announced as a special.
        special_used.emit(kind);
        _rumble(0.4, 0.15, 0.08);
    }
}

void ArcadeCar::_end_rolls() {
    // The rolls are ended before the human check, so they finish for autopilot and quiet cars too;
    // only the click and rumble per finished roll are held back.
    const int ended = _inventory.end_rolls(now());
    if (!_human() || quiet) return;
    for (int i = 0; i < ended; ++i) {
        _play_flat("confirm", -8.0);
        _rumble(0.3, 0.0, 0.05);
    }
}

// --- Hits

void ArcadeCar::take_hit(ArcadeCar* attacker, bool explode) {
    // Mirrored before the checks below, so the call is announced even when the hit is then
    // ignored. The attacker travels as an instance id, or as an empty Variant when there is none,
    // and apply_net_effect turns it back into a car.
    _mirror("take_hit", {attacker ? Variant(int64_t(attacker->get_instance_id().value)) : Variant(), Variant(explode)});
    if (!is_visible() || is_benched() || is_spinning() || _status.grace > 0.0 || !ball) return;
    // A shield absorbs the hit: it flashes and keeps its remaining time, and neither hit signal is
    // emitted.
    if (has_shield()) {
        _status.shield_flash = 0.25;
        _rumble(0.6, 0.1, 0.15);
        _play("zap", 0.0);
        return;
    }
    if (explode) {
        _status.blast();
        if (get_parent()) Explosion::at_vehicle(get_parent(), ball->get_global_position());
        Vec3 v = ball->get_linear_velocity();
        // A blast keeps 40 percent of the horizontal speed, so 20 becomes 8. The vertical speed is
        // raised to the lift but never lowered, and a gravity factor of 0.5 scales that lift by
        // 0.925.
        v.x *= 0.4;
        v.z *= 0.4;
        v.y = std::max(v.y, BLAST_LIFT * lerp(0.85, 1.0, clampd(_drive.gravity_factor, 0.0, 1.0)));
        ball->set_linear_velocity(v);
        _drift.hop_time = 0.32;
        _drift.trick_spin = 0.0;
        _status.wheelie = 0.0;
        // Clears the stored input so that the blasted car does not go on driving, steering or
        // drifting with the values from before the hit.
        _drive.throttle = 0.0;
        _drive.steer = 0.0;
        _drive.drift_held = false;
        _looks.drift_yaw = 0.0;
        _end_drift(false);
    } else {
        // spin_out returns the share of velocity that survives, based on trait and weight. The
        // lift is added after the scaling: with a share of 0.5, a velocity of (20, 0, 0) becomes
        // (10, 4, 0).
        const double keep = _status.spin_out(vehicle_trait, weight);
        ball->set_linear_velocity(ball->get_linear_velocity() * keep + Vec3(0.0, 4.0, 0.0));
        _end_drift(false);
    }
    _rumble(0.8, 1.0, 0.5);
    hit_taken.emit();
    // Listeners must accept a null attacker, because a hit without one still reaches this point.
    hit_by.emit(attacker);
}

// Returns true only if the slowdown took hold; a ghost, a shield or a running wheelie turns it
// away.
bool ArcadeCar::slow_down(double seconds) {
    _mirror("slow_down", {Variant(seconds)});
    if (_respawn.ghost > 0.0) return false;
    if (has_shield()) {
        _status.shield_flash = 0.25;
        return false;
    }
    if (_status.wheelie > 0.0) return false;
    // Slowdowns do not add up, the longer one wins: with 2 seconds left, a new one of 1.5 changes
    // nothing. The trait halves the new time before the comparison, so 3 seconds count as 1.5.
    _status.slow = std::max(_status.slow, seconds * (_has_trait("dienstwagen") ? 0.5 : 1.0));
    _rumble(0.4, 0.3, 0.15);
    return true;
}

bool ArcadeCar::push_away(const Vec3& direction, double strength) {
    _mirror("push_away", {Variant(direction), Variant(strength)});
    if (_respawn.ghost > 0.0) return false;
    if (has_shield()) {
        _status.shield_flash = 0.25;
        return false;
    }
    // The direction is not normalized here, so its length multiplies the strength: length 2 with
    // strength 5 adds a speed of 10.
    if (ball) ball->set_linear_velocity(ball->get_linear_velocity() + direction * strength);
    _status.shove = std::max(_status.shove, 0.5);
    _rumble(0.4, 0.4, 0.15);
    return true;
}

void ArcadeCar::slip(double seconds) {
    _mirror("slip", {Variant(seconds)});
    if (has_shield() || _respawn.ghost > 0.0) return;
    // The sideways kick, squeal and rumble belong to the start of a slip. A call during a running
    // slip can only lengthen it.
    if (_status.slip <= 0.0 && ball) {
        const double side = _rng.randf() < 0.5 ? -1.0 : 1.0;
        ball->set_linear_velocity(ball->get_linear_velocity() + _right() * (side * SLIP_KICK));
        _rumble(0.5, 0.3, 0.2);
        _play("squeal", -6.0);
    }
    if (_status.wheelie > 0.0) return;
    _status.slip = std::max(_status.slip, seconds * (_has_trait("stabil") ? 0.5 : 1.0));
}

void ArcadeCar::warn_incoming(double distance) {
    // Infinity is the resting value of the distance, meaning that nothing is approaching, so it
    // must not start a warning.
    if (!std::isfinite(distance)) return;
    // The warning lasts 0.15 seconds and then lapses by itself, so a caller has to repeat it for
    // as long as the threat exists.
    _status.incoming = 0.15;
    _status.incoming_distance = distance;
}

void ArcadeCar::_run_warning(double delta) {
    if (_status.incoming <= 0.0) {
        _status.incoming_distance = std::numeric_limits<double>::infinity();
        // With the wait at zero, the next warning beeps at once instead of finishing an old pause.
        _status.beep_wait = 0.0;
        return;
    }
    count_down(_status.incoming, delta);
    if (count_down(_status.beep_wait, delta) > 0.0 || !_human() || quiet) return;
    // The closer the threat, the faster the beeps: distance 35 gives a pause of 0.5 seconds and 7
    // gives 0.1. Below 4.9 the pause stays at 0.07, above 42 at 0.6.
    _status.beep_wait = clampd(_status.incoming_distance / 70.0, 0.07, 0.6);
    _play_flat("beep", -6.0);
    screen_tint.emit(Color(1.0f, 0.15f, 0.1f, 0.22f), 0.09);
}

void ArcadeCar::start_wheelie() {
    _mirror("start_wheelie", {});
    _status.wheelie = WHEELIE_TIME;
    if (ball) ball->set_linear_velocity(ball->get_linear_velocity() + _forward() * 4.0);
    _rumble(0.5, 0.3, 0.25);
    _play("launch", 0.0);
}

void ArcadeCar::spring_jump() {
    _mirror("spring_jump", {});
    // The timer is restarted, not extended. The velocity below is added to the current one, so a
    // car that is already falling rises less.
    _status.spring = SPRING_TIME;
    _drift.hop_time = HOP_TIME;
    if (ball) ball->set_linear_velocity(ball->get_linear_velocity() + Vec3(0.0, SPRING_UP, 0.0) + _forward() * SPRING_FORWARD);
    _rumble(0.5, 0.2, 0.15);
    _play("launch", -2.0);
}

void ArcadeCar::squash() {
    _mirror("squash", {});
    if (!body || !is_inside_tree()) return;
    // The tween setter captures the node pointer itself rather than reaching it through the car.
    Node3D* b = body;
    auto tween = create_tween();
    auto set = [b](const Vec3& s) { b->set_scale(s); };
    // Flattening starts from the current scale, so a second squash does not jump back to full size
    // first. The car stays flat for 1.2 seconds and then springs back to normal size, about 1.6
    // seconds in all.
    tween->tween_property<Vec3>(b, set, b->get_scale(), Vec3(1.25, 0.3, 1.25), 0.08);
    tween->tween_interval(1.2);
    tween->tween_property<Vec3>(b, set, Vec3(1.25, 0.3, 1.25), Vec3(1.0), 0.35)
        .set_trans(Tween::TRANS_ELASTIC)
        .set_ease(Tween::EASE_OUT);
}

// --- Powers

void ArcadeCar::give_shield() {
    _mirror("give_shield", {});
    _looks.build_shield(car_mesh);
    // Shield and flames exclude each other: giving one ends the other, and taking the shield again
    // restarts its full time.
    _end_flames();
    _status.shield_time = POWER_TIME;
    _rumble(0.5, 0.1, 0.12);
    _play("shield_on", 0.0);
}

void ArcadeCar::give_flames() {
    _mirror("give_flames", {});
    _looks.build_flames(car_mesh);
    if (_looks.flames) _looks.flames->set_visible(true);
    _looks.hide_shield();
    // The shield time is zeroed directly, so _run_powers does not see it run out and no power_off
    // sound mixes with flames_on.
    _status.shield_time = 0.0;
    _status.fire_time = POWER_TIME;
    _rumble(0.5, 0.2, 0.15);
    _play("flames_on", 0.0);
}

void ArcadeCar::strip_powers() {
    _mirror("strip_powers", {});
    if (!has_shield() && !has_flames()) return;
    _status.shield_time = 0.0;
    _looks.hide_shield();
    _end_flames();
    _play("power_off", 0.0);
}

void ArcadeCar::put_out_flames() {
    _mirror("put_out_flames", {});
    if (!has_flames()) return;
    _end_flames();
    _play("power_off", 0.0);
}

void ArcadeCar::_end_flames() {
    // Timer and visuals end together here; zeroing the time alone would leave the flames visible,
    // because _run_powers skips its flame block once the time is zero.
    _status.fire_time = 0.0;
    _looks.hide_flames();
}

void ArcadeCar::_run_powers(double delta) {
    if (_status.shield_time > 0.0) {
        count_down(_status.shield_flash, delta);
        // The sound plays in the one step where the timer runs out; on the next call the branch
        // above is no longer taken.
        if (count_down(_status.shield_time, delta) <= 0.0) _play("power_off", 0.0);
    } else {
        _status.shield_flash = 0.0;
    }
    // Called on every run, also with an expired timer, so the look of the shield follows the timer
    // and the loop needs no separate hide call.
    _looks.show_shield(CarStatus::power_shown(_status.shield_time), _status.shield_flash);
    if (_status.fire_time > 0.0) {
        if (count_down(_status.fire_time, delta) <= 0.0) {
            _end_flames();
            _play("power_off", 0.0);
        } else {
            _looks.show_flames(CarStatus::power_shown(_status.fire_time), _rng);
        }
    }
}

// --- Weights and shoves

double ArcadeCar::effective_weight() const { return _status.effective_weight(weight); }

void ArcadeCar::_contact_shove(ArcadeCar* other, const Vec3& other_velocity) {
    // Positive when the other car is heavier. Only the lighter car is pushed, so a difference of
    // zero or less ends the method without effect.
    double difference = other->effective_weight() - effective_weight();
    if (_has_trait("stabil")) difference *= 0.5;
    if (difference <= 0.0 || !ball || !other->ball) return;
    Vec3 away = flat(ball->get_global_position() - other->ball->get_global_position());
    // Two cars exactly above each other have no horizontal direction, and normalizing a zero
    // vector would put NaN into the velocity.
    if (length(away) < 1e-6) return;
    away = normalized(away);
    // The speed at which the other car catches up along the push direction: 10 against 4 gives 6,
    // and cars moving apart give 0.
    const double closing = std::max(glm::dot(other_velocity - ball->get_linear_velocity(), away), 0.0);
    // A closing speed of 6 adds 1.08 to the base strength before the weight difference multiplies
    // it. The cap of 14 limits the added speed however large the difference.
    ball->set_linear_velocity(ball->get_linear_velocity() +
                              away * std::min(difference * (SHOVE_STRENGTH + 0.18 * closing), 14.0));
    _status.shove = std::min(SHOVE_TIME * difference + 0.15, 0.6);
    // net_touch reads this cooldown and skips weight shoves while it runs.
    _status.shove_cooldown = 0.35;
    _rumble(0.4, clampd(0.25 * difference, 0.3, 0.8), 0.25);
    other->shove_recoil(difference);
}

void ArcadeCar::shove_recoil(double difference) {
    if (!ball) return;
    // The heavier car loses less speed the greater its advantage: 12 percent up to a difference of
    // 1, 6 percent at 2. Vertical speed is left alone.
    const double k = 1.0 - 0.12 / std::max(difference, 1.0);
    Vec3 v = ball->get_linear_velocity();
    ball->set_linear_velocity(Vec3(v.x * k, v.y, v.z * k));
    _rumble(0.3, 0.2, 0.12);
}
