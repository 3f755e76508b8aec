#pragma once
// The mixer thread's half of the audio server. The main thread sends commands through a locked
// queue (the mixer only try-locks and swaps, so it never waits long and never allocates); the
// mixer answers with events through a lock-free ring. Streams and effect instances are kept alive
// by the main thread until the mixer reports it has let go of them, so nothing is freed here.
#include "engine/audio/audio_effect_instance.h"
#include "engine/audio/audio_stream.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class AudioMixer {
public:
    static constexpr int MAX_BUSES = 32;
    static constexpr int MAX_VOICES = 256;
    static constexpr int MAX_EFFECTS = 8;
    static constexpr int BLOCK = 256;
    static constexpr int EVENT_CAPACITY = 1024;

    struct Command {
        enum class Type : uint8_t { VOICE_START, VOICE_SET, VOICE_STOP, BUS_SET, BUS_ORDER, BUS_CHAIN, EFFECT_PARAMS };
        Type type = Type::VOICE_SET;
        int slot = 0;            // voice or bus slot
        uint32_t generation = 0;  // voice commands
        int bus = 0;              // voice: bus slot; bus: send slot (-1 = the output)
        bool flag = false;        // voice: paused; bus: active
        bool mute = false;
        float gain_l = 1.0f, gain_r = 1.0f;  // voice gains, or bus volume in gain_l
        double pitch = 1.0;
        double position = 0.0;  // start frame in the stream
        const AudioStream* stream = nullptr;
        int count = 0;
        int order[MAX_BUSES] = {};
        AudioEffectInstance* chain[MAX_EFFECTS] = {};
        AudioEffectInstance* effect = nullptr;
        float params[AudioEffectInstance::MAX_PARAMS] = {};
    };

    struct Event {
        enum class Type : uint8_t { VOICE_ENDED, EFFECT_RETIRED };
        Type type = Type::VOICE_ENDED;
        int slot = 0;
        uint32_t generation = 0;
        bool finished = false;  // reached its end (rather than stopped)
        AudioEffectInstance* effect = nullptr;
    };

    explicit AudioMixer(int mix_rate);
    int get_mix_rate() const { return _rate; }

    // Main thread.
    void push(const Command& c);
    void push(std::vector<Command>& commands);  // moves them all in and clears the vector
    bool pop_event(Event& e);
    double voice_position_seconds(int slot) const { return _positions[size_t(slot)].load(std::memory_order_relaxed); }

    // Mixer thread (or the main thread for the null device): interleaved stereo float.
    void mix(float* out, int frames);

private:
    struct Voice {
        bool active = false;
        bool ending = false;  // ended but the event ring was full
        bool finished = false;
        bool paused = false;
        uint32_t generation = 0;
        PcmView view;
        int bus = 0;
        double pitch = 1.0;
        double pos = 0.0;
        float gain_l = 1.0f, gain_r = 1.0f, cur_l = 1.0f, cur_r = 1.0f;
    };
    struct Bus {
        bool active = false;
        bool mute = false;
        int send = -1;
        float volume = 1.0f, cur_volume = 1.0f;
        int chain_count = 0;
        AudioEffectInstance* chain[MAX_EFFECTS] = {};
        std::vector<float> buffer;
    };

    void apply_commands();
    void apply(const Command& c);
    bool post(const Event& e);
    void end_voice(int slot, bool finished);
    void mix_voice(Voice& v, float* dst, int frames);
    void mix_block(float* out, int frames);

    int _rate;
    std::mutex _lock;
    std::vector<Command> _pending;  // filled by the main thread
    std::vector<Command> _working;  // swapped in by the mixer
    std::array<Event, EVENT_CAPACITY> _events;
    std::atomic<size_t> _event_head{0}, _event_tail{0};
    std::array<Voice, MAX_VOICES> _voices;
    std::array<std::atomic<double>, MAX_VOICES> _positions;
    std::array<Bus, MAX_BUSES> _buses;
    int _order[MAX_BUSES] = {};
    int _order_count = 1;
};
