// The dedicated server as a process, reached over loopback by the real client connection.
#include "engine/net/net_host.h"
#include "netz/kern/grenzen.h"
#include "netz/kern/protokoll.h"
#include "server_prozess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

bool alle_verbunden(const std::vector<Client*>& cs) {
    for (Client* c : cs)
        if (!c->verbunden) return false;
    return true;
}

std::vector<Client*> zeiger(std::vector<std::unique_ptr<Client>>& cs) {
    std::vector<Client*> out;
    for (auto& c : cs) out.push_back(c.get());
    return out;
}

// Connects `n` clients one after another, so their ids follow their order.
std::vector<std::unique_ptr<Client>> verbinde(int port, int n) {
    std::vector<std::unique_ptr<Client>> cs;
    for (int i = 0; i < n; ++i) {
        cs.push_back(std::make_unique<Client>());
        cs.back()->verbinden(port, "Spieler" + std::to_string(i));
        pumpen(zeiger(cs), [&] { return cs.back()->verbunden; });
    }
    return cs;
}

std::vector<int64_t> mitglieder(const Dictionary& raum) {
    std::vector<int64_t> out;
    const Variant spieler = raum.get("spieler", VariantArray{});
    for (const Variant& s : spieler.as_array()) out.push_back(s.as_dictionary().get("id", 0).as_int());
    return out;
}

std::vector<int64_t> plaetze(const Dictionary& raum) {
    std::vector<int64_t> out;
    const Variant spieler = raum.get("spieler", VariantArray{});
    for (const Variant& s : spieler.as_array())
        out.push_back(s.as_dictionary().get("platz", -1).as_int());
    return out;
}

// A bare ENet peer that says only what the test wants.
struct RoherPeer {
    std::unique_ptr<NetHost> host;
    NetPeer peer = nullptr;
    bool steht = false, weg = false;
    std::vector<VariantArray> empfangen;

    explicit RoherPeer(int port, const std::string& von = "") {
        int fehler = 0;
        host = NetHost::client(Protokoll::KANAELE, fehler, von);
        uint32_t ip = 0;
        NetHost::parse_ipv4("127.0.0.1", ip);
        if (host) peer = host->connect(ip, port, Protokoll::KANAELE);
    }
    void schritt() {
        NetEvent e;
        while (host->poll(e)) {
            if (e.kind == NetEvent::Kind::CONNECT) steht = true;
            if (e.kind == NetEvent::Kind::DISCONNECT) weg = true;
            if (e.kind == NetEvent::Kind::RECEIVE) empfangen.push_back(Protokoll::dekodieren(e.data));
        }
        host->flush();
    }
    void roh(const std::vector<uint8_t>& bytes, bool zuverlaessig = true) {
        host->send(peer, zuverlaessig ? 0 : 1, bytes.data(), bytes.size(), zuverlaessig);
    }
    void senden(const VariantArray& m, bool zuverlaessig = true) { roh(Protokoll::kodieren(m), zuverlaessig); }
    void gruessen() { senden({"hallo", int64_t(Protokoll::VERSION), "Roh", Protokoll::spielversion()}); }
    size_t zaehle(const std::string& tag) const {
        size_t n = 0;
        for (const VariantArray& m : empfangen) n += !m.empty() && m[0].as_string() == tag;
        return n;
    }
};

// Until `fertig` holds; the time only guards against a hang (see pumpen).
bool warte(std::vector<RoherPeer*> ps, const std::function<bool()>& fertig, int ms = 20000) {
    auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < ende) {
        for (RoherPeer* p : ps) p->schritt();
        if (fertig()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return fertig();
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.laeuft()) << server.ausgabe(); }
    ServerProzess server;
};

}  // namespace

