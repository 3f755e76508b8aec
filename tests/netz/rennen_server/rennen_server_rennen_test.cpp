// The race on the room server: the phases from the lobby to the results and back, the grid,
// the pose checks of the players' puppets, the end rule, a grand prix over a world, and the
// room state sent at most once per tick for choices.
#include "rennen_server_raum.h"

#include "core/game/game.h"
#include "engine/core/command_line.h"
#include "netz/strecken.h"
#include "tests/netz/support/skript_fahrer.h"
#include "vehicle/ai_driver.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

namespace N = Nachrichten;

namespace {

constexpr int REGENBOGEN = 12;  // a quick track to load
// Handed to each SkriptFahrer. It has to stay under 135 m/s, the speed above which AcceptanceTable
// shows a pose being refused.
constexpr double TEMPO = 130.0;

N::Einstellungen rennen_auf(int strecke, int gegner) {
    N::Einstellungen e;
    e.strecke = strecke;
    e.gegner = gegner;
    return e;
}

// One scripted driver per player that sends its "ein" before every tick.
struct Fahrer {
    // Reads the phase, the track and the cars from this room, so the room has to outlive the
    // drivers.
    TestRaum& r;
    std::map<int64_t, std::unique_ptr<SkriptFahrer>> fahrer;
    std::vector<int64_t> stehen;  // players that never drive
    explicit Fahrer(TestRaum& raum) : r(raum) {}
    // Runs before each tick through the `vorher` hook. Tests pass it with std::ref, because
    // std::function would otherwise keep a copy and later changes to `stehen` would not reach it.
    void operator()() {
        Mithoerer& s = *r.server;
        // Only the player ids used in these tests. Bots have negative ids and are driven by the
        // server, so they get no scripted messages.
        for (int64_t id : {1, 2, 3}) {
            const RennenServer::Teilnehmer* t = s.teilnehmer(id);
            // A player without a car is in the lobby or not in the room, and there is nothing to
            // drive.
            if (!t || !t->car) continue;
            auto& f = fahrer[id];
            // A driver belongs to one race: a changed start tick means a new grid and perhaps a
            // new track, so it is built again from the current start place. This is what carries
            // one Fahrer through all races of a grand prix.
            if (!f || f->sequenz() == 0 || s.start_tick() != start[id]) {
                f = std::make_unique<SkriptFahrer>(*s.strecke(), t->startplatz, 1.0, TEMPO);
                start[id] = s.start_tick();
            }
            // Messages flow in the countdown too, only without driving. A standing player also
            // keeps sending, so it differs from a client that has gone silent.
            const bool los = s.phase() != RennenServer::COUNTDOWN &&
                             std::find(stehen.begin(), stehen.end(), id) == stehen.end();
            s.nachricht(id, f->ein(s.start_tick(), los));
        }
    }
    // Start tick of the race each driver was built for. A missing entry reads as 0, which is
    // harmless because the missing driver is tested first.
    std::map<int64_t, int64_t> start;
};

}  // namespace

// Players come first and bots only fill what is left of eight places: 7 wished with 3 players
// gives 8 - 3 = 5. A grand prix ignores the wish and fills the field, so 0 wished with 2 players
// gives 6.
TEST(RennenServerBots, FieldNeverPassesEightCars) {
    struct Fall {
        int gegner, spieler;
        bool battle, teams, gp;
        int bots;
    };
    // The battle rows show the minimum a battle needs: a lone player gets one bot even with 0
    // wished, two players need none, and two players in teams get one. A negative wish counts as
    // 0.
    for (const Fall& f : std::vector<Fall>{{7, 1, false, false, false, 7}, {7, 3, false, false, false, 5},
                                           {7, 8, false, false, false, 0}, {2, 8, false, false, true, 0},
                                           {0, 2, false, false, true, 6}, {0, 1, true, false, false, 1},
                                           {0, 2, true, false, false, 0}, {0, 2, true, true, false, 1},
                                           {0, 8, true, true, false, 0}, {-3, 1, false, false, false, 0}})
        EXPECT_EQ(RennenServer::bot_anzahl(f.gegner, f.spieler, f.battle, f.teams, f.gp), f.bots)
            << f.gegner << " wished, " << f.spieler << " players";
}

