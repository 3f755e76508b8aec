// ArcadeCar: engine sound, tyre and wind loops, impact sounds and the rumble rule.
#include "core/input/controls.h"
#include "core/audio/engine_sound.h"
#include "core/audio/hover_sound.h"
#include "core/audio/sfx.h"
#include "core/roster/vehicles.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_player_3d.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>

namespace {

// Serves both the positional and the flat player type. Without an Sfx instance the player is still
// created, just without a stream. The parent owns it, and the returned pointer only refers to it.
template <class P>
P* make_loop(Node* parent, const std::string& name, const std::string& sound) {
    auto player = std::make_unique<P>(name);
    if (Sfx* sfx = Sfx::instance()) player->set_stream(sfx->loop_stream(sound));
    player->set_bus(Sfx::BUS_EFFECTS);
    return parent->add_child(std::move(player));
}

}  // namespace

void ArcadeCar::setup_engine_sound(bool positional, bool split) {
    // The engine is built once, so repeated calls do not stack players. The antigrav look must be
    // settled before, as it selects the engine and tyre sounds.
    if (_sound.engine || !car_mesh) return;
    std::unique_ptr<EngineSound> engine;
    if (_looks.antigrav) engine = std::make_unique<HoverSound>();
    else engine = std::make_unique<EngineSound>();
    // A positional car starts at -20 dB and a flat one at -10.5; a split screen takes off 3 more,
    // giving -23 and -13.5.
    engine->volume_db = (positional ? -20.0 : -10.5) - (split ? 3.0 : 0.0);
    _sound.engine = car_mesh->add_child(std::move(engine));
    _sound.engine->setup(positional, Vehicles::find(vehicle_id));

    const std::string tyre = _looks.antigrav ? "hover_slide" : "squeal";
    // Only a non-positional car gets a wind loop; for the others _sound.wind is not set here.
    if (positional) {
        auto* p = make_loop<AudioStreamPlayer3D>(car_mesh, "TireSound", tyre);
        p->set_unit_size(EngineSound::OPPONENT_UNIT_SIZE);
        p->set_max_db(EngineSound::OPPONENT_MAX_DB);
        p->set_max_distance(EngineSound::OPPONENT_MAX_DISTANCE);
        _sound.tire = p;
    } else {
        _sound.tire = make_loop<AudioStreamPlayer>(car_mesh, "TireSound", tyre);
        _sound.wind = make_loop<AudioStreamPlayer>(car_mesh, "WindSound", "wind");
    }
}

void ArcadeCar::silence_sounds(bool immediately) {
    _sound.off = true;
    if (!immediately) return;
    _sound.fade = 0.0;
    // With a zero step nothing advances in time, but the zero fade reaches the engine and the
    // loops at once instead of at the next update.
    _update_sound(false, 0.0);
}

void ArcadeCar::_update_sound(bool on_ground, double delta) {
    if (!_sound.engine) return;
    if (_sound.off) _sound.fade = std::max(_sound.fade - delta / SOUND_FADE_TIME, 0.0);
    // Keeps the speed ratios finite when the maximum speed is zero.
    const double top = std::max(max_speed, 1e-6);
    _sound.engine->fade = _sound.fade;
    _sound.engine->update(forward_speed / top, _drive.rev > 0.0 ? _drive.rev : _drive.throttle, on_ground, delta);
    const double ratio = clampd(std::abs(forward_speed) / top, 0.0, 1.0);
    double target = 0.0;
    if (_looks.sliding) {
        // Holding the drift or braking hard guarantees at least 0.6 while sliding: a side speed of
        // 3 alone would give 0.3, while 8 gives 0.8 either way.
        const double pushed = (_drive.drift_held || _drive.throttle < -0.5) ? 0.6 : 0.0;
        target = clampd(std::max(_looks.side_speed / 10.0, pushed), 0.0, 1.0);
    }
    _sound.move_squeal(target, delta);
    CarSound::set_loop(_sound.tire, _sound.squeal_level * _sound.fade, -9.0, 0.92 + 0.15 * ratio);
    // Squaring keeps the wind low at moderate speed: half of the top speed gives a quarter of the
    // level.
    CarSound::set_loop(_sound.wind, ratio * ratio * _sound.fade, -16.0, 0.8 + 0.4 * ratio);
}

void ArcadeCar::_crash_check(double delta) {
    _sound.crash_cooldown = std::max(_sound.crash_cooldown - delta, 0.0);
    // Needs an existing ball. Vertical speed is left out, so a landing alone does not count as an
    // impact, while a sharp change of direction does.
    const Vec3 v = flat(ball->get_linear_velocity());
    const double change = length(_sound.prev_velocity - v);
    // Stored before the early return, so each call compares with the one before it, even during
    // the cooldown.
    _sound.prev_velocity = v;
    if (change <= 6.0 || _sound.crash_cooldown > 0.0 || is_spinning() || quiet) return;
    _sound.crash_cooldown = 0.4;
    const bool crash = change > 12.0;
    // A change of 15 or more plays at 0 dB and 7.5 at about -6 dB. Above 12 it is a crash, from
    // just over 6 up to 12 a bump.
    _play(crash ? "crash" : "bump", 20.0 * std::log10(clampd(change / 15.0, 0.3, 1.0)));
    _rumble(0.3, clampd(change / 18.0, 0.25, 1.0), crash ? 0.3 : 0.18);
}

void ArcadeCar::_rumble(double weak, double strong, double seconds) {
    if (autopilot) return;
    // take_rumble decides by the stronger of the two motors whether this rumble may start; a
    // refused one is dropped, not queued.
    if (!_sound.take_rumble(now(), std::max(weak, strong), seconds)) return;
    if (!device.empty()) Controls::instance().rumble(device, weak, strong, seconds);
}

void ArcadeCar::_play(const std::string& sound, double db) {
    if (quiet || !ball) return;
    // Counted even when there is no Sfx instance to play it, but not for a quiet car.
    _sound.count_one_shot(sound);
    if (Sfx* sfx = Sfx::instance()) sfx->play_at(sound, ball->get_global_position(), db);
}

void ArcadeCar::_play_flat(const std::string& sound, double db) {
    if (quiet) return;
    _sound.count_one_shot(sound);
    if (Sfx* sfx = Sfx::instance()) sfx->play(sound, db);
}
