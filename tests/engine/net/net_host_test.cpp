// The ENet wrapper on loopback: large unreliable datagrams arrive whole, oversized ones never do.
#include "engine/net/net_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <unistd.h>

namespace {

struct Paar {
    std::unique_ptr<NetHost> server, client;
    NetPeer zum_server = nullptr, zum_client = nullptr;
    std::vector<NetEvent> beim_server;
    bool weg = false;

    explicit Paar(size_t max_packet) {
        NetLimits grenzen;
        grenzen.max_packet = max_packet;
        int fehler = 0;
        for (int versuch = 0; versuch < 20 && !server; ++versuch)
            server = NetHost::server(20000 + (::getpid() * 7 + versuch * 131) % 40000, 4, 2, fehler, grenzen, "127.0.0.1");
        client = NetHost::client(2, fehler);
        uint32_t ip = 0;
        NetHost::parse_ipv4("127.0.0.1", ip);
        if (server && client) zum_server = client->connect(ip, server->port(), 2);
    }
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
    ASSERT_TRUE(p.bis([&] { return p.zum_client != nullptr && NetHost::is_connected(p.zum_server); }));
    std::vector<uint8_t> gross(5000);
    for (size_t i = 0; i < gross.size(); ++i) gross[i] = uint8_t(i * 31);
    ASSERT_TRUE(p.client->send(p.zum_server, 1, gross.data(), gross.size(), false));
    ASSERT_TRUE(p.bis([&] { return !p.beim_server.empty(); }));
    EXPECT_EQ(p.beim_server[0].channel, 1);
    EXPECT_EQ(p.beim_server[0].data, gross);
    // Past the receiver's largest packet: never reassembled (a sender that insists times out).
    std::vector<uint8_t> zu_gross(20 * 1024, 7);
    p.client->send(p.zum_server, 0, zu_gross.data(), zu_gross.size(), true);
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
    EXPECT_EQ(NetHost::server(0, 4, 2, fehler), nullptr);
    EXPECT_EQ(NetHost::server(70000, 4, 2, fehler), nullptr);
}
