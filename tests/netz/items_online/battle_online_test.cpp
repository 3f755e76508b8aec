// The online battle's score on the server: balloons and points, teams, elimination, the ends,
// the ranking, the results, and the field never growing past the largest one.
#include "netz/battle_online.h"

#include "core/game/game.h"

#include <gtest/gtest.h>

namespace {

// The sign of the id decides: positive ids become players, negative ones bots, so -2 is named
// Bot2.
std::vector<BattleOnline::Kaempfer> feld(std::vector<int64_t> ids) {
    std::vector<BattleOnline::Kaempfer> out;
    for (int64_t id : ids) out.push_back({id, id > 0 ? "Spieler" + std::to_string(id) : "Bot" + std::to_string(-id), id < 0, "racecar", {}});
    return out;
}

}  // namespace

// The arguments are players, bots already chosen, teams and the largest field. One bot is added
// only if there would otherwise be no opponent and a place is free.
TEST(BattleOnline, BotsAddedOnlyWhenNeededAndNeverPastTheField) {
    EXPECT_EQ(BattleOnline::bots_dazu(1, 0, false, Game::MAX_DRIVERS), 1) << "a lone player";
    EXPECT_EQ(BattleOnline::bots_dazu(3, 0, true, Game::MAX_DRIVERS), 1) << "players as a team";
    EXPECT_EQ(BattleOnline::bots_dazu(3, 0, false, Game::MAX_DRIVERS), 0) << "players fight each other";
    EXPECT_EQ(BattleOnline::bots_dazu(1, 2, false, Game::MAX_DRIVERS), 0);
    EXPECT_EQ(BattleOnline::bots_dazu(Game::MAX_DRIVERS, 0, true, Game::MAX_DRIVERS), 0) << "a full room";
    BattleOnline b;
    // Nine fighters are offered, and the ranking must hold no more than the largest field.
    std::vector<BattleOnline::Kaempfer> viele = feld({1, 2, 3, 4, 5, 6, 7, 8, -1});
    b.vorbereiten("balloons", false, viele, 0);
    EXPECT_EQ(b.rangliste().size(), size_t(Game::MAX_DRIVERS));
}

TEST(BattleOnline, BalloonsPopAndTheLastTeamStandingWins) {
    BattleOnline b;
    b.vorbereiten("balloons", true, feld({1, 2, -1}), 100);
    // From start tick 100 come 300 ticks and then 180 s at 60 ticks, so the battle ends at 11200.
    EXPECT_EQ(b.ende_tick(), 100 + 300 + 180 * 60);
    EXPECT_EQ(b.stand(1)->team, 0);
    EXPECT_EQ(b.stand(-1)->team, 1);
    EXPECT_EQ(b.stand(2)->ballons, 3);
    EXPECT_FALSE(b.treffer(1, 2, true).gezaehlt) << "teammates";
    EXPECT_FALSE(b.treffer(1, -1, false).gezaehlt) << "outside the race phase";
    EXPECT_TRUE(b.treffer(1, -1, true).gezaehlt);
    // Attacker 0 means nobody: the balloon is lost, but no one's hit count rises, as the next
    // check shows.
    EXPECT_TRUE(b.treffer(0, -1, true).gezaehlt) << "a fall costs a balloon too";
    EXPECT_EQ(b.stand(1)->treffer, 1);
    // The bot's third and last balloon. It was alone in its team, so being out also ends the
    // battle.
    const BattleOnline::Folge letzte = b.treffer(2, -1, true);
    EXPECT_TRUE(letzte.raus);
    EXPECT_TRUE(letzte.ende);
    EXPECT_FALSE(b.treffer(1, -1, true).gezaehlt) << "out is final";
    // The result is handed out once; a second call returns nothing, which keeps a battle from
    // being reported twice.
    auto e = b.ende();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->info.titel, "TEAM BLAU GEWINNT!");
    EXPECT_EQ(e->info.sieger_team, 0);
    ASSERT_EQ(e->info.eintraege.size(), 3u);
    EXPECT_EQ(e->info.eintraege[0].platz, 1);
    EXPECT_EQ(e->info.eintraege[1].platz, 1) << "teammates share the place";
    EXPECT_EQ(e->info.eintraege[2].id, -1);
    EXPECT_EQ(e->info.eintraege[2].platz, 2);
    EXPECT_EQ(e->info.eintraege[2].wert, 0);
    // A battle has no finishing time, so the row carries -1.
    EXPECT_DOUBLE_EQ(e->zeilen[0].zeit, -1.0);
    EXPECT_FALSE(b.ende()) << "a second end does nothing";
}

