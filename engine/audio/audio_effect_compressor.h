#pragma once
// A feed-forward peak compressor: above the threshold the level rises by 1/ratio, with attack and
// release smoothing of the gain reduction, then make-up gain and a dry/wet mix.
#include "engine/audio/audio_effect.h"

class AudioEffectCompressor : public AudioEffect {
public:
    double get_threshold_db() const { return _threshold_db; }
    void set_threshold_db(double db);
    double get_ratio() const { return _ratio; }
    void set_ratio(double r);
    double get_gain_db() const { return _gain_db; }
    void set_gain_db(double db);
    double get_attack() const { return _attack; }
    void set_attack(double seconds);
    double get_release() const { return _release; }
    void set_release(double seconds);
    double get_mix() const { return _mix; }
    void set_mix(double m);

    std::unique_ptr<AudioEffectInstance> instantiate(int mix_rate) const override;
    void write_params(float* params) const override;

private:
    double _threshold_db = 0.0;
    double _ratio = 4.0;
    double _gain_db = 0.0;
    double _attack = 0.00002;
    double _release = 0.25;
    double _mix = 1.0;
};
