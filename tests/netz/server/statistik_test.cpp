// The server's status line counts rooms, every connection (greeted or not), its traffic and the
// messages it dropped.
#include "engine/core/command_line.h"
#include "engine/scene/scene_tree.h"
#include "netz/kern/grenzen.h"
#include "netz/kern/protokoll.h"
#include "netz/kern/raum.h"
#include "netz/kern/server.h"
#include "netz/kern/spiele.h"
#include "netz/kern/spiel_server.h"
#include "server_prozess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

// A server in this process and one raw client of it; stdout is captured from the start.
struct EigenerServer {
    int port = freier_udp_port();
    SceneTree tree;
    Server* server = nullptr;
    std::unique_ptr<NetHost> client;
    NetPeer peer = nullptr;

    // The arguments and the capture are in place before the server node is added, so both cover
    // its start-up. googletest allows one stdout capture at a time, so each test has to end this
    // one with GetCapturedStdout.
    EigenerServer() {
        CommandLine::set_arguments({"--server", "--port=" + std::to_string(port)});
        testing::internal::CaptureStdout();
        server = tree.get_root()->add_child(std::make_unique<Server>());
        tree.end_of_frame();
        int fehler = 0;
        client = NetHost::client(Protokoll::KANAELE, fehler);
        uint32_t ip = 0;
        NetHost::parse_ipv4("127.0.0.1", ip);
        peer = client->connect(ip, port, Protokoll::KANAELE);
    }
    // The arguments are process-wide; clearing them keeps --server and the port out of later
    // tests.
    ~EigenerServer() { CommandLine::set_arguments({}); }

