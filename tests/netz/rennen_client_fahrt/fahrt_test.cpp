// The room client racing without a server: room states and snapshots go in as messages, the own
// car, the copies, the minimap, the HUD and the ceremony come out.
#include "netz/rennen_client_fahrt.h"

#include "battle/arenas/arena_types.h"
#include "battle/arenas/battle_arena.h"
#include "engine/input/input.h"
#include "engine/input/key_codes.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "hud/minimap.h"
#include "netz/items_klient.h"
#include "netz/kern/verbindung.h"
#include "netz/online_hud.h"
#include "netz/rennen_client.h"
#include "netz/strecken.h"
#include "race/trophy_ceremony.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "items/special_hazard.h"
#include "vehicle/arcade_car.h"
#include "vehicle/chase_camera.h"
#include "vehicle/explosion.h"
#include "worlds/common/world_builders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace N = Nachrichten;

namespace {

struct Raum {
    // Declared before the tree and therefore destroyed after it, because the client in the tree
    // holds a pointer to it.
    Verbindung verbindung;  // never connected: what goes out is dropped
    SceneTree tree;
    // Borrowed: the tree owns the client.
    RennenClient* c = nullptr;

    explicit Raum(std::vector<std::string> optionen = {"--fahrzeug=racecar"}) {
        // These registrations run again for every room a test builds, so they have to stand being
        // repeated.
        TrackSceneLoader::install();
        ArenaTypes::install();
        WorldBuilders::install();
        TrophyCeremony::register_scene();
        auto rc = std::make_unique<RennenClient>();
        // The client's own id, matching the participant "Ich" in zustand(). Id, connection and
        // options are set before the client enters the tree.
        rc->eigene_id = 1;
        rc->verbindung = &verbindung;
        rc->optionen = Optionen::aus_argumenten(optionen);
        c = tree.get_root()->add_child(std::move(rc));
    }
    // Each round is one frame of 1/60 s with exactly one physics tick, so two rounds match the two
    // ticks that usually lie between the tests' snapshots.
    void bilder(int n) {
        for (int i = 0; i < n; ++i) {
            tree.process_pass(1.0 / 60.0);
            tree.physics_pass();
            tree.end_of_frame();
        }
    }
    N::Zustand zustand(const std::string& phase, bool gp = false) {
        N::Zustand z;
        z.phase = phase;
        // With the start at tick 1000, snapshots from tick 700 on belong to this race, and those
        // around 760 fall into its countdown.
        z.start_tick = 1000;
        z.runden = 3;
        z.einstellungen.strecke = 0;
        z.einstellungen.aktuelle_strecke = 0;
        z.einstellungen.art = gp ? "gp" : "rennen";
        // Outside a grand prix the round is -1, since 0 already means the first race of one.
        z.einstellungen.gp_runde = gp ? 0 : -1;
        z.einstellungen.gp_rennen = gp ? 4 : 0;
        // The own player, a bot with a negative id and a second human player.
        z.teilnehmer = {{1, "Ich", "racecar", "standard", {}, false, true, true},
                        {-1, "Bolt", "racecar", "standard", {}, true, true, true},
                        {2, "Kira", "racecar", "standard", {}, false, true, true}};
        return z;
    }
    // Needs a loaded track, so send a race state first. The grid slot counts from 0 and the place
    // from 1, so slot 0 is shown as place 1.
    N::AutoEintrag eintrag(int id, int platz) {
        N::AutoEintrag e;
        e.id = id;
        e.startplatz = platz;
        e.position = Strecken::startplatz(*c->strecke(), platz, 1.0, 1.1).origin + Vec3(0, 1, 0);
        e.platz = platz + 1;
        return e;
    }
    // The snapshot is packed into a message and goes in by the client's normal entry, so packing
    // and reading are exercised too.
    void snap(int64_t tick, std::vector<N::AutoEintrag> autos) {
        N::Snap s;
        s.tick = tick;
        s.autos = std::move(autos);
        c->nachricht(N::snap(s));
    }
};

}  // namespace

