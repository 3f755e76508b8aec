#pragma once
// A peak limiter without look-ahead: the gain drops at once to keep every sample under the ceiling
// and recovers over the release time.
#include "engine/audio/audio_effect.h"

class AudioEffectHardLimiter : public AudioEffect {
public:
    double get_ceiling_db() const { return _ceiling_db; }
    void set_ceiling_db(double db);
    double get_pre_gain_db() const { return _pre_gain_db; }
    void set_pre_gain_db(double db);
    double get_release() const { return _release; }
    void set_release(double seconds);

    std::unique_ptr<AudioEffectInstance> instantiate(int mix_rate) const override;
    void write_params(float* params) const override;

private:
    double _ceiling_db = -0.3;
    double _pre_gain_db = 0.0;
    double _release = 0.1;
};
