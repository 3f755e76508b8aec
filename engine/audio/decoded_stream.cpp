/*
 * Presents shared float samples as a raw PcmView, working out the frame count and loop range again
 * at each call.
 */
#include "engine/audio/decoded_stream.h"

#include <algorithm>

// Null frames become an empty vector, so _frames can be dereferenced without a check, and the rate
// is at least 1.
DecodedStream::DecodedStream(Kind kind, std::shared_ptr<const std::vector<float>> frames, int channels, int mix_rate)
    : _kind(kind),
      _frames(frames ? std::move(frames) : std::make_shared<const std::vector<float>>()),
      _channels(channels == 2 ? 2 : 1),
      _mix_rate(mix_rate > 0 ? mix_rate : 1) {}

int64_t DecodedStream::get_frame_count() const { return int64_t(_frames->size()) / _channels; }

PcmView DecodedStream::view() const {
    PcmView v;
    v.format = PcmView::Format::F32;
    v.data = _frames->data();
    v.channels = _channels;
    v.frames = get_frame_count();
    v.rate = double(_mix_rate);
    // Seconds become frames, held inside the sound: 0.5 s at 44100 Hz is frame 22050. An offset at
    // or past the end leaves an empty range, which turns looping off.
    v.loop_begin = std::clamp<int64_t>(int64_t(_loop_offset * _mix_rate), 0, v.frames);
    v.loop_end = v.frames;
    v.loop = _loop && v.loop_end > v.loop_begin;
    return v;
}
