#pragma once
// A sound source the mixer can play: interleaved PCM in memory with optional forward loop points.
// Streams are immutable once made and shared between the game and the mixer thread.
#include <cstdint>
#include <memory>

// What the mixer reads of a stream. `data` stays valid as long as the stream lives.
struct PcmView {
    enum class Format : uint8_t { S8, S16, F32 };
    Format format = Format::S16;
    const void* data = nullptr;
    int channels = 1;
    int64_t frames = 0;
    double rate = 22050.0;
    bool loop = false;
    int64_t loop_begin = 0;
    int64_t loop_end = 0;
};

class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual PcmView view() const = 0;
    // Length in seconds of one pass through the stream.
    double get_length() const;
    bool is_looping() const { return view().loop; }
};

using AudioStreamRef = std::shared_ptr<const AudioStream>;