TEST(RennenFahrt, CountdownBuildsTheOwnCarAndTheCopiesLockedAtTheGrid) {
    Raum r;
    r.c->nachricht(N::zustand(r.zustand("countdown")));
    ASSERT_TRUE(r.c->strecke());
    RennenFahrt* f = r.c->fahrt();
    ASSERT_TRUE(f);
    r.bilder(2);
    EXPECT_FALSE(f->eigenes_auto());  // no snapshot yet: no car, nothing sent
    EXPECT_EQ(f->_uplink.seq(), 0);
    r.snap(760, {r.eintrag(1, 0), r.eintrag(-1, 1), r.eintrag(2, 2)});
    r.bilder(4);
    ArcadeCar* ich = f->eigenes_auto();
    ASSERT_TRUE(ich);
    EXPECT_TRUE(ich->frozen);
    // Four frames have run, and this leaves room for one that passes before the car exists and
    // inputs go out.
    EXPECT_GE(f->_uplink.seq(), 3);
    EXPECT_EQ(f->_uplink.gesendet().back().sequenz, f->_uplink.seq());
    // The own car is in the snapshot as well but gets no copy.
    EXPECT_EQ(f->fremde().size(), 2u);
    EXPECT_TRUE(r.c->welt()->get_node_or_null("Fremd_-1"));
    EXPECT_TRUE(r.c->welt()->get_node_or_null("Fremd_2"));
    EXPECT_TRUE(r.c->hud()->get_node_or_null("Wurzel/Minimap"));
    EXPECT_EQ(f->hud()->_mitte->get_text(), "Achtung …");
    // Only the first 26 characters are compared, which is the exact length of the expected text;
    // what follows in the line is left open.
    EXPECT_EQ(f->hud()->_oben->get_text().substr(0, 26), "Runde 1/3    Platz 1/3    ");
    // A snapshot without a car frees its copy.
    r.snap(762, {r.eintrag(1, 0), r.eintrag(2, 2)});
    r.bilder(2);
    EXPECT_EQ(f->fremde().size(), 1u);
    EXPECT_FALSE(r.c->welt()->get_node_or_null("Fremd_-1"));
    // Old and repeated snapshots change nothing.
    r.snap(700, {r.eintrag(1, 0), r.eintrag(-1, 1), r.eintrag(2, 2)});
    // Tick 700 would be fresh enough for this race but is older than 762, so the clock must not go
    // back to it.
    EXPECT_EQ(f->_uhr.neuester_tick, 762);
}

TEST(RennenFahrt, TheLobbysPingCapsTheRaceClock) {
    Raum r;
    // The ping for the cap is picked up during the lobby, so these frames have to run before the
    // countdown arrives.
    r.c->nachricht(N::zustand(r.zustand("lobby")));
    r.verbindung.ping_ms = 40.0;
    r.bilder(2);
    r.verbindung.ping_ms = 400.0;  // a lag spike once the race runs
    r.c->nachricht(N::zustand(r.zustand("countdown")));
    r.bilder(2);
    EXPECT_DOUBLE_EQ(r.c->fahrt()->_uhr.ping_lobby, 40.0);
    EXPECT_DOUBLE_EQ(r.c->fahrt()->_uhr.ping_ms(r.verbindung.ping_ms), 1.5 * 40.0 + 30.0);
}

TEST(RennenFahrt, ACopyFarFromItsTargetIsSetOntoIt) {
    Raum r;
    r.c->nachricht(N::zustand(r.zustand("countdown")));
    ASSERT_TRUE(r.c->strecke());
    RennenFahrt* f = r.c->fahrt();
    r.snap(760, {r.eintrag(1, 0), r.eintrag(2, 2)});
    r.bilder(3);
    ASSERT_EQ(f->fremde().size(), 1u);
    N::AutoEintrag weit = r.eintrag(2, 2);
    weit.position += Vec3(0, 0, 30);
    // 19 snapshots with two frames each give the copy about 0.6 s, because copies are drawn behind
    // the newest snapshot and do not follow it at once.
    for (int64_t t = 762; t < 800; t += 2) {
        r.snap(t, {r.eintrag(1, 0), weit});
        r.bilder(2);
    }
    ArcadeCar* k = f->fremde().begin()->second.get();
    ASSERT_TRUE(k);
    // Only the distance along the ground counts. The entry's height is a fixed offset above the
    // grid and not where the car comes to rest.
    EXPECT_LT(glm::length(flat(k->ball->get_global_position() - weit.position)), 3.0);
}

