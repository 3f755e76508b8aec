/*
 * Checks synthesised sounds by making clips from a kind name and testing length, format, peak,
 * loop points and content. The two steps that work on a raw buffer of doubles, normalise and
 * seamless, are also called directly with hand-made numbers. The band-pass filter is tested apart
 * from the synth by measuring its gain on sine waves. Clips run at 22050 frames per second, so
 * lengths and sample indexes here are seconds times 22050.
 */
#include "core/audio/sound_synth.h"
#include "core/audio/svf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Returns the largest distance from zero, or 0 for an empty clip. The comparison runs in int, so a
// sample of -32768 counts as 32768 instead of overflowing.
int peak_of(const AudioClip& c) {
    int p = 0;
    for (int64_t i = 0; i < c.get_frame_count(); ++i) p = std::max(p, std::abs(c.get_sample(i)));
    return p;
}

}  // namespace

TEST(SoundSynth, LengthsLoopsAndPeaksOfEveryKind) {
    // Fractions of a frame are dropped: "win" lasts 0.39 + 1.3 + 0.1 = 1.79 s, which is 39469.5
    // frames and gives 39469. A new kind needs an entry here and a new count below, since at()
    // throws on a missing key.
    const std::map<std::string, int> lengths = {
        {"squeal", 44100},    {"wind", 66150},     {"hover_hum", 44100}, {"hover_jet", 44100}, {"hover_slide", 44100},
        {"temple_rain", 68355}, {"whoosh", 19845}, {"boom", 35280},      {"thud", 7717},       {"beep", 4851},
        {"go", 16537},        {"pickup", 9481},    {"shield_on", 12127}, {"flames_on", 15434}, {"power_off", 9922},
        {"pop", 3969},        {"rocket_whistle", 26460}, {"crackle", 30869}, {"firework_boom", 52920}, {"zap", 5512},
        {"horn", 15434},      {"moo", 22050},      {"spray", 88200},     {"lap", 22050},       {"win", 39469},
        {"finish", 27783},    {"gull_call", 16537}, {"chimp_call", 34177},
    };
    ASSERT_EQ(SoundSynth::kinds().size(), 28u);
    for (const std::string& kind : SoundSynth::kinds()) {
        SCOPED_TRACE(kind);
        auto clip = SoundSynth::make(kind);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->get_frame_count(), lengths.at(kind));
        EXPECT_EQ(clip->get_mix_rate(), 22050);
        EXPECT_EQ(clip->get_channels(), 1);
        EXPECT_EQ(clip->get_format(), AudioClip::Format::BITS_16);
        // 0.9 of full scale is 0.9 × 32767 = 29490.3, cut to 29490.
        EXPECT_EQ(peak_of(*clip), 29490);
        bool loop = kind == "squeal" || kind == "wind" || kind.rfind("hover_", 0) == 0 || kind == "temple_rain";
        EXPECT_EQ(clip->get_loop_mode() == AudioClip::LoopMode::FORWARD, loop);
        if (loop) {
            EXPECT_EQ(clip->get_loop_begin(), 0);
            EXPECT_EQ(clip->get_loop_end(), clip->get_frame_count());
        }
    }
}

TEST(SoundSynth, SameKindGivesTheSameClip) {
    // Any random numbers in a recipe have to restart from the same state on each call, or the two
    // clips would differ.
    for (const char* kind : {"squeal", "temple_rain", "crackle", "spray", "win", "boom"}) {
        auto a = SoundSynth::make(kind), b = SoundSynth::make(kind);
        EXPECT_EQ(a->get_data(), b->get_data()) << kind;
    }
    // Same seed, different recipe: different sounds.
    EXPECT_NE(SoundSynth::make("boom")->get_data(), SoundSynth::make("hover_hum")->get_data());
}

TEST(SoundSynth, UnknownKindGivesNoClip) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SoundSynth::make("tröte"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("SoundSynth: unbekanntes Geräusch 'tröte'"), std::string::npos);
}

TEST(SoundSynth, NormaliseScalesToTheFixedPeakAndKeepsSilence) {
    std::vector<double> silence(100, 0.0);
    for (int16_t s : SoundSynth::normalise(silence)) EXPECT_EQ(s, 0);
    // A tiny signal below the 0.001 floor is not blown up.
    std::vector<double> tiny = {0.0005, -0.0005};
    auto t = SoundSynth::normalise(tiny);
    // The divisor is the floor 0.001, not the peak 0.0005, so the result is 14745, half of the
    // fixed peak.
    EXPECT_EQ(t[0], int16_t(0.0005 * 0.9 * 32767 / 0.001));
    std::vector<double> b = {0.5, -2.0, 1.0, 0.3333};
    // The peak is 2.0, so the factor is 29490.3 / 2 = 14745.15. 0.3333 becomes 4914.56 and is cut
    // to 4914.
    auto n = SoundSynth::normalise(b);
    EXPECT_EQ(n[1], -29490);
    EXPECT_EQ(n[0], 7372);  // truncated toward zero: 0.5 × 14745.15
    EXPECT_EQ(n[3], 4914);
}

