/*
 * Turns calls from the game into commands collected in `_commands`, which `flush` hands to the
 * mixer; `poll` reads the mixer's events back and frees voice slots and retired effects. A bus has
 * two numbers: its index in `_buses`, which shifts as buses come and go, and its mixer slot, which
 * stays the same for its lifetime. The mixer gets raw pointers to streams and effect instances, so
 * their owners here hold on to them until an event says it is done. Voice parameters are stored at
 * once but sent in `flush`, and then only if the result differs from what was last sent.
 */
#include "engine/audio/audio_server.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Amplitude, not power: -20 dB gives 0.1 and 0 dB gives 1.
double db_to_linear(double db) { return std::pow(10.0, db / 20.0); }

// An id holds the slot plus one in its low half and the generation in its high half: slot 4 in
// generation 2 is 0x0000000200000005. A low half of 0 wraps to 0xffffffff here, which the range
// check in `find` rejects.
uint32_t id_slot(AudioServer::VoiceId id) { return uint32_t(id & 0xffffffffu) - 1u; }
uint32_t id_generation(AudioServer::VoiceId id) { return uint32_t(id >> 32); }

}  // namespace

AudioServer& AudioServer::singleton() {
    static AudioServer server;
    return server;
}

AudioServer::AudioServer() : _mixer(MIX_RATE) {
    // One entry per mixer voice, so an index in `_voices` is also the slot number in commands and
    // events.
    _voices.resize(AudioMixer::MAX_VOICES);
    BusInfo master;
    master.name = "Master";
    master.slot = 0;
    _buses.push_back(std::move(master));
    // Pushed from high to low, so that `back()` hands out slot 1 first; slot 0 belongs to Master.
    for (int s = AudioMixer::MAX_BUSES - 1; s >= 1; --s) _free_bus_slots.push_back(s);
    _commands.reserve(256);
}

// The device has to close before the members are destroyed: `_voices`, `_buses` and `_retiring`
// own what the mixer points to, and they are declared after `_device`, so they would go first.
AudioServer::~AudioServer() { shutdown(); }

void AudioServer::init(bool force_null) {
    if (_device.is_open()) return;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (force_null || (driver && std::strcmp(driver, "dummy") == 0)) return;
    // Hands over the changes made so far, so the mixer has them before the device starts to use
    // it.
    flush();
    _device.open(&_mixer, MIX_RATE);
}

void AudioServer::shutdown() { _device.close(); }

// ---- buses ----

int AudioServer::get_bus_index(const std::string& name) const {
    for (size_t i = 0; i < _buses.size(); ++i)
        if (_buses[i].name == name) return int(i);
    return -1;
}

std::string AudioServer::get_bus_name(int i) const { return i >= 0 && i < get_bus_count() ? _buses[size_t(i)].name : ""; }

void AudioServer::add_bus(int at) {
    if (_free_bus_slots.empty()) {
        std::fprintf(stderr, "Audio: no more than %d buses\n", AudioMixer::MAX_BUSES);
        return;
    }
    BusInfo b;
    b.slot = _free_bus_slots.back();
    _free_bus_slots.pop_back();
    b.send = "Master";
    // Index 0 stays with Master, so 0, a negative value or one past the end appends. With three
    // buses, `at` = 1 inserts at 1 and moves the old 1 and 2 to 2 and 3.
    int index = at < 1 || at > get_bus_count() ? get_bus_count() : at;
    // A unique default name, as a fresh bus gets in most mixers.
    for (int n = index;; ++n) {
        std::string name = "Bus " + std::to_string(n);
        if (get_bus_index(name) < 0) {
            b.name = name;
            break;
        }
    }
    _buses.insert(_buses.begin() + index, std::move(b));
    // Every bus is sent again, as the insertion shifts indices and the new name may be one that an
    // existing send was waiting for.
    for (int i = 0; i < get_bus_count(); ++i) send_bus(i);
    send_chain(index);
    send_order();
}

