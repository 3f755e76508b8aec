#pragma once
// Loads a sound file by path, choosing the reader by extension (.wav, .ogg, .mp3).
// A file that is missing or malformed gives none and one line on stderr.
#include "engine/audio/audio_stream.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioLoader {
public:
    static AudioStreamRef load(const std::string& path);
    // The same without the stderr line; `error` says what went wrong.
    static AudioStreamRef load(const std::string& path, std::string& error);
    // Whole file into memory, bounded by WavFile::MAX_FILE_BYTES.
    static bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
};
