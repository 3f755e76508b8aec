/*
 * Checks which paint job keys drivers and players receive. AI picks record what they hand out in a
 * dictionary owned by the caller, while a player's choice is read from the game state and replaced
 * by "standard" when its key is not open. The last test opens keys by recording cups.
 */
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "engine/core/rng.h"
#include "models/paint_jobs.h"

#include <gtest/gtest.h>

#include <set>

TEST(PaintJobsTest, TitlesAndDrawsWithoutRepeats) {
    EXPECT_EQ(PaintJobs::title("police", "zweite"), "Schwarz-Weiß-Streife");
    EXPECT_EQ(PaintJobs::title("kart", "sonder"), "Sonder-Design");
    EXPECT_EQ(PaintJobs::title("kart", "lila"), "Standard");

    // Whatever the rolls, the first four drivers of one vehicle get four different keys.
    for (double roll : {0.0, 0.3, 0.7, 0.999, 1.0}) {
        // Picks mark their keys here, so each roll starts with an empty dictionary; otherwise used
        // keys would carry over. The fifth pick finds all four used and must repeat one.
        Dictionary taken;
        std::set<std::string> seen;
        for (int i = 0; i < 4; ++i) seen.insert(PaintJobs::_pick_with("taxi", taken, roll, roll));
        EXPECT_EQ(seen.size(), 4u) << roll;
        const std::string fifth = PaintJobs::_pick_with("taxi", taken, roll, roll);
        EXPECT_TRUE(seen.count(fifth));
        // Another vehicle starts afresh.
        EXPECT_EQ(PaintJobs::_pick_with("suv", taken, 0.0, 0.0), "standard");
    }
    Dictionary taken;
    for (int i = 0; i < 4; ++i) PaintJobs::pick_for_ai("kart", taken, Rng::chance());
    EXPECT_EQ(taken.size(), 4u);
}

TEST(PaintJobsTest, OfPlayerFallsBackForMissingKeys) {
    Game& game = Game::instance();
    const auto saved = game.paints;
    game.paints = {"standard", "nix"};
    EXPECT_EQ(PaintJobs::of_player(0), "standard");
    EXPECT_EQ(PaintJobs::of_player(1), "standard");
    // Index 5 lies past the two stored paints and takes the same fallback as the unknown key
    // "nix".
    EXPECT_EQ(PaintJobs::of_player(5), "standard");
    const auto open = PaintJobs::available();
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(open.front(), "standard");
    game.paints = {open.back()};
    EXPECT_EQ(PaintJobs::of_player(0), open.back());
    game.paints = saved;
}

#include "tests/core/game/shell_fixture.h"

class PaintJobsUnlocks : public ShellTest {};

TEST_F(PaintJobsUnlocks, AvailableFollowsTheFourthWorldsCups) {
    using Keys = std::vector<std::string>;
    EXPECT_EQ(PaintJobs::available(), (Keys{"standard"}));
    records().record_cup(3, 0, 1);
    EXPECT_EQ(PaintJobs::available(), (Keys{"standard", "sonder"}));
    game().paints = {"sonder", "gold"};
    EXPECT_EQ(PaintJobs::of_player(0), "sonder");
    EXPECT_EQ(PaintJobs::of_player(1), "standard");
    records().record_cup(3, 1, 1);
    records().record_cup(3, 2, 1);
    // The list keeps a fixed order, not the order of unlocking: "zweite" stands ahead of "sonder",
    // which was opened first.
    EXPECT_EQ(PaintJobs::available(), (Keys{"standard", "zweite", "sonder", "gold"}));
}