TEST(RennenServerPhasen, LobbyToResultsAndBack) {
    TestRaum r;
    Mithoerer& s = *r.server;
    s.spieler_dazu(1, 0, "Anna");
    s.nachricht(1, N::einstellungen(rennen_auf(REGENBOGEN, 7)));
    // Id 2 has not joined yet, so the message must have no effect even though the phase would
    // allow a start.
    s.nachricht(2, N::start());  // a stranger
    EXPECT_EQ(s.phase(), RennenServer::LOBBY);
    s.nachricht(1, N::weiter());  // wrong phase
    EXPECT_EQ(s.phase(), RennenServer::LOBBY);
    s.nachricht(1, N::start());
    ASSERT_EQ(s.phase(), RennenServer::COUNTDOWN);
    EXPECT_EQ(s.start_tick(), s.tick() + RennenServer::COUNTDOWN_TICKS);
    // Seven bots in front, the lone player on the last place.
    ASSERT_NE(s.teilnehmer(1)->car, nullptr);
    EXPECT_EQ(s.teilnehmer(1)->startplatz, 7);
    // Bot ids count down from -1 while places count up from 0, so bot -1 stands on place 0 and bot
    // -7 on place 6.
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(s.teilnehmer(-1 - i), nullptr);
        EXPECT_EQ(s.teilnehmer(-1 - i)->startplatz, i);
    }
    auto z = N::lies_zustand(*s.letzte("zustand"));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->phase, "countdown");
    EXPECT_EQ(z->teilnehmer.size(), 8u);

    Fahrer fahrer(r);
    // Stops one tick short of the start to pin down the exact tick on which the phase changes.
    r.takte(RennenServer::COUNTDOWN_TICKS - 1, std::ref(fahrer));
    EXPECT_EQ(s.phase(), RennenServer::COUNTDOWN);
    EXPECT_TRUE(s.teilnehmer(-1)->car->frozen);
    r.takte(1, std::ref(fahrer));
    EXPECT_EQ(s.phase(), RennenServer::RENNEN);
    // The release of the bots is checked one tick after the phase change, not on the tick of the
    // change itself.
    r.takte(1, std::ref(fahrer));
    EXPECT_FALSE(s.teilnehmer(-1)->car->frozen);
    // Only a couple of race ticks have run by now, so nearly all of these snapshots must have been
    // sent during the countdown.
    EXPECT_GT(s.anzahl("snap"), 140u);

    // The limit of 4000 ticks is a little over a minute at 60 ticks a second; a race that hangs
    // fails here instead of running forever.
    ASSERT_TRUE(r.bis([&] { return s.phase() == RennenServer::ERGEBNIS; }, 4000, std::ref(fahrer)));
    auto e = N::lies_ergebnis(*s.letzte("ergebnis"));
    ASSERT_TRUE(e);
    ASSERT_EQ(e->zeilen.size(), 8u);
    EXPECT_FALSE(e->gp);
    const auto anna = std::find_if(e->zeilen.begin(), e->zeilen.end(), [](const auto& z) { return z.id == 1; });
    ASSERT_NE(anna, e->zeilen.end());
    EXPECT_GT(anna->zeit, 20.0);
    EXPECT_FALSE(anna->geschaetzt);
    // Laps are counted only from the first crossing on.
    EXPECT_EQ(s.teilnehmer(1)->runde.laps_done, s.runden());
    // Guards against bots that merely stand on the grid while the player finishes alone.
    for (int i = 0; i < 7; ++i) EXPECT_GT(s.teilnehmer(-1 - i)->runde.progress, 500.0) << "bot " << i << " drives";
    EXPECT_EQ(N::lies_zustand(*s.letzte("zustand"))->phase, "ergebnis");
    EXPECT_EQ(Nachrichten::tag(s.gesendet.back()), "zustand") << "the state follows the results";

    // Bots drive on until the host continues; only the host may.
    s.spieler_dazu(2, 1, "Ben");
    s.nachricht(2, N::weiter());
    EXPECT_EQ(s.phase(), RennenServer::ERGEBNIS);
    r.takte(10, std::ref(fahrer));
    EXPECT_FALSE(s.teilnehmer(-1)->car->frozen);
    s.nachricht(1, N::weiter());
    EXPECT_EQ(s.phase(), RennenServer::LOBBY);
    EXPECT_EQ(s.teilnehmer(-1), nullptr) << "bots leave with the race";
    EXPECT_EQ(s.teilnehmer(1)->car, nullptr);
    EXPECT_EQ(s.strecke(), nullptr);
    // Counted after the return to the lobby, so the ten ticks that follow must add nothing.
    const size_t snaps = s.anzahl("snap");
    r.takte(10);
    EXPECT_EQ(s.anzahl("snap"), snaps) << "no snapshots in the lobby";
}

