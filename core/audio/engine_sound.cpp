/*
 * Turns a car's speed ratio, throttle and ground contact into levels and pitches for a few looping
 * players that are children of the node. setup picks a recording set, fills the shared clip caches
 * and creates one voice per layer, plus a coast voice for a named set. Each update then smooths
 * the speed, derives gear, target rpm and load, moves rpm and load towards their targets, and
 * picks the two neighbouring layers to blend. _set_voice is the one path by which update starts,
 * stops and tunes a voice. setup appends its voices without clearing old ones, so it belongs once
 * per object, before the first update.
 */
#include "core/audio/engine_sound.h"

#include "core/audio/sound_synth.h"
#include "core/audio/svf.h"
#include "engine/audio/audio_loader.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_player_3d.h"
#include "engine/core/rng.h"
#include "engine/core/stable_hash.h"
#include "engine/io/assets.h"

#include <cmath>

namespace {

// The argument must be above zero. The callers ensure this: weights under 0.03 and fades under
// 0.02 return earlier, so the lowest results are about -30.5 and -34 dB.
double db(double linear) { return 20.0 * std::log10(linear); }
// Equal ends give 0 instead of a division by zero. The result is not clamped, so callers do that.
double inverse_lerp(double a, double b, double x) { return b != a ? (x - a) / (b - a) : 0.0; }

std::string file_path(const std::string& name) {
    std::string s = EngineSound::FOLDER;
    s.replace(s.find("%s"), 2, name);
    return s;
}

// Layer clips per recording set ("" = the generic set) and coast clips, for the whole run.
std::map<std::string, std::vector<std::shared_ptr<const AudioClip>>>& layer_cache() {
    static std::map<std::string, std::vector<std::shared_ptr<const AudioClip>>> c;
    return c;
}
std::map<std::string, std::shared_ptr<const AudioClip>>& coast_cache() {
    static std::map<std::string, std::shared_ptr<const AudioClip>> c;
    return c;
}

// The file if the game ships it (made seamless), else the synthesised loop.
std::shared_ptr<const AudioClip> engine_clip(const std::string& file, const std::string& set, double hz, int layer, bool coast) {
    // An empty path, or a loaded stream that is not an AudioClip, falls through to synthesis, so a
    // caller gets a loop either way.
    std::string path = Assets::resolve(file_path(file));
    if (!path.empty()) {
        if (auto clip = std::dynamic_pointer_cast<const AudioClip>(AudioLoader::load(path))) return EngineSound::_seamless_loop(*clip);
    }
    return EngineSound::_synth_layer(set, hz, layer, coast);
}

}  // namespace

const std::vector<std::string> EngineSound::FILES = {"loop_0", "loop_1_0", "loop_2_0", "loop_3_0", "loop_4_0", "loop_5_0"};
// Runs parallel to FILES by index and must rise, because update searches for the layer pair by
// ascending tone.
const std::vector<double> EngineSound::FILE_HZ = {43.6, 61.5, 65.7, 68.8, 72.7, 76.4};

// Each row gives files, their tones in rising order, the tone range for rpm 0 to 1, then the coast
// file and its tone. setup builds a layer's file name from the key and its index, as in "boxer_1",
// so names have to keep that pattern.
const std::map<std::string, EngineSound::Recording> EngineSound::RECORDINGS = {
    {"boxer", {{"boxer_0", "boxer_1", "boxer_2"}, {39.5, 60.0, 115.0}, 39.5, 119.0, "boxer_coast", 46.0}},
    {"honda", {{"honda_0", "honda_1", "honda_2"}, {38.0, 66.0, 121.0}, 38.0, 132.0, "honda_coast", 61.5}},
    {"motorcycle", {{"motorcycle_0", "motorcycle_1", "motorcycle_2"}, {38.0, 66.0, 121.0}, 38.0, 125.0, "motorcycle_coast", 96.0}},
    {"diesel", {{"diesel_0", "diesel_1"}, {60.0, 64.0}, 56.0, 103.0, "diesel_coast", 60.0}},
};

