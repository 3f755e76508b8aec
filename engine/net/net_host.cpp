/*
 * Wraps one ENet host and turns its C interface into NetEvent values and calls on peer handles.
 * server() and client() start the library, create the host and pass it to a constructor that
 * applies the limits; connect() opens a peer, send() queues packets, and poll() does the socket
 * work and yields one event at a time. poll() also drives the trimming of half-open peers, whose
 * ages are kept in _seen by ENet slot. Peer handles point into the host, so they dangle once it is
 * destroyed.
 */
#include "engine/net/net_host.h"

#include "engine/core/clock.h"

#include <enet/enet.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// An empty bind or "*" means every local address. Anything else must be a numeric IPv4 address,
// since names are not looked up here.
bool make_address(const std::string& bind, int port, ENetAddress& a) {
    a.host = ENET_HOST_ANY;
    a.port = enet_uint16(port);
    if (bind.empty() || bind == "*") return true;
    uint32_t ip;
    if (!NetHost::parse_ipv4(bind, ip)) return false;
    a.host = ip;
    return true;
}

void apply_limits(ENetHost* h, const NetLimits& limits) {
    h->maximumPacketSize = limits.max_packet;
    h->maximumWaitingData = limits.max_waiting;
    h->duplicatePeers = limits.peers_per_address;
    if (limits.receive_buffer) enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, int(limits.receive_buffer));
}

}  // namespace

// _seen gets one entry per ENet slot; the slot array keeps its size for the host's life, so a
// peer's offset into it is a valid index here.
NetHost::NetHost(_ENetHost* host, const NetLimits& limits) : _host(host), _limits(limits), _seen(host->peerCount) {
    apply_limits(host, limits);
}

NetHost::~NetHost() {
    if (_host) enet_host_destroy(_host);
}