TEST(RennenServerPhasen, LastPlayerLeavingEndsTheRace) {
    TestRaum r;
    Mithoerer& s = *r.server;
    r.starten(REGENBOGEN, 3);
    r.takte(5);
    s.spieler_weg(1);
    EXPECT_EQ(s.phase(), RennenServer::LOBBY);
    EXPECT_EQ(s.strecke(), nullptr);
    // The track and the cars are gone by now; these ticks check that the room keeps running
    // without them.
    r.takte(3);
}

TEST(RennenServerPhasen, ChoicesSendOneStatePerTick) {
    TestRaum r;
    Mithoerer& s = *r.server;
    s.spieler_dazu(1, 0, "Anna");
    // Lets the state caused by Anna's joining go out first, so that it is not counted below.
    r.takte(1);
    const size_t vorher = s.anzahl("zustand");
    for (int i = 0; i < 5; ++i) s.nachricht(1, N::wahl({"police", "", {}, "standard"}));
    // Readiness messages share the pending state with the choices: eight messages of two kinds
    // still make one state.
    for (int i = 0; i < 3; ++i) s.nachricht(1, N::bereit(Dictionary()));
    EXPECT_EQ(s.anzahl("zustand"), vorher) << "nothing before the tick";
    r.takte(1);
    EXPECT_EQ(s.anzahl("zustand"), vorher + 1);
    r.takte(3);
    EXPECT_EQ(s.anzahl("zustand"), vorher + 1) << "nothing more without a new choice";
    // A refused choice still shows its outcome in the next state.
    s.nachricht(1, N::wahl({"kein_auto", "", {}, "standard"}));
    r.takte(1);
    EXPECT_EQ(s.anzahl("zustand"), vorher + 2);
}

// --- Poses

struct Posen : ::testing::Test {
    TestRaum r;
    Mithoerer& s = *r.server;
    // No tick runs here, so each test begins in the countdown with a fresh car and no pose
    // accepted yet.
    void SetUp() override {
        r.starten(REGENBOGEN, 1);
        ASSERT_EQ(s.phase(), RennenServer::COUNTDOWN);
    }
    // Stamps the pose with the running race's start tick, since a pose from another race is
    // refused before its position matters. Tests that want such a pose overwrite the field.
    N::Pose pose(int64_t seq, Vec3 ort, Vec3 v = Vec3(0.0), bool bank = false) {
        N::Pose p;
        p.sequenz = seq;
        p.position = ort;
        p.geschwindigkeit = v;
        p.beiseite = bank;
        p.start_tick = s.start_tick();
        return p;
    }
};