void AudioServer::remove_bus(int index) {
    if (index < 1 || index >= get_bus_count()) return;
    BusInfo& b = _buses[size_t(index)];
    for (auto& e : b.effects) {
        AudioEffectInstance* raw = e.instance.get();
        // The mixer may still be running this instance, so it is parked under its raw pointer
        // until the EFFECT_RETIRED event lets `poll` destroy it.
        _retiring[raw] = std::move(e.instance);
    }
    b.effects.clear();
    // Sent while the bus is still in the list, because `send_chain` looks it up by index; with the
    // effects cleared it sends an empty chain.
    send_chain(index);
    AudioMixer::Command c;
    c.type = AudioMixer::Command::Type::BUS_SET;
    c.slot = b.slot;
    c.flag = false;
    _commands.push_back(c);
    // Read `b.slot` before the erase below, which leaves `b` referring to another bus or to
    // nothing. The next `add_bus` may take this slot at once: its commands queue up behind the one
    // that switches the slot off.
    _free_bus_slots.push_back(b.slot);
    _buses.erase(_buses.begin() + index);
    for (int i = 0; i < get_bus_count(); ++i) send_bus(i);
    send_order();
}

void AudioServer::set_bus_name(int i, const std::string& name) {
    if (i < 0 || i >= get_bus_count()) return;
    _buses[size_t(i)].name = name;
    // Sends are stored by name, so a rename can connect or cut off any other bus.
    for (int k = 0; k < get_bus_count(); ++k) send_bus(k);
}

double AudioServer::get_bus_volume_db(int i) const { return i >= 0 && i < get_bus_count() ? _buses[size_t(i)].volume_db : 0.0; }
void AudioServer::set_bus_volume_db(int i, double db) {
    // An infinite or NaN volume is ignored and the old one stays, which keeps such values out of
    // the bus gain.
    if (i < 0 || i >= get_bus_count() || !std::isfinite(db)) return;
    _buses[size_t(i)].volume_db = db;
    send_bus(i);
}
bool AudioServer::is_bus_mute(int i) const { return i >= 0 && i < get_bus_count() && _buses[size_t(i)].mute; }
void AudioServer::set_bus_mute(int i, bool mute) {
    if (i < 0 || i >= get_bus_count()) return;
    _buses[size_t(i)].mute = mute;
    send_bus(i);
}
std::string AudioServer::get_bus_send(int i) const { return i >= 0 && i < get_bus_count() ? _buses[size_t(i)].send : ""; }
void AudioServer::set_bus_send(int i, const std::string& bus) {
    if (i < 1 || i >= get_bus_count()) return;
    // Stored as given even if no bus has that name yet; `send_bus` uses Master until a valid one
    // appears.
    _buses[size_t(i)].send = bus;
    send_bus(i);
}

int AudioServer::get_bus_effect_count(int i) const { return i >= 0 && i < get_bus_count() ? int(_buses[size_t(i)].effects.size()) : 0; }
std::shared_ptr<AudioEffect> AudioServer::get_bus_effect(int i, int e) const {
    if (e < 0 || e >= get_bus_effect_count(i)) return nullptr;
    return _buses[size_t(i)].effects[size_t(e)].effect;
}

void AudioServer::add_bus_effect(int i, std::shared_ptr<AudioEffect> effect, int at) {
    if (i < 0 || i >= get_bus_count() || !effect) return;
    auto& fx = _buses[size_t(i)].effects;
    if (int(fx.size()) >= AudioMixer::MAX_EFFECTS) {
        std::fprintf(stderr, "Audio: no more than %d effects on a bus\n", AudioMixer::MAX_EFFECTS);
        return;
    }
    EffectSlot s;
    s.instance = effect->instantiate(MIX_RATE);
    // The version at creation is noted, so `flush` sends parameters only once the effect has
    // changed after this point.
    s.version = effect->get_version();
    s.effect = std::move(effect);
    // A negative or too large position appends to the chain.
    int pos = at < 0 || at > int(fx.size()) ? int(fx.size()) : at;
    fx.insert(fx.begin() + pos, std::move(s));
    send_chain(i);
}

