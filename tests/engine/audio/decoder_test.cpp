/*
 * Feeds the WAV, Ogg Vorbis and MP3 readers with good, cut and damaged bytes, and checks that they
 * return either a clip or an error text. The inputs are made in memory: WAV data by the project's
 * own encoder, Ogg data by libvorbis, MP3 data by hand. The loader test writes such bytes to
 * temporary files to cover the choice by extension, and one test plays a decoded stream through
 * the mixer to check its loop point.
 */
#include "audio_fixture.h"

#include "engine/audio/audio_loader.h"
#include "engine/audio/decoded_stream.h"
#include "engine/audio/mp3_decoder.h"
#include "engine/audio/ogg_decoder.h"
#include "engine/audio/wav_file.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Encodes a 440 Hz sine of amplitude 0.5, the same in each channel, as a complete Ogg Vorbis file
// in memory. Samples pass from the analysis buffer through blocks and packets to pages, and the
// pages are appended to the result.
std::vector<uint8_t> encode_ogg(int channels, int rate, int frames) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.4f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_packet h, hc, hk;
    // A Vorbis stream has to begin with these three header packets in this order. Flushing them
    // afterwards forces them out even if the page isn't full, so the audio starts on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hk);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hk);
    ogg_page og;
    auto put = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&os, &og)) put(og);
    int done = 0;
    bool eos = false;
    while (!eos) {
        // Feeds at most 1024 frames at a time. With 22050 frames that is 21 full chunks, then one
        // of 546, and then n is 0.
        int n = std::min(1024, frames - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(done + i) / float(rate));
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            // Writing zero frames tells the encoder that the input has ended. Without it no page
            // would carry the end-of-stream mark, and the outer loop would not finish.
            vorbis_analysis_wrote(&vd, 0);
        }
        // One write can yield no block or several, so each stage is drained before more samples go
        // in.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // Clears in reverse order of dependence: the block and the analysis state refer to vi, so the
    // info goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Silent MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, mono): all-zero side information.
std::vector<uint8_t> silent_mp3(int frames) {
    std::vector<uint8_t> out;
    for (int f = 0; f < frames; ++f) {
        // The frame length follows from the format: 144 * 128000 / 44100 = 417.96, cut to 417 for
        // a frame without padding.
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        frame[3] = 0xC0;
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// Writes the bytes under the system's temporary folder and returns the path. A file of the same
// name is replaced, so names must differ among files that are needed at the same time.
std::string temp_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    auto dir = std::filesystem::temp_directory_path() / "quimo_audio_tests";
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Plain ASCII text: it has no RIFF or Ogg signature, and no 0xFF byte with which an MP3 frame
// header could begin.
const std::vector<uint8_t> GARBAGE = [] {
    std::string text = "Das ist keine Tondatei, nur ein bisschen Text. ";
    std::vector<uint8_t> v;
    for (int i = 0; i < 40; ++i) v.insert(v.end(), text.begin(), text.end());
    return v;
}();

}  // namespace

TEST(WavFile, RoundTripKeepsSamplesRateAndChannels) {
    std::vector<int16_t> s = {0, 1000, -1000, 32767, -32768, 5, -5, 42};
    auto clip = AudioClip::from_samples(s, 22050, 2);
    auto bytes = WavFile::encode(*clip);
    std::string err;
    auto back = WavFile::parse(bytes.data(), bytes.size(), err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->get_mix_rate(), 22050);
    EXPECT_EQ(back->get_channels(), 2);
    // Eight interleaved samples in two channels make four frames. get_sample takes the frame first
    // and then the channel, so (1, 1) is list entry 3 and (2, 0) is entry 4. The two extremes of
    // the 16-bit range must survive unchanged.
    EXPECT_EQ(back->get_frame_count(), 4);
    EXPECT_EQ(back->get_sample(1, 1), 32767);
    EXPECT_EQ(back->get_sample(2, 0), -32768);
    EXPECT_EQ(back->get_sample(3, 1), 42);
}

TEST(WavFile, MalformedInputGivesAClearError) {
    auto good = WavFile::encode(*AudioClip::from_samples(std::vector<int16_t>(1000, 7), 22050, 1));
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string error_part;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "RIFF"});
    cases.push_back({"garbage", GARBAGE, "RIFF"});
    // The first 12 bytes hold just the RIFF and WAVE marks. At 30 bytes the file breaks off inside
    // the fmt chunk, whose contents run from byte 20 to 35.
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), "fmt"});
    cases.push_back({"cut in fmt", std::vector<uint8_t>(good.begin(), good.begin() + 30), "fmt"});
    // Leaves 456 of the 2000 data bytes after a 44-byte header, so the length in the data chunk
    // promises more than is there.
    cases.push_back({"cut in data", std::vector<uint8_t>(good.begin(), good.begin() + 500), "truncated data"});
    auto bad_channels = good;
    // The patched offsets rely on the encoder putting a 16-byte fmt chunk right after the RIFF
    // header: the channel count is at 22, the sample rate at 24 to 27 and the bits per sample at
    // 34.
    bad_channels[22] = 6;
    cases.push_back({"six channels", bad_channels, "channel"});
    auto bad_bits = good;
    bad_bits[34] = 12;
    cases.push_back({"12 bits", bad_bits, "format"});
    auto zero_rate = good;
    for (int i = 24; i < 28; ++i) zero_rate[size_t(i)] = 0;
    cases.push_back({"rate 0", zero_rate, "rate"});
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(WavFile::parse(c.bytes.data(), c.bytes.size(), err)) << c.name;
        // Checks for part of the message, so a file rejected for the wrong reason fails too.
        EXPECT_NE(err.find(c.error_part), std::string::npos) << c.name << ": " << err;
    }
}

