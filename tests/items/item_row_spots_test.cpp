// Where the rows go: the count from the lap length, the ideal shares, the straightest clear
// candidate near jumps, lava and crossings, and the fallback when every candidate is blocked.
#include "items/item_row_spots.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A straight course: every direction the same.
Vec3 straight(double) { return Vec3(0, 0, -1); }

}  // namespace

TEST(ItemRowSpots, CountFromLength) {
    const std::pair<double, int> cases[] = {{100.0, 1}, {674.0, 1}, {675.0, 2}, {1124.0, 2},
                                            {1125.0, 3}, {5000.0, 3}, {0.0, 1}};
    for (auto [length, rows] : cases) EXPECT_EQ(ItemRowSpots::count(length), rows) << length;
}

TEST(ItemRowSpots, IdealSharesOnAStraightCourse) {
    // With nothing to avoid but the line, the ideal candidate (no detour) wins.
    auto shortl = ItemRowSpots::spots(600.0, {}, straight);
    ASSERT_EQ(shortl.size(), 1u);
    EXPECT_NEAR(shortl[0], 330.0, 1e-9);
    auto mid = ItemRowSpots::spots(800.0, {}, straight);
    ASSERT_EQ(mid.size(), 2u);
    EXPECT_NEAR(mid[0], 220.0, 1e-9);
    EXPECT_NEAR(mid[1], 620.0, 1e-9);
    auto longl = ItemRowSpots::spots(3000.0, {}, straight);
    ASSERT_EQ(longl.size(), 3u);
    EXPECT_NEAR(longl[0], 550.0, 1e-9);
    EXPECT_NEAR(longl[1], 1550.0, 1e-9);
    EXPECT_NEAR(longl[2], 2550.0, 1e-9);
}

TEST(ItemRowSpots, KeepsClearOfJumpsLavaAndCrossings) {
    // One row at 330 m of 600; a jump at 330 pushes it to the nearest clear candidate, 35 m
    // away or more: 290 (j = -4) and 370 (j = 4) are equally far, the lower j wins.
    auto jump = ItemRowSpots::spots(600.0, {330.0}, straight);
    ASSERT_EQ(jump.size(), 1u);
    EXPECT_NEAR(jump[0], 290.0, 1e-9);
    // Lava just before and a crossing just after: only the far side stays clear.
    auto both = ItemRowSpots::spots(600.0, {300.0, 350.0}, straight);
    EXPECT_NEAR(both[0], 390.0, 1e-9);
    // Everything blocked: the ideal spot.
    auto blocked = ItemRowSpots::spots(600.0, {270.0, 300.0, 330.0, 360.0, 390.0}, straight);
    EXPECT_NEAR(blocked[0], 330.0, 1e-9);
    // The finish line counts too, across the wrap: a 60 m lap's row cannot clear it anywhere.
    auto tiny = ItemRowSpots::spots(60.0, {}, straight);
    EXPECT_NEAR(tiny[0], 33.0, 1e-9);
}

TEST(ItemRowSpots, StraightestCandidateWins) {
    // A bend around 330 m: directions turn by 0.5 rad within 20 m of it, straight elsewhere.
    auto bendy = [](double d) {
        double a = std::abs(d - 330.0) < 20.0 ? (d - 330.0) * 0.025 : 0.0;
        return Vec3(std::sin(a), 0, -std::cos(a));
    };
    auto spot = ItemRowSpots::spots(600.0, {}, bendy);
    ASSERT_EQ(spot.size(), 1u);
    EXPECT_GE(std::abs(spot[0] - 330.0), 35.0 - 1e-9);
    EXPECT_LE(std::abs(spot[0] - 330.0), 60.0);
    // The smallest detour out of the bend: 40 m (|j| = 4) on the lower side.
    EXPECT_NEAR(spot[0], 290.0, 1e-9);
}