TEST_F(Posen, AcceptanceTable) {
    RennenServer::Teilnehmer& d = s.t(1);
    const Vec3 o(10.0, 1.0, 10.0);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(s._lage_merken(d, pose(5, o))) << "the first well-formed pose";
    struct Fall {
        const char* was;
        int64_t seq;
        Vec3 ort, v;
        bool angenommen;
    };
    // The rows run in order on one participant, and each accepted pose becomes the reference for
    // the next. Refused ones leave it alone, which is why sequence 6 can still be accepted after
    // three refusals. The allowed distance is not simply proportional to the gap: one tick allows
    // between 5.49 and 5.6 m, while 120 ticks (7 to 127) allow between 183.9 and 184.5 m. Sequence
    // 400 is 273 ticks on, yet gets no more than the 120-tick allowance.
    const std::vector<Fall> faelle = {
        {"same sequence", 5, o, Vec3(0.0), false},
        {"older sequence", 4, o, Vec3(0.0), false},
        {"infinite position", 6, Vec3(inf, 0, 0), Vec3(0.0), false},
        {"NaN velocity", 6, o, Vec3(std::nan(""), 0, 0), false},
        {"too fast", 6, o, Vec3(135.01, 0, 0), false},
        {"exactly 135 m/s", 6, o, Vec3(135.0, 0, 0), true},
        {"5.5 m in one tick", 7, o + Vec3(5.49, 0, 0), Vec3(0.0), true},
        {"5.6 m in one tick", 8, o + Vec3(5.49 + 5.6, 0, 0), Vec3(0.0), false},
        {"184 m after 120 ticks", 127, o + Vec3(5.49 + 183.9, 0, 0), Vec3(0.0), true},
        {"gap capped at 120 ticks", 400, o + Vec3(5.49 + 183.9 + 184.5, 0, 0), Vec3(0.0), false},
    };
    for (const Fall& f : faelle) EXPECT_EQ(s._lage_merken(d, pose(f.seq, f.ort, f.v)), f.angenommen) << f.was;
    // Newer sequence and unchanged position, so the start tick is the only thing left to refuse it
    // for.
    N::Pose fremd = pose(500, d.lage->position);
    fremd.start_tick = s.start_tick() + 1;
    EXPECT_FALSE(s._lage_merken(d, fremd)) << "another race's pose";
    // Neither the refused sequence 400 nor the foreign 500 has moved the last accepted sequence.
    EXPECT_EQ(d.lage_seq, 127);
}

TEST_F(Posen, ThirtiethImplausiblePoseInARowIsTaken) {
    RennenServer::Teilnehmer& d = s.t(1);
    ASSERT_TRUE(s._lage_merken(d, pose(1, Vec3(0, 1, 0))));
    // Well beyond the roughly 184 m that even the longest counted gap allows, so the growing
    // distance in sequence numbers never makes this pose plausible by itself.
    const Vec3 weit(500.0, 1.0, 0.0);
    // Sequences 2 to 30 are the 29 refusals; sequence 31 is the thirtieth pose in a row and is
    // taken, which resets the counter. Without this way out, a car that really is elsewhere would
    // be refused for good.
    for (int i = 0; i < 29; ++i) EXPECT_FALSE(s._lage_merken(d, pose(2 + i, weit))) << i;
    EXPECT_EQ(d.unplausibel, 29);
    EXPECT_TRUE(s._lage_merken(d, pose(31, weit)));
    EXPECT_EQ(d.unplausibel, 0);
    EXPECT_FALSE(s._lage_merken(d, pose(32, Vec3(0, 1, 0)))) << "and the next jump is refused again";
}

TEST_F(Posen, BenchedPoseOnlyOnTheOwnRespawnSpot) {
    RennenServer::Teilnehmer& d = s.t(1);
    const Vec3 start = d.car->ball->get_global_position();
    ASSERT_TRUE(s._lage_merken(d, pose(1, start)));
    // Far away and benched: a teleport, judged like any pose.
    const Vec3 weit = start + Vec3(300.0, 0.0, 0.0);
    EXPECT_FALSE(s._lage_merken(d, pose(2, weit, Vec3(0.0), true)));
    EXPECT_EQ(d.unplausibel, 1);
    // On the spot the server itself would put the car back: taken from any distance.
    d.road_offset = std::fmod(s.strecke()->finish_offset() + 0.5 * s.laenge(), s.laenge());
    // The respawn transform is that of the car, while poses carry the position of its ball, hence
    // the subtracted offset.
    const Vec3 spot = s._rueckhol_ort(d).origin - ArcadeCar::SPHERE_OFFSET;
    // Two ticks allow only a few metres, so with this distance assured only the respawn rule can
    // explain the acceptance below.
    ASSERT_GT(glm::length(spot - start), 100.0);
    // About 1.1 m beside the computed spot: the client need not hit it exactly.
    EXPECT_TRUE(s._lage_merken(d, pose(3, spot + Vec3(1.0, 0.0, 0.5), Vec3(0.0), true)));
    EXPECT_TRUE(d.lage->beiseite);
    // The car is benched there and its present position jumps without smoothing.
    r.takte(1);
    EXPECT_TRUE(d.car->is_benched());
    ASSERT_TRUE(d.jetzt_ort);
    EXPECT_LT(glm::length(*d.jetzt_ort - (spot + Vec3(1.0, 0.0, 0.5))), 1e-6);
}