TEST(RennenFahrt, FinishedGrandPrixShowsTheCeremonyUntilTheNextGame) {
    Raum r;
    r.c->nachricht(N::zustand(r.zustand("countdown", true)));
    r.snap(760, {r.eintrag(1, 0), r.eintrag(2, 2)});
    r.bilder(2);
    r.c->nachricht(N::zustand(r.zustand("ergebnis", true)));
    N::Ergebnis e;
    e.zeilen = {{2, "Kira", 80, false, 10, false}, {1, "Ich", 81, false, 8, false}};
    N::GpInfo gp;
    // Rounds count from 0, so round 3 of 4 is the last one, in keeping with fertig.
    gp.runde = 3;
    gp.rennen = 4;
    gp.fertig = true;
    // The own player, id 1, stands second in the final table, which is why the title below speaks
    // of silver.
    gp.wertung = {{2, "Kira", 40, false}, {1, "Ich", 35, false}};
    e.gp = gp;
    r.c->nachricht(N::ergebnis(e));
    r.bilder(2);
    EXPECT_TRUE(r.c->fahrt()->hud()->tafel_sichtbar());
    // The ceremony is looked for once the room is back in the lobby; during the result phase it is
    // the table that is checked.
    r.c->nachricht(N::zustand(r.zustand("lobby", true)));
    r.bilder(1);
    auto* z = dynamic_cast<TrophyCeremony*>(r.c->fahrt()->zeremonie());
    ASSERT_TRUE(z);
    EXPECT_EQ(z->title_override, "SILBER-POKAL!");
    // The next countdown has to clear the ceremony away, or it would stand in the new race.
    r.c->nachricht(N::zustand(r.zustand("countdown", true)));
    r.bilder(1);
    EXPECT_FALSE(r.c->fahrt()->zeremonie());
}

TEST(RennenFahrt, AutopilotDrivesTheOwnCarOnceReleased) {
    Raum r({"--fahrzeug=racecar", "--ki_fahrer"});
    r.c->nachricht(N::zustand(r.zustand("countdown")));
    ASSERT_TRUE(r.c->strecke());
    RennenFahrt* f = r.c->fahrt();
    r.snap(800, {r.eintrag(1, 0)});
    r.bilder(3);
    ASSERT_TRUE(f->eigenes_auto());
    EXPECT_DOUBLE_EQ(f->_uplink.gesendet().back().gas, 0.0);  // locked: no autopilot yet
    r.c->nachricht(N::zustand(r.zustand("rennen")));
    // The phase "rennen" does not release the car by itself; this snapshot brings the clock past
    // the start at tick 1000.
    r.snap(1002, {r.eintrag(1, 0)});
    const Vec3 start = f->eigenes_auto()->ball->get_global_position();
    // The autopilot may lift or brake for a moment (a bend, a rival): it must give gas, not on
    // one particular tick.
    double most_gas = -1.0;
    // 90 frames are 1.5 s. No more snapshots arrive, so the clock runs on from tick 1002 by time
    // alone.
    for (int i = 0; i < 90; ++i) {
        r.bilder(1);
        most_gas = std::max(most_gas, f->_uplink.gesendet().back().gas);
    }
    EXPECT_FALSE(f->eigenes_auto()->frozen);
    EXPECT_GT(most_gas, 0.5);
    EXPECT_GT(glm::length(f->eigenes_auto()->ball->get_global_position() - start), 5.0);
}

