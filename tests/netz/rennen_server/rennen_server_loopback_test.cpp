// A scripted client joins the real server process on loopback and races seven bots to the
// results.
#include "tests/netz/support/skript_client.h"

#include "battle/arenas/arena_types.h"
#include "battle/arenas/battle_arena.h"
#include "battle/battle_rules.h"
#include "core/game/game.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace N = Nachrichten;

TEST(RennenServerLoopback, ScriptedClientRacesSevenBotsToTheResults) {
    ServerProzess server;
    ASSERT_TRUE(server.laeuft()) << server.ausgabe();
    SkriptClient c;
    ASSERT_TRUE(c.raum_oeffnen(server.port())) << server.ausgabe();
    EXPECT_EQ(c.zustand->phase, "lobby");
    EXPECT_EQ(c.zustand->vorschau.size(), 7u);
    N::Einstellungen e;
    e.strecke = 2;  // the shortest race of the table
    e.gegner = 7;
    ASSERT_TRUE(c.rennen(e, 130.0, 50000)) << server.ausgabe();
    const std::vector<std::string> phasen = {"lobby", "countdown", "rennen"};
    ASSERT_GE(c.phasen.size(), 3u);
    EXPECT_TRUE(std::equal(phasen.begin(), phasen.end(), c.phasen.begin()));
    ASSERT_EQ(c.ergebnis->zeilen.size(), 8u);
    EXPECT_EQ(std::count_if(c.ergebnis->zeilen.begin(), c.ergebnis->zeilen.end(), [](const auto& z) { return z.bot; }), 7);
    const auto ich = std::find_if(c.ergebnis->zeilen.begin(), c.ergebnis->zeilen.end(),
                                  [&](const auto& z) { return z.id == c.client.v.eigene_id; });
    ASSERT_NE(ich, c.ergebnis->zeilen.end());
    EXPECT_GT(ich->zeit, 20.0);
    EXPECT_FALSE(ich->geschaetzt);
    // Thirty snapshots a second, each of eight cars in one datagram below the MTU.
    const double sekunden = c.letzte_snap_sekunde - c.erste_snap_sekunde;
    EXPECT_GT(double(c.snaps) / sekunden, 25.0);
    EXPECT_LT(c.snap_bytes, 1350u);  // with room for the transport's own headers
    std::printf("snapshot %zu bytes, %zu snapshots, %.0f bytes/s received\n", c.snap_bytes, c.snaps,
                double(c.bytes_empfangen) / sekunden);
    // The client confirms what it read, so most fields travel only when they change: everything
    // the room sent stays within 20 kB a second at thirty snapshots a second.
    EXPECT_LT(double(c.bytes_empfangen) / double(c.snaps), 20000.0 / 30.0);
    c.laufen(200);
    EXPECT_EQ(c.zustand->phase, "ergebnis");
    c.senden(N::weiter());
    c.laufen(300);
    EXPECT_EQ(c.zustand->phase, "lobby");

    // The room closes with its only player and the server lets go of what the race loaded; the
    // next room's race loads it again and runs to its results.
    c.client.v.raum_verlassen();
    c.laufen(500);
    SkriptClient d;
    ASSERT_TRUE(d.raum_oeffnen(server.port(), "Zweiter")) << server.ausgabe();
    ASSERT_TRUE(d.rennen(e, 130.0, 50000)) << server.ausgabe();
    EXPECT_EQ(d.ergebnis->zeilen.size(), 8u);
}

// A player's respawn in each arena over the real server: the client benches its car on a spawn
// spot far from where it was, and the server's car follows it there at once, benched; no pose
// of the sequence is refused as a jump.
TEST(RennenServerLoopback, RespawnsInEveryArenaAreTaken) {
    ArenaTypes::install();
    TrackSceneLoader::install();
    for (int arena = 0; arena < int(Game::ARENAS.size()); ++arena) {
        SCOPED_TRACE(arena);
        ServerProzess server;
        ASSERT_TRUE(server.laeuft()) << server.ausgabe();
        SkriptClient c;
        ASSERT_TRUE(c.raum_oeffnen(server.port())) << server.ausgabe();
        N::Einstellungen e;
        e.art = "battle";
        e.arena = arena;
        e.gegner = 1;
        e.waffen = true;
        c.senden(N::einstellungen(e));
        c.senden(N::start());
        const int64_t ich = c.client.v.eigene_id;
        auto eigener = [&]() -> std::optional<N::AutoEintrag> {
            for (auto it = c.client.nachrichten.rbegin(); it != c.client.nachrichten.rend(); ++it)
                if (N::tag(*it) == "snap")
                    if (auto s = N::lies_snap(*it))
                        for (const N::AutoEintrag& a : s->autos)
                            if (a.id == ich) return a;
            return std::nullopt;
        };
        ASSERT_TRUE(pumpen({&c.client}, [&] { return eigener().has_value(); }, 20000)) << server.ausgabe();
        c.laufen(50);
        ASSERT_TRUE(c.zustand);
        const int64_t start = c.zustand->start_tick;
        SceneTree baum;
        auto* a = dynamic_cast<BattleArena*>(baum.get_root()->add_child(TrackSceneLoader::load(Game::ARENAS[size_t(arena)].scene)));
        ASSERT_TRUE(a);
        int64_t seq = 0;
        auto senden = [&](const Vec3& ort, bool bank) {
            N::Ein ein;
            ein.pose.sequenz = ++seq;
            ein.eingaben = {{seq, 0.0, 0.0, 0}};
            ein.pose.position = ort;
            ein.pose.beiseite = bank;
            ein.pose.start_tick = start;
            c.senden(N::ein(ein), false);
        };
        const Vec3 hier = eigener()->position;
        senden(hier, false);
        c.laufen(100);
        // The spot farthest from where the car stands: only the respawn explains the jump.
        Vec3 spot = hier;
        for (int i = 0; i < BattleRules::SPAWN_SLOTS; ++i) {
            const Vec3 p = a->spawn_transform(i, BattleRules::SPAWN_SLOTS).origin + Vec3(0, BattleRules::RESPAWN_LIFT, 0) -
                           ArcadeCar::SPHERE_OFFSET;
            if (glm::length(p - hier) > glm::length(spot - hier)) spot = p;
        }
        ASSERT_GT(glm::length(spot - hier), 20.0);
        for (int i = 0; i < 10; ++i) {
            senden(spot, true);
            c.laufen(17);
        }
        ASSERT_TRUE(pumpen({&c.client}, [&] {
            c.laufen(1);
            auto e = eigener();
            return e && e->beiseite && glm::length(e->position - spot) < 1.0;
        }, 5000)) << "the server's car is benched on the spot";
    }
}
