#pragma once
// A PCM clip held in memory: 8- or 16-bit signed samples, mono or stereo, little-endian bytes,
// with a forward loop between two frame positions. Generated sounds and WAV files become clips.
#include "engine/audio/audio_stream.h"

#include <cstdint>
#include <memory>
#include <vector>

class AudioClip : public AudioStream {
public:
    enum class Format : uint8_t { BITS_8, BITS_16 };
    enum class LoopMode : uint8_t { DISABLED, FORWARD };

    AudioClip() = default;
    // A 16-bit clip from samples (interleaved when stereo).
    static std::shared_ptr<AudioClip> from_samples(const std::vector<int16_t>& samples, int mix_rate, int channels = 1);

    Format get_format() const { return _format; }
    int get_channels() const { return _channels; }
    int get_mix_rate() const { return _mix_rate; }
    LoopMode get_loop_mode() const { return _loop_mode; }
    int64_t get_loop_begin() const { return _loop_begin; }
    int64_t get_loop_end() const { return _loop_end; }
    const std::vector<uint8_t>& get_data() const { return _data; }
    int64_t get_frame_count() const;
    // One sample as a value in the format's own range (-128..127 or -32768..32767); 0 outside the clip.
    int get_sample(int64_t frame, int channel = 0) const;

    void set_format(Format f) { _format = f; }
    void set_channels(int c) { _channels = c == 2 ? 2 : 1; }
    void set_mix_rate(int r) { _mix_rate = r > 0 ? r : 1; }
    void set_data(std::vector<uint8_t> data) { _data = std::move(data); }
    void set_loop_mode(LoopMode m) { _loop_mode = m; }
    void set_loop_begin(int64_t f) { _loop_begin = f; }
    void set_loop_end(int64_t f) { _loop_end = f; }

    std::shared_ptr<AudioClip> duplicate() const { return std::make_shared<AudioClip>(*this); }
    PcmView view() const override;

private:
    Format _format = Format::BITS_16;
    int _channels = 1;
    int _mix_rate = 22050;
    LoopMode _loop_mode = LoopMode::DISABLED;
    int64_t _loop_begin = 0;
    int64_t _loop_end = 0;
    std::vector<uint8_t> _data;
};