TEST(SoundSynth, SeamlessLoopCrossfadesTheTailIntoTheStart) {
    std::vector<double> b(3000);
    for (size_t i = 0; i < b.size(); ++i) b[i] = double(i);
    SoundSynth::seamless(b);
    // The fade uses up 2205 samples, 0.1 s, which shortens the buffer to 795.
    ASSERT_EQ(b.size(), 3000u - 2205u);
    EXPECT_DOUBLE_EQ(b[0], 795.0);  // what followed the loop end
    // The weight of the original start grows linearly from 0. At index 100 it is about 0.045, so
    // 100 and the tail sample 795 + 100 = 895 mix to about 859.
    double w = 100.0 / 2205.0;
    EXPECT_DOUBLE_EQ(b[100], 100.0 * w + 895.0 * (1 - w));
    EXPECT_DOUBLE_EQ(b[794], 794.0 * (794.0 / 2205.0) + (795.0 + 794.0) * (1 - 794.0 / 2205.0));
}

TEST(SoundSynth, LoopSeamIsSmooth) {
    // The jump from the last sample back to the first is no larger than a typical step.
    for (const char* kind : {"squeal", "wind", "hover_hum", "hover_jet", "hover_slide", "temple_rain"}) {
        auto c = SoundSynth::make(kind);
        int64_t n = c->get_frame_count();
        double mean_step = 0.0;
        for (int64_t i = 1; i < n; ++i) mean_step += std::abs(c->get_sample(i) - c->get_sample(i - 1));
        mean_step /= double(n - 1);
        double seam = std::abs(c->get_sample(0) - c->get_sample(n - 1));
        // The limit follows the clip's own roughness: a mean step of 100 allows a seam of 800.
        EXPECT_LT(seam, mean_step * 6 + 200) << kind;
    }
}

TEST(SoundSynth, CountsAndTonesOfTheRecipes) {
    // "beep" starts silent (5 ms attack) and its tone is 523.25 Hz: count rising zero crossings.
    auto beep = SoundSynth::make("beep");
    EXPECT_EQ(beep->get_sample(0), 0);
    int crossings = 0;
    // Zero belongs to the upper side, so a run such as -1, 0, 1 counts once.
    for (int64_t i = 1; i < beep->get_frame_count(); ++i)
        if (beep->get_sample(i - 1) < 0 && beep->get_sample(i) >= 0) ++crossings;
    // 523.25 × 0.22 is about 115.1, so 113 to 118 crossings pass.
    EXPECT_NEAR(crossings, 523.25 * 0.22, 3);
    // "win" ends 0.1 s after its held chord; the chord's release is over before the end.
    auto win = SoundSynth::make("win");
    int64_t n = win->get_frame_count();
    EXPECT_EQ(win->get_sample(n - 1), 0);
    // The hold ends at 1.69 s, frame 37264, where the chord must still sound.
    EXPECT_NE(win->get_sample(int64_t((0.39 + 1.3) * 22050)), 0);
}

TEST(Svf, BandPassPassesItsBandAndClampsTheCutoff) {
    auto gain_at = [](double cutoff, double freq) {
        // Each call builds a new filter, so no state carries over between measurements.
        Svf f(cutoff, 0.5);
        double peak = 0.0;
        for (int i = 0; i < 22050; ++i) {
            double y = f.process(std::sin(2 * 3.141592653589793 * freq * i / 22050.0));
            // The first half second is skipped to let the filter settle. The input has amplitude
            // 1, so the output peak is the gain.
            if (i > 11025) peak = std::max(peak, std::abs(y));
        }
        return peak;
    };
    EXPECT_GT(gain_at(1000, 1000), 5 * gain_at(1000, 100));
    EXPECT_GT(gain_at(1000, 1000), 5 * gain_at(1000, 8000));
    // 20000 Hz is clamped to 4410 Hz: the filter stays stable.
    double g = gain_at(20000, 4410);
    EXPECT_TRUE(std::isfinite(g));
    EXPECT_GT(g, 0.5);
}
