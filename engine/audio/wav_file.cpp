/*
 * Converts between WAV bytes and an AudioClip. parse() first walks the chunks and only notes what
 * it finds, then checks the format, converts the samples and sets the loop, so `fmt ` and `data`
 * may come in either order. encode() builds a plain PCM file from a clip, with just those two
 * chunks. load() and save() put file access around them. Inside the clip 8-bit samples are signed
 * and 16-bit ones are stored low byte first.
 */
#include "engine/audio/wav_file.h"
#include "engine/audio/audio_loader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Built byte by byte, so neither the host's byte order nor alignment matters: 44 AC 00 00 gives
// 44100.
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void wr32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
void wr16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(uint8_t(v & 0xff));
    o.push_back(uint8_t(v >> 8));
}
// Rounds to the nearest step and limits: 0.5 gives 16384, and both 1.0 and 2.0 give 32767. The
// limits are tested before the cast, because casting an out-of-range double to int16_t is
// undefined.
int16_t to_s16(double v) {
    double s = std::round(v * 32767.0);
    if (!(s > -32768.0)) return -32768;  // also catches NaN
    if (s > 32767.0) return 32767;
    return int16_t(s);
}

}  // namespace

std::shared_ptr<AudioClip> WavFile::parse(const uint8_t* b, size_t size, std::string& error) {
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    bool have_fmt = false;
    int format_tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    int block_align = 0;
    const uint8_t* data = nullptr;
    size_t data_size = 0;
    bool have_loop = false;
    uint32_t loop_start = 0, loop_end = 0;

    size_t pos = 12;
    // A chunk header takes 8 bytes; fewer than that at the end are ignored.
    while (pos + 8 <= size) {
        const uint8_t* ck = b + pos;
        uint32_t ck_size = rd32(ck + 4);
        size_t body = pos + 8;
        // The loop condition keeps body within size, so this cannot wrap. Chunk sizes are compared
        // with `avail` before their bodies are read.
        size_t avail = size - body;
        if (std::memcmp(ck, "fmt ", 4) == 0) {
            if (ck_size < 16 || ck_size > avail) {
                error = "truncated fmt chunk";
                return nullptr;
            }
            const uint8_t* f = b + body;
            format_tag = rd16(f);
            channels = rd16(f + 2);
            rate = rd32(f + 4);
            block_align = rd16(f + 12);
            bits = rd16(f + 14);
            // The extensible header keeps the real format tag in its sub-format field at byte 24,
            // and needs 40 bytes in all.
            if (format_tag == 0xFFFE) {
                if (ck_size < 40) {
                    error = "truncated extensible fmt chunk";
                    return nullptr;
                }
                format_tag = rd16(f + 24);  // first two bytes of the sub-format GUID
            }
            have_fmt = true;
        } else if (std::memcmp(ck, "data", 4) == 0) {
            if (ck_size > avail) {
                error = "truncated data chunk (" + std::to_string(avail) + " of " + std::to_string(ck_size) + " bytes)";
                return nullptr;
            }
            data = b + body;
            data_size = ck_size;
        } else if (std::memcmp(ck, "smpl", 4) == 0 && ck_size >= 36 && ck_size <= avail) {
            const uint8_t* s = b + body;
            // The loop count is at byte 28 and the first 24-byte loop record at byte 36, with
            // type, start and end at its bytes 4, 8 and 12. Just the first record is used, and
            // only if its type is 0, a forward loop.
            uint32_t loops = rd32(s + 28);
            if (loops > 0 && ck_size >= 36 + 24) {
                uint32_t type = rd32(s + 36 + 4);
                if (type == 0) {
                    have_loop = true;
                    loop_start = rd32(s + 36 + 8);
                    loop_end = rd32(s + 36 + 12) + 1;  // the chunk stores the last frame of the loop
                }
            }
        }
        // An oversized chunk of another kind ends the walk without an error; what was found before
        // it still counts.
        if (ck_size > avail) break;
        // Chunks start at even offsets, so an odd size is followed by a pad byte: a 5-byte body
        // puts the next header at body + 6.
        pos = body + ck_size + (ck_size & 1);
    }
    if (!have_fmt) {
        error = "no fmt chunk";
        return nullptr;
    }
    if (!data) {
        error = "no data chunk";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return nullptr;
    }
    if (rate < 1 || rate > 384000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return nullptr;
    }
    bool is_float = format_tag == 3;
    bool is_pcm = format_tag == 1;
    if (!(is_pcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(is_float && (bits == 32 || bits == 64))) {
        error = "unsupported sample format (tag " + std::to_string(format_tag) + ", " + std::to_string(bits) + " bits)";
        return nullptr;
    }
    int bytes_per_sample = bits / 8;
    // The size worked out from the format wins over the header's value. It is never 0 after the
    // checks above, and it keeps the reads within the data: 1001 bytes of 16-bit stereo give 250
    // frames, and the odd byte is left out.
    if (block_align != bytes_per_sample * channels) block_align = bytes_per_sample * channels;
    size_t frames = data_size / size_t(block_align);
    size_t count = frames * size_t(channels);

    auto clip = std::make_shared<AudioClip>();
    clip->set_channels(channels);
    clip->set_mix_rate(int(rate));
    std::vector<uint8_t> out;
    if (is_pcm && bits == 8) {
        clip->set_format(AudioClip::Format::BITS_8);
        out.resize(count);
        // 8-bit WAV is unsigned with silence at 128, the clip's is signed: 128 becomes 0, 0
        // becomes -128 and 255 becomes 127.
        for (size_t i = 0; i < count; ++i) out[i] = uint8_t(int8_t(int(data[i]) - 128));
    } else if (is_pcm && bits == 16) {
        out.assign(data, data + count * 2);
    } else {
        out.resize(count * 2);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = data + i * size_t(bytes_per_sample);
            double v = 0.0;
            if (is_pcm && bits == 24) {
                // The bytes fill the top of a 32-bit word and the shift back down carries the sign
                // along: FF FF FF gives -1, and 00 00 80 gives -8388608, which is -1.0.
                int32_t s = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
                v = s / 8388608.0;
            } else if (is_pcm) {
                v = int32_t(rd32(p)) / 2147483648.0;
            } else if (bits == 32) {
                float f;
                // Copied rather than read through a cast pointer, since p may not be aligned for a
                // float.
                std::memcpy(&f, p, 4);
                v = f;
            } else {
                double d;
                std::memcpy(&d, p, 8);
                v = d;
            }
            uint16_t s = uint16_t(to_s16(v));
            out[2 * i] = uint8_t(s & 0xff);
            out[2 * i + 1] = uint8_t(s >> 8);
        }
    }
    clip->set_data(std::move(out));
    // A stored loop of 100 to 199 arrives here as 100 to 200, end excluded. A stored last frame of
    // 0xFFFFFFFF has wrapped to 0 and is refused; an end past the data is cut to the last frame.
    if (have_loop && loop_end > loop_start && loop_start < frames) {
        clip->set_loop_mode(AudioClip::LoopMode::FORWARD);
        clip->set_loop_begin(loop_start);
        clip->set_loop_end(std::min<int64_t>(loop_end, int64_t(frames)));
    }
    return clip;
}

