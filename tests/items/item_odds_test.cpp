// Race draw weights: the worked table by place, and the rules at the edges (leader, last place,
// runaway leader, drone pause, weapons off, difficulty out of range).
#include "items/item_odds.h"

#include <gtest/gtest.h>

namespace {

// The order in which weights() inserts its entries. The last slot is the special that the table
// test passes as first argument.
const char* const KEYS[] = {"shield", "flames", "rocket", "bomb", "rocket3", "turbo5", "drohne", "probierboxen"};

}  // namespace

TEST(ItemOdds, WorkedTableByPlace) {
    // Difficulty 1, eight cars, a lead of 5 s, drone free, the "probierboxen" special.
    struct Row {
        int place;
        double gap, need;
        // Expected weights in KEYS order. For place 4 the rocket is 0.8 + need = 1.2157 and the
        // bomb 0.7 + 0.4 * need = 0.8663, while the special follows the place alone: 0.9 + 0.4 *
        // 3/7 = 1.0714.
        double w[8];
    };
    const Row rows[] = {
        {1, 0.0, 0.0, {1.1667, 1.0, 0.4, 0.7, 0.0, 0.0, 0.0, 0.9}},
        {4, 4.0, 0.41571, {1.0259, 1.0, 1.2157, 0.8663, 0.1051, 0.2391, 0.3576, 1.0714}},
        {8, 10.0, 1.0, {0.5, 1.0, 1.8, 1.1, 1.04, 0.765, 0.605, 1.3}},
    };
    // At this difficulty the share grows from 0 at a lead of 2.5 to 1 at 8.5: (5 - 2.5) / 6 =
    // 0.41667. It trims the leader's shield in the first row to 1.4 * (1 - 0.4 * 0.41667) =
    // 1.1667.
    EXPECT_NEAR(ItemOdds::runaway(5.0, 1), 0.41667, 1e-4);
    for (const Row& r : rows) {
        EXPECT_NEAR(ItemOdds::need(r.place, 8, r.gap), r.need, 1e-4) << r.place;
        ItemWeights w = ItemOdds::weights("probierboxen", "", r.place, 8, r.gap, 5.0, true, 1);
        ASSERT_EQ(w.size(), 8u) << r.place;
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(w[i].first, KEYS[i]) << "insertion order";
            EXPECT_NEAR(w[i].second, r.w[i], 1e-4) << r.place << " " << KEYS[i];
        }
    }
}

TEST(ItemOdds, LeaderAndLastPlace) {
    for (double lead : {0.0, 3.0, 20.0}) {
        ItemWeights w = ItemOdds::weights("turbo", "", 1, 8, 0.0, lead, true, 2);
        EXPECT_EQ(w.get("rocket3"), 0.0);
        EXPECT_EQ(w.get("turbo5"), 0.0);
        EXPECT_EQ(w.get("drohne"), 0.0);
        // A case of its own: the 0.8 + need that fits the other places would give 0.8 here.
        EXPECT_DOUBLE_EQ(w.get("rocket"), 0.4);
        EXPECT_DOUBLE_EQ(w.get("turbo"), 0.5);  // catch-up special: need 0 adds nothing
    }
    // A big lead cuts the leader's shield by up to 40 %.
    EXPECT_NEAR(ItemOdds::weights("", "", 1, 8, 0.0, 30.0, true, 1).get("shield"), 1.4 * 0.6, 1e-9);
    // Last place, far behind: full need.
    ItemWeights last = ItemOdds::weights("korken", "ortskenntnis", 8, 8, 15.0, 0.0, true, 1);
    EXPECT_DOUBLE_EQ(last.get("shield"), 0.5);
    EXPECT_DOUBLE_EQ(last.get("rocket"), 1.8);
    EXPECT_DOUBLE_EQ(last.get("drohne"), 0.0);  // no lead, no drone
    EXPECT_NEAR(last.get("korken"), (0.9 + 0.4) * 1.7, 1e-9);
    // A lone runner: back 0.5, need 0, counts as leader.
    ItemWeights lone = ItemOdds::weights("oelspur", "", 1, 1, 0.0, 0.0, true, 1);
    EXPECT_DOUBLE_EQ(lone.get("rocket"), 0.4);
    EXPECT_NEAR(lone.get("oelspur"), 0.9 + 0.5 * 0.4, 1e-9);
    EXPECT_EQ(ItemOdds::need(1, 1, 50.0), 0.0);
    EXPECT_EQ(ItemOdds::need(0, 8, 50.0), 0.0);
}