TEST(WavFile, OtherSampleFormatsBecome16Bit) {
    // 8-bit unsigned stays 8-bit (signed inside), float becomes 16-bit.
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              3, 0, 1, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 4, 0, 32, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0};
    float f[2] = {0.5f, -1.0f};
    const uint8_t* fb = reinterpret_cast<const uint8_t*>(f);
    // Copies the floats as they lie in memory, which matches the file's byte order on a
    // little-endian machine.
    w.insert(w.end(), fb, fb + 8);
    std::string err;
    auto clip = WavFile::parse(w.data(), w.size(), err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->get_format(), AudioClip::Format::BITS_16);
    EXPECT_EQ(clip->get_mix_rate(), 44100);
    // The scale is 32767, not 32768: 0.5 gives 16383.5, rounded to 16384, and -1.0 gives -32767.
    EXPECT_EQ(clip->get_sample(0), 16384);
    EXPECT_EQ(clip->get_sample(1), -32767);
}

TEST(OggDecoder, DecodesAValidFile) {
    auto bytes = encode_ogg(2, 44100, 22050);
    std::string err;
    auto s = OggDecoder::decode(bytes.data(), bytes.size(), err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->get_channels(), 2);
    EXPECT_EQ(s->get_mix_rate(), 44100);
    // Vorbis is lossy, so the length and the peak are compared with some slack.
    EXPECT_NEAR(double(s->get_frame_count()), 22050.0, 100.0);
    float p = 0.0f;
    for (float x : s->get_frames()) p = std::max(p, std::fabs(x));
    EXPECT_NEAR(p, 0.5f, 0.1f);
}

TEST(OggDecoder, MalformedInputGivesAnErrorNotACrash) {
    auto good = encode_ogg(1, 22050, 22050);
    // These four cuts end before the headers are complete, so there is nothing to decode and an
    // error is required. The 58 bytes are exactly the first page: 28 bytes of page header and the
    // 30-byte identification packet.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"garbage", GARBAGE},
        {"first page only", std::vector<uint8_t>(good.begin(), good.begin() + 58)},
        {"cut in the headers", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
    };
    for (auto& [name, bytes] : cases) {
        std::string err;
        EXPECT_FALSE(OggDecoder::decode(bytes.data(), bytes.size(), err)) << name;
        EXPECT_FALSE(err.empty()) << name;
    }
    // Cut in the audio: what came before still plays, or a clear error; never a crash.
    std::vector<uint8_t> half(good.begin(), good.begin() + long(good.size() / 2));
    std::string err;
    auto s = OggDecoder::decode(half.data(), half.size(), err);
    EXPECT_TRUE(s || !err.empty());
    // Flipped bytes in the middle.
    auto broken = good;
    // XOR with a nonzero value changes each of the 64 bytes for certain, whatever it held before.
    for (size_t i = broken.size() / 3; i < broken.size() / 3 + 64; ++i) broken[i] ^= 0x5A;
    s = OggDecoder::decode(broken.data(), broken.size(), err);
    EXPECT_TRUE(s || !err.empty());
}

TEST(Mp3Decoder, DecodesFramesAndRejectsGarbage) {
    auto good = silent_mp3(20);
    std::string err;
    auto s = Mp3Decoder::decode(good.data(), good.size(), err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->get_mix_rate(), 44100);
    EXPECT_EQ(s->get_channels(), 1);
    // Twenty frames of 1152 samples would give 23040. Asking for more than half leaves room for a
    // decoder that drops some at the start.
    EXPECT_GT(s->get_frame_count(), 1152 * 10);

    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"garbage", GARBAGE},
        {"half a header", std::vector<uint8_t>(good.begin(), good.begin() + 2)},
    };
    for (auto& [name, bytes] : cases) {
        // Emptied before each case, or the message of the case before would satisfy the check
        // below.
        err.clear();
        EXPECT_FALSE(Mp3Decoder::decode(bytes.data(), bytes.size(), err)) << name;
        EXPECT_FALSE(err.empty()) << name;
    }
    // Three whole frames and the first 100 bytes of a fourth.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 417 * 3 + 100);
    s = Mp3Decoder::decode(cut.data(), cut.size(), err);
    EXPECT_TRUE(s || !err.empty());
}