void AudioServer::remove_bus_effect(int i, int e) {
    // A bad bus index is caught here too, since its effect count is 0.
    if (e < 0 || e >= get_bus_effect_count(i)) return;
    auto& fx = _buses[size_t(i)].effects;
    AudioEffectInstance* raw = fx[size_t(e)].instance.get();
    _retiring[raw] = std::move(fx[size_t(e)].instance);
    fx.erase(fx.begin() + e);
    send_chain(i);
}

int AudioServer::resolve_bus_slot(const std::string& name) const {
    int i = get_bus_index(name);
    // An unknown bus name falls back to slot 0, Master, so the voice is still heard.
    return i < 0 ? 0 : _buses[size_t(i)].slot;
}

void AudioServer::send_bus(int i) {
    const BusInfo& b = _buses[size_t(i)];
    AudioMixer::Command c;
    c.type = AudioMixer::Command::Type::BUS_SET;
    c.slot = b.slot;
    c.flag = true;
    c.mute = b.mute;
    c.gain_l = float(db_to_linear(b.volume_db));
    if (i == 0) {
        c.bus = -1;
    } else {
        int target = get_bus_index(b.send);
        // A send has to point to a lower index, which rules out loops. With Master, A and B, B may
        // send to A (1 < 2), but A sending to B (2 < 1 fails), to itself or to a missing name goes
        // to Master.
        c.bus = target >= 0 && target < i ? _buses[size_t(target)].slot : _buses[0].slot;
    }
    _commands.push_back(c);
}

void AudioServer::send_chain(int i) {
    const BusInfo& b = _buses[size_t(i)];
    AudioMixer::Command c;
    c.type = AudioMixer::Command::Type::BUS_CHAIN;
    c.slot = b.slot;
    c.count = int(b.effects.size());
    // Sends the whole chain each time rather than a difference; the count fits because
    // `add_bus_effect` stops at MAX_EFFECTS.
    for (int k = 0; k < c.count; ++k) c.chain[k] = b.effects[size_t(k)].instance.get();
    _commands.push_back(c);
}

void AudioServer::send_order() {
    // Children before the buses they send to: later buses first, Master last.
    AudioMixer::Command c;
    c.type = AudioMixer::Command::Type::BUS_ORDER;
    c.count = get_bus_count();
    for (int k = 0; k < c.count; ++k) c.order[k] = _buses[size_t(c.count - 1 - k)].slot;
    _commands.push_back(c);
}

// ---- voices ----

AudioServer::VoiceSlot* AudioServer::find(VoiceId id) {
    if (id == 0) return nullptr;
    uint32_t s = id_slot(id);
    if (s >= _voices.size()) return nullptr;
    VoiceSlot& v = _voices[s];
    // An old id fails on the generation once its slot is reused. A stopping voice counts as gone
    // for the game, although its slot stays taken until the mixer reports back.
    return v.used && !v.stopping && v.generation == id_generation(id) ? &v : nullptr;
}

const AudioServer::VoiceSlot* AudioServer::find(VoiceId id) const { return const_cast<AudioServer*>(this)->find(id); }

