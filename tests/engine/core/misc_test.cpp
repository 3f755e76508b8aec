/*
 * Tests small core helpers: hashes and noise that must repeat for the same seed, the clock, date
 * text, command line splitting and feature switches. The noise tests sample long slanted lines and
 * check bounds, smoothness and spread at each step. The command line and the switches are state
 * shared by the whole process, so their tests put it back at the end.
 */
#include "engine/core/clock.h"
#include "engine/core/command_line.h"
#include "engine/core/date_time.h"
#include "engine/core/features.h"
#include "engine/core/noise.h"
#include "engine/core/stable_hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

TEST(StableHash, KnownValues) {
    // FNV-1a: these values are fixed forever, seeds of scenery come from them.
    EXPECT_EQ(stable_hash(""), 2166136261u);
    EXPECT_EQ(stable_hash("a"), 0xe40c292cu);
    EXPECT_EQ(stable_hash("foobar"), 0xbf9cf968u);
    // The 64-bit hash is a computation of its own, not the 32-bit value widened.
    EXPECT_EQ(stable_hash64("foobar"), 0x85944171f73967e8ULL);
    EXPECT_NE(stable_hash("cornfield"), stable_hash("pumpkins"));
}

TEST(Noise, SmoothBoundedAndSeeded) {
    Noise n(1969, 0.012, 5);
    // same must agree in each sample, while other differs only in its seed. Two seeds may meet in
    // a value by chance, hence more than 3900 of 4000 and not all.
    Noise same(1969, 0.012, 5), other(1970, 0.012, 5);
    double lo = 1, hi = -1;
    int differs = 0;
    for (int i = 0; i < 4000; ++i) {
        double x = i * 1.37 - 2000, z = i * 0.71 + 50;
        double v = n.get_noise_2d(x, z);
        ASSERT_GE(v, -1.0);
        ASSERT_LE(v, 1.0);
        ASSERT_EQ(v, same.get_noise_2d(x, z));
        if (v != other.get_noise_2d(x, z)) ++differs;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // Smooth: a centimetre apart gives nearly the same value.
        ASSERT_LT(std::abs(n.get_noise_2d(x + 0.01, z) - v), 0.01);
        double w = n.get_noise_3d(x, z, x * 0.5);
        ASSERT_GE(w, -1.0);
        ASSERT_LE(w, 1.0);
        ASSERT_LT(std::abs(n.get_noise_3d(x, z + 0.01, x * 0.5) - w), 0.01);
    }
    EXPECT_GT(differs, 3900);
    EXPECT_LT(lo, -0.3);  // uses a good part of the range
    EXPECT_GT(hi, 0.3);
    // A coordinate that is not a number gives 0 instead of spreading into the result.
    EXPECT_EQ(n.get_noise_2d(NAN, 1), 0.0);
    // One-dimensional noise is the two-dimensional one along z = 0.
    EXPECT_EQ(n.get_noise_1d(12.5), n.get_noise_2d(12.5, 0));
}

TEST(Noise, TheSmoothKernelStaysBoundedContinuousAndUsesItsRange) {
    // Both have the same settings and differ only in the smooth switch, so counting unequal
    // samples proves that the switch changes the kernel.
    Noise n(1969, 0.012, 5), classic(1969, 0.012, 5);
    n.set_smooth(true);
    double lo = 1, hi = -1;
    int differs = 0;
    for (int i = 0; i < 20000; ++i) {
        const double x = i * 0.613 - 6000, z = i * 0.291 + 80;
        const double v = n.get_noise_2d(x, z);
        ASSERT_GE(v, -1.0);
        ASSERT_LE(v, 1.0);
        ASSERT_LT(std::abs(n.get_noise_2d(x + 0.01, z) - v), 0.01);
        ASSERT_LT(std::abs(n.get_noise_2d(x, z + 0.01) - v), 0.01);
        differs += v != classic.get_noise_2d(x, z);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GT(differs, 19900);
    EXPECT_LT(lo, -0.3);
    EXPECT_GT(hi, 0.3);
    // One octave reaches near its bounds but never needs the clamp's help for long.
    double peak = 0.0;
    // The kernel is called directly, without a Noise object. The many samples make it likely to
    // come close to its extremes.
    for (int i = 0; i < 200000; ++i) peak = std::max(peak, std::abs(Noise::simplex2s_2d(7, i * 0.0731, i * 0.0419 + 3.0)));
    EXPECT_GT(peak, 0.6);
    EXPECT_LE(peak, 1.0);
}

TEST(Clock, IsMonotonic) {
    uint64_t a = Clock::us();
    uint64_t m = Clock::ms();
    uint64_t b = Clock::us();
    EXPECT_LE(a, b);
    // ms was read before b, so with a common origin it cannot be ahead; the 1 leaves room for
    // rounding.
    EXPECT_LE(m, b / 1000 + 1);
}

TEST(DateTime, TextForm) {
    DateTime d;
    d.year = 2026;
    d.month = 3;
    d.day = 7;
    d.hour = 9;
    d.minute = 5;
    d.second = 0;
    EXPECT_EQ(d.to_text(), "2026-03-07 09:05:00");
    // The current time cannot be compared with a fixed text, so only its form is checked.
    EXPECT_TRUE(std::regex_match(DateTime::now().to_text(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

TEST(CommandLine, SplitsAtTheFirstLoneSeparator) {
    // "-- " with a trailing space is an ordinary argument. The first exact "--" splits the list
    // and is dropped; the second one belongs to the user part and stays.
    const char* argv[] = {"quimo", "--a", "-- ", "--", "--server", "--", "x"};
    CommandLine::set(7, argv);
    EXPECT_EQ(CommandLine::program(), "quimo");
    EXPECT_EQ(CommandLine::platform_args(), (std::vector<std::string>{"--a", "-- "}));
    EXPECT_EQ(CommandLine::user_args(), (std::vector<std::string>{"--server", "--", "x"}));
    EXPECT_TRUE(CommandLine::has_user_arg("--server"));

    // Without a separator everything is meant for the program.
    CommandLine::set_arguments({"--server"});
    EXPECT_TRUE(CommandLine::platform_args().empty());
    EXPECT_TRUE(CommandLine::has_user_arg("--server"));

    // Before the separator it is the platform's.
    CommandLine::set_arguments({"--server", "--"});
    EXPECT_FALSE(CommandLine::has_user_arg("--server"));
    // The full list keeps the separator.
    EXPECT_EQ(CommandLine::arguments().size(), 2u);
    CommandLine::set_arguments({});
}

TEST(Features, BuildSwitchesAndHeadless) {
    EXPECT_FALSE(Features::mobile());
    // Saved and put back, because the setting outlives this test.
    bool before = Features::headless();
    Features::set_headless(true);
    EXPECT_TRUE(Features::headless());
    Features::set_headless(before);
    // Switched on at start-up by the server; a normal build can switch it off again.
    Features::set_dedicated_server(true);
    EXPECT_TRUE(Features::dedicated_server());
    Features::set_dedicated_server(false);
    EXPECT_FALSE(Features::dedicated_server());
}
