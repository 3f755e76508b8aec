/*
 * Scales a bus by a linear gain that the settings side works out from decibels, so the mixing side
 * does no power function.
 */
#include "engine/audio/audio_effect_amplify.h"

#include <cmath>

namespace {

class AmplifyInstance : public AudioEffectInstance {
public:
    void set_params(const float* p) override { _target = p[0]; }
    void process(float* f, int count) override {
        // Ramp over the block so gain changes make no click.
        float step = count > 0 ? (_target - _gain) / float(count) : 0.0f;
        for (int i = 0; i < count; ++i) {
            _gain += step;
            f[2 * i] *= _gain;
            f[2 * i + 1] *= _gain;
        }
        // Lands exactly on the target, dropping the rounding error of the added steps.
        _gain = _target;
    }
    float _gain = 1.0f, _target = 1.0f;
};

}  // namespace

void AudioEffectAmplify::set_volume_db(double db) {
    _volume_db = db;
    changed();
}

std::unique_ptr<AudioEffectInstance> AudioEffectAmplify::instantiate(int) const {
    auto inst = std::make_unique<AmplifyInstance>();
    float p[AudioEffectInstance::MAX_PARAMS];
    write_params(p);
    inst->set_params(p);
    // Starts at the set volume; otherwise the first block would ramp from 1.0.
    inst->_gain = inst->_target;
    return inst;
}

void AudioEffectAmplify::write_params(float* p) const {
    for (int i = 0; i < AudioEffectInstance::MAX_PARAMS; ++i) p[i] = 0.0f;
    // 20 dB is a factor of ten: -6 dB gives about 0.501, 0 dB gives 1.
    p[0] = float(std::pow(10.0, _volume_db / 20.0));
}
