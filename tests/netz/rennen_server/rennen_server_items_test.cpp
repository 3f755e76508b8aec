// The room server with items and battles: rows on a track with weapons on, forged requests
// changing nothing, standings and projectiles in the snapshots, and battles in an arena from
// the preparation to the results.
#include "rennen_server_raum.h"

#include "battle/arenas/arena_types.h"
#include "battle/arenas/battle_arena.h"
#include "battle/battle_rules.h"
#include "core/game/game.h"
#include "items/item_row.h"
#include "netz/items_server.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

namespace {

namespace N = Nachrichten;
constexpr int REGENBOGEN = 12;
constexpr int KOLOSSEUM = 0;

// Anna (the host) and the others start a battle.
void battle(TestRaum& r, const std::string& art, bool teams, int gegner, int arena = KOLOSSEUM) {
    ArenaTypes::install();
    if (!r.server->teilnehmer(1)) r.server->spieler_dazu(1, 0, "Anna");
    N::Einstellungen e;
    e.art = "battle";
    e.arena = arena;
    e.battle_art = art;
    e.teams = teams;
    e.gegner = gegner;
    e.waffen = true;
    r.server->nachricht(1, N::einstellungen(e));
    r.server->nachricht(1, N::start());
}

std::optional<N::Snap> letzter_snap(const Mithoerer& s) {
    const VariantArray* n = s.letzte("snap");
    return n ? N::lies_snap(*n) : std::nullopt;
}

}  // namespace

TEST(RennenServerItems, RowsStandOnTheTrackOnlyWithWeapons) {
    for (bool waffen : {false, true}) {
        TestRaum r;
        Mithoerer& s = *r.server;
        s.spieler_dazu(1, 0, "Anna");
        N::Einstellungen e;
        e.strecke = REGENBOGEN;
        e.gegner = 2;
        e.waffen = waffen;
        s.nachricht(1, N::einstellungen(e));
        s.nachricht(1, N::start());
        EXPECT_EQ(s._reihen.empty(), !waffen);
        EXPECT_EQ(s.anzahl("kapseln"), waffen ? 1u : 0u);
    }
}

TEST(RennenServerItems, ForgedHitsFromAPlayerChangeNothing) {
    TestRaum r;
    Mithoerer& s = *r.server;
    s.spieler_dazu(2, 1, "Ben");
    r.starten(REGENBOGEN, 2);
    r.takte(RennenServer::COUNTDOWN_TICKS + 2);
    ASSERT_EQ(s.phase(), RennenServer::RENNEN);
    // Ben claims hits on every car, many times over, without anything of his own in flight.
    for (int i = 0; i < 20; ++i)
        for (int ziel : {1, -1, -2}) s.nachricht(2, N::wirk({ziel, "take_hit", {{true, 2, {}}, {false, 0, Variant(true)}}}));
    s.nachricht(2, N::wirk({2, "give_shield", {}}));
    s.nachricht(2, N::wirk({-1, "slow_down", {{false, 0, Variant(1e9)}}}));
    int gelandet = 0;
    for (const VariantArray& m : s.gesendet)
        if (auto w = N::lies_wirkung(m); w && w->herkunft == 2) ++gelandet;
    EXPECT_LE(gelandet, 2) << "only the small allowance next to him";
    EXPECT_FALSE(s.teilnehmer(2)->car->has_shield());
}

TEST(RennenServerItems, ALoneFighterGetsABotAndTheStandingTravels) {
    TestRaum r;
    Mithoerer& s = *r.server;
    battle(r, "balloons", false, 0);
    ASSERT_EQ(s.phase(), RennenServer::COUNTDOWN);
    ASSERT_NE(s.teilnehmer(-1), nullptr) << "one bot for a lone player";
    EXPECT_EQ(s.teilnehmer(-2), nullptr);
    EXPECT_FALSE(s._reihen.empty()) << "boxes always stand in an arena";
    auto z = N::lies_zustand(*s.letzte("zustand"));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->einstellungen.battle_ende, s.items().battle().ende_tick());
    r.takte(4);
    auto snap = letzter_snap(s);
    ASSERT_TRUE(snap);
    ASSERT_EQ(snap->autos.size(), 2u);
    for (const N::AutoEintrag& a : snap->autos) {
        ASSERT_TRUE(a.battle);
        EXPECT_EQ(a.battle->ballons, Game::BALLOONS);
        EXPECT_EQ(a.platz, a.id == s.items().battle().rangliste()[0] ? 1 : 2) << "places follow the battle ranking";
    }
}

