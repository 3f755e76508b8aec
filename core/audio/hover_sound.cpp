/*
 * Voices the hover craft's engine by steering two looping players from a smoothed speed and
 * throttle model. setup picks the random offsets and creates both voices; until it has done so,
 * update returns at once. On each update the shared engine step yields speed, gas and air time,
 * from which rpm and load are eased, and these two values set pitch and loudness of hum and jet.
 */
#include "core/audio/hover_sound.h"

#include "core/audio/sfx.h"
#include "core/audio/sound_synth.h"
#include "engine/core/rng.h"

namespace {

// The hover loops come from the sound service; without one (tools, tests) straight from the synth.
AudioStreamRef hover_loop(const std::string& name) {
    if (Sfx* sfx = Sfx::instance()) return sfx->loop_stream(name);
    static std::map<std::string, AudioStreamRef> cache;
    auto& s = cache[name];
    if (!s) s = SoundSynth::make(name);
    return s;
}

}  // namespace

HoverSound::HoverSound(std::string name) : EngineSound(std::move(name)) {}

void HoverSound::setup(bool positional, const VehicleRow&) {
    // Opponents get a slightly different fixed pitch so that several craft do not sound identical;
    // otherwise the factor stays 1.0.
    if (positional) _detune = Rng::chance().randf_range(1.0 - 2 * OPPONENT_DETUNE, 1.0 + 2 * OPPONENT_DETUNE);
    _running_time = Rng::chance().randf_range(0.0, 10.0);
    _hum = _make_voice(hover_loop("hover_hum"), positional, OPPONENT_UNIT_SIZE, OPPONENT_MAX_DB, OPPONENT_MAX_DISTANCE, "Summen");
    _jet = _make_voice(hover_loop("hover_jet"), positional, OPPONENT_UNIT_SIZE, OPPONENT_MAX_DB, OPPONENT_MAX_DISTANCE, "Duese");
}

void HoverSound::update(double speed_ratio, double throttle, bool on_ground, double delta) {
    if (!_hum || !_jet) return;
    // Below this level the voices stop, which also keeps log10(fade) further down away from zero;
    // at 0.02 it gives about -34 dB.
    if (fade < 0.02) {
        _hum->stop();
        _jet->stop();
        _hum_state.playing = _jet_state.playing = false;
        return;
    }
    double speed, gas;
    bool reversing;
    _advance_common(speed_ratio, throttle, on_ground, delta, speed, gas, reversing);
    // Half speed at full gas gives 0.425 + 0.15 = 0.575; after long enough in the air, gas lifts
    // that to 0.825.
    double target = clampd(0.85 * speed + 0.15 * gas, 0.0, 1.0);
    if (gas > 0.0 && _air_time > FREE_REV_AFTER) target = std::min(target + 0.25, 1.0);
    // Climbing from 0 to 1 takes 0.625 s, falling back about 0.91 s.
    rpm = move_toward(rpm, target, delta * (target > rpm ? 1.6 : 1.1));
    _load = move_toward(_load, gas, delta * (gas > _load ? 8.0 : 4.0));

    double level = volume_db + 20.0 * std::log10(fade);
    double wobble = 1.0 + 0.012 * std::sin(2.3 * _running_time) + 0.006 * std::sin(7.1 * _running_time);
    _set_voice(*_hum, _hum_state, 1.0, lerp(HUM_PITCH_IDLE, HUM_PITCH_TOP, rpm) * wobble * _detune,
               level + HUM_DB + lerp(-2.0, 0.0, rpm));
    // At rest without gas the jet sits at -10 - 14 - 5 = -29 dB relative to level; the square root
    // brings it up early as rpm climbs.
    _set_voice(*_jet, _jet_state, 1.0, lerp(JET_PITCH_IDLE, JET_PITCH_TOP, rpm) * _detune,
               level + JET_DB + lerp(JET_IDLE_DB, 0.0, std::sqrt(rpm)) + lerp(JET_COAST_DB, 0.0, _load));
}