AudioServer::VoiceId AudioServer::play(AudioStreamRef stream, const VoiceParams& params, double from_seconds) {
    if (!stream || stream->view().frames <= 0) return 0;
    for (size_t s = 0; s < _voices.size(); ++s) {
        VoiceSlot& v = _voices[s];
        if (v.used) continue;
        v.used = true;
        v.stopping = false;
        ++v.generation;
        // The new generation makes ids and events of the slot's previous voice stale; on
        // wrap-around 0 is skipped.
        if (v.generation == 0) v.generation = 1;
        v.stream = std::move(stream);
        v.params = params;
        v.on_finished = nullptr;
        float l, r;
        compute_gains(params, l, r);
        AudioMixer::Command c;
        c.type = AudioMixer::Command::Type::VOICE_START;
        c.slot = int(s);
        c.generation = v.generation;
        // The command carries a bare pointer; the reference in `v.stream` keeps the stream alive
        // until `poll` releases the slot.
        c.stream = v.stream.get();
        c.bus = resolve_bus_slot(params.bus);
        c.pitch = std::clamp(params.pitch_scale, 0.01, 16.0);
        c.flag = params.paused;
        c.gain_l = l;
        c.gain_r = r;
        // The start is given in frames of the stream's own rate, not the mix rate: 1.5 seconds at
        // 22050 Hz is frame 33075. A negative start becomes 0.
        c.position = std::max(0.0, from_seconds) * v.stream->view().rate;
        _commands.push_back(c);
        // Remembers what the start command carried, so the next `flush` sends nothing for an
        // unchanged voice.
        v.sent_bus = c.bus;
        v.sent_l = l;
        v.sent_r = r;
        v.sent_pitch = c.pitch;
        v.sent_paused = c.flag;
        v.dirty = false;
        return (VoiceId(v.generation) << 32) | VoiceId(s + 1);
    }
    static bool warned = false;
    if (!warned) std::fprintf(stderr, "Audio: all %d voices busy; a sound was dropped\n", AudioMixer::MAX_VOICES);
    warned = true;
    return 0;
}

void AudioServer::set_params(VoiceId id, const VoiceParams& params) {
    VoiceSlot* v = find(id);
    if (!v) return;
    // Only stored here; several calls within a frame end up as at most one VOICE_SET in `flush`.
    v->params = params;
    v->dirty = true;
}

void AudioServer::stop(VoiceId id) {
    VoiceSlot* v = find(id);
    if (!v) return;
    // The slot and its stream stay held until the mixer's event arrives, as it may still be
    // reading the samples. A second stop does nothing, because `find` no longer returns the voice.
    v->stopping = true;
    v->on_finished = nullptr;
    AudioMixer::Command c;
    c.type = AudioMixer::Command::Type::VOICE_STOP;
    c.slot = int(id_slot(id));
    c.generation = v->generation;
    _commands.push_back(c);
}

bool AudioServer::is_playing(VoiceId id) const { return find(id) != nullptr; }

double AudioServer::get_position(VoiceId id) const {
    return find(id) ? _mixer.voice_position_seconds(int(id_slot(id))) : 0.0;
}

void AudioServer::set_finished_callback(VoiceId id, std::function<void()> callback) {
    if (VoiceSlot* v = find(id)) v->on_finished = std::move(callback);
}

int AudioServer::get_playing_count() const {
    int n = 0;
    for (const auto& v : _voices) n += v.used && !v.stopping;
    return n;
}

void AudioServer::add_listener(AudioListener* l) {
    // Listeners are not owned: one must be removed before it is destroyed, or `compute_gains`
    // would follow a dangling pointer. Adding one twice has no effect.
    if (std::find(_listeners.begin(), _listeners.end(), l) == _listeners.end()) _listeners.push_back(l);
}
void AudioServer::remove_listener(AudioListener* l) { _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), l), _listeners.end()); }

