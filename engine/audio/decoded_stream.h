#pragma once
// A compressed sound file (OGG Vorbis, MP3) decoded once into float frames. Its loop is a switch:
// on, it loops from `loop_offset` seconds to the end. Copies share the decoded frames.
#include "engine/audio/audio_stream.h"

#include <memory>
#include <string>
#include <vector>

class DecodedStream : public AudioStream {
public:
    enum class Kind { OGG, MP3 };

    DecodedStream(Kind kind, std::shared_ptr<const std::vector<float>> frames, int channels, int mix_rate);

    Kind get_kind() const { return _kind; }
    int get_channels() const { return _channels; }
    int get_mix_rate() const { return _mix_rate; }
    int64_t get_frame_count() const;
    bool get_loop() const { return _loop; }
    void set_loop(bool loop) { _loop = loop; }
    double get_loop_offset() const { return _loop_offset; }
    void set_loop_offset(double seconds) { _loop_offset = seconds < 0.0 ? 0.0 : seconds; }
    // A copy with its own loop switch; the frames are shared.
    std::shared_ptr<DecodedStream> duplicate() const { return std::make_shared<DecodedStream>(*this); }
    const std::vector<float>& get_frames() const { return *_frames; }

    PcmView view() const override;

private:
    Kind _kind;
    std::shared_ptr<const std::vector<float>> _frames;
    int _channels;
    int _mix_rate;
    bool _loop = false;
    double _loop_offset = 0.0;
};