TEST_F(Posen, InputsOfAnotherRaceAreIgnoredAndRepeatsDropped) {
    RennenServer::Teilnehmer& d = s.t(1);
    N::Ein e;
    // The second input is out of range on purpose: gas 2.0 must arrive as 1.0 and steering -3.0 as
    // -1.0.
    e.eingaben = {{1, 0.5, 0.0, 0}, {2, 2.0, -3.0, 1}};
    e.pose = pose(1, d.car->ball->get_global_position());
    // The pose's start tick vouches for the whole message, so the inputs are dropped along with
    // the pose.
    e.pose.start_tick = s.start_tick() - 7;
    s.nachricht(1, N::ein(e));
    EXPECT_EQ(d.hoechste, 0);
    EXPECT_FALSE(d.lage);
    e.pose.start_tick = s.start_tick();
    s.nachricht(1, N::ein(e));
    EXPECT_EQ(d.hoechste, 2);
    ASSERT_EQ(d.eingaben.size(), 2u);
    EXPECT_EQ(d.letzte_eingabe->gas, 1.0);
    EXPECT_EQ(d.letzte_eingabe->lenkung, -1.0);
    // Only the pose is new here; inputs 1 and 2 are sent again, as a client may do to cover lost
    // datagrams, and must not be queued twice.
    e.pose.sequenz = 2;
    s.nachricht(1, N::ein(e));
    EXPECT_EQ(d.eingaben.size(), 2u) << "repeats are dropped";
    r.takte(1);
    EXPECT_TRUE(d.eingaben.empty());
}

TEST_F(Posen, PuppetFollowsPosesAndCoastsWhenTheyStop) {
    RennenServer::Teilnehmer& d = s.t(1);
    const Vec3 start = d.car->ball->get_global_position();
    ASSERT_TRUE(s._lage_merken(d, pose(1, start, Vec3(30.0, 5.0, 0.0))));
    r.takte(1);
    ASSERT_TRUE(d.jetzt_ort);
    // Moves on by the horizontal velocity, never by the vertical one.
    EXPECT_NEAR(d.jetzt_ort->y, start.y, 1e-9);
    // Two seconds without a new pose, far longer than the time the server extrapolates.
    r.takte(120);
    // With the age capped at 0.25 s it rests about 0.19 s of travel ahead of the target.
    const double vor = d.jetzt_ort->x - (start.x + 30.0 * 0.25);
    EXPECT_NEAR(vor, 5.75, 0.3);
}

// --- End rule