EngineSound::EngineSound(std::string name) : Node3D(std::move(name)) {}
EngineSound::~EngineSound() = default;

// ---- clips ----

std::shared_ptr<AudioClip> EngineSound::_seamless_loop(const AudioClip& clip) {
    auto copy = clip.duplicate();
    copy->set_loop_mode(AudioClip::LoopMode::FORWARD);
    copy->set_loop_begin(0);
    if (clip.get_format() != AudioClip::Format::BITS_16) {
        copy->set_loop_end(copy->get_frame_count());
        return copy;
    }
    int channels = clip.get_channels();
    int64_t frames = int64_t(clip.get_data().size()) / (2 * channels);
    // At 44,100 Hz a one-second clip gives min(1764, 11025) = 1764 fade frames and a loop of
    // 42,336. Very short clips can give a fade of 0, and the blend loop below is then skipped.
    int64_t fade = std::min<int64_t>(int64_t(clip.get_mix_rate() * 0.04), frames / 4);
    int64_t length = frames - fade;
    const auto& src = clip.get_data();
    std::vector<uint8_t> out(src.begin(), src.begin() + long(length * 2 * channels));
    // Reads one sample as little-endian bytes. The cast to int16_t restores the sign after the two
    // halves are joined unsigned.
    auto at = [&](int64_t frame, int ch) {
        size_t i = size_t((frame * channels + ch) * 2);
        return double(int16_t(uint16_t(src[i]) | uint16_t(src[i + 1]) << 8));
    };
    // The cut-off tail is blended into the head. Frame 0 becomes exactly the source frame at
    // `length`, which followed the last kept frame in the recording, so the jump back continues
    // the wave; by the end of the fade the head is nearly pure again.
    for (int64_t i = 0; i < fade; ++i) {
        double w = double(i) / double(fade);
        for (int ch = 0; ch < channels; ++ch) {
            int v = int(at(i, ch) * w + at(length + i, ch) * (1.0 - w));
            size_t o = size_t((i * channels + ch) * 2);
            uint16_t u = uint16_t(int16_t(std::clamp(v, -32768, 32767)));
            out[o] = uint8_t(u & 0xff);
            out[o + 1] = uint8_t(u >> 8);
        }
    }
    copy->set_data(std::move(out));
    copy->set_loop_end(length);
    return copy;
}

