#pragma once
// WAV (RIFF) reading and writing. Reading accepts PCM 8/16/24/32-bit and float 32/64-bit, mono or
// stereo; 8- and 16-bit stay as they are, the others become 16-bit. A forward loop in a `smpl`
// chunk becomes the clip's loop. Malformed input gives no clip and an error text, never a crash.
#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WavFile {
public:
    static constexpr size_t MAX_FILE_BYTES = 256u * 1024u * 1024u;

    static std::shared_ptr<AudioClip> parse(const uint8_t* bytes, size_t size, std::string& error);
    static std::shared_ptr<AudioClip> load(const std::string& path, std::string& error);
    // Writes the clip as PCM WAV; false on any failure.
    static bool save(const AudioClip& clip, const std::string& path);
    static std::vector<uint8_t> encode(const AudioClip& clip);
};
