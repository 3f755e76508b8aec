// Two players on the real server over loopback: a race with items (boxes taken and items handed
// out, a hit relayed to the other player, a forged one refused) and battles in teams against a
// bot, by balloons and by points, each to its results.
#include "tests/netz/support/skript_fahrer.h"

#include "netz/nachrichten.h"
#include "netz/strecken.h"
#include "server_prozess.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "vehicle/car_constants.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

namespace N = Nachrichten;
using Uhr = std::chrono::steady_clock;

// One player's client: what it received, read, and what it sends each physics tick.
struct Spieler {
    // What arrives and what goes out meet here: einlesen turns received messages into the
    // optionals and lists below, los and the lookups read them, and melden sends one pose from
    // them. laufen calls these in that order, so a pose rests on the newest state and snapshot.
    Client c;
    std::optional<N::Zustand> zustand;
    std::optional<N::Ergebnis> ergebnis;
    std::optional<N::Snap> snap;
    std::vector<N::Wirkung> wirkungen;
    int kapsel_nachrichten = 0;
    // Index of the first message not read yet. einlesen resumes here, so each message is handled
    // once; this holds only as long as the list grows at its end and nothing is removed from it.
    size_t gelesen = 0;
    // Counts only the poses sent while standing still; it is raised before use, so the first one
    // carries 1. A scripted driver builds its own messages.
    int64_t sequenz = 0;
    // Null means the player stands still; melden picks its branch by this.
    std::unique_ptr<SkriptFahrer> fahrer;
    std::optional<Vec3> stand;  // where it stands still (battles)
    // Goes out with every pose in both branches of melden until the test clears it, so a
    // projectile stays in flight for as many ticks as it is left here.
    std::vector<N::Projektil> im_flug;
    // Local arrival time of snap. The two are set together, because los adds the time since then
    // to the snapshot's tick.
    Uhr::time_point snap_zeit;

    int64_t id() const { return c.v.eigene_id; }
    // Snapshots replace one another, while effects pile up in wirkungen so that a test can count
    // them at the end. Other tags are passed over.
    void einlesen() {
        for (; gelesen < c.nachrichten.size(); ++gelesen) {
            const VariantArray& n = c.nachrichten[gelesen];
            const std::string tag = N::tag(n);
            if (tag == "zustand") zustand = N::lies_zustand(n);
            else if (tag == "ergebnis") ergebnis = N::lies_ergebnis(n);
            else if (tag == "wirkung") {
                if (auto w = N::lies_wirkung(n)) wirkungen.push_back(*w);
            } else if (tag == "kapsel" || tag == "kapseln") {
                ++kapsel_nachrichten;
            } else if (tag == "snap") {
                // A snapshot that can't be read leaves the previous one and its arrival time in
                // place.
                if (auto s = N::lies_snap(n)) {
                    snap = std::move(s);
                    snap_zeit = Uhr::now();
                }
            }
        }
    }
    // The pointer leads into snap, so it holds only until einlesen stores the next snapshot. Fetch
    // it again each tick and don't keep it; null means no snapshot yet or no such car in it.
    const N::AutoEintrag* eigenes() const {
        if (!snap) return nullptr;
        for (const N::AutoEintrag& a : snap->autos)
            if (a.id == id()) return &a;
        return nullptr;
    }
    const N::AutoEintrag* auto_von(int64_t i) const {
        if (!snap) return nullptr;
        for (const N::AutoEintrag& a : snap->autos)
            if (a.id == i) return &a;
        return nullptr;
    }
    // Whether the start tick has been reached, estimated between snapshots at 60 ticks a second.
    // With a start tick of 300 and a snapshot of tick 290 that came 0.25 s ago, 290 + 15 = 305 and
    // the race is on.
    bool los() const {
        if (!zustand || !snap || zustand->phase != "rennen") return false;
        const auto seit = std::chrono::duration<double>(Uhr::now() - snap_zeit).count();
        return snap->tick + int64_t(seit * 60.0) >= zustand->start_tick;
    }
    // The pose of this tick: along the track, or standing still in an arena.
    void melden() {
        if (!zustand || zustand->phase == "lobby") return;
        if (fahrer) {
            VariantArray n = fahrer->ein(zustand->start_tick, los());
            // The driver knows nothing of im_flug, so its message is read back, given the
            // projectiles and packed again. If it can't be read, it goes out as the driver made
            // it.
            if (auto e = N::lies_ein(n)) {
                e->pose.projektile = im_flug;
                n = N::ein(*e);
            }
            c.v.spiel_senden(n, false);
            return;
        }
        // The first position the server reports for the own car is kept for good, so the player
        // holds its starting place. Until a snapshot shows that car, no pose is sent at all.
        if (!stand) {
            if (const N::AutoEintrag* a = eigenes()) stand = a->position;
            else return;
        }
        N::Ein e;
        ++sequenz;
        // The one input has no steering or throttle values set and shares its number with the pose
        // below.
        e.eingaben.push_back({sequenz, 0.0, 0.0, 0});
        e.pose.sequenz = sequenz;
        e.pose.position = *stand;
        e.pose.ping = 20.0;
        e.pose.start_tick = zustand->start_tick;
        e.pose.projektile = im_flug;
        c.v.spiel_senden(N::ein(e), false);
    }
    void senden(const VariantArray& n) { c.v.spiel_senden(n, true); }
};