std::shared_ptr<AudioClip> EngineSound::_synth_layer(const std::string& set, double hz, int layer, bool coast) {
    // Character of each set: harmonic weights of the firing tone, a half-rate lump (uneven
    // firing), how sharp each firing pulse is, and how much intake/exhaust noise rides on it.
    struct Character {
        std::vector<double> harmonics;
        double lump, pulse, noise, noise_hz, jitter;
    };
    Character c;
    if (set == "boxer")
        c = {{1.0, 0.55, 0.5, 0.25, 0.2, 0.1, 0.08}, 0.55, 5.0, 0.35, 900.0, 0.10};
    else if (set == "honda")
        c = {{0.8, 1.0, 0.45, 0.6, 0.3, 0.25, 0.15, 0.12}, 0.1, 3.0, 0.25, 2200.0, 0.04};
    else if (set == "motorcycle")
        c = {{1.0, 0.8, 0.7, 0.6, 0.5, 0.45, 0.35, 0.3, 0.25}, 0.3, 9.0, 0.5, 1600.0, 0.07};
    else if (set == "diesel")
        c = {{1.0, 0.7, 0.35, 0.2, 0.1}, 0.2, 12.0, 0.8, 2800.0, 0.12};
    else  // the generic set: a small buzzy kart engine
        c = {{1.0, 0.35, 0.7, 0.2, 0.45, 0.12, 0.25}, 0.15, 6.0, 0.3, 1800.0, 0.06};
    // The fundamental keeps its weight, while harmonic index 1 is scaled by 0.35, index 2 by 0.175
    // and so on.
    if (coast) {
        // Off the throttle: the upper harmonics fall away and the exhaust burbles.
        for (size_t h = 1; h < c.harmonics.size(); ++h) c.harmonics[h] *= 0.35 / double(h);
        c.noise *= 1.6;
        c.jitter *= 2.5;
        c.pulse *= 0.6;
    }
    // The seed depends on set, coast flag and layer alone, so a given loop gets the same random
    // sequence each time it is built.
    Rng rng(stable_hash(set + (coast ? "_coast" : "_") + std::to_string(layer)));
    Svf svf(c.noise_hz, 0.7);
    const double R = SoundSynth::RATE;
    std::vector<double> b(size_t(SoundSynth::samples(1.5) + SoundSynth::FADE), 0.0);
    double phase = 0.0, cycles = 0.0, amp = 1.0, target = 1.0;
    std::vector<double> offsets(c.harmonics.size());
    for (double& o : offsets) o = rng.randf();
    for (size_t i = 0; i < b.size(); ++i) {
        // `phase` runs from 0 to 1 within one firing and `cycles` counts finished firings. Their
        // sum grows without jumps, which keeps the sines below continuous across firings.
        phase += hz / R;
        if (phase >= 1.0) {
            phase -= 1.0;
            cycles += 1.0;
            // Each firing a little different; every other one weaker for the lump.
            target = (1.0 + c.jitter * rng.randf_range(-1.0, 1.0)) * (std::fmod(cycles, 2.0) < 1.0 ? 1.0 : 1.0 - c.lump * 0.5);
            if (coast && rng.randf() < 0.04) target *= 1.8;  // an occasional pop on the overrun
        }
        // The amplitude glides to the new firing's target over some samples; setting it at once
        // would put a step, and so a click, into the wave.
        amp += (target - amp) * 0.08;
        double total = cycles + phase;
        double tone = 0.0;
        for (size_t h = 0; h < c.harmonics.size(); ++h) tone += c.harmonics[h] * std::sin(TAU * (double(h + 1) * total + offsets[h]));
        // Runs at half the firing rate, so it repeats every two firings, in step with the strong
        // and weak alternation above.
        tone += c.lump * 0.6 * std::sin(TAU * 0.5 * total);
        double pulse = std::exp(-phase * c.pulse);
        double noise = svf.process(rng.randf_range(-1.0, 1.0)) * (0.25 + pulse);
        b[i] = (tone * (0.6 + 0.4 * pulse) + c.noise * 3.0 * noise) * amp;
    }
    return SoundSynth::finish(b, true);
}

// ---- gearbox ----

int EngineSound::next_gear(int gear, int gears, double speed) {
    // With 5 gears, gear 2 shifts up at speed 0.6, but gear 3 drops back only below 0.576 (x under
    // 2.88). The gap stops a speed hovering at the boundary from flipping gears. Speed 1.0 gives x
    // = 5, which the min holds at gear 4.
    double x = speed * gears;
    if (x >= gear + 1) return std::min(int(x), gears - 1);
    if (x < gear - SHIFT_HYSTERESIS) return int(x);
    return gear;
}

double EngineSound::gearbox_target(int gear, int gears, double speed, bool reversing) {
    if (reversing) return REVERSE_MAX_RPM * clampd(speed / REVERSE_FULL_SPEED, 0.0, 1.0);
    double within = clampd(speed * gears - gear, 0.0, 1.0);
    if (gear == 0) return within;
    // The rpm just after an upshift rises with the gear: with 5 gears, gear 1 starts at 0.38, gear
    // 2 at 0.46 and gear 4 at 0.62. The max avoids dividing by zero with two gears.
    double floor = lerp(SHIFT_RPM_LOW, SHIFT_RPM_HIGH, double(gear - 1) / std::max(gears - 2, 1));
    return lerp(floor, 1.0, within);
}

// ---- players ----

void EngineSound::Voice::set(double level_db, double pitch_scale) {
    if (plain) {
        plain->set_volume_db(level_db);
        plain->set_pitch_scale(pitch_scale);
    } else if (positional) {
        positional->set_volume_db(level_db);
        positional->set_pitch_scale(pitch_scale);
    }
}