TEST(ItemOdds, DroneOnlyFromThirdPlaceWithALeadAndWhenFree) {
    const double from[3] = {5.0, 2.5, 2.0};
    for (int level = 0; level < 3; ++level) {
        const double f = from[level];
        // The threshold itself counts: at difficulty 1 a lead of exactly 2.5 opens the drone,
        // although the drone pause is still at its full 45 there.
        EXPECT_GT(ItemOdds::weights("", "", 3, 8, 3.0, f, true, level).get("drohne"), 0.0) << level;
        EXPECT_EQ(ItemOdds::weights("", "", 3, 8, 3.0, f - 0.01, true, level).get("drohne"), 0.0) << level;
        EXPECT_EQ(ItemOdds::weights("", "", 2, 8, 3.0, 30.0, true, level).get("drohne"), 0.0) << level;
        EXPECT_EQ(ItemOdds::weights("", "", 6, 8, 3.0, 30.0, false, level).get("drohne"), 0.0) << level;
        // A barred drone keeps its entry with weight 0, so has() does not tell whether it can be
        // drawn.
        EXPECT_TRUE(ItemOdds::weights("", "", 6, 8, 3.0, 0.0, false, level).has("drohne"));
    }
}

TEST(ItemOdds, DronePauseBlendsBetweenShortAndLong) {
    EXPECT_DOUBLE_EQ(ItemOdds::drone_pause(2.5, 1), 45.0);
    // The same share as runaway(5.0, 1), applied between the long pause and the short one: 45 - 25
    // * 0.41667 = 34.583.
    EXPECT_NEAR(ItemOdds::drone_pause(5.0, 1), 34.583, 1e-3);
    EXPECT_DOUBLE_EQ(ItemOdds::drone_pause(8.5, 1), 20.0);
    EXPECT_DOUBLE_EQ(ItemOdds::drone_pause(100.0, 0), 35.0);
    // Difficulties outside 0 to 2 and negative leads must still give a pause between the short and
    // the long one.
    for (int level = -1; level <= 5; ++level)
        for (double lead = -5.0; lead < 30.0; lead += 0.7) {
            const double p = ItemOdds::drone_pause(lead, level);
            const double shortest = ItemOdds::DRONE_PAUSE_SHORT[size_t(std::clamp(level, 0, 2))];
            EXPECT_GE(p, shortest);
            EXPECT_LE(p, 45.0);
        }
}

TEST(ItemOdds, WeaponsOffLeavesShieldAndFlames) {
    for (int place : {1, 4, 8}) {
        // The last argument turns the weapons off. This removes entries instead of zeroing them,
        // and the special named in the call goes too.
        ItemWeights w = ItemOdds::weights("probierboxen", "ortskenntnis", place, 8, 9.0, 12.0, true, 2, false);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[0].first, "shield");
        EXPECT_EQ(w[1].first, "flames");
    }
}

TEST(ItemOdds, DifficultyIsClamped) {
    // A failed ASSERT_EQ leaves just this lambda, so the later comparisons still run.
    auto same = [](int a, int b) {
        ItemWeights x = ItemOdds::weights("", "", 5, 8, 6.0, 6.0, true, a);
        ItemWeights y = ItemOdds::weights("", "", 5, 8, 6.0, 6.0, true, b);
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(x[i].second, y[i].second) << x[i].first;
    };
    same(5, 2);
    same(-1, 0);
    EXPECT_DOUBLE_EQ(ItemOdds::runaway(8.0, 7), ItemOdds::runaway(8.0, 2));
}
