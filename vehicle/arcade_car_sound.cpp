// ArcadeCar: engine sound, tyre and wind loops, impact sounds and the rumble rule.
#include "core/controls.h"
#include "core/engine_sound.h"
#include "core/hover_sound.h"
#include "core/sfx.h"
#include "core/vehicles.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_player_3d.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>

namespace {

template <class P>
P* make_loop(Node* parent, const std::string& name, const std::string& sound) {
    auto player = std::make_unique<P>(name);
    if (Sfx* sfx = Sfx::instance()) player->set_stream(sfx->loop_stream(sound));
    player->set_bus(Sfx::BUS_EFFECTS);
    return parent->add_child(std::move(player));
}

double towards(double value, double target, double step) {
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

}  // namespace

void ArcadeCar::setup_engine_sound(bool positional, bool split) {
    if (_engine || !car_mesh) return;
    std::unique_ptr<EngineSound> engine;
    if (_antigrav) engine = std::make_unique<HoverSound>();
    else engine = std::make_unique<EngineSound>();
    engine->volume_db = (positional ? -20.0 : -10.5) - (split ? 3.0 : 0.0);
    _engine = car_mesh->add_child(std::move(engine));
    _engine->setup(positional, Vehicles::find(vehicle_id));

    const std::string tyre = _antigrav ? "hover_slide" : "squeal";
    if (positional) {
        auto* p = make_loop<AudioStreamPlayer3D>(car_mesh, "TireSound", tyre);
        p->set_unit_size(EngineSound::OPPONENT_UNIT_SIZE);
        p->set_max_db(EngineSound::OPPONENT_MAX_DB);
        p->set_max_distance(EngineSound::OPPONENT_MAX_DISTANCE);
        _tire_sound = p;
    } else {
        _tire_sound = make_loop<AudioStreamPlayer>(car_mesh, "TireSound", tyre);
        _wind_sound = make_loop<AudioStreamPlayer>(car_mesh, "WindSound", "wind");
    }
}

void ArcadeCar::silence_sounds(bool immediately) {
    _sound_off = true;
    if (!immediately) return;
    _sound_fade = 0.0;
    _update_sound(false, 0.0);
}

bool ArcadeCar::is_loop_playing(Node* player) const {
    if (auto* p = dynamic_cast<AudioStreamPlayer*>(player)) return p->is_playing();
    if (auto* p = dynamic_cast<AudioStreamPlayer3D*>(player)) return p->is_playing();
    return false;
}

void ArcadeCar::_set_loop(Node* player, double level, double max_db, double pitch) {
    auto* flat_player = dynamic_cast<AudioStreamPlayer*>(player);
    auto* placed = dynamic_cast<AudioStreamPlayer3D*>(player);
    if (!flat_player && !placed) return;
    if (level < 0.02) {
        if (flat_player) flat_player->stop();
        else placed->stop();
        return;
    }
    const double db = max_db + 20.0 * std::log10(level);
    if (flat_player) {
        flat_player->set_volume_db(db);
        flat_player->set_pitch_scale(pitch);
        if (!flat_player->is_playing() && flat_player->get_stream()) flat_player->play();
    } else {
        placed->set_volume_db(db);
        placed->set_pitch_scale(pitch);
        if (!placed->is_playing() && placed->get_stream()) placed->play();
    }
}

void ArcadeCar::_update_sound(bool on_ground, double delta) {
    if (!_engine) return;
    if (_sound_off) _sound_fade = std::max(_sound_fade - delta / SOUND_FADE_TIME, 0.0);
    const double top = std::max(max_speed, 1e-6);
    _engine->fade = _sound_fade;
    _engine->update(forward_speed / top, _rev > 0.0 ? _rev : _throttle, on_ground, delta);
    const double ratio = clampd(std::abs(forward_speed) / top, 0.0, 1.0);
    double target = 0.0;
    if (_sliding) {
        const double pushed = (_drifting || _throttle < -0.5) ? 0.6 : 0.0;
        target = clampd(std::max(_side_speed / 10.0, pushed), 0.0, 1.0);
    }
    _squeal_level = towards(_squeal_level, target, 6.0 * delta);
    _set_loop(_tire_sound, _squeal_level * _sound_fade, -9.0, 0.92 + 0.15 * ratio);
    _set_loop(_wind_sound, ratio * ratio * _sound_fade, -16.0, 0.8 + 0.4 * ratio);
}

void ArcadeCar::_crash_check(double delta) {
    _crash_cooldown = std::max(_crash_cooldown - delta, 0.0);
    const Vec3 v = flat(ball->get_linear_velocity());
    const double change = length(_prev_velocity - v);
    _prev_velocity = v;
    if (change <= 6.0 || _crash_cooldown > 0.0 || is_spinning() || quiet) return;
    _crash_cooldown = 0.4;
    const bool crash = change > 12.0;
    _play(crash ? "crash" : "bump", 20.0 * std::log10(clampd(change / 15.0, 0.3, 1.0)));
    _rumble(0.3, clampd(change / 18.0, 0.25, 1.0), crash ? 0.3 : 0.18);
}

void ArcadeCar::_rumble(double weak, double strong, double seconds) {
    if (autopilot) return;
    const double level = std::max(weak, strong);
    const double t = now();
    if (t < _rumble_until && level < _rumble_level) return;
    _rumble_until = t + seconds;
    _rumble_level = level;
    ++_rumble_calls;
    if (!device.empty()) Controls::instance().rumble(device, weak, strong, seconds);
}

void ArcadeCar::_play(const std::string& sound, double db) {
    if (quiet || !ball) return;
    ++_one_shots;
    _last_one_shot = sound;
    if (Sfx* sfx = Sfx::instance()) sfx->play_at(sound, ball->get_global_position(), db);
}

void ArcadeCar::_play_flat(const std::string& sound, double db) {
    if (quiet) return;
    ++_one_shots;
    _last_one_shot = sound;
    if (Sfx* sfx = Sfx::instance()) sfx->play(sound, db);
}
