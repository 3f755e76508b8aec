// ArcadeCar: drift, hops, tricks and boosts.
#include "core/audio/sfx.h"
#include "engine/scene/scene_tree.h"
#include "toolkit/special_fx.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>

// --- Hop

void ArcadeCar::_hop() {
    // A car in the air, frozen or spinning can't hop, and hop_wait, set below, blocks another hop
    // until it has run out.
    if (!_drive.on_ground || frozen || is_spinning() || _drift.hop_wait > 0.0) return;
    Vec3 v = ball->get_linear_velocity();
    // Rising faster than 2 before the hop counts as being on a ramp. This has to be read before
    // v.y changes, or the hop's own speed would count.
    const bool on_ramp = v.y > 2.0;
    double speed = HOP_SPEED * (_has_trait("riesenraeder") ? 1.6 : 1.0);
    // The max keeps a negative gravity factor out of pow, which gives NaN for a negative base with
    // a fractional power.
    if (_drive.gravity_factor < 1.0) speed *= std::pow(std::max(_drive.gravity_factor, 0.0), HOP_LOW_G_POWER);
    // Sinking speed is discarded but rising speed is kept: from -3 the car leaves at speed, from 4
    // at 4 + speed.
    v.y = std::max(v.y, 0.0) + speed;
    ball->set_linear_velocity(v);
    _drift.hop_time = HOP_TIME;
    _drift.hop_wait = HOP_GROUND_TIME;
    // Only a hop off a ramp arms the trick. _landing pays it out and _animate_body counts
    // trick_spin down as one full turn.
    if (on_ramp) {
        _drift.jump_boosted = true;
        _drift.trick_ready = true;
        _drift.trick_spin = TRICK_SPIN;
    }
    _rumble(0.3, 0.0, 0.06);
    _play("thud", -14.0);
}

// --- Drift

void ArcadeCar::_drift_step(double delta) {
    // A drift starts above DRIFT_MIN_SPEED but holds down to 70 % of it, so a small loss of speed
    // in the slide doesn't end it.
    if (!_drive.drift_held || frozen || is_spinning() || is_benched() || forward_speed < 0.7 * DRIFT_MIN_SPEED) {
        if (_drift.dir != 0) {
            // Letting go of the drift at sufficient speed earns the turbo; slowing down, freezing
            // or spinning out ends it unrewarded.
            const bool released = !_drive.drift_held && !frozen && !is_spinning() && forward_speed >= 0.7 * DRIFT_MIN_SPEED;
            _end_drift(released);
        }
        return;
    }
    if (_drift.dir == 0) {
        // The side is fixed here for the whole drift; steering the other way later doesn't change
        // it. Charging begins on the next step.
        if (_drive.on_ground && std::abs(_drive.steer) > 0.35 && forward_speed > DRIFT_MIN_SPEED) {
            _drift.dir = _drive.steer > 0.0 ? 1 : -1;
            _drift.charge = 0.0;
            _drift.level = 0;
        }
        return;
    }
    // In the air or on rough ground the drift goes on but gains no charge.
    const bool charges = _drive.on_ground && ((!_drive.off_road && !_drive.mud) || _has_trait("duenenfloh"));
    if (charges) _drift.add_charge(delta, _drive.steer, vehicle_trait);
    if (_drift.raise_level()) {
        const int level = _drift.level;
        _rumble(0.25 + 0.15 * level, 0.1 * level, 0.1);
        _play("tick", -10.0 + 2.0 * level);
    }
    _update_sparks();
}

void ArcadeCar::_end_drift(bool reward) {
    if (reward && _drift.level >= 1 && ball) {
        // Keeps the table index l - 1 within 0 to 2.
        const int l = std::min(_drift.level, 3);
        const double strength = _has_trait("drift_profi") ? 1.3 : 1.0;
        // The max lets a longer turbo that is still running survive a weaker drift.
        _drift.turbo = std::max(_drift.turbo, DRIFT_TURBO[l - 1] * strength * _turbo_stretch());
        ball->set_linear_velocity(ball->get_linear_velocity() + _forward() * (DRIFT_KICK[l - 1] * strength));
        _rumble(0.4 + 0.15 * l, 0.2 + 0.15 * l, 0.15 + 0.1 * l);
        _play("launch", -8.0 + 2.0 * l);
    }
    _drift.end();
    _looks.stop_sparks();
}