// Runs both clients at 60 ticks a second until `fertig` or the time is up; `jeder_takt` runs
// after the poses of every tick.
bool laufen(std::vector<Spieler*> alle, const std::function<bool()>& fertig, int ms,
            const std::function<void()>& jeder_takt = {}) {
    const auto ende = Uhr::now() + std::chrono::milliseconds(ms);
    // The first tick is due at once.
    auto naechster = Uhr::now();
    while (Uhr::now() < ende) {
        // Both clients take in their messages before the condition is asked, so a condition that
        // looks at both players sees the same pass for each.
        for (Spieler* s : alle) {
            s->c.v.aktualisieren(1.0 / 60.0);
            s->einlesen();
        }
        if (fertig()) return true;
        if (Uhr::now() >= naechster) {
            for (Spieler* s : alle) s->melden();
            if (jeder_takt) jeder_takt();
            // The due time moves on by a fixed step and not from now, so lost time is made up:
            // after a stall of 50 ms about three ticks are due, and they go out one per pass.
            // Counting from now would make the rate drift below 60.
            naechster += std::chrono::microseconds(16667);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, because the tick work of the last pass may have met the condition after it
    // was checked.
    return fertig();
}

// The constructor connects both players and brings them into one room. Each step that fails
// returns early and leaves bereit false, so a test must assert it before anything else. The server
// is declared first and is therefore destroyed after both players.
struct Zwei {
    ServerProzess server;
    Spieler anna, ben;
    bool bereit = false;
    Zwei() {
        TrackSceneLoader::install();
        if (!server.laeuft()) return;
        anna.c.verbinden(server.port(), "Anna");
        ben.c.verbinden(server.port(), "Ben");
        if (!pumpen({&anna.c, &ben.c}, [&] { return anna.c.v.ist_verbunden() && ben.c.v.ist_verbunden(); }, 5000)) return;
        anna.c.v.raum_erstellen("rennen");
        if (!pumpen({&anna.c}, [&] { return anna.c.raum().has("code"); }, 5000)) return;
        // Ben can only join once Anna's room has its code, hence the wait above.
        ben.c.v.raum_beitreten(anna.c.raum().get("code", Variant()).as_string());
        // Both must see two participants, not just Ben, before a test may start the game.
        bereit = laufen({&anna, &ben}, [&] {
            return ben.zustand && ben.zustand->teilnehmer.size() == 2 && anna.zustand && anna.zustand->teilnehmer.size() == 2;
        }, 5000);
    }
    // Anna sends both because she created the room; the settings go first so that the start
    // applies to them.
    void starten(const N::Einstellungen& e) {
        anna.senden(N::einstellungen(e));
        anna.senden(N::start());
    }
    // Counts what one player received. A ziel of 0 stands for any target, so effects aimed at id 0
    // can't be counted on their own.
    int wirkungen_von(const Spieler& bei, int64_t herkunft, const std::string& methode, int64_t ziel = 0) const {
        int n = 0;
        for (const N::Wirkung& w : bei.wirkungen)
            if (w.herkunft == herkunft && w.methode == methode && (ziel == 0 || w.ziel == ziel)) ++n;
        return n;
    }
};

// The first field says which of the other two counts: true for a car id, false for a plain value
// as in wahr.
N::Argument autoref(int64_t id) { return {true, int(id), Variant()}; }
N::Argument wahr(bool b) { return {false, 0, Variant(b)}; }

}  // namespace

TEST(ItemsLoopback, TwoPlayersRaceWithItems) {
    Zwei z;
    ASSERT_TRUE(z.bereit) << z.server.ausgabe();
    N::Einstellungen e;
    e.strecke = 2;
    e.gegner = 1;
    e.waffen = true;
    z.starten(e);
    // The drivers below need each player's starting place, which is known only from a snapshot
    // holding the own car.
    ASSERT_TRUE(laufen({&z.anna, &z.ben}, [&] { return z.anna.snap && z.anna.eigenes() && z.ben.eigenes(); }, 10000));
    SceneTree baum;
    std::unique_ptr<Node> szene = TrackSceneLoader::load(Strecken::szene(2));
    ASSERT_TRUE(dynamic_cast<RaceTrack*>(szene.get()));
    // The tree takes ownership, so the raw pointer is good only while baum lives. The check above
    // makes the static cast valid.
    auto* strecke = static_cast<RaceTrack*>(baum.get_root()->add_child(std::move(szene)));
    z.anna.fahrer = std::make_unique<SkriptFahrer>(*strecke, z.anna.eigenes()->startplatz, 1.0, 110.0);
    z.ben.fahrer = std::make_unique<SkriptFahrer>(*strecke, z.ben.eigenes()->startplatz, 1.0, 110.0);
    std::vector<Vec3> reihen;
    // The box offsets count from the finish line, so its own offset is added before the track is
    // asked for a position.
    for (double offset : Strecken::kapsel_stellen(*strecke))
        reihen.push_back(strecke->transform_at(strecke->finish_offset() + offset).origin);
    ASSERT_FALSE(reihen.empty());
    // Anna asks for every box of a row she passes; halfway she fires a rocket that hits Ben, and
    // she also claims a hit on the bot from nowhere with nothing in flight.
    std::vector<bool> geholt(reihen.size(), false);
    bool getroffen = false, gefaelscht = false;
    int takte = 0;
    const bool fertig = laufen({&z.anna, &z.ben}, [&] { return z.anna.ergebnis && z.ben.ergebnis; }, 55000, [&] {
        // takte counts only from Anna's start, so 300 is about five seconds into her race whatever
        // the countdown took.
        if (!z.anna.los()) return;
        ++takte;
        const N::AutoEintrag* a = z.anna.eigenes();
        if (!a) return;
        for (size_t r = 0; r < reihen.size(); ++r)
            if (!geholt[r] && glm::length(reihen[r] - a->position) < 15.0) {
                // All boxes of the row are asked for at once, and geholt keeps the row from being
                // asked for again on later ticks or laps.
                for (int b = 0; b < N::BOXEN_PRO_REIHE; ++b) z.anna.senden(N::kapsel_hol({int(r), b}));
                geholt[r] = true;
            }
        // Poses go out before this callback, so the rocket first travels on the following tick.
        // The hit claimed at 310 thus has several poses with a rocket behind it, and the rocket
        // stays until 320.
        if (takte == 300) z.anna.im_flug = {{1, "rocket", a->position + Vec3(0, 1, 0), Quat(1, 0, 0, 0)}};
        if (takte == 310 && !getroffen) {
            z.anna.senden(N::wirk({int(z.ben.id()), "take_hit", {autoref(z.anna.id()), wahr(true)}}));
            getroffen = true;
        }
        if (takte == 320) z.anna.im_flug.clear();
        // The rocket has been gone for 130 ticks here, so nothing in flight backs the hit on the
        // bot.
        if (takte == 450 && !gefaelscht) {
            z.anna.senden(N::wirk({-1, "take_hit", {autoref(z.anna.id()), wahr(true)}}));
            z.anna.senden(N::wirk({int(z.anna.id()), "give_flames", {}}));
            gefaelscht = true;
        }
    });
    ASSERT_TRUE(fertig) << z.server.ausgabe();
    EXPECT_GT(z.anna.kapsel_nachrichten, 1) << "the rows' states and the taken boxes";
    EXPECT_GT(z.wirkungen_von(z.anna, 0, "give_item", z.anna.id()), 0) << "items from the server's draw";
    EXPECT_EQ(z.wirkungen_von(z.ben, z.anna.id(), "take_hit", z.ben.id()), 1) << "Anna's hit reaches Ben";
    EXPECT_EQ(z.wirkungen_von(z.ben, z.anna.id(), "take_hit", -1), 0) << "the forged hit";
    int flammen = 0;  // a flame coat only from a flame coat the draw handed out
    for (const N::Wirkung& w : z.anna.wirkungen)
        if (w.methode == "give_item" && w.ziel == z.anna.id() && !w.argumente.empty() &&
            w.argumente[0].wert.as_string() == "flames")
            ++flammen;
    // Anna claims the flame coat once, so Ben may see it once at most, and not at all if the draw
    // never gave her flames.
    EXPECT_LE(z.wirkungen_von(z.ben, z.anna.id(), "give_flames"), flammen);
    // Two players and one bot.
    ASSERT_EQ(z.anna.ergebnis->zeilen.size(), 3u);
    EXPECT_FALSE(z.anna.ergebnis->battle);
}

namespace {

// Both players against the bots in teams; each in turn hits the next bot (with a rocket in
// flight), so that every bot is hit again once its spin and grace are over, until the results
// arrive.
void team_battle(const std::string& art, int bots, int ms) {
    Zwei z;
    ASSERT_TRUE(z.bereit) << z.server.ausgabe();
    N::Einstellungen e;
    e.art = "battle";
    e.battle_art = art;
    e.teams = true;
    e.gegner = bots;
    e.arena = 0;
    z.starten(e);
    int takte = 0;
    int zug = 0;
    const bool fertig = laufen({&z.anna, &z.ben}, [&] { return z.anna.ergebnis && z.ben.ergebnis; }, ms, [&] {
        if (!z.anna.los()) return;
        ++takte;
        Spieler& s = zug % 2 ? z.ben : z.anna;
        // Bot ids run downwards from -1. With two bots, zug 0, 1, 2 gives -1, -2, -1, so Anna
        // always takes the first and Ben the second.
        const int64_t ziel = -1 - zug % bots;
        const N::AutoEintrag* bot = s.auto_von(ziel);
        // Keeps 160 ticks, about 2.7 s, between two hits on the same bot: one bot is hit every 160
        // ticks, two bots in turn every 80.
        const int abstand = 160 / bots;
        // The rocket appears at the bot ten ticks before the claim, at 150 of 160 or 70 of 80, so
        // that poses carrying it arrive first.
        if (takte % abstand == abstand - 10 && bot) s.im_flug = {{zug % 100, "rocket", bot->position, Quat(1, 0, 0, 0)}};
        if (takte % abstand == 0 && bot) {
            s.senden(N::wirk({int(ziel), "take_hit", {autoref(s.id()), wahr(true)}}));
            s.im_flug.clear();
            // The turn passes on only after a claim was sent; if the bot is missing from the
            // snapshot, the same player tries again an interval later.
            ++zug;
        }
    });
    ASSERT_TRUE(fertig) << z.server.ausgabe();
    for (Spieler* s : {&z.anna, &z.ben}) {
        ASSERT_TRUE(s->ergebnis->battle);
        const N::BattleInfo& b = *s->ergebnis->battle;
        EXPECT_EQ(b.art, art);
        EXPECT_TRUE(b.teams);
        EXPECT_EQ(b.titel, "TEAM BLAU GEWINNT!");
        EXPECT_EQ(b.sieger_team, 0);
        ASSERT_EQ(b.eintraege.size(), size_t(2 + bots));
        // The losing team ranks last, so the final entry is a bot, and its place is 2 even with
        // two bots, since teammates share one.
        EXPECT_LT(b.eintraege.back().id, 0);
        EXPECT_EQ(b.eintraege.back().platz, 2);
    }
    // The standings travelled in the snapshots: the bot's team is red.
    ASSERT_TRUE(z.anna.auto_von(-1) && z.anna.auto_von(-1)->battle);
    EXPECT_EQ(z.anna.auto_von(-1)->battle->team, 1);
}

}  // namespace

// Three balloons at one hit every 160 ticks take about 8 s if each hit counts, well inside the
// limit.
TEST(ItemsLoopback, TwoPlayersWinABalloonBattleInTeams) { team_battle("balloons", 1, 40000); }

// Ten points at one hit every 80 ticks take about 13 s if each hit counts.
TEST(ItemsLoopback, TwoPlayersWinAPointsBattleInTeams) { team_battle("points", 2, 50000); }
