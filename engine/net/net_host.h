#pragma once
// A thin owner of one ENet host: a server bound to a port, or a client with one peer. It sets
// tighter limits than ENet's defaults (32 MB packets and waiting data) and sends large unreliable
// datagrams as unreliable fragments, so a lost piece drops one snapshot instead of stalling the
// channel. Debian's ENet speaks IPv4 only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
using NetPeer = _ENetPeer*;

struct NetEvent {
    enum class Kind { CONNECT, DISCONNECT, RECEIVE, ERROR };
    Kind kind = Kind::RECEIVE;
    NetPeer peer = nullptr;
    uint8_t channel = 0;
    std::vector<uint8_t> data;  // RECEIVE only
};

struct NetLimits {
    size_t max_packet = 64 * 1024;        // largest datagram ENet reassembles
    size_t max_waiting = 1024 * 1024;     // bytes one peer may have waiting for the application
    size_t peers_per_address = 16;        // connections from one IPv4 address, half-open ones included
    size_t receive_buffer = 0;            // socket receive buffer to ask for; 0 keeps ENet's 256 kB
    // Half-open peers: ENet answered their connect, the handshake's last step has not come. They
    // hold a slot and draw ENet's repeated answers, so they are dropped (the newest kept) beyond
    // these counts and after this age; beyond the count per address only once they are older
    // than the grace. 0 leaves each bound to ENet.
    size_t half_open = 0;
    size_t half_open_per_address = 0;
    uint32_t half_open_grace_ms = 0;
    uint32_t half_open_ms = 0;
};

class NetHost {
public:
    ~NetHost();
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;

    // ENet's global start; safe to call often. False when the library cannot start.
    static bool start();

    // A host bound to all local addresses (or `bind_address`) on `port`. Null on failure; `error`
    // then holds the system's error number (EADDRINUSE for a taken port) or -1.
    static std::unique_ptr<NetHost> server(int port, size_t max_peers, size_t channels, int& error,
                                           const NetLimits& limits = {}, const std::string& bind_address = "");
    // A client host for one outgoing connection, optionally bound to a local address.
    static std::unique_ptr<NetHost> client(size_t channels, int& error, const std::string& bind_address = "");

    // Address text to IPv4 in network order. False for names and IPv6 (see `is_ipv6_literal`).
    static bool parse_ipv4(const std::string& text, uint32_t& address);
    static bool is_ipv6_literal(const std::string& text);
    // Resolves a host name to an IPv4 address (blocking). False when it has none.
    static bool resolve_ipv4(const std::string& name, uint32_t& address);
    // A UDP port that is free on this machine right now (for tests and tools that start servers).
    static int free_udp_port();

    NetPeer connect(uint32_t ipv4, int port, size_t channels);

    // One event without waiting; false when none is left. With `read_until_us` (Clock::us()) the
    // socket is read on until it is empty or that time has come; else ENet reads one batch.
    bool poll(NetEvent& event, uint64_t read_until_us = 0);
    // Sends one datagram: reliable on its channel with ENet's reliable flag, else unreliable
    // (sequenced; fragments stay unreliable). False when the peer is not connected or ENet refused.
    bool send(NetPeer peer, uint8_t channel, const uint8_t* data, size_t size, bool reliable);
    void flush();

    static bool is_connected(NetPeer peer);
    // Drops a peer that stops acknowledging within min..max milliseconds.
    static void set_timeouts(NetPeer peer, uint32_t min_ms, uint32_t max_ms);
    // Graceful: after the queued packets are delivered.
    static void disconnect_later(NetPeer peer);
    static void disconnect(NetPeer peer);
    // Tells the other side once (unreliably) and frees the slot at once, without a local event.
    static void disconnect_now(NetPeer peer);
    // Drops at once, without notice to the other side and without a local event.
    static void reset(NetPeer peer);
    static std::string address_text(NetPeer peer);
    static uint32_t address_ipv4(NetPeer peer);

    size_t connected_peers() const;
    // Peers ENet answered that never finished connecting, and how many of them were dropped.
    size_t half_open_peers() const;
    uint64_t half_open_dropped() const { return _half_open_dropped; }
    // The socket's receive buffer as the system granted it.
    size_t receive_buffer() const;
    uint64_t bytes_sent() const;
    uint64_t bytes_received() const;
    int port() const;

private:
    explicit NetHost(_ENetHost* host, const NetLimits& limits);
    void _drop_half_open();
    bool _socket_readable() const;

    _ENetHost* _host;
    NetLimits _limits;
    struct Seen {
        uint32_t connect_id = 0;
        uint64_t since_ms = 0;  // 0: not half-open when last looked at
    };
    std::vector<Seen> _seen;  // by peer slot
    uint64_t _received_at_check = 0;
    uint64_t _half_open_dropped = 0;
};
