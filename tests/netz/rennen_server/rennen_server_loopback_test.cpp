// A scripted client joins the real server process on loopback and races seven bots to the
// results.
#include "tests/netz/support/skript_client.h"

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
