// The ENet wrapper on loopback: large unreliable datagrams arrive whole, oversized ones never do.
#include "engine/net/net_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A server and a client in one process, both driven by bis from the test's thread. The client's
// handle comes from connect, the server's only from its CONNECT event. If a host could not be made
// its pointer stays null, and bis uses both without a check, so a test must assert them first.
struct Paar {
    std::unique_ptr<NetHost> server, client;
    NetPeer zum_server = nullptr, zum_client = nullptr;
    std::vector<NetEvent> beim_server;
    bool weg = false;

    explicit Paar(size_t max_packet) {
        NetLimits grenzen;
        grenzen.max_packet = max_packet;
        int fehler = 0;
        // Up to 20 ports between 20000 and 59999 are tried, in case one is taken, and the process
        // id spreads the start so that parallel runs rarely meet. Process 1000 tries 27000, then
        // 27131.
        for (int versuch = 0; versuch < 20 && !server; ++versuch)
            server = NetHost::server(20000 + (::getpid() * 7 + versuch * 131) % 40000, 4, 2, fehler, grenzen, "127.0.0.1");
        client = NetHost::client(2, fehler);
        uint32_t ip = 0;
        NetHost::parse_ipv4("127.0.0.1", ip);
        if (server && client) zum_server = client->connect(ip, server->port(), 2);
    }
    // Polls and flushes both hosts until fertig holds or the time is up. ENet has no thread of its
    // own, so handshakes, acknowledgements and fragments move only while both sides are served
    // here. The condition is asked once more after the deadline, so an answer from the last round
    // still counts.
    template <class F>
    bool bis(F fertig, int ms = 2000) {
        auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < ende) {
            NetEvent e;
            while (server->poll(e)) {
                if (e.kind == NetEvent::Kind::CONNECT) zum_client = e.peer;
                if (e.kind == NetEvent::Kind::RECEIVE) beim_server.push_back(e);
            }
            while (client->poll(e))
                if (e.kind == NetEvent::Kind::DISCONNECT) weg = true;
            server->flush();
            client->flush();
            if (fertig()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return fertig();
    }
};

}  // namespace

TEST(NetHost, LargeUnreliableArrivesWholeAndOversizedIsDropped) {
    Paar p(16 * 1024);
    ASSERT_TRUE(p.server && p.client && p.zum_server);
    // The two sides finish the handshake at different moments, so both are awaited before anything
    // is sent.
    ASSERT_TRUE(p.bis([&] { return p.zum_client != nullptr && NetHost::is_connected(p.zum_server); }));
    std::vector<uint8_t> gross(5000);
    // 31 is odd, so the bytes repeat only every 256 positions, and a piece put in the wrong place
    // shows up unless it is off by a multiple of 256.
    for (size_t i = 0; i < gross.size(); ++i) gross[i] = uint8_t(i * 31);
    // 5000 bytes do not fit into one datagram of ENet's default size, so the message travels in
    // fragments that the server has to join.
    ASSERT_TRUE(p.client->send(p.zum_server, 1, gross.data(), gross.size(), false));
    ASSERT_TRUE(p.bis([&] { return !p.beim_server.empty(); }));
    EXPECT_EQ(p.beim_server[0].channel, 1);
    EXPECT_EQ(p.beim_server[0].data, gross);
    // Past the receiver's largest packet: never reassembled (a sender that insists times out).
    std::vector<uint8_t> zu_gross(20 * 1024, 7);
    // The client was made without grenzen, so the 16 KiB bound holds at the server. The result of
    // send is not checked, because only what arrives matters.
    p.client->send(p.zum_server, 0, zu_gross.data(), zu_gross.size(), true);
    // The condition never holds, so this serves both hosts for the full 300 ms and gives the
    // message time to arrive if it were let through.
    p.bis([] { return false; }, 300);
    EXPECT_EQ(p.beim_server.size(), 1u);
}

TEST(NetHost, AddressTexts) {
    uint32_t ip = 0;
    EXPECT_TRUE(NetHost::parse_ipv4("127.0.0.1", ip));
    EXPECT_FALSE(NetHost::parse_ipv4("::1", ip));
    EXPECT_FALSE(NetHost::parse_ipv4("localhost", ip));
    EXPECT_TRUE(NetHost::is_ipv6_literal("::1"));
    EXPECT_TRUE(NetHost::is_ipv6_literal("fe80::1"));
    EXPECT_FALSE(NetHost::is_ipv6_literal("127.0.0.1"));
    EXPECT_TRUE(NetHost::resolve_ipv4("127.0.0.1", ip));
    int fehler = 0;
    // Port numbers run from 1 to 65535 here; 0 and 70000 give no host instead of being replaced or
    // wrapped.
    EXPECT_EQ(NetHost::server(0, 4, 2, fehler), nullptr);
    EXPECT_EQ(NetHost::server(70000, 4, 2, fehler), nullptr);
}