bool NetHost::start() {
    // The static initialiser runs once, even with several threads calling, so a failed start is
    // remembered and not tried again.
    static const bool ok = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

std::unique_ptr<NetHost> NetHost::server(int port, size_t max_peers, size_t channels, int& error,
                                         const NetLimits& limits, const std::string& bind_address) {
    error = -1;
    if (!start() || port < 1 || port > 65535) return nullptr;
    ENetAddress a;
    if (!make_address(bind_address, port, a)) return nullptr;
    // errno is cleared first because ENet can refuse without a system call failing, for instance
    // on too many peers; a stale number would then be reported instead of -1.
    errno = 0;
    ENetHost* h = enet_host_create(&a, max_peers, channels, 0, 0);
    if (!h) {
        error = errno ? errno : -1;
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<NetHost>(new NetHost(h, limits));
}

// A client gets one peer slot, so a second connect() while the first is in use returns null.
std::unique_ptr<NetHost> NetHost::client(size_t channels, int& error, const std::string& bind_address) {
    error = -1;
    if (!start()) return nullptr;
    ENetHost* h = nullptr;
    errno = 0;
    if (bind_address.empty()) {
        h = enet_host_create(nullptr, 1, channels, 0, 0);
    } else {
        ENetAddress a;
        if (!make_address(bind_address, 0, a)) return nullptr;
        h = enet_host_create(&a, 1, channels, 0, 0);
    }
    if (!h) {
        error = errno ? errno : -1;
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<NetHost>(new NetHost(h, NetLimits{}));
}

// Leaves address untouched on failure. Only the full dotted form with four parts passes, and the
// result is already in the byte order of ENet's host field.
bool NetHost::parse_ipv4(const std::string& text, uint32_t& address) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    address = a.s_addr;
    return true;
}

bool NetHost::is_ipv6_literal(const std::string& text) {
    in6_addr a{};
    return inet_pton(AF_INET6, text.c_str(), &a) == 1;
}

bool NetHost::resolve_ipv4(const std::string& name, uint32_t& address) {
    if (parse_ipv4(name, address)) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    address = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(res);
    return true;
}

// Only starts the handshake: send() accepts the peer once poll() has reported CONNECT. Null means
// a bad port or no free slot.
NetPeer NetHost::connect(uint32_t ipv4, int port, size_t channels) {
    if (port < 1 || port > 65535) return nullptr;
    ENetAddress a;
    a.host = ipv4;
    a.port = enet_uint16(port);
    return enet_host_connect(_host, &a, channels, 0);
}

// An ERROR event carries no peer and no data. Half-open peers are examined only after new
// datagrams, so one past its age limit goes at the next such poll.
bool NetHost::poll(NetEvent& event, uint64_t read_until_us) {
    for (;;) {
        ENetEvent e;
        int r = enet_host_service(_host, &e, 0);
        // New connects arrive only with new datagrams; between two batches is soon enough to look.
        if (_host->totalReceivedPackets != _received_at_check) _drop_half_open();
        if (r < 0) {
            event = NetEvent{};
            event.kind = NetEvent::Kind::ERROR;
            return true;
        }
        if (r > 0) {
            event.peer = e.peer;
            event.channel = e.channelID;
            event.data.clear();
            switch (e.type) {
                case ENET_EVENT_TYPE_CONNECT: event.kind = NetEvent::Kind::CONNECT; return true;
                case ENET_EVENT_TYPE_DISCONNECT: event.kind = NetEvent::Kind::DISCONNECT; return true;
                case ENET_EVENT_TYPE_RECEIVE:
                    event.kind = NetEvent::Kind::RECEIVE;
                    event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
                    enet_packet_destroy(e.packet);
                    return true;
                default: continue;
            }
        }
        // ENet reads at most 256 datagrams a call; what is left waits in the kernel, which drops
        // the newest when its queue is full, an honest peer's as likely as a flooder's.
        if (!read_until_us || Clock::us() >= read_until_us || !_socket_readable()) return false;
    }
}

bool NetHost::_socket_readable() const {
    // condition is both question and answer: ENet overwrites it with what is ready, and a timeout
    // also returns 0, so both tests are needed.
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    return enet_socket_wait(_host->socket, &condition, 0) == 0 && (condition & ENET_SOCKET_WAIT_RECEIVE);
}

void NetHost::_drop_half_open() {
    _received_at_check = _host->totalReceivedPackets;
    if (!_limits.half_open && !_limits.half_open_per_address && !_limits.half_open_ms) return;
    // 0 in since_ms means not half-open, so a clock reading of 0 is raised to 1.
    const uint64_t now = std::max<uint64_t>(Clock::ms(), 1);
    struct Open {
        ENetPeer* peer;
        uint64_t since_ms;
    };
    std::vector<Open> open;
    auto drop = [&](ENetPeer* p) {
        _seen[size_t(p - _host->peers)].since_ms = 0;
        enet_peer_reset(p);  // silently: a forged sender gets nothing more
        ++_half_open_dropped;
    };
    for (size_t i = 0; i < _host->peerCount; ++i) {
        ENetPeer* p = &_host->peers[i];
        Seen& s = _seen[i];
        if (p->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
            s.since_ms = 0;
            continue;
        }
        // ENet reuses slots, so a changed connectID marks a new handshake whose age starts over,
        // even if the slot never looked free in between.
        if (!s.since_ms || s.connect_id != p->connectID) s = Seen{p->connectID, now};
        if (_limits.half_open_ms && now - s.since_ms >= _limits.half_open_ms) drop(p);
        else open.push_back({p, s.since_ms});
    }
    if (!_limits.half_open && !_limits.half_open_per_address) return;
    // An honest handshake takes one round trip, so the newest are the ones still worth waiting for.
    // The count per address waits for the grace: machines behind one router may connect at once.
    std::stable_sort(open.begin(), open.end(), [](const Open& a, const Open& b) { return a.since_ms > b.since_ms; });
    std::unordered_map<uint32_t, size_t> per_address;
    size_t kept = 0;
    for (const Open& o : open) {
        size_t& n = per_address[o.peer->address.host];
        // With half_open 0, half_open_per_address 2 and a grace of 500 ms, peers from one address
        // aged 100, 600 and 900 ms keep the first two and lose the third; aged 100, 200 and 300
        // ms, all three stay. The half_open total has no grace.
        if ((_limits.half_open && kept >= _limits.half_open) ||
            (_limits.half_open_per_address && n >= _limits.half_open_per_address &&
             now - o.since_ms >= _limits.half_open_grace_ms)) {
            drop(o.peer);
            continue;
        }
        ++n;
        ++kept;
    }
}

size_t NetHost::half_open_peers() const {
    size_t n = 0;
    for (size_t i = 0; i < _host->peerCount; ++i) n += _host->peers[i].state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT;
    return n;
}

size_t NetHost::receive_buffer() const {
    int size = 0;
    socklen_t len = sizeof(size);
    if (::getsockopt(_host->socket, SOL_SOCKET, SO_RCVBUF, &size, &len) != 0) return 0;
    return size_t(size);
}

bool NetHost::send(NetPeer peer, uint8_t channel, const uint8_t* data, size_t size, bool reliable) {
    if (!is_connected(peer) || size == 0) return false;
    enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    ENetPacket* p = enet_packet_create(data, size, flags);
    if (!p) return false;
    // ENet takes the packet over only when it accepts it, so a refused one must be freed here.
    if (enet_peer_send(peer, channel, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

void NetHost::flush() { enet_host_flush(_host); }

// Strictly the connected state: a peer still shaking hands or already told to disconnect does not
// count, so send() refuses it even while earlier packets drain.
bool NetHost::is_connected(NetPeer peer) { return peer && peer->state == ENET_PEER_STATE_CONNECTED; }

void NetHost::set_timeouts(NetPeer peer, uint32_t min_ms, uint32_t max_ms) {
    if (peer) enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, min_ms, max_ms);
}

void NetHost::disconnect_later(NetPeer peer) {
    if (peer) enet_peer_disconnect_later(peer, 0);
}

// Packets still queued are discarded, and for a connected peer poll() reports DISCONNECT once the
// other side acknowledges or times out.
void NetHost::disconnect(NetPeer peer) {
    if (peer) enet_peer_disconnect(peer, 0);
}

void NetHost::disconnect_now(NetPeer peer) {
    if (peer) enet_peer_disconnect_now(peer, 0);
}

void NetHost::reset(NetPeer peer) {
    if (peer) enet_peer_reset(peer);
}

std::string NetHost::address_text(NetPeer peer) {
    if (!peer) return "?";
    char ip[64] = {};
    in_addr a{};
    a.s_addr = peer->address.host;
    inet_ntop(AF_INET, &a, ip, sizeof(ip));
    return std::string(ip) + ":" + std::to_string(peer->address.port);
}

uint32_t NetHost::address_ipv4(NetPeer peer) { return peer ? peer->address.host : 0; }

size_t NetHost::connected_peers() const { return _host ? _host->connectedPeers : 0; }
uint64_t NetHost::bytes_sent() const { return _host ? _host->totalSentData : 0; }
uint64_t NetHost::bytes_received() const { return _host ? _host->totalReceivedData : 0; }
int NetHost::port() const { return _host ? _host->address.port : 0; }

// sin_port stays 0, which makes the kernel choose a port that getsockname then reads back. Nothing
// holds it after close, so bind it soon.
int NetHost::free_udp_port() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}
