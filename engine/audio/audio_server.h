#pragma once
// The audio server: the game-side face of the mixer (main thread only). It keeps the bus layout
// (names, volume in dB, mute, send, effect chains) and the playing voices, turns positional voices
// into left/right gains from the listeners, and sends every change to the mixer thread.
// Output is 48 kHz stereo float through SDL; with no device (SDL_AUDIODRIVER=dummy, a server, or
// a device that fails to open) it runs on the null device, where `mix_frames` mixes on demand.
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_effect.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AudioListener;

struct VoiceParams {
    std::string bus = "Master";
    double volume_db = 0.0;
    double pitch_scale = 1.0;
    bool paused = false;
    // Positional voices: heard from the listeners.
    bool positional = false;
    Vec3 position{0.0};
    double unit_size = 10.0;     // full level up to this distance, then falling as unit_size / distance
    double max_db = 3.0;         // level cap after the distance fall-off
    double max_distance = 0.0;   // silent beyond (0: no cut-off)
};

class AudioServer {
public:
    static constexpr int MIX_RATE = 48000;
    using VoiceId = uint64_t;  // 0 is no voice

    static AudioServer& singleton();

    // Opens the sound device; `force_null` (the dedicated server) or SDL_AUDIODRIVER=dummy keep the
    // null device. Safe to call more than once. Without it the server runs on the null device.
    void init(bool force_null = false);
    void shutdown();
    bool is_null_device() const { return !_device.is_open(); }

    // Buses. Index 0 is "Master"; a bus sends to a bus before it (an invalid send goes to Master).
    int get_bus_count() const { return int(_buses.size()); }
    void add_bus(int at = -1);
    void remove_bus(int index);
    int get_bus_index(const std::string& name) const;
    std::string get_bus_name(int index) const;
    void set_bus_name(int index, const std::string& name);
    double get_bus_volume_db(int index) const;
    void set_bus_volume_db(int index, double db);
    bool is_bus_mute(int index) const;
    void set_bus_mute(int index, bool mute);
    std::string get_bus_send(int index) const;
    void set_bus_send(int index, const std::string& bus);
    int get_bus_effect_count(int index) const;
    std::shared_ptr<AudioEffect> get_bus_effect(int index, int effect) const;
    void add_bus_effect(int index, std::shared_ptr<AudioEffect> effect, int at = -1);
    void remove_bus_effect(int index, int effect);

    // Voices. `play` returns 0 when the stream is empty or every voice is busy.
    VoiceId play(AudioStreamRef stream, const VoiceParams& params, double from_seconds = 0.0);
    void set_params(VoiceId id, const VoiceParams& params);
    void stop(VoiceId id);
    bool is_playing(VoiceId id) const;
    double get_position(VoiceId id) const;  // seconds into the stream, as far as the mixer got
    // Called on the main thread when the voice reaches its end (not when stopped).
    void set_finished_callback(VoiceId id, std::function<void()> callback);
    int get_playing_count() const;

    void add_listener(AudioListener* l);
    void remove_listener(AudioListener* l);

    // Once per frame on the main thread: sends changes, handles the mixer's events (finished
    // callbacks). On the null device it also mixes the time that passed since the last call (the
    // first call: `delta`) unless auto-mixing is off, so sounds end and report it as they would.
    void update(double delta);
    void set_null_auto_mix(bool on) {
        _null_auto_mix = on;
        _null_last_us = 0;
    }
    // Microseconds of the clock the null device mixes by (a test may replace it).
    std::function<uint64_t()> null_clock_us;
    // Null device only: mixes `frames` stereo frames now and returns them interleaved (empty with a
    // real device). Finished callbacks run before it returns.
    std::vector<float> mix_frames(int frames);
    // Sends pending changes to the mixer.
    void flush();

    // Back to a single silent Master bus with no voices (tests, shutdown).
    void reset();

    // Linear gain the voice would get now (left, right); for tests and meters.
    void compute_gains(const VoiceParams& p, float& left, float& right) const;

private:
    AudioServer();
    ~AudioServer();

    struct EffectSlot {
        std::shared_ptr<AudioEffect> effect;
        std::unique_ptr<AudioEffectInstance> instance;
        uint32_t version = 0;
    };
    struct BusInfo {
        std::string name;
        int slot = 0;
        double volume_db = 0.0;
        bool mute = false;
        std::string send;
        std::vector<EffectSlot> effects;
    };
    struct VoiceSlot {
        bool used = false;  // until the mixer reports the end
        bool stopping = false;
        uint32_t generation = 0;
        AudioStreamRef stream;
        VoiceParams params;
        bool dirty = false;
        int sent_bus = -1;
        float sent_l = -1.0f, sent_r = -1.0f;
        double sent_pitch = -1.0;
        bool sent_paused = false;
        std::function<void()> on_finished;
    };

    VoiceSlot* find(VoiceId id);
    const VoiceSlot* find(VoiceId id) const;
    int resolve_bus_slot(const std::string& name) const;
    void send_bus(int index);
    void send_chain(int index);
    void send_order();
    void poll();
    void mix_null(int frames);

    AudioMixer _mixer;
    AudioDevice _device;
    bool _null_auto_mix = true;
    double _null_carry = 0.0;
    uint64_t _null_last_us = 0;
    std::vector<BusInfo> _buses;
    std::vector<int> _free_bus_slots;
    std::vector<VoiceSlot> _voices;
    std::vector<AudioListener*> _listeners;
    std::unordered_map<AudioEffectInstance*, std::unique_ptr<AudioEffectInstance>> _retiring;
    std::vector<AudioMixer::Command> _commands;
    std::vector<float> _scratch;
};