std::shared_ptr<AudioClip> WavFile::load(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!AudioLoader::read_file(path, bytes, error)) return nullptr;
    return parse(bytes.data(), bytes.size(), error);
}

// Writes a 44-byte header and then the samples. Any format other than BITS_16 is treated as 8-bit.
std::vector<uint8_t> WavFile::encode(const AudioClip& clip) {
    const auto& data = clip.get_data();
    int bits = clip.get_format() == AudioClip::Format::BITS_16 ? 16 : 8;
    int channels = clip.get_channels();
    uint32_t data_size = uint32_t(data.size());
    std::vector<uint8_t> o;
    o.reserve(44 + data.size());
    o.insert(o.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header but counts the pad byte: 1000 bytes of data
    // give 1036, and 1001 give 1038.
    wr32(o, 36 + data_size + (data_size & 1));
    o.insert(o.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    wr32(o, 16);
    wr16(o, 1);
    wr16(o, uint16_t(channels));
    wr32(o, uint32_t(clip.get_mix_rate()));
    wr32(o, uint32_t(clip.get_mix_rate() * channels * bits / 8));
    wr16(o, uint16_t(channels * bits / 8));
    wr16(o, uint16_t(bits));
    o.insert(o.end(), {'d', 'a', 't', 'a'});
    wr32(o, data_size);
    if (bits == 8) {
        // Back to unsigned, the reverse of the step in parse().
        for (uint8_t s : data) o.push_back(uint8_t(int(int8_t(s)) + 128));
    } else {
        o.insert(o.end(), data.begin(), data.end());
    }
    // The pad byte keeps the file even; the data chunk's own size does not count it.
    if (data_size & 1) o.push_back(0);
    return o;
}

bool WavFile::save(const AudioClip& clip, const std::string& path) {
    std::vector<uint8_t> bytes = encode(clip);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the test so that it runs even after a short write. It flushes the
    // buffer, so a full disk may show only here.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
