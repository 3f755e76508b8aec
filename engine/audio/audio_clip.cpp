/*
 * Keeps sound as raw bytes, with 16-bit samples stored low byte first and channels interleaved.
 * from_samples writes that layout, get_sample reads it back, and view exposes it without copying,
 * so a view must not outlive the clip's data.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>

std::shared_ptr<AudioClip> AudioClip::from_samples(const std::vector<int16_t>& samples, int mix_rate, int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->set_channels(channels);
    clip->set_mix_rate(mix_rate);
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Going through unsigned keeps the bit pattern: -2 becomes 0xfffe, stored as fe ff.
        uint16_t u = uint16_t(samples[i]);
        bytes[2 * i] = uint8_t(u & 0xff);
        bytes[2 * i + 1] = uint8_t(u >> 8);
    }
    clip->set_data(std::move(bytes));
    return clip;
}

int64_t AudioClip::get_frame_count() const {
    int64_t bytes_per_frame = int64_t(_channels) * (_format == Format::BITS_16 ? 2 : 1);
    // The division drops an incomplete last frame: 7 bytes of 16-bit stereo count as one frame.
    return int64_t(_data.size()) / bytes_per_frame;
}

int AudioClip::get_sample(int64_t frame, int channel) const {
    if (frame < 0 || frame >= get_frame_count() || channel < 0 || channel >= _channels) return 0;
    // Frame 3, channel 1 of a stereo clip is sample 7, at bytes 14 and 15 in 16-bit.
    size_t idx = size_t(frame * _channels + channel);
    if (_format == Format::BITS_8) return int(int8_t(_data[idx]));
    uint16_t u = uint16_t(_data[2 * idx]) | uint16_t(uint16_t(_data[2 * idx + 1]) << 8);
    return int(int16_t(u));
}

PcmView AudioClip::view() const {
    PcmView v;
    v.format = _format == Format::BITS_16 ? PcmView::Format::S16 : PcmView::Format::S8;
    v.data = _data.data();
    v.channels = _channels;
    v.frames = get_frame_count();
    v.rate = double(_mix_rate);
    int64_t end = std::clamp<int64_t>(_loop_end, 0, v.frames);
    int64_t begin = std::clamp<int64_t>(_loop_begin, 0, v.frames);
    // A loop needs at least one frame between its points; otherwise the clip plays once.
    v.loop = _loop_mode == LoopMode::FORWARD && end > begin;
    v.loop_begin = begin;
    v.loop_end = end;
    return v;
}