TEST(RennenFahrt, OwnCarStandsOnItsArenaSpotDrivesAndIsPutBackAfterAFall) {
    for (int arena : {0, 1, 2}) {
        SCOPED_TRACE(arena);
        Raum r({"--fahrzeug=racecar", "--autofahrt"});
        N::Zustand z = r.zustand("countdown");
        z.einstellungen.art = "battle";
        z.einstellungen.arena = arena;
        z.einstellungen.battle_art = "balloons";
        // Drops the third participant, so that the list fits the two spots asked of
        // spawn_transform() below.
        z.teilnehmer.resize(2);
        r.c->nachricht(N::zustand(z));
        ASSERT_TRUE(r.c->arena());
        RennenFahrt* f = r.c->fahrt();
        // Takes the place of the room's own eintrag(), which needs a track; in a battle there is
        // an arena instead.
        auto eintrag = [&](int id, int platz) {
            const Transform3D t = r.c->arena()->spawn_transform(platz, 2);
            N::AutoEintrag e;
            e.id = id;
            e.startplatz = platz;
            e.position = t.origin + Vec3(0, 1.1, 0);  // the server car's sphere
            e.drehung = glm::normalize(quat_from_basis(t.basis));
            e.platz = platz + 1;
            return e;
        };
        r.snap(800, {eintrag(1, 0), eintrag(-1, 1)});
        r.bilder(3);
        ArcadeCar* ich = f->eigenes_auto();
        ASSERT_TRUE(ich);
        EXPECT_TRUE(ich->frozen);
        // On the floor of its spot, not sunk into it.
        const Vec3 spot = r.c->arena()->spawn_transform(0, 2).origin;
        EXPECT_LT(glm::length(flat(ich->ball->get_global_position() - spot)), 0.5);
        // The entry puts the sphere's centre 1.1 above the spot, so anything above 0.9 still means
        // it rests on the floor.
        EXPECT_GT(ich->ball->get_global_position().y - spot.y, 0.9);
        z.phase = "rennen";
        r.c->nachricht(N::zustand(z));
        r.snap(1002, {eintrag(1, 0), eintrag(-1, 1)});
        r.bilder(2);
        const Vec3 start = ich->ball->get_global_position();
        // The top speed of the whole drive is kept, because the car may just be braking or turning
        // in the last frame.
        double schnellste = 0.0;
        for (int i = 0; i < 120; ++i) {
            r.bilder(1);
            schnellste = std::max(schnellste, ich->speed_kmh());
        }
        EXPECT_FALSE(ich->frozen);
        EXPECT_GT(f->_uplink.gesendet().back().gas, 0.0);
        EXPECT_GT(schnellste, 10.0);
        EXPECT_GT(glm::length(flat(ich->ball->get_global_position() - start)), 5.0);
        // Below the arena: back on a spawn spot.
        Transform3D unten = ich->ball->get_global_transform();
        // Only the height changes. The car falls out below the arena at the place where it is, and
        // two frames are enough for it to be taken out of play.
        unten.origin.y = -9.0;
        ich->ball->set_global_transform(unten);
        r.bilder(2);
        EXPECT_TRUE(ich->is_benched());
    }
}

TEST(RennenFahrt, AnotherPlayersRocketMovesEveryFrameBetweenItsSnapshots) {
    Raum r;
    r.c->nachricht(N::zustand(r.zustand("countdown")));
    ASSERT_TRUE(r.c->strecke());
    const Vec3 start = r.eintrag(2, 2).position + Vec3(0, 1, 0);
    auto rakete = [&](int64_t tick, int besitzer) {
        N::Objekt o;
        // Built from the owner and a running number: the rocket of player 2 is -201 and the own
        // one -101.
        o.id = -(besitzer * 100 + 1);
        o.art = "rocket";
        o.position = start + Vec3(0.5 * double(tick - 760), 0, 0);  // 30 m/s along x
        o.besitzer = besitzer;
        return o;
    };
    std::vector<double> xs;
    // 30 snapshots, from tick 760 to 818, with two frames after each.
    for (int64_t t = 760; t < 820; t += 2) {
        N::Snap s;
        s.tick = t;
        s.autos = {r.eintrag(1, 0), r.eintrag(2, 2)};
        s.objekte = {rakete(t, 2), rakete(t, 1)};  // the own one is the real rocket: no mirror
        r.c->nachricht(N::snap(s));
        for (int i = 0; i < 2; ++i) {
            r.bilder(1);
            // The mirror may be missing in the first frames, so positions are gathered only once
            // it exists.
            if (Node3D* m = r.c->items().spiegel.spiegel(-201)) xs.push_back(m->get_global_position().x);
        }
    }
    // Two rockets were in every snapshot, so a count of one proves that the own rocket was left
    // out.
    EXPECT_EQ(r.c->items().spiegel.anzahl(), 1u);
    // Also keeps the loop below in bounds: with at least 21 values, i starts at 1 or more and xs[i
    // - 1] exists.
    ASSERT_GT(xs.size(), 20u);
    // Interpolated between the records around the render tick, not parked at the newest record for
    // a frame and then jumping two ticks on.
    for (size_t i = xs.size() - 20; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]) << i;
    const double neueste = rakete(818, 2).position.x;
    // At 0.5 per tick, 6.0 allows the drawn rocket to lag by 12 ticks, which is 0.2 s.
    EXPECT_NEAR(xs.back(), neueste, 6.0);
}

