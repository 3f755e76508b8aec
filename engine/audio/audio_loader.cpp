/*
 * Picks a decoder by file extension and offers a bounded whole-file read. Failures travel as a
 * null stream or false with a text; the overload without an error argument prints that text.
 */
#include "engine/audio/audio_loader.h"

#include "engine/audio/mp3_decoder.h"
#include "engine/audio/ogg_decoder.h"
#include "engine/audio/wav_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

bool AudioLoader::read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open file";
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff len = in.tellg();
    // Checked before the resize, so an oversized file causes no large allocation. tellg gives -1
    // on failure.
    if (len < 0 || size_t(len) > WavFile::MAX_FILE_BYTES) {
        error = len < 0 ? "cannot read file" : "file too large";
        return false;
    }
    in.seekg(0);
    bytes.resize(size_t(len));
    // An empty file succeeds and leaves the vector empty.
    if (len > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), len)) {
        error = "read error";
        return false;
    }
    return true;
}

AudioStreamRef AudioLoader::load(const std::string& path, std::string& error) {
    size_t dot = path.rfind('.');
    // Only the last dot counts: "a.b.WAV" gives "wav" after lowering. No dot gives an empty
    // extension, which ends as an unknown type.
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    // Taking unsigned char matters, as tolower is undefined for negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "wav") return WavFile::load(path, error);
    if (ext == "ogg") return OggDecoder::load(path, error);
    if (ext == "mp3") return Mp3Decoder::load(path, error);
    error = "unknown sound file type";
    return nullptr;
}

AudioStreamRef AudioLoader::load(const std::string& path) {
    std::string error;
    AudioStreamRef s = load(path, error);
    if (!s) std::fprintf(stderr, "Audio: cannot load '%s': %s\n", path.c_str(), error.c_str());
    return s;
}