namespace {

uint32_t ipv4(const char* text) {
    uint32_t ip = 0;
    NetHost::parse_ipv4(text, ip);
    return ip;
}

// A client that sends its connect and then never looks at the answer: half-open on the server.
std::unique_ptr<NetHost> halboffen(const char* von, int port) {
    int fehler = 0;
    std::unique_ptr<NetHost> h = NetHost::client(2, fehler, von);
    if (!h || !h->connect(ipv4("127.0.0.1"), port, 2)) return nullptr;
    h->flush();
    return h;
}

// Returns null if none of the 20 ports could be opened, so callers assert the result before using
// it.
std::unique_ptr<NetHost> server_mit(const NetLimits& grenzen, size_t plaetze) {
    int fehler = 0;
    std::unique_ptr<NetHost> s;
    for (int versuch = 0; versuch < 20 && !s; ++versuch)
        s = NetHost::server(20000 + (::getpid() * 11 + versuch * 137) % 40000, plaetze, 2, fehler, grenzen, "127.0.0.1");
    return s;
}

// Serves only the server and throws its events away. Whatever a client has to do meanwhile must
// happen inside fertig, which is called once a round, about every millisecond.
template <class F>
bool warten(NetHost& server, F fertig, int ms = 5000) {
    auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < ende) {
        NetEvent e;
        while (server.poll(e)) {
        }
        server.flush();
        if (fertig()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fertig();
}

}  // namespace

// Connects that never finish are held to a count per address and in all, so the slots ENet keeps
// beyond them stay free for a client that does finish.
TEST(NetHost, HalfOpenPeersAreBoundedAndAnHonestOneGetsIn) {
    NetLimits grenzen;
    grenzen.half_open = 5;
    grenzen.half_open_per_address = 3;
    std::unique_ptr<NetHost> server = server_mit(grenzen, 16);
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<NetHost>> stumme;
    // Four connects from each of three addresses. Taken in order, the first address keeps three
    // and loses one, the second keeps two until the total of five is reached and loses two, and
    // the third loses all four: five kept, seven dropped.
    for (const char* von : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        for (int i = 0; i < 4; ++i) stumme.push_back(halboffen(von, server->port()));
    for (auto& s : stumme) ASSERT_TRUE(s);
    // Twelve connects came; five are kept, at most three from one address.
    ASSERT_TRUE(warten(*server, [&] { return server->half_open_peers() + server->half_open_dropped() == 12; }));
    EXPECT_EQ(server->half_open_peers(), 5u);
    EXPECT_EQ(server->half_open_dropped(), 7u);
    // An honest client still finds a slot and finishes its handshake.
    int fehler = 0;
    std::unique_ptr<NetHost> ehrlich = NetHost::client(2, fehler);
    NetPeer peer = ehrlich->connect(ipv4("127.0.0.1"), server->port(), 2);
    // The condition also drives the client's half of the handshake, because warten polls only the
    // server. Without it ehrlich would stay half-open like the silent ones.
    ASSERT_TRUE(warten(*server, [&] {
        NetEvent e;
        while (ehrlich->poll(e)) {
        }
        ehrlich->flush();
        return NetHost::is_connected(peer) && server->connected_peers() == 1;
    }));
}

TEST(NetHost, HalfOpenPeersAreDroppedAfterTheirTime) {
    NetLimits grenzen;
    grenzen.half_open_ms = 50;
    std::unique_ptr<NetHost> server = server_mit(grenzen, 8);
    ASSERT_TRUE(server);
    std::unique_ptr<NetHost> a = halboffen("127.0.0.2", server->port()), b = halboffen("127.0.0.3", server->port());
    ASSERT_TRUE(warten(*server, [&] { return server->half_open_peers() == 2; }));
    // A new datagram makes the server look again; the two have had their time by then.
    std::unique_ptr<NetHost> c;
    ASSERT_TRUE(warten(*server, [&] {
        if (server->half_open_dropped() < 2) {
            // 60 ms is longer than the 50 ms allowed, so both are overdue when the next connect
            // arrives. The round may repeat, each time replacing c, until two drops are counted.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            c = halboffen("127.0.0.4", server->port());
        }
        return server->half_open_dropped() >= 2;
    }));
}

// ENet takes 256 datagrams a call; with a deadline the poll reads on until the socket is empty.
TEST(NetHost, PollWithADeadlineEmptiesTheSocket) {
    NetLimits grenzen;
    grenzen.receive_buffer = 4 * 1024 * 1024;
    std::unique_ptr<NetHost> server = server_mit(grenzen, 4);
    ASSERT_TRUE(server);
    constexpr int N = 1500;
    constexpr size_t GROESSE = 40;
    // The system may grant less than was asked for. Each datagram is reckoned at 2048 bytes rather
    // than its 40, because Linux charges its bookkeeping to the buffer too: 1500 of them need
    // 3,072,000 bytes.
    if (server->receive_buffer() < size_t(N) * 2048) GTEST_SKIP() << "das System gibt keinen Puffer für " << N << " Datagramme";
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in an{};
    an.sin_family = AF_INET;
    an.sin_port = htons(uint16_t(server->port()));
    // No htonl here: the parsed address is already in network byte order, unlike the port.
    an.sin_addr.s_addr = ipv4("127.0.0.1");
    std::vector<uint8_t> muell(GROESSE, 0xAB);
    // All are sent before the server polls once, so 1500 wait in the socket; at 256 a call that
    // takes at least six calls.
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(::sendto(fd, muell.data(), muell.size(), 0, reinterpret_cast<sockaddr*>(&an), sizeof(an)), ssize_t(GROESSE));
    ::close(fd);
    NetEvent e;
    // The largest uint64_t is a deadline that never passes, so only an empty socket ends the
    // reading.
    while (server->poll(e, ~uint64_t(0))) {
    }
    // Junk that forms no ENet packet still counts as received: 1500 times 40 is 60000 bytes.
    EXPECT_EQ(server->bytes_received(), uint64_t(N) * GROESSE);
}
