#pragma once
// OGG Vorbis files through vorbisfile, decoded whole into a DecodedStream.
#include "engine/audio/decoded_stream.h"

#include <cstdint>
#include <memory>
#include <string>

class OggDecoder {
public:
    // Longest sound accepted (in samples over all channels), so a hostile file cannot exhaust memory.
    static constexpr size_t MAX_SAMPLES = 48000u * 2u * 600u;

    static std::shared_ptr<DecodedStream> decode(const uint8_t* bytes, size_t size, std::string& error);
    static std::shared_ptr<DecodedStream> load(const std::string& path, std::string& error);
};