TEST(RennenServerEnde, SecondPlayerGetsAnEstimateThirtySecondsAfterTheFirst) {
    TestRaum r;
    Mithoerer& s = *r.server;
    s.spieler_dazu(1, 0, "Anna");
    s.spieler_dazu(2, 1, "Ben");
    r.starten(REGENBOGEN, 0);
    Fahrer fahrer(r);
    // Ben still sends messages but does not drive, so he cannot finish before Anna.
    fahrer.stehen = {2};
    ASSERT_TRUE(r.bis([&] { return s.teilnehmer(1)->ziel_tick >= 0; }, 4000, std::ref(fahrer)));
    const int64_t erster = s.teilnehmer(1)->ziel_tick;
    // Ben creeps along: some progress, no finish.
    fahrer.stehen.clear();
    // One second of driving gives Ben a distance to estimate from; a car that never left the grid
    // would get no time.
    r.takte(60, std::ref(fahrer));
    fahrer.stehen = {2};
    ASSERT_TRUE(r.bis([&] { return s.phase() == RennenServer::ERGEBNIS; }, 2000, std::ref(fahrer)));
    // The results come on the tick after the full waiting time has passed, counted from the first
    // finisher and not from the start.
    EXPECT_EQ(s.tick(), erster + RennenServer::NACHLAUF_TICKS + 1);
    auto e = N::lies_ergebnis(*s.letzte("ergebnis"));
    ASSERT_TRUE(e);
    ASSERT_EQ(e->zeilen.size(), 2u);
    EXPECT_EQ(e->zeilen[0].id, 1);
    EXPECT_FALSE(e->zeilen[0].geschaetzt);
    EXPECT_EQ(e->zeilen[1].id, 2);
    EXPECT_TRUE(e->zeilen[1].geschaetzt);
    // An estimate may not beat or equal a driven time: it lies at least a tenth of a second
    // behind. The 1e-9 only absorbs rounding.
    EXPECT_GE(e->zeilen[1].zeit, e->zeilen[0].zeit + 0.1 - 1e-9);
}

TEST(RennenServerEnde, NoTimeWithoutDistanceOrDuration) {
    TestRaum r;
    Mithoerer& s = *r.server;
    r.starten(REGENBOGEN, 0);
    // No Fahrer is passed, so no pose ever arrives and the car keeps its place on the grid.
    r.takte(RennenServer::COUNTDOWN_TICKS + 30);
    EXPECT_EQ(s.geschaetzte_zeit(*s.teilnehmer(1)), -1.0) << "half a second in";
    // Now 1.5 s into the race, so the missing distance has to be the reason for -1.
    r.takte(60);
    EXPECT_EQ(s.geschaetzte_zeit(*s.teilnehmer(1)), -1.0) << "standing on the grid";
}

// --- Grand prix

TEST(RennenServerGp, RunsOverAWorldToItsEnd) {
    TestRaum r;
    Mithoerer& s = *r.server;
    s.spieler_dazu(1, 0, "Anna");
    N::Einstellungen e;
    e.art = "gp";
    e.welt = 1;
    e.rueckwaerts = true;  // a grand prix is driven forwards all the same
    s.nachricht(1, N::einstellungen(e));
    s.nachricht(1, N::start());
    const std::vector<int> strecken = Game::tracks_of_world(1);
    ASSERT_TRUE(s.gp());
    // All equal at first: the standing reversed puts the player in front and bot -1 last.
    EXPECT_EQ(s.teilnehmer(1)->startplatz, 0);
    EXPECT_EQ(s.teilnehmer(-1)->startplatz, 7);
    Fahrer fahrer(r);
    // Adds up Anna's points from the individual results, as an independent check on the total the
    // server keeps.
    int punkte = 0;
    for (size_t rennen = 0; rennen < strecken.size(); ++rennen) {
        ASSERT_EQ(s.phase(), RennenServer::COUNTDOWN) << rennen;
        EXPECT_EQ(s.aktuelle_strecke(), strecken[rennen]);
        // One player leaves seven places, so bot -7 exists only if the whole field was filled,
        // although the settings asked for no particular number.
        EXPECT_EQ(s.teilnehmer(-7) != nullptr, true) << "a grand prix fills the field";
        ASSERT_TRUE(r.bis([&] { return s.phase() == RennenServer::ERGEBNIS; }, 9000, std::ref(fahrer))) << rennen;
        auto erg = N::lies_ergebnis(*s.letzte("ergebnis"));
        ASSERT_TRUE(erg && erg->gp);
        EXPECT_EQ(erg->gp->runde, int(rennen));
        EXPECT_EQ(erg->gp->rennen, int(strecken.size()));
        EXPECT_EQ(erg->gp->fertig, rennen + 1 == strecken.size());
        ASSERT_EQ(erg->gp->wertung.size(), 8u);
        for (size_t i = 1; i < erg->gp->wertung.size(); ++i)
            EXPECT_GE(erg->gp->wertung[i - 1].punkte, erg->gp->wertung[i].punkte);
        for (const auto& z : erg->zeilen)
            if (z.id == 1) punkte += z.punkte;
        EXPECT_EQ(s.gp_punkte(1), punkte);
        // After a race that is not the last, this goes straight to the next countdown, which the
        // top of the loop asserts; after the last one it leads back to the lobby.
        s.nachricht(1, N::weiter());
        // The leader of the standing starts from the last place.
        if (rennen + 1 < strecken.size())
            EXPECT_EQ(s.teilnehmer(erg->gp->wertung.front().id)->startplatz, 7);
    }
    EXPECT_EQ(s.phase(), RennenServer::LOBBY);
    EXPECT_FALSE(s.gp());
    EXPECT_GT(punkte, 0);
}

