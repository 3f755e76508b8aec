/*
 * Decodes an OGG Vorbis file held in memory into interleaved float samples. decode() hands
 * vorbisfile a MemSource and callbacks that read, seek and tell within the byte buffer as if it
 * were a file, then pulls blocks until none are left. load() only reads the file into memory
 * first. A failure returns null and leaves a text in `error`.
 */
#include "engine/audio/ogg_decoder.h"
#include "engine/audio/audio_loader.h"


#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Read cursor over bytes that the caller owns. pos stays within 0..size, so `size - pos` in
// mem_read cannot wrap.
struct MemSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Behaves like fread: copies at most what is left and returns the number of whole items, 0 at the
// end of the data.
size_t mem_read(void* ptr, size_t size, size_t nmemb, void* src) {
    auto* m = static_cast<MemSource*>(src);
    if (size == 0) return 0;
    size_t want = size * nmemb;
    size_t n = std::min(want, m->size - m->pos);
    if (n > 0) std::memcpy(ptr, m->data + m->pos, n);
    m->pos += n;
    return n / size;
}

// Behaves like fseek: a target outside 0..size fails and leaves pos alone. The end itself is
// allowed, since seeking there and asking the position is how the length is found.
int mem_seek(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemSource*>(src);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->pos) : ogg_int64_t(m->size);
    ogg_int64_t p = base + offset;
    if (p < 0 || p > ogg_int64_t(m->size)) return -1;
    m->pos = size_t(p);
    return 0;
}

long mem_tell(void* src) { return long(static_cast<MemSource*>(src)->pos); }

std::string ov_error_text(int code) {
    switch (code) {
        case OV_ENOTVORBIS: return "not an OGG Vorbis stream";
        case OV_EBADHEADER: return "bad Vorbis header";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EREAD: return "read error";
        case OV_EFAULT: return "decoder fault";
        case OV_EBADLINK: return "broken stream link";
        case OV_HOLE: return "data interrupted";
        default: return "decoder error " + std::to_string(code);
    }
}

}  // namespace

std::shared_ptr<DecodedStream> OggDecoder::decode(const uint8_t* bytes, size_t size, std::string& error) {
    MemSource src{bytes, size, 0};
    // There is no close callback, because the buffer belongs to the caller.
    ov_callbacks cb{mem_read, mem_seek, nullptr, mem_tell};
    OggVorbis_File vf;
    int rc = ov_open_callbacks(&src, &vf, nullptr, 0, cb);
    if (rc < 0) {
        error = ov_error_text(rc);
        return nullptr;
    }
    // From here on vf is open, so each way out has to call ov_clear.
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1 || info->rate > 384000) {
        error = info ? "unsupported channel count or rate" : "no stream info";
        ov_clear(&vf);
        return nullptr;
    }
    int channels = info->channels;
    long rate = info->rate;
    auto frames = std::make_shared<std::vector<float>>();
    int section = 0;
    int holes = 0;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        // A hole is a gap after which decoding can go on. Fifteen are skipped; the sixteenth falls
        // through to the error below.
        if (n == OV_HOLE && ++holes < 16) continue;
        if (n < 0) {
            error = ov_error_text(int(n));
            ov_clear(&vf);
            return nullptr;
        }
        // A file may chain several streams, and `section` tells which one this block came from.
        // Its format must match the first, as the result has one rate and channel count.
        vorbis_info* cur = ov_info(&vf, section);
        if (!cur || cur->channels != channels || cur->rate != rate) {
            error = "chained stream changes its format";
            ov_clear(&vf);
            return nullptr;
        }
        // Checked before the block is added, so the vector never holds more than MAX_SAMPLES.
        if (frames->size() + size_t(n) * size_t(channels) > MAX_SAMPLES) {
            error = "sound too long";
            ov_clear(&vf);
            return nullptr;
        }
        // vorbisfile gives one array per channel; this interleaves them as left, right, left,
        // right. Decoded peaks can pass full scale, hence the clamp.
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) frames->push_back(std::clamp(pcm[c][i], -1.0f, 1.0f));
    }
    ov_clear(&vf);
    if (frames->empty()) {
        error = "no audio data";
        return nullptr;
    }
    return std::make_shared<DecodedStream>(DecodedStream::Kind::OGG, frames, channels, int(rate));
}

std::shared_ptr<DecodedStream> OggDecoder::load(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!AudioLoader::read_file(path, bytes, error)) return nullptr;
    return decode(bytes.data(), bytes.size(), error);
}