namespace {

// Looks only at the client's direct children and returns null if no camera is among them.
ChaseCamera* kamera_von(RennenClient* c) {
    for (Node* n : c->get_children())
        if (auto* k = dynamic_cast<ChaseCamera*>(n)) return k;
    return nullptr;
}

// A battle with weapons in the given arena: the own fighter and a bot at their spots.
struct Kampf {
    Raum r{{"--fahrzeug=racecar"}};
    // Kept as a member so a test can change the phase and send the same state again.
    N::Zustand z;
    explicit Kampf(int arena) {
        z = r.zustand("countdown");
        z.einstellungen.art = "battle";
        z.einstellungen.arena = arena;
        z.einstellungen.battle_art = "balloons";
        z.einstellungen.waffen = true;
        z.teilnehmer.resize(2);
        r.c->nachricht(N::zustand(z));
    }
    // Needs the arena that the constructor's message has loaded. A fighter who is out has 0 as the
    // first value of its battle state instead of 3, and the flag set.
    N::AutoEintrag eintrag(int id, int platz, bool raus = false) {
        const Transform3D t = r.c->arena()->spawn_transform(platz, 2);
        N::AutoEintrag e;
        e.id = id;
        e.startplatz = platz;
        e.position = t.origin + Vec3(0, 1.1, 0);
        e.drehung = glm::normalize(quat_from_basis(t.basis));
        e.platz = platz + 1;
        e.battle = N::BattleStand{raus ? 0 : 3, 0, 0, raus, id};
        return e;
    }
};

}  // namespace

TEST(RennenFahrt, OnlineBattleShowsTheArenaMapAndWatchesAnotherCarOnceOut) {
    for (int arena : {0, 1, 2}) {
        SCOPED_TRACE(arena);
        Kampf k(arena);
        Raum& r = k.r;
        ASSERT_TRUE(r.c->arena());
        RennenFahrt* f = r.c->fahrt();
        r.snap(800, {k.eintrag(1, 0), k.eintrag(-1, 1)});
        r.bilder(3);
        ArcadeCar* ich = f->eigenes_auto();
        ASSERT_TRUE(ich);
        auto* karte = dynamic_cast<Minimap*>(r.c->hud()->get_node_or_null("Wurzel/Minimap"));
        ASSERT_TRUE(karte);
        EXPECT_EQ(karte->arena, r.c->arena()) << "the arena's map, not an empty one";
        // A map shows either an arena or a track, so the track has to stay empty here.
        EXPECT_FALSE(karte->track);
        k.z.phase = "rennen";
        r.c->nachricht(N::zustand(k.z));
        r.snap(1002, {k.eintrag(1, 0), k.eintrag(-1, 1)});
        r.bilder(3);
        ChaseCamera* kamera = kamera_von(r.c);
        ASSERT_TRUE(kamera);
        EXPECT_EQ(kamera->get_car(), ich);
        // Out: the own car vanishes, stays locked, and the camera watches the copy still fighting.
        r.snap(1004, {k.eintrag(1, 0, true), k.eintrag(-1, 1)});
        r.bilder(3);
        EXPECT_FALSE(ich->is_visible());
        EXPECT_TRUE(ich->frozen) << "the lock rule knows the fighter is out";
        // at() throws if the bot has no copy, which fails the test right here instead of adding an
        // empty entry.
        ArcadeCar* kopie = f->fremde().at(-1).get();
        ASSERT_TRUE(kopie);
        EXPECT_EQ(kamera->get_car(), kopie);
    }
}

TEST(RennenFahrt, EveryRemoteEffectIsShownOnceTinyBeforeTheRace) {
    Kampf k(0);
    Raum& r = k.r;
    r.snap(800, {k.eintrag(1, 0), k.eintrag(-1, 1)});
    // A single frame, because the tiny effects live for a short time only and have to be counted
    // while they are there.
    r.bilder(1);
    ASSERT_TRUE(r.c->fahrt()->eigenes_auto());
    auto gezaehlt = [&] {
        int gefahren = 0, knalle = 0, klein = 0;
        for (Node* n : r.c->welt()->get_children()) {
            auto* d = dynamic_cast<Node3D*>(n);
            // A node queued for deletion stays in the child list until the end of the frame and
            // would otherwise be counted as still shown.
            if (!d || d->is_queued_for_deletion()) continue;
            if (dynamic_cast<SpecialHazard*>(n)) ++gefahren;
            if (auto* e = dynamic_cast<Explosion*>(n); e && e->has_meta("fremd")) ++knalle;
            // Counted separately from the two types above, so a hazard adds to both numbers: 5
            // hazards, 3 mirrors and 1 blast give 9.
            if (std::abs(d->get_scale().x - 0.03) < 1e-9) ++klein;
        }
        return std::array<int, 3>{gefahren, knalle, klein};
    };
    const std::array<int, 3> da = gezaehlt();
    EXPECT_EQ(da[0], 5) << "five hazards";
    EXPECT_EQ(da[1], 1) << "one blast, never reported";
    EXPECT_EQ(da[2], 9) << "five hazards, three projectile mirrors and the blast, all tiny";
    // 45 frames are 0.75 s, a little more than the 0.6 s the effects last.
    r.bilder(45);
    EXPECT_EQ(gezaehlt()[2], 0) << "gone after 0.6 s";
}