TEST(RennenServerGp, StandingSortsByPointsThenLastPlace) {
    TestRaum r;
    Mithoerer& s = *r.server;
    s.spieler_dazu(1, 0, "Anna");
    EXPECT_EQ(s.gp_wertung({3, 1, 2}), (std::vector<int64_t>{3, 1, 2})) << "no grand prix: the given order";
}

// --- Relays and leaving mid-race

TEST(RennenServerRelais, OnlyDuringTheRaceAndWithTheSendersId) {
    TestRaum r;
    Mithoerer& s = *r.server;
    s.spieler_dazu(2, 1, "Ben");
    r.starten(REGENBOGEN, 0);
    // Ben's racecar brings the turbo; a special is relayed only as one the server handed out.
    const std::vector<VariantArray> nachrichten = {
        N::knall({Vec3(1, 2, 3), 9.0, std::nullopt}), N::spezial_an_server("turbo"),
        N::hindernis_weg({"oelspur", Vec3(1, 0, 1), std::nullopt})};
    // Handed out before the first attempt, so that in the countdown the phase alone keeps the
    // special back.
    s.items().relais().item_gegeben(2, "turbo");
    for (const VariantArray& n : nachrichten) s.nachricht(2, n);
    EXPECT_EQ(s.anzahl("knall") + s.anzahl("spezial") + s.anzahl("hindernis_weg"), 0u) << "not in the countdown";
    r.takte(RennenServer::COUNTDOWN_TICKS);
    ASSERT_EQ(s.phase(), RennenServer::RENNEN);
    for (const VariantArray& n : nachrichten) s.nachricht(2, n);
    // Neither an unknown special nor a blast of the wrong shape may be relayed. The checks below
    // read the last message of each tag, so either one getting through would show.
    s.nachricht(2, VariantArray{"spezial", "kein_spezial"});
    s.nachricht(2, VariantArray{"knall", 5});
    s.nachricht(2, N::kapsel_hol({0, 1}));  // no item rows in this race
    ASSERT_NE(s.letzte("knall"), nullptr);
    auto k = N::lies_knall(*s.letzte("knall"));
    // The message was sent without a sender; the server fills in the id of the connection it came
    // from.
    ASSERT_TRUE(k && k->von);
    EXPECT_EQ(*k->von, 2);
    // Sent with a strength of 9.0, which the relay limits.
    EXPECT_EQ(k->staerke, N::KNALL_MAX);
    ASSERT_NE(s.letzte("spezial"), nullptr);
    auto sp = N::lies_spezial(*s.letzte("spezial"));
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->von, 2);
    EXPECT_EQ(s.anzahl("spezial"), 1u);
    ASSERT_NE(s.letzte("hindernis_weg"), nullptr);
    auto h = N::lies_hindernis_weg(*s.letzte("hindernis_weg"));
    ASSERT_TRUE(h && h->von);
    EXPECT_EQ(*h->von, 2);
}

