#include "engine/core/rng.h"

#include <gtest/gtest.h>

#include <set>

TEST(Rng, MatchesTheReferencePcg32) {
    // The published first outputs of pcg32 seeded with 42 on stream 54.
    Rng r(42, 54);
    const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t e : expected) EXPECT_EQ(r.randi(), e);
}

TEST(Rng, FixedSeedGivesFixedSequence) {
    // Worlds built from seeds depend on these exact values: they must never change.
    Rng r(12345);
    const uint32_t expected[] = {0x07f587b7u, 0x66ac1a1fu, 0x4252c7a2u, 0x1f51cbeeu, 0xbec410a7u, 0xcb6bec08u};
    for (uint32_t e : expected) EXPECT_EQ(r.randi(), e);
    Rng d(2024);
    const int64_t dice[] = {3, 6, 3, 5, 6, 3};
    for (int64_t e : dice) EXPECT_EQ(d.randi_range(1, 6), e);
    EXPECT_EQ(d.randf(), 0.27191933058202267);
    EXPECT_EQ(d.randf(), 0.9076571639161557);
    EXPECT_EQ(d.randf(), 0.035523677477613091);
    EXPECT_EQ(d.randf_range(-10, 10), -8.6417057039216161);
    Rng a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a.randi_range(-5, 5), b.randi_range(-5, 5));
        ASSERT_EQ(a.randf(), b.randf());
    }
    a.set_seed(99);
    b.set_seed(99);
    EXPECT_EQ(a.get_seed(), 99u);
    EXPECT_EQ(a.randf_range(2, 3), b.randf_range(2, 3));
}

TEST(Rng, Ranges) {
    Rng r(3);
    std::set<int64_t> seen;
    for (int i = 0; i < 5000; ++i) {
        double f = r.randf();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        double g = r.randf_range(-2.0, 5.0);
        ASSERT_GE(g, -2.0);
        ASSERT_LT(g, 5.0);
        int64_t k = r.randi_range(-3, 3);
        ASSERT_GE(k, -3);
        ASSERT_LE(k, 3);
        seen.insert(k);
        int64_t back = r.randi_range(10, 8);  // ends in either order
        ASSERT_GE(back, 8);
        ASSERT_LE(back, 10);
    }
    EXPECT_EQ(seen.size(), 7u);  // both ends are reached
    EXPECT_EQ(r.randi_range(4, 4), 4);
    // The whole 64-bit span and spans above 32 bits do not overflow.
    r.randi_range(INT64_MIN, INT64_MAX);
    int64_t big = r.randi_range(0, int64_t(1) << 40);
    EXPECT_GE(big, 0);
    EXPECT_LE(big, int64_t(1) << 40);
}

TEST(Rng, ChanceGeneratorIsNotTheSeededOne) {
    Rng::global().set_seed(1);
    Rng ref(1);
    Rng::chance().randi();
    EXPECT_EQ(Rng::global().randi(), ref.randi());  // drawing chances leaves the world sequence alone
}