void AudioServer::compute_gains(const VoiceParams& p, float& left, float& right) const {
    // An infinite or NaN volume is treated as -80 dB, a gain of 0.0001.
    double base = std::isfinite(p.volume_db) ? p.volume_db : -80.0;
    if (!p.positional) {
        left = right = float(db_to_linear(base));
        return;
    }
    double best = 0.0, best_pan = 0.0;
    for (const AudioListener* l : _listeners) {
        if (!l->is_enabled()) continue;
        // The place as the listener hears it, with x to its side for panning; orthonormalizing
        // keeps a scaled listener from changing distances.
        Vec3 local = l->get_transform().orthonormalized().xform_inv(p.position);
        double d = length(local);
        if (!std::isfinite(d)) continue;
        double unit = std::max(p.unit_size, 0.001);
        // With a unit size of 10, a source at 40 gets 10 / 40 = 0.25 (about -12 dB) and one at 5
        // gets 10 / 10 = 1. The lower bound on `unit` also prevents a division by zero at distance
        // 0.
        double att = unit / std::max(d, unit);
        if (p.max_distance > 0.0) {
            if (d >= p.max_distance) continue;
            // For a maximum distance of 100 the fade runs from 90 to 100, and at 95 the level is
            // halved.
            att *= 1.0 - smoothstep(p.max_distance * 0.9, p.max_distance, d);  // no step at the cut-off
        }
        // The listener that hears the source loudest decides level and pan; several listeners
        // don't add up, and the first one wins a tie.
        if (att > best) {
            best = att;
            best_pan = d > 1e-6 ? clampd(local.x / d, -1.0, 1.0) : 0.0;
        }
    }
    // No enabled listener is in range. Leaving here also keeps `log10` away from 0.
    if (best <= 0.0) {
        left = right = 0.0f;
        return;
    }
    // The cap applies to the sum: a 6 dB voice at full level comes out at 3 dB with the default
    // `max_db`, while at 0.25 it is about -6 dB and stays uncapped.
    double level_db = std::min(base + 20.0 * std::log10(best), p.max_db);
    double g = db_to_linear(level_db);
    // Equal-power pan, never fully one-sided, centre at full level on both sides.
    double angle = (best_pan * 0.8 + 1.0) * PI / 4.0;
    // At the centre the angle is 45 degrees and both factors are 1. Fully to the right it is 81
    // degrees: the left side keeps about 0.22 and the right, about 1.4, is cut to 1.
    left = float(g * std::min(1.0, std::cos(angle) * std::sqrt(2.0)));
    right = float(g * std::min(1.0, std::sin(angle) * std::sqrt(2.0)));
}

// ---- pumping ----

void AudioServer::flush() {
    for (size_t i = 0; i < _buses.size(); ++i) {
        for (auto& e : _buses[i].effects) {
            // Effects don't announce edits; a changed version number is what triggers sending
            // their parameters.
            if (e.effect->get_version() == e.version) continue;
            e.version = e.effect->get_version();
            AudioMixer::Command c;
            c.type = AudioMixer::Command::Type::EFFECT_PARAMS;
            c.effect = e.instance.get();
            e.effect->write_params(c.params);
            _commands.push_back(c);
        }
    }
    for (size_t s = 0; s < _voices.size(); ++s) {
        VoiceSlot& v = _voices[s];
        if (!v.used || v.stopping) continue;
        // Positional voices are worked out on every flush, because a listener can move without the
        // voice being marked dirty.
        if (!v.dirty && !v.params.positional) {
            // Bus names can change under a voice; re-resolve cheaply.
            if (resolve_bus_slot(v.params.bus) == v.sent_bus) continue;
        }
        v.dirty = false;
        float l, r;
        compute_gains(v.params, l, r);
        int bus = resolve_bus_slot(v.params.bus);
        double pitch = std::clamp(v.params.pitch_scale, 0.01, 16.0);
        // Compared with the last values sent, so a voice whose result did not change costs no
        // command.
        if (l == v.sent_l && r == v.sent_r && bus == v.sent_bus && pitch == v.sent_pitch && v.params.paused == v.sent_paused)
            continue;
        AudioMixer::Command c;
        c.type = AudioMixer::Command::Type::VOICE_SET;
        c.slot = int(s);
        c.generation = v.generation;
        c.bus = bus;
        c.pitch = pitch;
        c.flag = v.params.paused;
        c.gain_l = l;
        c.gain_r = r;
        _commands.push_back(c);
        v.sent_l = l;
        v.sent_r = r;
        v.sent_bus = bus;
        v.sent_pitch = pitch;
        v.sent_paused = v.params.paused;
    }
    _mixer.push(_commands);
}

