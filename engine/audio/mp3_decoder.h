#pragma once
// MP3 files through libmpg123, decoded whole into a DecodedStream.
#include "engine/audio/decoded_stream.h"

#include <cstdint>
#include <memory>
#include <string>

class Mp3Decoder {
public:
    static constexpr size_t MAX_SAMPLES = 48000u * 2u * 600u;

    static std::shared_ptr<DecodedStream> decode(const uint8_t* bytes, size_t size, std::string& error);
    static std::shared_ptr<DecodedStream> load(const std::string& path, std::string& error);
};
