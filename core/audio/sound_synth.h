#pragma once
// Sounds computed from formulas, so that most of the game's sounds need no sample file.
// Every clip is mono 16-bit at 22050 Hz, normalised so its loudest sample is 0.9 of full scale;
// loop kinds loop forward over the whole clip without a click at the seam. Noise comes from a
// generator with a fixed seed per kind, so each clip is the same on every run.
#include "engine/audio/audio_clip.h"

#include <memory>
#include <string>
#include <vector>

class SoundSynth {
public:
    static constexpr int RATE = 22050;
    static constexpr int FADE = 2205;  // crossfade of a seamless loop (0.1 s)

    // A finished clip of the kind, or none (with an error line) for an unknown kind.
    static std::shared_ptr<AudioClip> make(const std::string& kind);
    // Every kind `make` knows, in table order.
    static const std::vector<std::string>& kinds();
    static bool is_loop(const std::string& kind);

    // Building blocks, shared with the recipes.
    // Whole samples in `seconds` (the integer part of seconds × RATE).
    static int samples(double seconds);
    // Crossfades the last FADE samples into the start and cuts them off.
    static void seamless(std::vector<double>& buffer);
    // Peak to 0.9 of full scale (peak at least 0.001), truncated toward zero.
    static std::vector<int16_t> normalise(const std::vector<double>& buffer);
    // Seamless (loops), normalised, as a clip.
    static std::shared_ptr<AudioClip> finish(std::vector<double>& buffer, bool loop);
};