bool EngineSound::Voice::is_playing() const { return plain ? plain->is_playing() : positional && positional->is_playing(); }

void EngineSound::Voice::play_random() {
    const AudioStreamRef& s = plain ? plain->get_stream() : positional ? positional->get_stream() : AudioStreamRef();
    if (!s) return;
    // Voices that share a cached clip start at different places, so they do not run in step.
    double at = Rng::chance().randf_range(0.0, s->get_length());
    if (plain) plain->play(at);
    else positional->play(at);
}

void EngineSound::Voice::stop() {
    if (plain) plain->stop();
    if (positional) positional->stop();
}

EngineSound::Voice EngineSound::_make_voice(const AudioStreamRef& stream, bool positional, double unit_size, double max_db,
                                            double max_distance, const std::string& name) {
    Voice v;
    if (positional) {
        auto p = std::make_unique<AudioStreamPlayer3D>(name);
        p->set_stream(stream);
        p->set_bus("Motoren");
        p->set_unit_size(unit_size);
        p->set_max_db(max_db);
        p->set_max_distance(max_distance);
        // The node owns the player through add_child; the voice keeps just a raw pointer, valid as
        // long as that child lives.
        v.positional = add_child(std::move(p));
    } else {
        auto p = std::make_unique<AudioStreamPlayer>(name);
        p->set_stream(stream);
        p->set_bus("Motoren");
        v.plain = add_child(std::move(p));
    }
    return v;
}

void EngineSound::_set_voice(Voice& v, PlayerState& state, double weight, double ratio, double level_db) {
    // Near-silent voices are stopped rather than played quietly. The state then keeps its last
    // level and pitch, so check `playing` before reading them.
    if (weight < 0.03) {
        if (v.is_playing()) v.stop();
        state.playing = false;
        return;
    }
    state.playing = true;
    state.level_db = level_db + db(weight);
    state.pitch = clampd(ratio, 0.3, 3.0);
    // Level and pitch are set before a stopped voice starts, so it does not begin with stale
    // values.
    v.set(state.level_db, state.pitch);
    if (!v.is_playing()) v.play_random();
}

void EngineSound::_stop_all() {
    for (size_t i = 0; i < _layers.size(); ++i) {
        _layers[i].stop();
        _layer_state[i].playing = false;
    }
    if (_coast) _coast->stop();
    _coast_state.playing = false;
}

// ---- setup and update ----

void EngineSound::setup(bool positional, const VehicleRow& vehicle) {
    pitch = vehicle.engine_or();
    gears = std::max(1, vehicle.gears_or());
    _response = vehicle.engine_response_or();
    _mix_db = vehicle.engine_mix_db_or();
    std::string id = vehicle.engine_recording.value_or("");
    // Positional cars are detuned by up to 2.5 percent either way, so cars with the same engine do
    // not sound identical.
    if (positional) pitch *= Rng::chance().randf_range(1.0 - OPPONENT_DETUNE, 1.0 + OPPONENT_DETUNE);
    _running_time = Rng::chance().randf_range(0.0, 10.0);

    const double unit = 4.0, max_db = -12.0, max_distance = 68.0;
    auto rec = RECORDINGS.find(id);
    // An unknown or empty id uses the generic set, which has no coast voice; its empty
    // `_recording` is also the key into the layer cache.
    if (rec != RECORDINGS.end()) {
        _recording = id;
        _base_hz = rec->second.base_hz;
        _range_low = rec->second.range_low;
        _range_high = rec->second.range_high;
        _coast_hz = rec->second.coast_hz;
        auto& coast = coast_cache()[id];
        if (!coast) coast = engine_clip(rec->second.coast_file, id, _coast_hz, 0, true);
        _coast = _make_voice(coast, positional, unit, max_db, max_distance, "Schub");
    } else {
        _recording.clear();
        _base_hz = FILE_HZ;
        _range_low = IDLE_HZ;
        _range_high = TOP_HZ;
    }
    auto& clips = layer_cache()[_recording];
    // The first car with a set loads or synthesises its clips; later cars reuse them with their
    // own players.
    if (clips.empty()) {
        for (size_t i = 0; i < _base_hz.size(); ++i) {
            std::string file = _recording.empty() ? FILES[i] : _recording + "_" + std::to_string(i);
            clips.push_back(engine_clip(file, _recording, _base_hz[i], int(i), false));
        }
    }
    for (size_t i = 0; i < clips.size(); ++i) _layers.push_back(_make_voice(clips[i], positional, unit, max_db, max_distance, "Lage"));
    _layer_state.assign(_layers.size(), PlayerState());
}