TEST(RennenFahrt, ARemoteBlastCloseByShakesTheCamera) {
    Raum r;
    r.c->nachricht(N::zustand(r.zustand("countdown")));
    r.snap(760, {r.eintrag(1, 0), r.eintrag(2, 2)});
    r.bilder(2);
    ArcadeCar* ich = r.c->fahrt()->eigenes_auto();
    ChaseCamera* kamera = kamera_von(r.c);
    ASSERT_TRUE(ich && kamera);
    // No frame runs between this reading and the checks, so the shake cannot fade in the meantime.
    const double ruhig = kamera->get_shake();
    r.c->items().knall(ich->ball->get_global_position() + Vec3(20, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(kamera->get_shake(), ruhig) << "20 m away";
    r.c->items().knall(ich->ball->get_global_position() + Vec3(8, 0, 0), 1.0);
    // A blast raises the shake to its own strength and does not add to what is there, so a
    // stronger shake that is already running stays.
    EXPECT_DOUBLE_EQ(kamera->get_shake(), std::max(ruhig, ItemsKlient::KNALL_WACKELN));
}

TEST(RennenFahrt, AStateWithUnreadableSettingsStillStartsTheRaceOnTheKnownTrack) {
    Raum r;
    N::Zustand z = r.zustand("lobby");
    z.einstellungen.strecke = z.einstellungen.aktuelle_strecke = 12;
    // The lobby state arrives whole, so the client already knows track 12 when the damaged message
    // follows.
    r.c->nachricht(N::zustand(z));
    z.phase = "countdown";
    VariantArray n = N::zustand(z);
    // Element 4 of the packed state holds the settings. Only this part is spoiled, so the phase
    // can still be read.
    n[4] = VariantArray{1, 2, 3};  // cut short
    r.c->nachricht(n);
    EXPECT_EQ(r.c->phase(), "countdown") << "the phase change is not lost with the settings";
    // The settings from the lobby stay in force when the new ones cannot be read.
    EXPECT_EQ(r.c->einstellungen().aktuelle_strecke, 12);
    ASSERT_TRUE(r.c->strecke());
    EXPECT_EQ(r.c->strecke_index(), 12);
}

// A tap of fire that comes and goes between two ticks goes out as pressed for one tick, so the
// server sees the press; a key held down stays pressed, as before.
TEST(RennenFahrt, ATapBetweenTwoTicksGoesOutOnce) {
    Input& input = Input::singleton();
    // The input state is shared by the whole program, so keys left over from another test are
    // cleared first.
    input.reset();
    Raum r;
    r.c->nachricht(N::zustand(r.zustand("countdown")));
    RennenFahrt* f = r.c->fahrt();
    ASSERT_TRUE(f);
    r.snap(760, {r.eintrag(1, 0), r.eintrag(-1, 1), r.eintrag(2, 2)});
    r.bilder(3);
    ASSERT_TRUE(f->eigenes_auto());
    // Reads the flags of the newest input the uplink has sent, so call it after the frame in
    // question.
    auto sent = [&] { return f->_uplink.gesendet().back().flags; };
    EXPECT_EQ(sent() & N::FLAG_FEUER, 0);
    input.inject(InputEvent::make_key(KEY_SPACE, true));
    // Press and release both arrive before the next tick, so the key is already up when the tick
    // runs, and asking only for its current state would miss the tap.
    input.inject(InputEvent::make_key(KEY_SPACE, false));
    r.bilder(1);
    EXPECT_NE(sent() & N::FLAG_FEUER, 0) << "the tap";
    r.bilder(1);
    EXPECT_EQ(sent() & N::FLAG_FEUER, 0) << "and let go";
    input.inject(InputEvent::make_key(KEY_R, true));
    // Two frames, so that the flag is seen on a tick after the one with the press.
    r.bilder(2);
    EXPECT_NE(sent() & N::FLAG_RESET, 0) << "held";
    input.inject(InputEvent::make_key(KEY_R, false));
    // Leaves no pressed key behind for the tests that follow.
    input.reset();
}