    // One round: the client's events are drained and discarded, its queue is flushed and the
    // server gets one physics tick. _process is not called here, so the tests alone decide how
    // much statistics time passes.
    void pumpen() {
        NetEvent e;
        while (client->poll(e)) {
        }
        client->flush();
        server->_physics_process(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void senden(const VariantArray& m) {
        std::vector<uint8_t> d = Protokoll::kodieren(m);
        client->send(peer, 0, d.data(), d.size(), true);
    }
};

TEST(ServerStatistik, EveryTenSecondsALineWithRoomsConnectionsAndTraffic) {
    EigenerServer s;
    ASSERT_NE(s.peer, nullptr);
    // Ends as soon as the server counts the peer; 500 rounds of at least 2 ms give it a second or
    // more.
    for (int i = 0; i < 500 && s.server->verbindungen() == 0; ++i) s.pumpen();
    // 9 s alone must not print; the further 1 s completes the ten and brings the line.
    s.server->_process(9.0);
    s.server->_process(1.0);
    std::string out = testing::internal::GetCapturedStdout();
    // The peer has not greeted yet and still counts.
    EXPECT_NE(out.find("STAT Server: 0 Räume, 1 Verbindungen, "), std::string::npos) << out;
    EXPECT_NE(out.find(" Physik-Takte/s, "), std::string::npos) << out;
    EXPECT_NE(out.find(" kB/s ein, "), std::string::npos) << out;
    // Searches on from just behind the first "STAT". A second hit would mean a line after 9 s
    // already, or a line of dropped messages although nothing was dropped.
    EXPECT_EQ(out.find("STAT", out.find("STAT") + 1), std::string::npos) << out;
}

// What the server drops it counts by reason, and the totals go out with the status line.
TEST(ServerStatistik, DroppedMessagesAreCountedByReason) {
    EigenerServer s;
    ASSERT_NE(s.peer, nullptr);
    for (int i = 0; i < 500 && !NetHost::is_connected(s.peer); ++i) s.pumpen();
    const uint8_t muell[] = {'Q', 'V', 1, 0, 0xFF};
    // Goes out raw, past Protokoll::kodieren, and has to be counted as "unlesbar".
    s.client->send(s.peer, 0, muell, sizeof(muell), true);
    s.senden({"erstellen", "rennen", ""});  // before greeting
    // Counted as "kurz" and takes nothing from the ping bucket: otherwise 6 of the following pings
    // would be dropped instead of 5.
    s.senden({"ping"});                     // no time stamp
    // A flood of pings: the bucket's burst passes, the rest is dropped.
    for (int i = 0; i < int(Grenzen::PING.burst) + 5; ++i) s.senden({"ping", int64_t(i)});
    // The greeting has to precede the next two messages, so that they are dropped for their own
    // reasons, "ohne_raum" and "unbekannt".
    s.senden({"hallo", int64_t(Protokoll::VERSION), "Ada", Protokoll::spielversion()});
    s.senden({"s", VariantArray{"start"}});  // in no room
    s.senden({"wer"});
    for (int i = 0; i < 100; ++i) s.pumpen();
    const std::map<std::string, uint64_t>& a = s.server->abgelehnt();
    // A reason that never occurred has no entry, and at() would throw; it reads as 0 here.
    auto zahl = [&](const char* grund) { return a.count(grund) ? a.at(grund) : 0; };
    EXPECT_EQ(zahl("unlesbar"), 1u);
    EXPECT_EQ(zahl("vor_hallo"), 1u);
    EXPECT_EQ(zahl("kurz"), 1u);
    EXPECT_EQ(zahl("ping_rate"), 5u);
    EXPECT_EQ(zahl("ohne_raum"), 1u);
    EXPECT_EQ(zahl("unbekannt"), 1u);
    // One call covers the whole interval, so the line is due at once.
    s.server->_process(Server::STATISTIK_ALLE);
    std::string out = testing::internal::GetCapturedStdout();
    // The reasons stand in the key order of the std::map, so "unbekannt" comes before "unlesbar".
    EXPECT_NE(out.find("STAT Abgelehnt: kurz 1, ohne_raum 1, ping_rate 5, unbekannt 1, unlesbar 1, vor_hallo 1"),
              std::string::npos)
        << out;
}

namespace {

// A game that races as soon as its host says so, and the server lets it.
struct ProbeSpiel : SpielServer {
    // Nothing sets this back to false: a room that has started goes on racing, and no place frees
    // up during the test.
    bool _faehrt = false;
    bool faehrt() const override { return _faehrt; }
    void nachricht(int64_t id, const VariantArray& daten) override {
        // rennen_erlaubt is asked only for "los"; a refusal leaves the room standing.
        if (daten[0].as_string() == "los" && raum->rennen_erlaubt(id)) _faehrt = true;
    }
};

// A bare connection with its own host. senden only queues; the test's pumpen lambda flushes and
// fills empfangen.
struct Roh {
    std::unique_ptr<NetHost> host;
    NetPeer peer = nullptr;
    std::vector<VariantArray> empfangen;
    void senden(const VariantArray& m) {
        std::vector<uint8_t> d = Protokoll::kodieren(m);
        host->send(peer, 0, d.data(), d.size(), true);
    }
};

}  // namespace

// Rooms racing at once are limited: one more start is refused with a reason and counted.
TEST(ServerStatistik, RacingRoomsAreLimitedAndTheRefusalCounted) {
    // The client factory yields a null pointer, since this test reads the raw messages and needs
    // no client side of the game.
    Spiele::eintragen("probe", SpielTyp{"Probe", 8, [] { return std::make_unique<ProbeSpiel>(); },
                                        [] { return std::unique_ptr<SpielClient>(); }});
    EigenerServer s;
    // One more than may race at once, so exactly one start has to be refused.
    const int n = Grenzen::RENNEN_GLEICHZEITIG + 1;
    std::vector<Roh> roh(n);
    uint32_t ziel = 0;
    NetHost::parse_ipv4("127.0.0.1", ziel);
    for (int i = 0; i < n; ++i) {
        int fehler = 0;
        // Rooms per address are limited too, so the hosts come from several.
        roh[i].host = NetHost::client(Protokoll::KANAELE, fehler, "127.0.1." + std::to_string(2 + i / Grenzen::RAEUME_JE_ADRESSE));
        roh[i].peer = roh[i].host->connect(ziel, s.port, Protokoll::KANAELE);
    }
    // Serves all hosts, then the server, and tests the condition after each round; what the server
    // answers in one round is read in the next at the earliest. Gives up with false after 2000
    // rounds, at least 4 s.
    auto pumpen = [&](const std::function<bool()>& fertig) {
        for (int takt = 0; takt < 2000; ++takt) {
            for (Roh& r : roh) {
                NetEvent e;
                while (r.host->poll(e))
                    if (e.kind == NetEvent::Kind::RECEIVE) r.empfangen.push_back(Protokoll::dekodieren(e.data));
                r.host->flush();
            }
            s.pumpen();
            if (fertig()) return true;
        }
        return false;
    };
    // Counts over everything received since connecting, not just the last round.
    auto zaehle = [&](const Roh& r, const char* tag) {
        return std::count_if(r.empfangen.begin(), r.empfangen.end(), [&](const VariantArray& m) { return m[0].as_string() == tag; });
    };
    ASSERT_TRUE(pumpen([&] { return std::all_of(roh.begin(), roh.end(), [](const Roh& r) { return NetHost::is_connected(r.peer); }); }));
    for (Roh& r : roh) {
        r.senden({"hallo", int64_t(Protokoll::VERSION), "Probe", Protokoll::spielversion()});
        r.senden({"erstellen", "probe", ""});
    }
    ASSERT_TRUE(pumpen([&] { return std::all_of(roh.begin(), roh.end(), [&](const Roh& r) { return zaehle(r, "raum") == 1; }); }));
    // The fixture's own client is connected too but never opens a room, so the count is n and not
    // n + 1.
    EXPECT_EQ(s.server->raum_anzahl(), size_t(n));
    // The hosts are flushed in this same order, which is why the last one is expected to find the
    // places taken.
    for (Roh& r : roh) r.senden({"s", VariantArray{"los"}});
    ASSERT_TRUE(pumpen([&] { return zaehle(roh.back(), "fehler") == 1; }));
    for (int i = 0; i + 1 < n; ++i) EXPECT_EQ(zaehle(roh[i], "fehler"), 0) << i;
    // The wait stopped in the round that brought the refusal, which is taken to be the newest
    // message; its text is at index 1.
    const VariantArray& fehler = roh.back().empfangen.back();
    EXPECT_EQ(fehler[1].as_string(), "Der Server ist ausgelastet: " + std::to_string(Grenzen::RENNEN_GLEICHZEITIG) +
                                         " Räume fahren gerade. Bitte gleich noch einmal starten.");
    EXPECT_EQ(s.server->abgelehnt().at("rennen_voll"), 1u);
    // The text is not needed, but the capture has to end before the next fixture starts one.
    testing::internal::GetCapturedStdout();
}

TEST(ServerStatistik, TheServerRunsTwoFramesAPhysicsTick) {
    EigenerServer s;
    testing::internal::GetCapturedStdout();
    // 120 frames against 60 physics ticks a second make the two frames a tick.
    EXPECT_EQ(s.tree.get_max_fps(), Server::BILDRATE);
    EXPECT_EQ(Server::BILDRATE, 120);
}
