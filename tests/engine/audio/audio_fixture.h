#pragma once
// Every test starts from one silent Master bus on the null device and mixes on demand.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioServer::singleton().set_null_auto_mix(false);
        AudioServer::singleton().reset();
    }
    void TearDown() override { AudioServer::singleton().reset(); }

    static AudioServer& server() { return AudioServer::singleton(); }

    // A constant-level 16-bit mono clip: easy to read the mixed level from.
    static std::shared_ptr<AudioClip> dc_clip(int frames, int16_t value = 16384, int rate = 48000) {
        return AudioClip::from_samples(std::vector<int16_t>(size_t(frames), value), rate, 1);
    }
    // A ramp 0, 1, 2, ... (in units of 1/32768) to see which frame plays when.
    static std::shared_ptr<AudioClip> ramp_clip(int frames, int rate = 48000) {
        std::vector<int16_t> s(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) s[size_t(i)] = int16_t(i);
        return AudioClip::from_samples(s, rate, 1);
    }
    static float peak(const std::vector<float>& v) {
        float p = 0.0f;
        for (float x : v) p = std::max(p, std::fabs(x));
        return p;
    }
    static float left(const std::vector<float>& v, int frame) { return v[size_t(frame) * 2]; }
    static float right(const std::vector<float>& v, int frame) { return v[size_t(frame) * 2 + 1]; }
};
