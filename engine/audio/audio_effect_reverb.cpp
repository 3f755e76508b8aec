/*
 * Feeds a mono sum of the bus through two banks of delay lines, one per output channel, and blends
 * the results with the dry signal. Within a bank the combs run in parallel and are summed, then
 * the all-passes run in series on that sum. The delay buffers are allocated when the instance is
 * built, so processing only reads and overwrites them.
 */
#include "engine/audio/audio_effect_reverb.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int COMBS = 8;
constexpr int ALLPASSES = 4;
constexpr int COMB_TUNING[COMBS] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int ALLPASS_TUNING[ALLPASSES] = {556, 441, 341, 225};
constexpr int STEREO_SPREAD = 23;
constexpr float INPUT_GAIN = 0.015f;
constexpr float WET_SCALE = 3.0f;

struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0.0f;
    float tick(float in, float feedback, float damp) {
        // Reading before writing makes the delay exactly the buffer's length.
        float out = buf[pos];
        // A low-pass inside the feedback loop: the higher the damping, the faster the treble of
        // the tail dies away.
        store = out * (1.0f - damp) + store * damp;
        buf[pos] = in + store * feedback;
        if (++pos == buf.size()) pos = 0;
        return out;
    }
};

struct Allpass {
    std::vector<float> buf;
    size_t pos = 0;
    float tick(float in) {
        float b = buf[pos];
        float out = b - in;
        // Feeds the delayed value back at half strength, which smears echoes in time.
        buf[pos] = in + b * 0.5f;
        if (++pos == buf.size()) pos = 0;
        return out;
    }
};

class ReverbInstance : public AudioEffectInstance {
public:
    explicit ReverbInstance(int rate) {
        // The tunings are sample counts at 44.1 kHz. Scaling keeps the delay times: at 48 kHz,
        // 1116 becomes 1214 samples.
        double scale = rate / 44100.0;
        for (int ch = 0; ch < 2; ++ch) {
            int extra = ch == 0 ? 0 : STEREO_SPREAD;
            // At least one sample, since tick reads the buffer without checking that it is empty.
            for (int i = 0; i < COMBS; ++i) _comb[ch][i].buf.assign(size_t(std::max(1.0, (COMB_TUNING[i] + extra) * scale)), 0.0f);
            for (int i = 0; i < ALLPASSES; ++i)
                _allpass[ch][i].buf.assign(size_t(std::max(1.0, (ALLPASS_TUNING[i] + extra) * scale)), 0.0f);
        }
    }
    void set_params(const float* p) override {
        // Maps room size 0..1 to a feedback of 0.7..0.98, staying below 1 so the tail decays; 0.8
        // gives 0.924.
        _feedback = std::clamp(p[0], 0.0f, 1.0f) * 0.28f + 0.7f;
        _damp = std::clamp(p[1], 0.0f, 1.0f) * 0.4f;
        float wet = std::max(0.0f, p[3]) * WET_SCALE;
        float width = std::clamp(p[2], 0.0f, 1.0f);
        // At width 1 each side hears only its own bank. At width 0 both weights are half the wet
        // level, so the tail is the same on both sides.
        _wet1 = wet * (width / 2.0f + 0.5f);
        _wet2 = wet * ((1.0f - width) / 2.0f);
        _dry = std::max(0.0f, p[4]);
    }
    void process(float* f, int count) override {
        for (int i = 0; i < count; ++i) {
            float l = f[2 * i], r = f[2 * i + 1];
            // Both banks get the same input; the stereo difference comes from their unequal delay
            // lengths.
            float in = (l + r) * INPUT_GAIN;
            float out[2] = {0.0f, 0.0f};
            for (int ch = 0; ch < 2; ++ch) {
                float acc = 0.0f;
                for (auto& c : _comb[ch]) acc += c.tick(in, _feedback, _damp);
                for (auto& a : _allpass[ch]) acc = a.tick(acc);
                out[ch] = acc;
            }
            f[2 * i] = out[0] * _wet1 + out[1] * _wet2 + l * _dry;
            f[2 * i + 1] = out[1] * _wet1 + out[0] * _wet2 + r * _dry;
        }
    }

private:
    Comb _comb[2][COMBS];
    Allpass _allpass[2][ALLPASSES];
    float _feedback = 0.84f, _damp = 0.2f, _wet1 = 0.0f, _wet2 = 0.0f, _dry = 1.0f;
};

}  // namespace

void AudioEffectReverb::set_room_size(double v) {
    _room_size = std::clamp(v, 0.0, 1.0);
    changed();
}
void AudioEffectReverb::set_damping(double v) {
    _damping = std::clamp(v, 0.0, 1.0);
    changed();
}
void AudioEffectReverb::set_spread(double v) {
    _spread = std::clamp(v, 0.0, 1.0);
    changed();
}
void AudioEffectReverb::set_wet(double v) {
    _wet = std::clamp(v, 0.0, 1.0);
    changed();
}
void AudioEffectReverb::set_dry(double v) {
    _dry = std::clamp(v, 0.0, 1.0);
    changed();
}

std::unique_ptr<AudioEffectInstance> AudioEffectReverb::instantiate(int rate) const {
    auto inst = std::make_unique<ReverbInstance>(rate);
    float p[AudioEffectInstance::MAX_PARAMS];
    write_params(p);
    inst->set_params(p);
    return inst;
}

void AudioEffectReverb::write_params(float* p) const {
    for (int i = 0; i < AudioEffectInstance::MAX_PARAMS; ++i) p[i] = 0.0f;
    p[0] = float(_room_size);
    p[1] = float(_damping);
    p[2] = float(_spread);
    p[3] = float(_wet);
    p[4] = float(_dry);
}
