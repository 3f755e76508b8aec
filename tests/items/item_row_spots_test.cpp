// Where the rows go: the count from the lap length, the ideal shares, the straightest clear
// candidate near jumps, lava and crossings, and the fallback when every candidate is blocked.
#include "core/game/game.h"
#include "items/item_row_spots.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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

// Every track of the game: its rows keep clear of its jumps, lava pits, crossings and the line,
// each within 60 m of its ideal share, unless no candidate was clear.
TEST(ItemRowSpots, EveryTrackOfTheGame) {
    for (const TrackRow& row : Game::TRACKS) {
        SCOPED_TRACE(row.id);
        std::unique_ptr<Node> scene = TrackSceneLoader::load(row.scene);
        auto* track = dynamic_cast<RaceTrack*>(scene.get());
        ASSERT_TRUE(track);
        track->bind_nodes();
        const double L = track->length();
        ASSERT_GT(L, 100.0);
        std::vector<double> avoid = track->jumps;
        avoid.insert(avoid.end(), track->lava.begin(), track->lava.end());
        avoid.insert(avoid.end(), track->cow_crossings.begin(), track->cow_crossings.end());
        avoid.push_back(0.0);
        const std::vector<double> spots = ItemRowSpots::spots(*track);
        ASSERT_EQ(int(spots.size()), ItemRowSpots::count(L));
        for (size_t k = 0; k < spots.size(); ++k) {
            const double ideal = L * (double(k) + 0.55) / double(spots.size());
            auto along = [L](double a, double b) { return std::abs(std::remainder(a - b, L)); };
            EXPECT_LE(along(spots[k], ideal), 60.0 + 1e-6);
            double nearest = INFINITY;
            for (double a : avoid) nearest = std::min(nearest, along(spots[k], a));
            if (along(spots[k], ideal) > 1e-6) {
                EXPECT_GE(nearest, 35.0) << spots[k];
            }
        }
    }
}