TEST_F(ServerTest, GreetsWithIdsInConnectOrderAndNeverReusesThem) {
    auto cs = verbinde(server.port(), 2);
    ASSERT_TRUE(alle_verbunden(zeiger(cs)));
    EXPECT_EQ(cs[0]->v.eigene_id, 1);
    EXPECT_EQ(cs[1]->v.eigene_id, 2);
    EXPECT_TRUE(cs[0]->v.ist_verbunden());
    cs[0]->v.trennen();
    EXPECT_EQ(cs[0]->v.eigene_id, 0);
    cs[0]->verbunden = false;
    cs[0]->verbinden(server.port());
    ASSERT_TRUE(pumpen(zeiger(cs), [&] { return cs[0]->verbunden; }));
    EXPECT_EQ(cs[0]->v.eigene_id, 3);
    EXPECT_TRUE(cs[0]->getrennt.empty());  // closing on purpose fires nothing
    // Pings run and come back.
    ASSERT_TRUE(pumpen(zeiger(cs), [&] { return cs[1]->v.ping_ms > 0.0; }));
    EXPECT_LT(cs[1]->v.ping_ms, 500.0);
    EXPECT_TRUE(server.warte_auf("Verbunden: #3 von 127.0.0.1"));
}

TEST_F(ServerTest, RefusesAWrongHalloOnceAndCloses) {
    const std::string text = "Dein Spiel ist nicht auf dem Stand des Servers (Server: Version " +
                             Protokoll::spielversion() + "). Bitte das Spiel aktualisieren.";
    const std::vector<VariantArray> falsch = {
        {"hallo", int64_t(2), "Ada", Protokoll::spielversion()},
        {"hallo", 1.0, "Ada", Protokoll::spielversion()},
        {"hallo", int64_t(1), "Ada", Protokoll::spielversion() + "x"},
        {"hallo", int64_t(1), "Ada"},
    };
    for (const VariantArray& m : falsch) {
        Client c;
        c.verbinden(server.port());
        ASSERT_TRUE(pumpen({&c}, [&] { return c.verbunden; }));
        // Asked three times, answered once.
        for (int i = 0; i < 3; ++i) c.v.roh_senden(m, true);
        ASSERT_TRUE(pumpen({&c}, [&] { return !c.getrennt.empty(); })) << m.size();
        ASSERT_EQ(c.fehler.size(), 1u);
        EXPECT_EQ(c.fehler[0], text);
        EXPECT_EQ(c.getrennt, "Verbindung zum Server verloren.");
    }
}