TEST(AudioLoader, PicksTheReaderByExtensionAndReportsFailures) {
    auto wav = WavFile::encode(*AudioClip::from_samples(std::vector<int16_t>(100, 7), 22050, 1));
    EXPECT_TRUE(AudioLoader::load(temp_file("gut.wav", wav)));
    // The upper-case extension must be recognised too.
    EXPECT_TRUE(AudioLoader::load(temp_file("gut.OGG", encode_ogg(1, 22050, 4000))));
    std::string err;
    EXPECT_FALSE(AudioLoader::load(temp_file("kaputt.wav", GARBAGE), err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(AudioLoader::load(temp_file("kaputt.ogg", GARBAGE), err));
    EXPECT_FALSE(AudioLoader::load(temp_file("kaputt.mp3", GARBAGE), err));
    EXPECT_FALSE(AudioLoader::load("/gibt/es/nicht.wav", err));
    EXPECT_NE(err.find("cannot open"), std::string::npos);
    // The bytes are a valid WAV file, but the loader goes by the extension and doesn't look into
    // the contents.
    EXPECT_FALSE(AudioLoader::load(temp_file("text.txt", wav), err));
}

TEST_F(AudioTest, DecodedStreamLoopsFromItsOffset) {
    auto frames = std::make_shared<std::vector<float>>();
    // A ramp, so each output value tells which source frame was played: 0.050 is frame 50.
    for (int i = 0; i < 100; ++i) frames->push_back(float(i) / 1000.0f);
    DecodedStream s(DecodedStream::Kind::OGG, frames, 1, 48000);
    auto looped = s.duplicate();
    looped->set_loop(true);
    looped->set_loop_offset(50.0 / 48000.0);
    // Setting the loop on the duplicate must not reach the stream it was copied from.
    EXPECT_FALSE(s.is_looping());
    EXPECT_TRUE(looped->is_looping());
    server().play(looped, VoiceParams());
    auto out = server().mix_frames(160);
    EXPECT_NEAR(left(out, 99), 0.099f, 1e-5);
    // After frame 99 playback jumps to source frame 50, not to 0. The loop is then 50 frames long,
    // so output frame 150 is source frame 50 again.
    EXPECT_NEAR(left(out, 100), 0.050f, 1e-5);
    EXPECT_NEAR(left(out, 150), 0.050f, 1e-5);
}

TEST(Decoders, DamagedFilesNeverCrash) {
    // Seeded damage: flipped bytes and cuts at random places, for every reader.
    auto wav = WavFile::encode(*AudioClip::from_samples(std::vector<int16_t>(3000, 1234), 22050, 2));
    auto ogg = encode_ogg(1, 22050, 6000);
    auto mp3 = silent_mp3(8);
    uint32_t state = 12345;
    // A small linear congruential generator with a fixed seed, so each run does the same damage
    // and a failure can be repeated. The shift drops the lowest bits, which repeat after very few
    // steps in such a generator.
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    // The environment variable sets the number of rounds for longer runs; 150 rounds over three
    // formats make 450 decodes.
    int rounds = std::getenv("QUIMO_FUZZ_ROUNDS") ? std::atoi(std::getenv("QUIMO_FUZZ_ROUNDS")) : 150;
    for (int round = 0; round < rounds; ++round) {
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<uint8_t> b = kind == 0 ? wav : kind == 1 ? ogg : mp3;
            int flips = 1 + int(next() % 8);
            for (int f = 0; f < flips; ++f) b[next() % b.size()] = uint8_t(next());
            // About half the inputs are cut as well. The new length is below the old one and may
            // be 0, so empty input can occur.
            if (next() % 2) b.resize(next() % b.size());
            std::string err;
            bool ok = kind == 0 ? bool(WavFile::parse(b.data(), b.size(), err))
                    : kind == 1 ? bool(OggDecoder::decode(b.data(), b.size(), err))
                                : bool(Mp3Decoder::decode(b.data(), b.size(), err));
            // Either outcome is fine, as damage may miss what a reader checks. What counts is that
            // a refusal comes with a message and that the program survives.
            EXPECT_TRUE(ok || !err.empty());
        }
    }
}