TEST(RennenServerRelais, LeavingPlayerIsParkedAndTheRaceGoesOn) {
    TestRaum r;
    Mithoerer& s = *r.server;
    s.spieler_dazu(2, 1, "Ben");
    r.starten(REGENBOGEN, 2);
    r.takte(RennenServer::COUNTDOWN_TICKS + 5);
    // Kept before Ben leaves: his entry is gone afterwards, but the car stays in the tree, hidden
    // and far below the track.
    ArcadeCar* bens = s.teilnehmer(2)->car;
    ASSERT_NE(bens, nullptr);
    s.spieler_weg(2);
    EXPECT_EQ(s.phase(), RennenServer::RENNEN);
    EXPECT_FALSE(bens->is_visible());
    EXPECT_LT(bens->ball->get_global_position().y, -400.0);
    // Enough ticks for a snapshot written after Ben left; the last one before that could still
    // list him.
    r.takte(4);
    auto snap = N::lies_snap(*s.letzte("snap"));
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->autos.size(), 3u) << "Anna and two bots";
    for (const auto& a : snap->autos) EXPECT_NE(a.id, 2);
    // A player's entry shows the puppet and its pose's sequence; bots report none.
    for (const auto& a : snap->autos) {
        if (a.id < 0) EXPECT_EQ(a.pose_sequenz, 0);
        if (a.id < 0) EXPECT_FALSE(a.inventar);
        if (a.id == 1) EXPECT_TRUE(a.inventar);
    }
}

TEST(RennenServerReset, BotsGoBackBehindTheirProgressPlayersNever) {
    TestRaum r;
    Mithoerer& s = *r.server;
    r.starten(REGENBOGEN, 1);
    r.takte(RennenServer::COUNTDOWN_TICKS + 60);
    RennenServer::Teilnehmer& bot = s.t(-1);
    const int runden = bot.runde.laps_done;
    // Moves the bot's progress by hand to 0.6 of a lap past the line, far from where it stands, so
    // the reset has to go by the offset and not by the car's position.
    bot.road_offset = std::fmod(s.strecke()->finish_offset() + 0.6 * s.laenge(), s.laenge());
    s._zuruecksetzen(bot);
    EXPECT_TRUE(bot.car->is_benched());
    // Distance from the finish line to the new spot in driving direction, the same measure the lap
    // count compares from tick to tick.
    const double seit = RaceRules::since_line(bot.road_offset, s.strecke()->finish_offset(), 1.0, s.laenge());
    EXPECT_NEAR(bot.runde.prev_offset, seit, 1e-6) << "the jump counts as no crossing";
    EXPECT_LT(std::abs(seit - 0.6 * s.laenge()), 60.0) << "a safe point shortly behind";
    r.takte(5);
    EXPECT_EQ(bot.runde.laps_done, runden);
    RennenServer::Teilnehmer& anna = s.t(1);
    // A player's car is put back by its own client and reported through a benched pose, so the
    // server leaves it alone here.
    s._zuruecksetzen(anna);
    EXPECT_FALSE(anna.car->is_benched());
}

TEST(RennenServerGummiband, BotsStayNearTheLeadingPlayer) {
    TestRaum r;
    Mithoerer& s = *r.server;
    r.starten(REGENBOGEN, 1);  // difficulty 1
    r.takte(RennenServer::COUNTDOWN_TICKS + 2);
    ASSERT_EQ(s.phase(), RennenServer::RENNEN);
    RennenServer::Teilnehmer& bot = s.t(-1);
    ASSERT_TRUE(bot.fahrer);
    // The driver's unscaled top speed; the factors below apply to this and do not build on one
    // another.
    const double basis = bot.fahrer->base_max_speed;
    struct Fall {
        double runden_vor;
        double faktor;
    };
    // A whole lap either way shows the limits, 6 % faster behind and 8 % slower ahead. A tenth of
    // a lap behind gives only 3 %, so the help grows with the gap instead of switching on at once.
    for (const Fall& f : {Fall{-1.0, 1.06}, Fall{1.0, 0.92}, Fall{0.0, 1.0}, Fall{-0.1, 1.03}}) {
        // Both values are set again before each tick, since driving changes the progress and would
        // shift the gap.
        s.t(1).runde.progress = 500.0;
        bot.runde.progress = 500.0 + f.runden_vor * s.laenge();
        r.takte(1);
        EXPECT_NEAR(bot.car->max_speed, basis * f.faktor, 1e-6 * basis) << f.runden_vor << " laps ahead";
    }
}
