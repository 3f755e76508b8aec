/*
 * Clamps and stores the compressor settings, and runs them as a per-sample gain computer. Each
 * frame's peak is turned into decibels, the excess over the threshold into a wanted reduction, and
 * the smoothed reduction back into one gain for both channels. The smoothed value carries over
 * between blocks and parameter changes.
 */
#include "engine/audio/audio_effect_compressor.h"

#include <algorithm>
#include <cmath>

namespace {

class CompressorInstance : public AudioEffectInstance {
public:
    explicit CompressorInstance(int rate) : _rate(rate) {}
    void set_params(const float* p) override {
        _threshold_db = p[0];
        // A ratio of 4 gives 0.75: a peak 8 dB over the threshold is cut by 6 dB and ends 2 dB
        // over.
        _slope = 1.0f - 1.0f / std::max(1.0f, p[1]);
        _makeup = std::pow(10.0f, p[2] / 20.0f);
        // One-pole coefficient: after the attack time the distance to the target has shrunk to
        // 1/e. The floor keeps the divisor above zero.
        _attack = float(std::exp(-1.0 / (std::max(1e-6, double(p[3])) * _rate)));
        _release = float(std::exp(-1.0 / (std::max(1e-4, double(p[4])) * _rate)));
        _mix = std::clamp(p[5], 0.0f, 1.0f);
    }
    void process(float* f, int count) override {
        for (int i = 0; i < count; ++i) {
            float l = f[2 * i], r = f[2 * i + 1];
            // The louder channel sets the gain for both, so the stereo balance does not shift.
            float peak = std::max(std::fabs(l), std::fabs(r));
            // The logarithm of zero is minus infinity, so near silence counts as -180 dB.
            float level_db = peak > 1e-9f ? 20.0f * std::log10(peak) : -180.0f;
            float over = level_db - _threshold_db;
            float target = over > 0.0f ? over * _slope : 0.0f;
            // Growing reduction follows the attack time, shrinking reduction the release time.
            float coef = target > _reduction ? _attack : _release;
            _reduction = target + coef * (_reduction - target);
            float g = std::pow(10.0f, -_reduction / 20.0f) * _makeup;
            float wet = _mix, dry = 1.0f - _mix;
            // With a mix of 0.5 and a gain of 0.5 the factor is 0.75.
            f[2 * i] = l * (dry + wet * g);
            f[2 * i + 1] = r * (dry + wet * g);
        }
    }

private:
    int _rate;
    float _threshold_db = 0.0f, _slope = 0.75f, _makeup = 1.0f, _attack = 0.0f, _release = 0.0f, _mix = 1.0f;
    float _reduction = 0.0f;
};

}  // namespace

void AudioEffectCompressor::set_threshold_db(double db) {
    _threshold_db = std::clamp(db, -60.0, 0.0);
    changed();
}
void AudioEffectCompressor::set_ratio(double r) {
    _ratio = std::clamp(r, 1.0, 48.0);
    changed();
}
void AudioEffectCompressor::set_gain_db(double db) {
    _gain_db = std::clamp(db, -20.0, 20.0);
    changed();
}
void AudioEffectCompressor::set_attack(double s) {
    _attack = std::clamp(s, 0.00002, 1.0);
    changed();
}
void AudioEffectCompressor::set_release(double s) {
    _release = std::clamp(s, 0.02, 2.0);
    changed();
}
void AudioEffectCompressor::set_mix(double m) {
    _mix = std::clamp(m, 0.0, 1.0);
    changed();
}

std::unique_ptr<AudioEffectInstance> AudioEffectCompressor::instantiate(int rate) const {
    auto inst = std::make_unique<CompressorInstance>(rate);
    float p[AudioEffectInstance::MAX_PARAMS];
    write_params(p);
    inst->set_params(p);
    return inst;
}

void AudioEffectCompressor::write_params(float* p) const {
    for (int i = 0; i < AudioEffectInstance::MAX_PARAMS; ++i) p[i] = 0.0f;
    p[0] = float(_threshold_db);
    p[1] = float(_ratio);
    p[2] = float(_gain_db);
    p[3] = float(_attack);
    p[4] = float(_release);
    p[5] = float(_mix);
}