void AudioServer::poll() {
    AudioMixer::Event e;
    std::vector<std::function<void()>> finished;
    while (_mixer.pop_event(e)) {
        if (e.type == AudioMixer::Event::Type::EFFECT_RETIRED) {
            // Destroys the parked instance, here on the caller's thread rather than the mixer's.
            _retiring.erase(e.effect);
            continue;
        }
        if (e.slot < 0 || e.slot >= int(_voices.size())) continue;
        VoiceSlot& v = _voices[size_t(e.slot)];
        // The slot may have been handed on since; an event from an earlier generation must not end
        // the new voice.
        if (!v.used || v.generation != e.generation) continue;
        // The callback is moved out before the slot is cleared. A voice that was being stopped
        // frees its slot without reporting, even if it reached its end first.
        if (e.finished && !v.stopping && v.on_finished) finished.push_back(std::move(v.on_finished));
        v.used = false;
        v.stopping = false;
        v.stream.reset();
        v.on_finished = nullptr;
    }
    // Callbacks last: they may start or stop voices.
    for (auto& f : finished) f();
}

void AudioServer::mix_null(int frames) {
    // Two samples per stereo frame. The sound is thrown away; mixing serves to move voices forward
    // and produce their events.
    _scratch.resize(size_t(frames) * 2);
    _mixer.mix(_scratch.data(), frames);
}

void AudioServer::update(double delta) {
    flush();
    if (is_null_device() && _null_auto_mix) {
        // By the clock, not by `delta`, so a second caller in the same frame mixes nothing extra.
        uint64_t now = null_clock_us ? null_clock_us() : Clock::us();
        // Without an earlier clock reading there is nothing to subtract from, so `delta` is used;
        // `set_null_auto_mix` brings this state back.
        double elapsed = _null_last_us == 0 ? std::max(delta, 0.0) : double(now - _null_last_us) / 1e6;
        _null_last_us = now;
        // At most a quarter second, 12000 frames, is made up after a long stall. The fraction is
        // carried over so that time doesn't drift: steps of 10.01 ms are 480.48 frames each and
        // mix 480, 480 and then 481.
        double want = std::min(elapsed, 0.25) * MIX_RATE + _null_carry;
        int frames = int(want);
        _null_carry = want - frames;
        if (frames > 0) mix_null(frames);
    }
    // Polled after mixing, so on the null device a sound that ends in this step reports in the
    // same call.
    poll();
}

std::vector<float> AudioServer::mix_frames(int frames) {
    std::vector<float> out;
    // With a real device open, the device drives the mixer, so nothing is mixed here. The null
    // clock is left alone: with auto-mixing on, `update` still mixes the elapsed time as well.
    if (!is_null_device() || frames < 0) return out;
    flush();
    out.resize(size_t(frames) * 2);
    _mixer.mix(out.data(), frames);
    poll();
    return out;
}

void AudioServer::reset() {
    for (size_t s = 0; s < _voices.size(); ++s) {
        VoiceSlot& v = _voices[s];
        // Rebuilds the id the way `play` does. Stopping drops the callbacks, so none of these
        // voices reports an end.
        if (v.used && !v.stopping) stop((VoiceId(v.generation) << 32) | VoiceId(s + 1));
    }
    while (get_bus_count() > 1) remove_bus(get_bus_count() - 1);
    while (get_bus_effect_count(0) > 0) remove_bus_effect(0, 0);
    // Master can't be removed, so its settings are put back by hand and sent again.
    _buses[0].name = "Master";
    _buses[0].volume_db = 0.0;
    _buses[0].mute = false;
    send_bus(0);
    send_order();
    flush();
    // Nothing else runs the mixer on the null device, so it is called with zero frames between
    // sending the commands and polling for their events.
    if (is_null_device()) mix_null(0);
    poll();
}