TEST_F(ServerTest, RoomsOpenJoinLeaveAndHandTheHostOn) {
    auto cs = verbinde(server.port(), 4);
    auto alle = zeiger(cs);
    ASSERT_TRUE(alle_verbunden(alle));
    Client &a = *cs[0], &b = *cs[1], &c = *cs[2], &d = *cs[3];
    a.v.raum_erstellen("rennen", "ab2c");
    ASSERT_TRUE(pumpen(alle, [&] { return !a.raeume.empty(); }));
    EXPECT_EQ(a.raum().get("code", "").as_string(), "AB2C");
    EXPECT_EQ(a.raum().get("spiel", "").as_string(), "rennen");
    EXPECT_EQ(a.raum().get("host", 0).as_int(), a.v.eigene_id);
    EXPECT_EQ(a.raum().get("max", 0).as_int(), 8);

    b.v.raum_beitreten("  ab2c ");
    ASSERT_TRUE(pumpen(alle, [&] { return !b.raeume.empty() && mitglieder(a.raum()).size() == 2; }));
    c.v.raum_beitreten("AB2C");
    ASSERT_TRUE(pumpen(alle, [&] { return mitglieder(a.raum()).size() == 3 && mitglieder(c.raum()).size() == 3; }));
    EXPECT_EQ(plaetze(c.raum()), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(mitglieder(b.raum()), (std::vector<int64_t>{1, 2, 3}));

    // Joining one's own room sends nothing.
    size_t vorher = a.raeume.size();
    a.v.raum_beitreten("AB2C");
    laufen(alle, 150);
    EXPECT_EQ(a.raeume.size(), vorher);
    EXPECT_TRUE(a.fehler.empty());

    // The second seat leaves; the next newcomer takes it.
    b.v.raum_verlassen();
    ASSERT_TRUE(pumpen(alle, [&] { return b.raum().empty() && mitglieder(a.raum()).size() == 2; }));
    d.v.raum_beitreten("AB2C");
    ASSERT_TRUE(pumpen(alle, [&] { return mitglieder(a.raum()).size() == 3; }));
    EXPECT_EQ(plaetze(d.raum()), (std::vector<int64_t>{0, 2, 1}));

    // The host leaves: the next member in join order takes over.
    a.v.raum_verlassen();
    ASSERT_TRUE(pumpen(alle, [&] { return mitglieder(c.raum()).size() == 2; }));
    EXPECT_EQ(c.raum().get("host", 0).as_int(), c.v.eigene_id);
    // The new host disconnects: the last one left is host.
    c.v.trennen();
    ASSERT_TRUE(pumpen(alle, [&] { return mitglieder(d.raum()).size() == 1; }));
    EXPECT_EQ(d.raum().get("host", 0).as_int(), d.v.eigene_id);

    // "verlassen" in no room still gets the bare answer.
    size_t b_vorher = b.raeume.size();
    b.v.raum_verlassen();
    ASSERT_TRUE(pumpen(alle, [&] { return b.raeume.size() > b_vorher; }));
    EXPECT_TRUE(b.raum().empty());

    d.v.raum_verlassen();
    EXPECT_TRUE(pumpen(alle, [&] { return server.ausgabe().find("Raum AB2C geschlossen") != std::string::npos; }))
        << server.ausgabe();
    // The code is free again at once.
    a.v.raum_erstellen("rennen", "AB2C");
    ASSERT_TRUE(pumpen(alle, [&] { return a.raum().get("code", "").as_string() == "AB2C"; }));
}

TEST_F(ServerTest, BadWishesCodesAndTypes) {
    auto cs = verbinde(server.port(), 2);
    auto alle = zeiger(cs);
    Client &a = *cs[0], &b = *cs[1];
    // Wishes that cannot be codes give a random code without complaint.
    for (std::string wunsch : {"IOIO", "AB1", "AB2CD", "0000", ""}) {
        size_t vorher = a.raeume.size();
        a.v.raum_erstellen("rennen", wunsch);
        ASSERT_TRUE(pumpen(alle, [&] { return a.raeume.size() > vorher; })) << wunsch;
        std::string code = a.raum().get("code", "").as_string();
        EXPECT_EQ(code.size(), 4u);
        EXPECT_NE(code, wunsch);
        for (char ch : code) EXPECT_NE(std::string("ABCDEFGHJKLMNPQRSTUVWXYZ23456789").find(ch), std::string::npos);
        EXPECT_TRUE(a.fehler.empty());
        laufen(alle, 1000);  // stays inside the request rate
    }
    std::string offen = a.raum().get("code", "").as_string();
    b.v.raum_erstellen("rennen", offen);  // taken: another code
    ASSERT_TRUE(pumpen(alle, [&] { return !b.raeume.empty(); }));
    EXPECT_NE(b.raum().get("code", "").as_string(), offen);
    std::string b_raum = b.raum().get("code", "").as_string();

    b.v.raum_beitreten("zzzz");
    b.v.raum_erstellen("schach", "");
    b.v.raum_beitreten(std::string(200, 'Q'));
    ASSERT_TRUE(pumpen(alle, [&] { return b.fehler.size() == 3; }));
    EXPECT_EQ(b.fehler[0], "Raum ZZZZ gibt es nicht.");
    EXPECT_EQ(b.fehler[1], "Dieses Spiel kennt der Server nicht: schach");
    // An echoed request is cut short.
    EXPECT_LT(b.fehler[2].size(), 60u);
    EXPECT_EQ(b.raum().get("code", "").as_string(), b_raum);  // still where it was
}

TEST_F(ServerTest, AFullRoomTurnsTheNinthAway) {
    auto cs = verbinde(server.port(), 9);
    auto alle = zeiger(cs);
    ASSERT_TRUE(alle_verbunden(alle));
    cs[8]->v.raum_erstellen("rennen", "");
    ASSERT_TRUE(pumpen(alle, [&] { return !cs[8]->raeume.empty(); }));
    std::string eigener = cs[8]->raum().get("code", "").as_string();
    cs[0]->v.raum_erstellen("rennen", "VXLL");
    ASSERT_TRUE(pumpen(alle, [&] { return !cs[0]->raeume.empty(); }));
    for (int i = 1; i < 8; ++i) cs[i]->v.raum_beitreten("VXLL");
    ASSERT_TRUE(pumpen(alle, [&] { return mitglieder(cs[0]->raum()).size() == 8; })) << server.ausgabe();
    cs[8]->v.raum_beitreten("VXLL");
    ASSERT_TRUE(pumpen(alle, [&] { return !cs[8]->fehler.empty(); }));
    EXPECT_EQ(cs[8]->fehler[0], "Raum VXLL ist voll.");
    EXPECT_EQ(cs[8]->raum().get("code", "").as_string(), eigener);
    EXPECT_TRUE(server.warte_auf("(8/8)")) << server.ausgabe();
}

TEST_F(ServerTest, NamesAreCleaned) {
    struct Fall {
        std::string name, sauber;
    };
    for (const Fall& f : {Fall{" \t Ada Vesk \n", "Ada Vesk"}, Fall{"Ta\tb", "Tab"}, Fall{"   ", ""},
                          Fall{"Zwanzig Zeichen lang", "Zwanzig Zeichen "}, Fall{"Jürgen Ölß", "Jürgen Ölß"}}) {
        Client c;
        c.verbinden(server.port(), f.name);
        ASSERT_TRUE(pumpen({&c}, [&] { return c.verbunden; }));
        c.v.raum_erstellen("rennen", "");
        ASSERT_TRUE(pumpen({&c}, [&] { return !c.raeume.empty(); }));
        const Variant spieler = c.raum().get("spieler", VariantArray{});
        ASSERT_FALSE(spieler.as_array().empty());
        const Dictionary& s = spieler.as_array()[0].as_dictionary();
        std::string erwartet = f.sauber.empty() ? "Spieler " + std::to_string(c.v.eigene_id) : f.sauber;
        EXPECT_EQ(s.get("name", "").as_string(), erwartet) << f.name;
    }
}

TEST_F(ServerTest, PingBeforeHalloAndMalformedDatagrams) {
    RoherPeer p(server.port());
    ASSERT_TRUE(warte({&p}, [&] { return p.steht; }));
    int64_t stempel = (int64_t(1) << 33) + 5;  // past 2^32 microseconds
    p.senden({"ping", stempel}, false);
    p.senden({"ping"}, false);                    // without a stamp: no answer
    p.senden({"erstellen", "rennen", ""});       // before "hallo": ignored
    p.roh({1, 2, 3});
    p.roh(Protokoll::kodieren({"x"}).empty() ? std::vector<uint8_t>{} : std::vector<uint8_t>{'Q', 'V', 1, 0, 0x0B, 0x00});
    p.roh({'Q', 'V', 1, 0, 0x0A, 0x00});          // the empty array
    p.roh({'Q', 'V', 1, 0, 0x0A, 0x01, 0x03, 0x02});  // element 0 is a number
    p.roh({'Q', 'V', 1, 0, 0x0A, 0x40});          // a lying count
    ASSERT_TRUE(warte({&p}, [&] { return p.zaehle("pong") == 1; }));
    warte({&p}, [] { return false; }, 200);
    ASSERT_EQ(p.empfangen.size(), 1u);
    EXPECT_EQ(p.empfangen[0], (VariantArray{"pong", stempel}));
    EXPECT_FALSE(p.weg);
    // After the garbage the connection still greets normally.
    p.senden({"hallo", int64_t(Protokoll::VERSION), "Roh", Protokoll::spielversion()});
    ASSERT_TRUE(warte({&p}, [&] { return p.zaehle("willkommen") == 1; }));
}

TEST_F(ServerTest, RequestsAreRateLimited) {
    Client c;
    c.verbinden(server.port());
    ASSERT_TRUE(pumpen({&c}, [&] { return c.verbunden; }));
    // A burst of join guesses: only the first few are even looked at.
    for (int i = 0; i < 40; ++i) c.v.raum_beitreten("QQQQ");
    EXPECT_TRUE(pumpen({&c}, [&] { return c.fehler.size() >= 3u; }));
    laufen({&c}, 500);  // time for answers beyond the allowance, which must not come
    EXPECT_LE(c.fehler.size(), 6u);
    // Pings beyond the allowance go unanswered.
    RoherPeer p(server.port());
    ASSERT_TRUE(warte({&p}, [&] { return p.steht; }));
    for (int i = 0; i < 50; ++i) p.senden({"ping", int64_t(i)}, true);
    EXPECT_TRUE(warte({&p}, [&] { return p.zaehle("pong") >= 5u; }));
    warte({&p}, [] { return false; }, 400);
    EXPECT_LE(p.zaehle("pong"), 12u);
    // And the limit refills: a later request is answered again.
    laufen({&c}, 2500);
    size_t vorher = c.fehler.size();
    c.v.raum_beitreten("QQQQ");
    ASSERT_TRUE(pumpen({&c}, [&] { return c.fehler.size() > vorher; }));
}

TEST_F(ServerTest, SilentPeersAreDroppedSoOthersGetIn) {
    // More silent peers from one address than it may hold; none of them ever greets.
    std::vector<std::unique_ptr<RoherPeer>> stumme;
    for (int i = 0; i < 20; ++i) stumme.push_back(std::make_unique<RoherPeer>(server.port()));
    std::vector<RoherPeer*> ps;
    for (auto& p : stumme) ps.push_back(p.get());
    warte(ps, [] { return false; }, 500);
    size_t standen = 0;
    for (RoherPeer* p : ps) standen += p->steht;
    EXPECT_LE(standen, 16u);
    EXPECT_GE(standen, 1u);
    // A few seconds later their slots are free again.
    ASSERT_TRUE(warte(ps, [&] {
        for (RoherPeer* p : ps)
            if (p->steht && !p->weg) return false;
        return true;
    }, 6000));
    stumme.clear();
    Client c;
    c.verbinden(server.port());
    ASSERT_TRUE(pumpen({&c}, [&] { return c.verbunden; }));
}

TEST(ServerProzessTest, ABusyPortEndsWithExitCodeOne) {
    ServerProzess erster;
    ASSERT_TRUE(erster.laeuft());
    ServerProzess zweiter(erster.port());
    EXPECT_FALSE(zweiter.laeuft());
    EXPECT_EQ(zweiter.warte_auf_ende(), 1);
    EXPECT_NE(zweiter.ausgabe().find("Server: UDP-Port " + std::to_string(erster.port()) +
                                     " lässt sich nicht öffnen (Fehler 98). Läuft schon ein Server?"),
              std::string::npos)
        << zweiter.ausgabe();
}

TEST(VerbindungTest, RefusesIpv6WithAClearLine) {
    Client c;
    c.v.verbinden("::1", 7777, "Ada");
    c.v.verbinden("[fe80::1]", 7777, "Ada");
    ASSERT_EQ(c.fehler.size(), 2u);
    EXPECT_EQ(c.fehler[0], "IPv6-Adressen werden nicht unterstützt: ::1. Bitte eine IPv4-Adresse angeben.");
    EXPECT_NE(c.fehler[1].find("[fe80::1]"), std::string::npos);
    // Messages before a connection stands are dropped without harm.
    c.v.raum_erstellen("rennen");
    c.v.aktualisieren(0.1);
    EXPECT_FALSE(c.v.ist_verbunden());
}

TEST_F(ServerTest, SimulatedLatencyShowsInThePing) {
    Client c;
    c.v.verzoegerung_ms = 100;
    c.verbinden(server.port());
    ASSERT_TRUE(pumpen({&c}, [&] { return c.verbunden; }));
    ASSERT_TRUE(pumpen({&c}, [&] { return c.v.ping_ms > 0.0; }));
    EXPECT_GE(c.v.ping_ms, 95.0);
    EXPECT_LT(c.v.ping_ms, 400.0);
}

// One burst of connects that never finish (16 from each of four addresses) no longer fills the
// server: an honest client gets in at its first try, and the strangers get nothing more.
TEST_F(ServerTest, HalfOpenConnectsLeaveRoomForAnHonestClient) {
    std::vector<std::unique_ptr<NetHost>> stumme;
    uint32_t ziel = 0;
    NetHost::parse_ipv4("127.0.0.1", ziel);
    for (const char* von : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        for (int i = 0; i < 16; ++i) {
            int fehler = 0;
            stumme.push_back(NetHost::client(Protokoll::KANAELE, fehler, von));
            ASSERT_TRUE(stumme.back());
            ASSERT_TRUE(stumme.back()->connect(ziel, server.port(), Protokoll::KANAELE));
            stumme.back()->flush();
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Client c;
    c.verbinden(server.port());
    // ENet repeats a connect after 0.5 s; the first one has to do.
    ASSERT_TRUE(pumpen({&c}, [&] { return c.verbunden; }, 5000));
    EXPECT_EQ(server.ausgabe().find("Verbunden: #2"), std::string::npos) << "only the honest client connected";
}

TEST_F(ServerTest, OneAddressOpensOnlyAFewRooms) {
    std::vector<std::unique_ptr<Client>> cs = verbinde(server.port(), Grenzen::RAEUME_JE_ADRESSE + 1);
    for (auto& c : cs) {
        c->v.raum_erstellen("rennen", "");
        ASSERT_TRUE(pumpen(zeiger(cs), [&] { return !c->raeume.empty() || !c->fehler.empty(); }));
    }
    for (int i = 0; i < Grenzen::RAEUME_JE_ADRESSE; ++i) EXPECT_TRUE(cs[i]->fehler.empty()) << i;
    Client& letzter = *cs.back();
    ASSERT_EQ(letzter.fehler.size(), 1u);
    EXPECT_EQ(letzter.fehler[0], "Von deiner Adresse aus sind schon " + std::to_string(Grenzen::RAEUME_JE_ADRESSE) +
                                     " Räume offen. Mehr erlaubt der Server nicht.");
    EXPECT_TRUE(letzter.raeume.empty());
    // It may still join one, and a host who leaves its room may open another.
    const std::string code = cs[0]->raum().get("code", "").as_string();
    letzter.v.raum_beitreten(code);
    ASSERT_TRUE(pumpen(zeiger(cs), [&] { return !letzter.raeume.empty(); }));
    cs[1]->v.raum_erstellen("rennen", "");
    ASSERT_TRUE(pumpen(zeiger(cs), [&] { return cs[1]->raeume.size() >= 2; }));
    EXPECT_TRUE(cs[1]->fehler.empty());
    // Another address has rooms of its own.
    RoherPeer fremd(server.port(), "127.0.0.2");
    ASSERT_TRUE(warte({&fremd}, [&] { return fremd.steht; }));
    fremd.gruessen();
    fremd.senden({"erstellen", "rennen", ""});
    ASSERT_TRUE(warte({&fremd}, [&] { return fremd.zaehle("raum") == 1; }));
    EXPECT_EQ(fremd.zaehle("fehler"), 0u);
}

// A greeted connection that floods what is refused is read no more, then cut off; an honest one
// beside it plays on.
TEST_F(ServerTest, AFloodingConnectionIsCutOff) {
    Client ehrlich;
    ehrlich.verbinden(server.port());
    ASSERT_TRUE(pumpen({&ehrlich}, [&] { return ehrlich.verbunden; }));
    ehrlich.v.raum_erstellen("rennen", "");
    ASSERT_TRUE(pumpen({&ehrlich}, [&] { return !ehrlich.raeume.empty(); }));
    RoherPeer flut(server.port());
    ASSERT_TRUE(warte({&flut}, [&] { return flut.steht; }));
    flut.gruessen();
    ASSERT_TRUE(warte({&flut}, [&] { return flut.zaehle("willkommen") == 1; }));
    // Room messages from no room, as fast as it can: every one is refused.
    for (int runde = 0; runde < 40 && !flut.weg; ++runde) {
        for (int i = 0; i < 50; ++i) flut.senden({"s", VariantArray{"ein"}}, false);
        flut.schritt();
        pumpen({&ehrlich}, [] { return false; }, 5);
    }
    ASSERT_TRUE(warte({&flut}, [&] { return flut.weg; }));
    ASSERT_TRUE(server.warte_auf("Abgeschnitten: #2"));
    EXPECT_TRUE(ehrlich.getrennt.empty());
    ehrlich.v.raum_verlassen();
    ehrlich.v.raum_erstellen("rennen", "");
    ASSERT_TRUE(pumpen({&ehrlich}, [&] { return ehrlich.raeume.size() >= 3; }));
}

// Before its greeting a peer gets back no more than a few small answers: a pong echoes only a
// whole-number time stamp, and a peer that keeps sending junk is cut off.
TEST_F(ServerTest, AnUngreetedPeerGetsLittleBack) {
    RoherPeer p(server.port());
    ASSERT_TRUE(warte({&p}, [&] { return p.steht; }));
    p.senden({"ping", std::string(20000, 'x')}, false);
    p.senden({"ping", VariantArray(500, int64_t(7))}, false);
    p.senden({"ping", int64_t(42)}, false);
    ASSERT_TRUE(warte({&p}, [&] { return p.zaehle("pong") == 1; }));
    EXPECT_EQ(p.empfangen[0], (VariantArray{"pong", int64_t(42)}));
    const uint64_t vorher = p.host->bytes_received();
    for (int runde = 0; runde < 40 && !p.weg; ++runde) {
        for (int i = 0; i < 20; ++i) p.roh({'Q', 'V', 1, 0, 0xFF, uint8_t(i)}, false);
        p.schritt();
    }
    ASSERT_TRUE(warte({&p}, [&] { return p.weg; }));
    // Junk that ENet delivers unreliably draws no answer at all but the notice of the cut.
    EXPECT_LT(p.host->bytes_received() - vorher, 2048u);
}

// ENet has slots to spare, the server keeps no more connections than its limit: one more is
// closed at once, and its client says the server is out of reach.
TEST_F(ServerTest, OneConnectionTooManyIsTurnedAway) {
    std::vector<std::unique_ptr<RoherPeer>> volle;
    std::vector<RoherPeer*> ps;
    for (int i = 0; i < Grenzen::VERBINDUNGEN; ++i) {
        volle.push_back(std::make_unique<RoherPeer>(server.port(), "127.0.7." + std::to_string(1 + i / Grenzen::VERBINDUNGEN_JE_ADRESSE)));
        ps.push_back(volle.back().get());
    }
    ASSERT_TRUE(warte(ps, [&] { return std::all_of(ps.begin(), ps.end(), [](RoherPeer* p) { return p->steht; }); }, 5000));
    for (RoherPeer* p : ps) p->gruessen();
    ASSERT_TRUE(warte(ps, [&] { return std::all_of(ps.begin(), ps.end(), [](RoherPeer* p) { return p->zaehle("willkommen") == 1; }); }, 5000));
    Client c;
    c.verbinden(server.port());
    ASSERT_TRUE(pumpen({&c}, [&] {
        for (RoherPeer* p : ps) p->schritt();
        return !c.getrennt.empty();
    }, 5000));
    EXPECT_EQ(c.getrennt, "Server nicht erreichbar.");
    EXPECT_FALSE(c.verbunden);
    for (RoherPeer* p : ps) EXPECT_FALSE(p->weg);
}
