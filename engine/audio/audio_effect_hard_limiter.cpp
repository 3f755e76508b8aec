/*
 * Turns the decibel settings into linear factors and holds the louder channel of each frame under
 * the ceiling with one shared gain. The gain persists between blocks, falls at once on a peak and
 * creeps back toward 1 afterwards.
 */
#include "engine/audio/audio_effect_hard_limiter.h"

#include <algorithm>
#include <cmath>

namespace {

class LimiterInstance : public AudioEffectInstance {
public:
    explicit LimiterInstance(int rate) : _rate(rate) {}
    void set_params(const float* p) override {
        _ceiling = p[0];
        _pre = p[1];
        double rel = std::max(0.001, double(p[2]));
        // Share of the missing gain regained per frame; after the release time about 63% of it is
        // back.
        _recover = float(1.0 - std::exp(-1.0 / (rel * _rate)));
    }
    void process(float* f, int count) override {
        for (int i = 0; i < count; ++i) {
            // Pre-gain comes before the peak is measured, so the boosted signal is what gets
            // limited.
            float l = f[2 * i] * _pre, r = f[2 * i + 1] * _pre;
            float peak = std::max(std::fabs(l), std::fabs(r));
            // Recovery must precede the ceiling check, or the raised gain could push this very
            // frame over.
            _gain += (1.0f - _gain) * _recover;
            // With a ceiling of 0.5, a peak of 2 sets the gain to 0.25.
            if (peak * _gain > _ceiling) _gain = _ceiling / peak;
            f[2 * i] = l * _gain;
            f[2 * i + 1] = r * _gain;
        }
    }

private:
    int _rate;
    float _ceiling = 1.0f, _pre = 1.0f, _recover = 0.0f, _gain = 1.0f;
};

}  // namespace

void AudioEffectHardLimiter::set_ceiling_db(double db) {
    _ceiling_db = std::min(db, 0.0);
    changed();
}
void AudioEffectHardLimiter::set_pre_gain_db(double db) {
    _pre_gain_db = db;
    changed();
}
void AudioEffectHardLimiter::set_release(double s) {
    _release = std::max(s, 0.001);
    changed();
}

std::unique_ptr<AudioEffectInstance> AudioEffectHardLimiter::instantiate(int rate) const {
    auto inst = std::make_unique<LimiterInstance>(rate);
    float p[AudioEffectInstance::MAX_PARAMS];
    write_params(p);
    inst->set_params(p);
    return inst;
}

void AudioEffectHardLimiter::write_params(float* p) const {
    for (int i = 0; i < AudioEffectInstance::MAX_PARAMS; ++i) p[i] = 0.0f;
    // The ceiling is rounded down a hair so float rounding cannot cross it.
    p[0] = float(std::pow(10.0, _ceiling_db / 20.0)) * 0.99999f;
    p[1] = float(std::pow(10.0, _pre_gain_db / 20.0));
    p[2] = float(_release);
}
