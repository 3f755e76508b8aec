#pragma once
// The running part of a bus effect. It lives on the mixer thread: made on the main thread,
// handed over by queue, never allocating while it processes.
class AudioEffectInstance {
public:
    static constexpr int MAX_PARAMS = 8;
    virtual ~AudioEffectInstance() = default;
    virtual void set_params(const float* params) = 0;
    // In-place on interleaved stereo frames.
    virtual void process(float* frames, int count) = 0;
};