void EngineSound::_advance_common(double speed_ratio, double throttle, bool on_ground, double delta, double& speed, double& gas,
                                  bool& reversing) {
    reversing = speed_ratio < -0.02;
    speed = clampd(std::abs(speed_ratio), 0.0, 1.0);
    // In reverse a negative throttle counts as gas, and a positive one as none.
    gas = clampd(reversing ? -throttle : throttle, 0.0, 1.0);
    // The dead zone yields an exact 0.0, which update compares against to detect a lifted
    // throttle.
    if (gas < 0.05) gas = 0.0;
    _air_time = on_ground ? 0.0 : _air_time + delta;
    _running_time += delta;
}

void EngineSound::update(double speed_ratio, double throttle, bool on_ground, double delta) {
    // While faded out, rpm, load, gear and timers stand still; they resume from their old values
    // once `fade` rises again.
    if (fade < 0.02) {
        _stop_all();
        return;
    }
    double speed, gas;
    bool reversing;
    _advance_common(speed_ratio, throttle, on_ground, delta, speed, gas, reversing);

    // Seeding with the first speed keeps a car that starts out moving from showing a false burst
    // of acceleration.
    if (!_smoothed_speed) _smoothed_speed = speed;
    double previous = *_smoothed_speed;
    // The exponential factor makes the smoothing nearly independent of frame rate; at 60 updates a
    // second it is about 0.14.
    double smoothed = lerp(previous, speed, 1.0 - std::exp(-9.0 * delta));
    double accel = (smoothed - previous) / std::max(delta, 0.001);
    _smoothed_accel = lerp(_smoothed_accel, accel, 1.0 - std::exp(-5.0 * delta));
    _smoothed_speed = smoothed;
    speed = smoothed;

    _driving_mix = smoothstep(0.025, 0.115, speed);

    double accelerating = smoothstep(0.015, 0.24, _smoothed_accel);
    // Load needs both gas and real acceleration, so full throttle at a steady top speed counts as
    // unloaded. Standstill and a long enough jump have their own terms, since the road speed says
    // nothing about load there.
    double driven = on_ground ? accelerating * smoothstep(0.02, 0.35, gas) : 0.0;
    double standing = on_ground ? gas * (1.0 - smoothstep(0.004, 0.018, speed)) : 0.0;
    double free_rev = _air_time > FREE_REV_AFTER ? gas : 0.0;
    double load_target = std::max({driven, standing, free_rev});

    int gear = reversing ? 0 : next_gear(_gear, gears, speed);
    // Must run before `_gear` is overwritten. Downshifts, and upshifts in the air or without load,
    // leave the level undipped.
    if (gear > _gear && on_ground && load_target > 0.08) _shift_timer = SHIFT_TIME;
    _gear = gear;

    double target = gearbox_target(_gear, gears, speed, reversing);
    target = std::max(target, STAND_REV_RPM * standing);
    target = lerp(target, 1.0, free_rev);
    if (gas == 0.0) target *= lerp(0.85, 1.0, _driving_mix);

    // During a shift rpm moves fast enough to land before the timer ends: going from gear 0 to 1
    // of 5 drops the target from 1 to 0.38, about 0.09 s at a response of 1, against a shift time
    // of 0.12 s.
    double rate = _shift_timer > 0.0 ? SHIFT_FALL : target > rpm ? 2.5 : 1.8;
    rpm = move_toward(rpm, target, delta * rate * _response);
    _shift_timer = std::max(0.0, _shift_timer - delta);
    // Load builds fully in about 0.14 s but takes about 0.36 s to fade after lifting off.
    _load = move_toward(_load, load_target, delta * (load_target > _load ? 7.0 : 2.8));

    // Applying to the players.
    double base_tone = lerp(_range_low, _range_high, rpm);
    double playback = base_tone, choice = base_tone;
    if (!_recording.empty() && _base_hz.size() > 1) {
        // While driving, recorded sets are pulled up to at least their second tone, which takes
        // the idle layer out of the blend. Boxer at rpm 0.5, fully driving: base_tone is 79.25,
        // drive and playback are 88.3, so layers 1 and 2 are chosen.
        double drive = lerp(_base_hz[1], _range_high, lerp(0.08, 0.88, rpm));
        playback = lerp(base_tone, drive, _driving_mix);
        choice = lerp(playback, std::max(playback, _base_hz[1]), _driving_mix);
    }
    size_t n = _layers.size();
    size_t lower = 0;
    double blend = 0.0;
    if (n >= 2) {
        while (lower < n - 2 && _base_hz[lower + 1] <= choice) ++lower;
        // The clamp covers tones outside the recorded range: the generic set at 92 Hz gives a
        // blend of 1 and plays its 76.4 Hz layer alone, about 1.2 times faster.
        blend = clampd(inverse_lerp(_base_hz[lower], _base_hz[lower + 1], choice), 0.0, 1.0);
        // While driving, the crossfade narrows to the middle of the gap, so two recordings overlap
        // over a shorter span of tones.
        if (_coast) blend = lerp(blend, smoothstep(0.27, 0.73, blend), _driving_mix);
    }
    double idle_share = (1.0 - _driving_mix) * (1.0 - clampd(rpm / 0.25, 0.0, 1.0));
    // The two sines add up to at most 1.5, so the idle wobble stays within 1.8 percent; it is gone
    // once rpm reaches 0.25 or the car is fully driving.
    double pitch_factor =
        pitch * (1.0 + IDLE_WOBBLE * idle_share * (std::sin(5.1 * _running_time) + 0.5 * std::sin(12.7 * _running_time)));
    double base_level = volume_db + _mix_db + db(fade);
    // Without load at rpm 0 a layer sits 10 dB below the base level. The shift sine is zero at
    // both ends of the timer and deepest, -3.5 dB, halfway.
    double layer_level = base_level + lerp(OFF_THROTTLE_DB, 0.0, _load) + lerp(RPM_QUIET_DB, 0.0, std::sqrt(rpm)) +
                         SHIFT_DB * std::sin(PI * _shift_timer / SHIFT_TIME);
    double powered = 1.0;
    if (_coast) {
        layer_level += 4.0 - 2.0 * (1.0 - _load) - 1.5 * _load * _driving_mix;
        // Fully driving without load gives a share of 1, coast loop alone; full load leaves 0.08.
        // At standstill the share is 0. The weights change from equal-power curves to plain
        // shares, summing to 1, as the car gets moving.
        double share = _driving_mix * (1.0 - 0.92 * _load);
        double coast_weight = lerp(std::sin(share * PI / 2), share, _driving_mix);
        _set_voice(*_coast, _coast_state, coast_weight, base_tone * pitch_factor / _coast_hz, base_level + 0.5);
        powered = lerp(std::cos(share * PI / 2), 1.0 - share, _driving_mix);
    }
    for (size_t i = 0; i < n; ++i) {
        double w = 0.0;
        if (n == 1) w = 1.0;
        else if (i == lower) w = std::cos(blend * PI / 2);
        else if (i == lower + 1) w = std::sin(blend * PI / 2);
        // Dividing by each layer's own tone makes both sound at the same pitch: for a playback of
        // 88.3, boxer layers 1 and 2 run at about 1.47 and 0.77. Layers outside the pair have
        // weight 0 and are stopped here.
        _set_voice(_layers[i], _layer_state[i], w * powered, playback * pitch_factor / _base_hz[i], layer_level);
    }
}