TEST(BattleOnline, BalloonBattleByTime) {
    struct Fall {
        int treffer_1, treffer_2;  // hits each lands on the other (balloons lost by the other)
        const char* titel;
    };
    // More balloons win; equal balloons, more hits; equal both: a draw.
    for (const Fall& f : std::vector<Fall>{{2, 1, "SPIELER1 GEWINNT!"}, {1, 1, "UNENTSCHIEDEN!"}, {0, 2, "SPIELER2 GEWINNT!"}}) {
        BattleOnline b;
        b.vorbereiten("balloons", false, feld({1, 2}), 0);
        // In the first case fighter 2 loses two balloons and fighter 1 loses one, so 1 wins by 2
        // to 1. No case takes all three balloons, so no one is out and only the clock can end it.
        for (int i = 0; i < f.treffer_1; ++i) b.treffer(1, 2, true);
        for (int i = 0; i < f.treffer_2; ++i) b.treffer(2, 1, true);
        // The end tick itself already counts as time up, the one before doesn't.
        EXPECT_FALSE(b.zeit_um(b.ende_tick() - 1));
        EXPECT_TRUE(b.zeit_um(b.ende_tick()));
        auto e = b.ende();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->info.titel, f.titel);
        if (std::string(f.titel) == "UNENTSCHIEDEN!") EXPECT_EQ(e->info.sieger_team, -1);
    }
}

TEST(BattleOnline, PointsBattleEndsAtTheTenthPoint) {
    BattleOnline b;
    b.vorbereiten("points", true, feld({1, 2, -1}), 0);
    EXPECT_EQ(b.stand(1)->ballons, 0);
    // A fall names no attacker, and the other team gets nothing for it either.
    EXPECT_FALSE(b.treffer(0, 1, true).ende) << "a fall into lava scores nothing";
    EXPECT_EQ(b.team_punkte(1), 0);
    // Fighter 2 hits on even i, five times, and fighter 1 on odd i, four times. That makes nine
    // for the team, and the next hit brings the tenth, with five for each.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(b.treffer(i % 2 ? 1 : 2, -1, true).ende);
    EXPECT_EQ(b.team_punkte(0), 9);
    EXPECT_TRUE(b.treffer(1, -1, true).ende);
    auto e = b.ende();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->info.titel, "TEAM BLAU GEWINNT!");
    EXPECT_EQ(e->info.eintraege[0].id, 1) << "more own hits first within the team";
    EXPECT_EQ(e->info.eintraege[0].wert, 5);
}

TEST(BattleOnline, RankingWithoutTeams) {
    BattleOnline b;
    b.vorbereiten("points", false, feld({1, 2, -1, -2}), 0);
    b.treffer(-2, 1, true);
    b.treffer(-2, 1, true);
    b.treffer(2, -1, true);
    // The second bot has two hits, player 2 has one, and the others have none.
    EXPECT_EQ(b.rangliste(), (std::vector<int64_t>{-2, 2, 1, -1}));
    // Without teams nobody is a friend, not even a fighter of itself.
    EXPECT_TRUE(b.freunde(1, 1) == false);
    EXPECT_FALSE(b.freunde(1, 2));
    auto e = b.ende();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->info.titel, "BOT2 GEWINNT!");
    // The places run 1, 2, 3, 3 for ratings of 2, 1, 0 and 0.
    EXPECT_EQ(e->info.eintraege[2].platz, 3);
    EXPECT_EQ(e->info.eintraege[3].platz, 3) << "equal ratings share a place";
}

TEST(BattleOnline, ALeavingFighterCanEndTheBattle) {
    BattleOnline b;
    b.vorbereiten("balloons", false, feld({1, 2}), 0);
    // Leaving works like being eliminated for the end check: one fighter remains, so the battle is
    // over. The one who left loses the standing at once, and the result can still be formed from
    // the one who stayed.
    EXPECT_TRUE(b.weg(2).ende);
    EXPECT_FALSE(b.stand(2));
    auto e = b.ende();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->info.titel, "SPIELER1 GEWINNT!");
}