TEST(RennenServerItems, BalloonBattleInTeamsEndsWhenTheOtherTeamIsOut) {
    TestRaum r;
    Mithoerer& s = *r.server;
    s.spieler_dazu(2, 1, "Ben");
    battle(r, "balloons", true, 0);
    ASSERT_NE(s.teilnehmer(-1), nullptr);
    ASSERT_EQ(s.teilnehmer(-2), nullptr);
    EXPECT_EQ(s.items().battle_stand(1)->team, 0);
    EXPECT_EQ(s.items().battle_stand(2)->team, 0);
    EXPECT_EQ(s.items().battle_stand(-1)->team, 1);
    s.nachricht(1, N::rausgefallen());
    EXPECT_EQ(s.items().battle_stand(1)->ballons, 3) << "not before the start";
    r.takte(RennenServer::COUNTDOWN_TICKS + 2);
    ASSERT_EQ(s.phase(), RennenServer::RENNEN);
    ArcadeCar* bot = s.teilnehmer(-1)->car;
    ArcadeCar* anna = s.teilnehmer(1)->car;
    for (int i = 0; i < 3 && s.phase() == RennenServer::RENNEN; ++i) {
        bot->take_hit(anna);  // Anna's hits as the relay applies them
        r.takte(200);
    }
    ASSERT_EQ(s.phase(), RennenServer::ERGEBNIS);
    auto e = N::lies_ergebnis(*s.letzte("ergebnis"));
    ASSERT_TRUE(e && e->battle);
    EXPECT_EQ(e->battle->titel, "TEAM BLAU GEWINNT!");
    EXPECT_EQ(e->battle->sieger_team, 0);
    ASSERT_EQ(e->battle->eintraege.size(), 3u);
    EXPECT_EQ(e->battle->eintraege[0].id, 1);
    // The bot may also lose a balloon on its own (a trap box, a fall).
    EXPECT_GE(e->battle->eintraege[0].treffer, 1);
    EXPECT_EQ(e->battle->eintraege[1].platz, 1) << "Ben shares his team's place";
    EXPECT_EQ(e->battle->eintraege[2].platz, 2);
    EXPECT_FALSE(bot->is_visible()) << "the bot is out";
    // The host goes on: back to the lobby, everything cleared.
    s.nachricht(1, N::weiter());
    EXPECT_EQ(s.phase(), RennenServer::LOBBY);
    EXPECT_TRUE(s._reihen.empty());
}

TEST(RennenServerItems, PointsBattleEndsByTime) {
    TestRaum r;
    Mithoerer& s = *r.server;
    battle(r, "points", false, 1);
    r.takte(RennenServer::COUNTDOWN_TICKS + 2);
    s.teilnehmer(1)->car->take_hit(s.teilnehmer(-1)->car);
    EXPECT_EQ(s.items().battle_stand(-1)->punkte, 1);
    // Time runs out: the bot wins with its points (it may land more on Anna's car by itself).
    r.bis([&] { return s.phase() == RennenServer::ERGEBNIS; }, int(Game::BATTLE_TIME * 60) + 10);
    ASSERT_EQ(s.phase(), RennenServer::ERGEBNIS);
    auto e = N::lies_ergebnis(*s.letzte("ergebnis"));
    ASSERT_TRUE(e && e->battle);
    EXPECT_EQ(e->battle->art, "points");
    EXPECT_EQ(e->battle->eintraege[0].id, -1);
    EXPECT_GE(e->battle->eintraege[0].wert, 1);
    EXPECT_EQ(e->battle->eintraege[1].wert, 0);
    EXPECT_EQ(e->battle->titel, BattleRules::upper(s.teilnehmer(-1)->name) + " GEWINNT!");
}

// A player's client puts its car back on the free spot it sees, which need not be the one the
// server would pick: in every arena a benched pose on any spawn spot is taken, a benched pose
// elsewhere is judged as a jump.
TEST(RennenServerItems, BenchedPosesOnTheArenaSpotsAreTakenInEveryArena) {
    for (int arena = 0; arena < int(Game::ARENAS.size()); ++arena) {
        TestRaum r;
        Mithoerer& s = *r.server;
        battle(r, "balloons", false, 1, arena);
        auto* a = dynamic_cast<BattleArena*>(s.items().arena);
        ASSERT_TRUE(a) << arena;
        RennenServer::Teilnehmer& d = s.t(1);
        ASSERT_TRUE(d.car && d.car->ball);
        N::Pose p;
        p.start_tick = s.start_tick();
        p.sequenz = 1;
        p.position = d.car->ball->get_global_position();
        ASSERT_TRUE(s._lage_merken(d, p));
        for (int i = 0; i < BattleRules::SPAWN_SLOTS; ++i) {
            Transform3D spot = a->spawn_transform(i, BattleRules::SPAWN_SLOTS);
            spot.origin.y += BattleRules::RESPAWN_LIFT;
            p.sequenz += 600;  // far apart in time too: only the spot makes it believable
            p.position = spot.origin - ArcadeCar::SPHERE_OFFSET + Vec3(0.5, -0.3, 0.0);
            p.beiseite = true;
            EXPECT_TRUE(s._lage_merken(d, p)) << "arena " << arena << " spot " << i;
            EXPECT_TRUE(d.lage->beiseite);
            p.sequenz += 1;
            p.beiseite = false;
            ASSERT_TRUE(s._lage_merken(d, p));
        }
        EXPECT_EQ(d.unplausibel, 0) << arena;
        p.sequenz += 1;
        p.position = Vec3(0.0, 30.0, 0.0) + a->spawn_transform(0, BattleRules::SPAWN_SLOTS).origin * 0.5;
        p.beiseite = true;
        EXPECT_FALSE(s._lage_merken(d, p)) << "benched off every spot, arena " << arena;
        EXPECT_EQ(d.unplausibel, 1);
    }
}

TEST(RennenServerItems, ABotBelowTheArenaFloorIsPutBack) {
    TestRaum r;
    Mithoerer& s = *r.server;
    battle(r, "balloons", false, 1);
    ASSERT_TRUE(r.bis([&] { return s.phase() == RennenServer::RENNEN; }, 400));
    ArcadeCar* bot = s.t(-1).car;
    ASSERT_TRUE(bot && bot->ball);
    ASSERT_FALSE(bot->is_benched());
    Transform3D unten = bot->ball->get_global_transform();
    unten.origin = Vec3(0.0, -8.5, 0.0);
    bot->ball->set_global_transform(unten);
    r.takte(1);
    EXPECT_TRUE(bot->is_benched()) << "below -8 m in an arena";
}
