/*
 * Turns a whole MP3 held in memory into interleaved float samples. decode() has libmpg123 started
 * once per process, asks it for 16-bit output, feeds it all the bytes in one go and reads blocks
 * until the input runs dry. load() only fetches the bytes from disk first. A failure returns null
 * and leaves a text in `error`.
 */
#include "engine/audio/mp3_decoder.h"
#include "engine/audio/audio_loader.h"


#include <mpg123.h>

#include <mutex>
#include <vector>

namespace {

// call_once keeps threads that decode at the same time from starting the library twice; the result
// is remembered for later calls.
bool library_ready() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
#if MPG123_API_VERSION < 46
        ok = mpg123_init() == MPG123_OK;
#else
        ok = true;
#endif
    });
    return ok;
}

// Frees the handle on each way out of decode(), early error returns included.
struct Handle {
    mpg123_handle* h = nullptr;
    ~Handle() {
        if (h) mpg123_delete(h);
    }
};

}  // namespace

std::shared_ptr<DecodedStream> Mp3Decoder::decode(const uint8_t* bytes, size_t size, std::string& error) {
    if (!library_ready()) {
        error = "mpg123 could not start";
        return nullptr;
    }
    int rc = MPG123_OK;
    Handle mh;
    mh.h = mpg123_new(nullptr, &rc);
    if (!mh.h) {
        error = "mpg123 handle failed";
        return nullptr;
    }
    mpg123_param(mh.h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clear the accepted formats, then allow only 16-bit at each rate the library knows. The
    // conversion below depends on two bytes per sample.
    mpg123_format_none(mh.h);
    const long* rates = nullptr;
    size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i) mpg123_format(mh.h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh.h) != MPG123_OK) {
        error = "mpg123 feed failed";
        return nullptr;
    }
    if (size > 0 && mpg123_feed(mh.h, bytes, size) != MPG123_OK) {
        error = "mpg123 rejected the data";
        return nullptr;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    auto frames = std::make_shared<std::vector<float>>();
    std::vector<unsigned char> buf(16384);
    for (;;) {
        size_t done = 0;
        rc = mpg123_read(mh.h, buf.data(), buf.size(), &done);
        if (rc == MPG123_NEW_FORMAT) {
            if (mpg123_getformat(mh.h, &rate, &channels, &encoding) != MPG123_OK || channels < 1 || channels > 2 ||
                encoding != MPG123_ENC_SIGNED_16) {
                error = "unsupported MP3 format";
                return nullptr;
            }
            if (!frames->empty()) {
                // A change of format in mid-file is treated as the end of the sound.
                break;
            }
        }
        if (done > 0) {
            if (channels == 0) {
                error = "MP3 data before any format";
                return nullptr;
            }
            // `done` counts bytes, so n counts samples over all channels: 4608 bytes are 2304
            // samples.
            size_t n = done / 2;
            if (frames->size() + n > MAX_SAMPLES) {
                error = "sound too long";
                return nullptr;
            }
            for (size_t i = 0; i < n; ++i) {
                // Joined low byte first: 00 C0 becomes 0xC000, which is -16384 and so -0.5.
                // Dividing by 32768 keeps results from -1 to just below 1.
                int16_t s = int16_t(uint16_t(buf[2 * i]) | uint16_t(buf[2 * i + 1]) << 8);
                frames->push_back(float(s) / 32768.0f);
            }
        }
        if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) continue;
        // Everything was fed up front, so a request for more input is the normal end here, not an
        // error.
        if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
        error = std::string("MP3 decoding failed: ") + mpg123_plain_strerror(rc);
        return nullptr;
    }
    if (frames->empty() || channels == 0) {
        error = "no MP3 audio frames found";
        return nullptr;
    }
    // Drop an incomplete last frame: 2305 stereo samples become 2304.
    frames->resize(frames->size() - frames->size() % size_t(channels));
    return std::make_shared<DecodedStream>(DecodedStream::Kind::MP3, frames, channels, int(rate));
}

std::shared_ptr<DecodedStream> Mp3Decoder::load(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!AudioLoader::read_file(path, bytes, error)) return nullptr;
    return decode(bytes.data(), bytes.size(), error);
}
