/*
 * Checks the battle's rules as plain functions over fighter lists, with no scene, car or physics
 * step. BattleRules::lineup builds the fighters from devices and settings, while the other tests
 * fill FighterScore lists by hand. BattleRules::hit changes such a list in place, so calls on the
 * same list build on each other; the rating and text functions are then compared with exact ranks,
 * orders and strings. A fighter is named by its index in the list, which is not its team number.
 */
#include "battle/battle_rules.h"

#include <gtest/gtest.h>

namespace {

// Makes one fighter per entry, so the position in `teams` becomes the fighter's index. Hits,
// points and `out` keep their defaults, and tests that set only some of them rely on those being
// zero and false.
std::vector<FighterScore> field(std::initializer_list<int> teams, int balloons) {
    std::vector<FighterScore> f;
    for (int t : teams) {
        FighterScore s;
        s.team = t;
        s.balloons = balloons;
        f.push_back(s);
    }
    return f;
}

// Compares exactly, without a tolerance: the expected colours are entries of the rule tables, not
// computed values.
bool same(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

TEST(BattleLineup, Composition) {
    struct Case {
        std::vector<std::string> devices;
        // The number asked for, which lineup may change. A lone player gets at least one opponent,
        // so 0 and -3 both become 1, while two players may fight without any. With two devices and
        // room for 8, a request for 20 becomes 8 - 2 = 6.
        int opponents;
        bool teams;
        int want_opponents;
        bool want_teams;
        bool want_split;
        // Without teams the players take 0 and 1 and the AIs the numbers after them; with teams
        // both players share 0 and the AI is on 1.
        std::vector<int> want_team;  // per fighter in list order
    };
    const Case cases[] = {
        {{"keyboard"}, 0, false, 1, false, false, {1, 0}},
        {{}, 0, false, 1, false, false, {1, 0}},                    // no device: one keyboard
        {{"keyboard", "pad:0"}, 0, false, 0, false, true, {0, 1}},  // a duel
        {{"keyboard", "pad:0"}, 0, true, 1, true, true, {1, 0, 0}},
        {{"keyboard"}, 2, true, 2, false, false, {1, 2, 0}},        // teams need two players
        {{"keyboard", "pad:0"}, 3, false, 3, false, true, {2, 3, 4, 0, 1}},
        {{"keyboard", "pad:0"}, 20, false, 6, false, true, {2, 3, 4, 5, 6, 7, 0, 1}},  // clamped to 8
        {{"keyboard"}, -3, false, 1, false, false, {1, 0}},
    };
    for (const Case& c : cases) {
        const BattleLineup l = BattleRules::lineup(c.devices, c.opponents, c.teams, 8);
        EXPECT_EQ(l.opponents, c.want_opponents);
        EXPECT_EQ(l.teams, c.want_teams);
        EXPECT_EQ(l.split, c.want_split);
        // Stops the test on a wrong size, since the loop below indexes `want_team` by the
        // fighter's position.
        ASSERT_EQ(l.fighters.size(), c.want_team.size());
        for (size_t i = 0; i < l.fighters.size(); ++i) {
            EXPECT_EQ(l.fighters[i].team, c.want_team[i]) << i;
            EXPECT_EQ(l.fighters[i].spawn, int(i));
            // The AIs fill the front of the list and the players follow, so the first `opponents`
            // indices are the AI ones.
            EXPECT_EQ(l.fighters[i].is_ai, int(i) < l.opponents);
        }
    }
    EXPECT_EQ(BattleRules::lineup({}, 0, false, 8).devices, std::vector<std::string>{"keyboard"});
}

TEST(BattleLineup, Colours) {
    // The limit is 9 here so that eight AIs and the player all fit; with 8 the last AI would be
    // cut and the colour wrap not reached.
    const BattleLineup eight = BattleRules::lineup({"keyboard"}, 8, false, 9);
    ASSERT_EQ(eight.opponents, 8);
    EXPECT_TRUE(same(eight.fighters[7].color, BattleRules::AI_COLORS[0]));  // the eighth wraps
    EXPECT_TRUE(same(eight.fighters[6].color, BattleRules::AI_COLORS[6]));
    EXPECT_TRUE(same(eight.fighters[8].color, BattleRules::PLAYER_COLORS[0]));
    const BattleLineup duel = BattleRules::lineup({"keyboard", "pad:1"}, 0, false, 8);
    EXPECT_TRUE(same(duel.fighters[0].color, BattleRules::PLAYER_COLORS[0]));
    EXPECT_TRUE(same(duel.fighters[1].color, BattleRules::PLAYER_COLORS[1]));
    const BattleLineup team = BattleRules::lineup({"keyboard", "pad:1"}, 0, true, 8);
    // In team mode the colour follows the team number, not the fighter's kind or place: the AI at
    // index 0 is on team 1, both players on team 0.
    EXPECT_TRUE(same(team.fighters[0].color, BattleRules::TEAM_COLORS[1]));
    EXPECT_TRUE(same(team.fighters[1].color, BattleRules::TEAM_COLORS[0]));
    EXPECT_TRUE(same(team.fighters[2].color, BattleRules::TEAM_COLORS[0]));
}

TEST(BattleHits, BothModesWithAndWithoutTeams) {
    struct Case {
        const char* what;
        std::vector<int> teams;
        bool balloon_mode;
        bool fighting;
        // Indices into `teams`; an attacker of -1 means that no fighter caused the hit.
        int attacker, victim;
        // `eliminated` is false in each row, because one hit cannot use up three balloons; the
        // next test covers elimination.
        bool counted, pop, eliminated;
        int attacker_hits, attacker_points, victim_balloons;
    };
    const Case cases[] = {
        {"balloon hit", {0, 1}, true, true, 0, 1, true, true, false, 1, 0, 2},
        {"own car", {0, 1}, true, true, 1, 1, false, false, false, 0, 0, 3},
        {"teammate", {0, 0, 1}, true, true, 0, 1, false, false, false, 0, 0, 3},
        {"no attacker costs a balloon", {0, 1}, true, true, -1, 1, true, true, false, 0, 0, 2},
        {"countdown ignored", {0, 1}, true, false, 0, 1, false, false, false, 0, 0, 3},
        {"points hit", {0, 1}, false, true, 0, 1, true, false, false, 1, 1, 3},
        {"red box in points mode", {0, 1}, false, true, -1, 1, true, false, false, 0, 0, 3},
        {"points teammate", {0, 0, 1}, false, true, 1, 0, false, false, false, 0, 0, 3},
    };
    for (const Case& c : cases) {
        std::vector<FighterScore> f;
        // A fresh list per case, as hit writes to it. Balloons start at 3 in points mode too,
        // which shows that a points hit leaves them alone.
        for (int t : c.teams) f.push_back({t, 3, 0, 0, false});
        const HitResult r = BattleRules::hit(f, c.attacker, c.victim, c.balloon_mode, c.fighting, 10);
        EXPECT_EQ(r.counted, c.counted) << c.what;
        EXPECT_EQ(r.flash_victim, c.counted) << c.what;
        EXPECT_EQ(r.flash_attacker, c.counted && c.attacker >= 0) << c.what;
        EXPECT_EQ(r.pop, c.pop) << c.what;
        EXPECT_EQ(r.eliminated, c.eliminated) << c.what;
        // Without an attacker there is no score to read, and -1 cast to size_t would index far
        // outside the list.
        if (c.attacker >= 0) {
            EXPECT_EQ(f[size_t(c.attacker)].hits, c.attacker_hits) << c.what;
            EXPECT_EQ(f[size_t(c.attacker)].points, c.attacker_points) << c.what;
        }
        EXPECT_EQ(f[size_t(c.victim)].balloons, c.victim_balloons) << c.what;
    }
}

TEST(BattleHits, EliminationAndEnds) {
    // A duel ends at the first elimination.
    std::vector<FighterScore> duel = field({0, 1}, 1);
    // One balloon each, so this single hit takes the victim from 1 to 0.
    HitResult r = BattleRules::hit(duel, 0, 1, true, true, 10);
    EXPECT_TRUE(r.eliminated);
    EXPECT_TRUE(r.ends);
    EXPECT_TRUE(duel[1].out);
    // A second hit on an eliminated fighter (or after the end) changes nothing.
    r = BattleRules::hit(duel, 0, 1, true, true, 10);
    EXPECT_FALSE(r.counted);
    EXPECT_EQ(duel[0].hits, 1);

    // Three teams go on until one is left.
    std::vector<FighterScore> three = field({0, 1, 2}, 1);
    // The first hit leaves teams 0 and 2 in, the second only team 0. Both work on the same list,
    // so their order matters.
    EXPECT_FALSE(BattleRules::hit(three, 0, 1, true, true, 10).ends);
    EXPECT_TRUE(BattleRules::hit(three, 0, 2, true, true, 10).ends);

    // Teams in points mode: 6 + 4 hits of two teammates win at the tenth.
    std::vector<FighterScore> teams = field({1, 0, 0}, 0);
    // Fighters 1 and 2 share team 0, whose sum goes to 6, then 9, then 10; neither reaches 10
    // alone. The victim has no balloons, yet its hits count in points mode.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(BattleRules::hit(teams, 1, 0, false, true, 10).ends);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(BattleRules::hit(teams, 2, 0, false, true, 10).ends);
    EXPECT_TRUE(BattleRules::hit(teams, 2, 0, false, true, 10).ends);
    EXPECT_EQ(BattleRules::team_score(teams, 0, false), 10);
}

TEST(BattleRatings, RanksDrawsAndOrder) {
    // Equal hits share a rank whatever the sums; whole tenths make 0.1 + 0.2 equal to 0.3.
    std::vector<FighterScore> f = field({0, 0, 1}, 0);
    // Points stay at zero, so hits decide: team 0 has 1 + 2 = 3, team 1 has 3.
    f[0].hits = 1;
    f[1].hits = 2;
    f[2].hits = 3;
    EXPECT_TRUE(BattleRules::is_draw(f, false));
    EXPECT_EQ(BattleRules::rank_of(f, 0, false), 1);
    // The argument is a fighter's index: 2 is the one fighter of team 1.
    EXPECT_EQ(BattleRules::rank_of(f, 2, false), 1);
    EXPECT_EQ(BattleRules::title(f, false, true, {"a", "b", "c"}), "UNENTSCHIEDEN!");

    // Balloon mode: a team still in ranks above a team that is out, whatever the hits.
    std::vector<FighterScore> b = field({0, 1}, 0);
    b[0].out = true;
    b[0].hits = 40;
    b[1].balloons = 1;
    EXPECT_EQ(BattleRules::sorted_teams(b, true), (std::vector<int>{1, 0}));
    EXPECT_EQ(BattleRules::rank_of(b, 1, true), 1);
    EXPECT_EQ(BattleRules::rank_of(b, 0, true), 2);
    EXPECT_FALSE(BattleRules::is_draw(b, true));
    // Without teams the winner's own name is used, in capitals; the two-byte Ü has to come through
    // intact.
    EXPECT_EQ(BattleRules::title(b, true, false, {"Jörg", "Ülla"}), "ÜLLA GEWINNT!");
    EXPECT_EQ(BattleRules::title(b, true, true, {"x", "y"}), "TEAM ROT GEWINNT!");

    // Results: by team rating, then hits inside the team.
    std::vector<FighterScore> r = field({1, 0, 0}, 0);
    r[0].points = 2;
    r[1].points = 1;
    r[2].points = 2;
    r[2].hits = 2;
    r[1].hits = 1;
    // Team 0 has 1 + 2 = 3 points against 2, so its fighters come first, fighter 2 (2 hits) before
    // fighter 1 (1 hit). The result holds fighter indices.
    EXPECT_EQ(BattleRules::results_order(r, false), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(BattleRules::rank_count(r), 2);
    // A single team is never a draw.
    EXPECT_FALSE(BattleRules::is_draw(field({0}, 3), true));
}

// Teams counted without sorting: each team once wherever its fighters stand in the list, a team
// in while any of its fighters is, and a rank above every team rated higher.
TEST(BattleRatings, TeamsCountedInPlace) {
    struct Case {
        std::vector<int> teams;
        std::vector<bool> out;
        std::vector<int> points;
        // `count` is the number of different teams, `in` those with at least one fighter not out.
        // In the first row team 0 is in through its second fighter, team 1 through its first.
        int count, in;
        std::vector<int> ranks;
    } cases[] = {
        {{0, 1, 0, 1}, {true, false, false, true}, {1, 3, 1, 0}, 2, 2, {2, 1, 2, 1}},
        {{2, 2, 5}, {true, true, false}, {0, 0, 0}, 2, 1, {1, 1, 1}},
        {{0, 1, 2, 3}, {false, false, true, false}, {4, 2, 2, 1}, 4, 3, {1, 2, 2, 4}},
        {{}, {}, {}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<FighterScore> f(c.teams.size());
        for (size_t i = 0; i < f.size(); ++i) {
            f[i].team = c.teams[i];
            f[i].out = c.out[i];
            f[i].points = c.points[i];
        }
        EXPECT_EQ(BattleRules::rank_count(f), c.count) << c.teams.size();
        EXPECT_EQ(BattleRules::teams_in(f), c.in) << c.teams.size();
        // Ranked in points mode, where being out does not matter: in the second row all share rank
        // 1 at zero points. A tie uses up the places behind it, so 4, 2, 2, 1 points give ranks 1,
        // 2, 2, 4.
        for (size_t i = 0; i < f.size(); ++i) EXPECT_EQ(BattleRules::rank_of(f, int(i), false), c.ranks[i]) << i;
    }
}

TEST(BattleRespawn, SafestSlot) {
    const std::vector<Vec3> spots = {Vec3(10, 0, 0), Vec3(0, 0, 10), Vec3(-10, 0, 0), Vec3(0, 0, -10)};
    EXPECT_EQ(BattleRules::respawn_slot(spots, {}), 0);                 // nobody else in
    EXPECT_EQ(BattleRules::respawn_slot(spots, {Vec3(10, 0, 0)}), 2);   // opposite
    EXPECT_EQ(BattleRules::respawn_slot(spots, {Vec3(0, 0, 0)}), 0);    // all equal: lowest
    // Slots 0 and 2 each have a car 1 unit away, slots 1 and 3 are about 13.5 from both cars; the
    // lower of the equal two wins.
    EXPECT_EQ(BattleRules::respawn_slot(spots, {Vec3(9, 0, 0), Vec3(-9, 0, 0)}), 1);
}

TEST(BattleHud, Texts) {
    EXPECT_EQ(BattleRules::balloon_line(2, 3), "Ballons: ● ● ○ ");
    EXPECT_EQ(BattleRules::balloon_line(0, 3), "Ballons: ○ ○ ○ ");
    EXPECT_EQ(BattleRules::points_line(4, 10), "Punkte: 4 / 10");
    EXPECT_EQ(BattleRules::place_line(1, 3), "1. / 3");
    EXPECT_EQ(BattleRules::time_line(180.0), "3:00");
    // Seconds are cut, not rounded, so 59.99 does not show 1:00, and a clock run below zero stays
    // at 0:00.
    EXPECT_EQ(BattleRules::time_line(59.99), "0:59");
    EXPECT_EQ(BattleRules::time_line(-1.0), "0:00");
    // Two fighters of team 0 with 2 balloons each give 4, the single one of team 1 gives 2.
    std::vector<FighterScore> f = field({0, 1, 0}, 2);
    EXPECT_EQ(BattleRules::team_line(f, true), "Team Blau 4  :  2 Team Rot");
}
