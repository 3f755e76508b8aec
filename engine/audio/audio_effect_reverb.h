#pragma once
// A Schroeder-Moorer reverb in the Freeverb layout: eight damped comb filters and four all-pass
// filters per channel, the right channel's delays spread a little from the left's.
#include "engine/audio/audio_effect.h"

class AudioEffectReverb : public AudioEffect {
public:
    double get_room_size() const { return _room_size; }
    void set_room_size(double v);
    double get_damping() const { return _damping; }
    void set_damping(double v);
    double get_spread() const { return _spread; }
    void set_spread(double v);
    double get_wet() const { return _wet; }
    void set_wet(double v);
    double get_dry() const { return _dry; }
    void set_dry(double v);

    std::unique_ptr<AudioEffectInstance> instantiate(int mix_rate) const override;
    void write_params(float* params) const override;

private:
    double _room_size = 0.8;
    double _damping = 0.5;
    double _spread = 1.0;
    double _wet = 0.5;
    double _dry = 1.0;
};
