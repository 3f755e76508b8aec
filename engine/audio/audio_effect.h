#pragma once
// A bus effect's settings on the game side. Changing a setting bumps the version; the audio server
// copies the settings to the effect's running instance on its next flush.
#include "engine/audio/audio_effect_instance.h"

#include <cstdint>
#include <memory>

class AudioEffect {
public:
    virtual ~AudioEffect() = default;
    virtual std::unique_ptr<AudioEffectInstance> instantiate(int mix_rate) const = 0;
    // Fills AudioEffectInstance::MAX_PARAMS values.
    virtual void write_params(float* params) const = 0;
    uint32_t get_version() const { return _version; }

protected:
    void changed() { ++_version; }

private:
    uint32_t _version = 1;
};
