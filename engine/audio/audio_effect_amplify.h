/*
 * Holds a bus gain in decibels; setting it bumps the version even when the value stays the same.
 */
#pragma once
// A gain stage.
#include "engine/audio/audio_effect.h"

class AudioEffectAmplify : public AudioEffect {
public:
    double get_volume_db() const { return _volume_db; }
    void set_volume_db(double db);

    std::unique_ptr<AudioEffectInstance> instantiate(int mix_rate) const override;
    void write_params(float* params) const override;

private:
    double _volume_db = 0.0;
};