void ArcadeCar::_update_sparks() {
    const bool show = _drift.dir != 0 && _drift.level >= 1 && _drive.on_ground;
    if (show) _looks.build_sparks(car_mesh);
    _looks.show_sparks(show, _drift.level);
}

// --- Landing and tricks

void ArcadeCar::_landing(double delta) {
    if (!_drive.on_ground) {
        _drive.air_time += delta;
        return;
    }
    // air_time still holds the whole flight here, as it is cleared only at the end of this method.
    if (_drive.air_time > LANDING_AIR_TIME) {
        const double air = std::min(_drive.air_time, LANDING_MAX);
        landed.emit(air);
        _rumble(0.3, clampd(air / 1.2, 0.25, 1.0), 0.12 + std::min(air, 1.0) * 0.18);
        // Full volume from 0.8 s in the air, about -6 dB at 0.4 s, and never below about -8 dB.
        _play("thud", 20.0 * std::log10(clampd(air / 0.8, 0.4, 1.0)));
        if (_drift.trick_ready && _drive.air_time > 0.5) {
            const bool big = _has_trait("riesenraeder");
            _drift.turbo = TRICK_TIME * _turbo_stretch() * (big ? 1.5 : 1.0);
            ball->set_linear_velocity(ball->get_linear_velocity() + _forward() * (big ? 7.5 : 5.0));
            _rumble(0.6, 0.4, 0.3);
            _play("launch", -2.0);
        }
    }
    // While hop_time runs, the car may still count as grounded just after take-off; clearing the
    // flag then would lose the trick before the flight.
    if (_drift.hop_time <= 0.0) _drift.trick_ready = false;
    _drive.air_time = 0.0;
}

// --- Boosts

void ArcadeCar::pad_boost() {
    // Pads call this every physics step, so rumble and sound play only when no pad time is left;
    // the time itself is renewed on each call.
    if (_drift.pad <= 0.0) {
        _rumble(0.35, 0.15, 0.12);
        _play("launch", -12.0);
    }
    _drift.pad = PAD_TIME;
}

void ArcadeCar::start_boost(double seconds, bool ram) {
    _mirror("start_boost", {Variant(seconds), Variant(ram)});
    _drift.boost = seconds * _turbo_stretch();
    // A puppet, or a call made while _net.echo is set, gets the boost without the ramming.
    _drift.ram_active = ram && !_net.echo && !puppet;
    // Each boost may hit the same car once more.
    _drift.rammed.clear();
    if (ball) ball->set_linear_velocity(ball->get_linear_velocity() + _forward() * 6.0);
    _looks.build_exhaust(car_mesh);
    _rumble(0.6, 0.4, 0.3);
    _play("launch", 0.0);
}

void ArcadeCar::_turbo_ram() {
    if (!is_inside_tree() || !ball) return;
    const double reach = _looks.car_length / 2.0 + TURBO_RAM_REACH;
    const Vec3 here = ball->get_global_position();
    const Vec3 mine = ball->get_linear_velocity();
    for (Node* n : get_tree()->get_nodes_in_group("cars")) {
        auto* other = cast<ArcadeCar>(n);
        if (!other || other == this || !other->ball || !other->is_visible() || other->is_spinning()) continue;
        if (_drift.rammed.count(other) || other->get_world_3d() != get_world_3d()) continue;
        Vec3 offset = flat(other->ball->get_global_position() - here);
        const double d = length(offset);
        // The lower bound also protects the division by d below.
        if (d > reach || d < 0.01) continue;
        const Vec3 theirs = other->puppet ? other->net_velocity : other->ball->get_linear_velocity();
        // Closing speed along the line between the cars: 30 against 20 straight ahead gives 10,
        // while a car pulling away gives a negative value and is skipped.
        if (glm::dot(mine - theirs, offset / d) < TURBO_RAM_CLOSING) continue;
        _drift.rammed.insert(other);
        // Taken before the hit, so sound and glow appear where the cars met whatever take_hit does
        // to the other car.
        const Vec3 at = other->ball->get_global_position();
        other->take_hit(this);
        if (!quiet) {
            _sound.count_one_shot("crash");
            if (Sfx* sfx = Sfx::instance()) sfx->play_at("crash", at, 2.0);
        }
        if (get_parent()) SpecialFx::glow(get_parent(), at + Vec3(0.0, 1.0, 0.0), "star_06", 2.2, Color(1.0f, 0.7f, 0.3f), 0.35);
    }
}


