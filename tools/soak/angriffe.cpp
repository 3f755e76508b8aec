#include "tools/soak/angriffe.h"

#include "engine/core/clock.h"
#include "engine/net/net_host.h"
#include "netz/kern/protokoll.h"
#include "netz/nachrichten.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

namespace N = Nachrichten;

uint32_t ipv4(const std::string& text) {
    uint32_t ip = 0;
    NetHost::parse_ipv4(text, ip);
    return ip;
}

// A plain UDP socket on one loopback address, aimed at the server.
struct Roh {
    int fd = -1;
    sockaddr_in ziel{};
    Roh(const std::string& von, int port) {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = ipv4(von);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        ziel.sin_family = AF_INET;
        ziel.sin_port = htons(uint16_t(port));
        ziel.sin_addr.s_addr = ipv4("127.0.0.1");
    }
    ~Roh() {
        if (fd >= 0) ::close(fd);
    }
    Roh(const Roh&) = delete;
    bool senden(const uint8_t* d, size_t n) {
        return ::sendto(fd, d, n, 0, reinterpret_cast<const sockaddr*>(&ziel), sizeof(ziel)) == ssize_t(n);
    }
    // Datagrams that came back, read and forgotten.
    long leeren() {
        uint8_t puffer[2048];
        long n = 0;
        while (::recv(fd, puffer, sizeof(puffer), 0) >= 0) ++n;
        return n;
    }
};

void schreibe16(std::vector<uint8_t>& d, uint16_t v) {
    d.push_back(uint8_t(v >> 8));
    d.push_back(uint8_t(v));
}
void schreibe32(std::vector<uint8_t>& d, uint32_t v) {
    schreibe16(d, uint16_t(v >> 16));
    schreibe16(d, uint16_t(v));
}

// ENet's connect command as a client sends it first: a header without a peer, then the command.
std::vector<uint8_t> connect_datagramm(uint32_t connect_id) {
    std::vector<uint8_t> d;
    schreibe16(d, 0x8FFF);  // no peer yet, a sent time follows
    schreibe16(d, uint16_t(Clock::ms()));
    d.push_back(0x82);  // connect, to be acknowledged
    d.push_back(0xFF);
    schreibe16(d, 1);
    schreibe16(d, 0);  // the sender's peer slot
    d.push_back(0xFF);
    d.push_back(0xFF);
    schreibe32(d, 1392);   // MTU
    schreibe32(d, 65536);  // window
    schreibe32(d, 2);      // channels
    schreibe32(d, 0);
    schreibe32(d, 0);
    schreibe32(d, 5000);
    schreibe32(d, 2);
    schreibe32(d, 2);
    schreibe32(d, connect_id);
    schreibe32(d, 0);
    return d;
}

// An ENet client on one loopback address that greets the server and then does what its attack
// wants; it connects again a second after it was dropped.
struct Teilnehmer {
    std::string von;
    std::unique_ptr<NetHost> host;
    NetPeer peer = nullptr;
    bool begruesst = false;
    double wieder = 0.0;
    long trennungen = 0;
    std::vector<VariantArray> neu;  // received since the last look

    void senden(const VariantArray& m, bool zuverlaessig) {
        std::vector<uint8_t> d = Protokoll::kodieren(m);
        if (peer && !d.empty()) host->send(peer, zuverlaessig ? 0 : 1, d.data(), d.size(), zuverlaessig);
    }
    void takt(double jetzt, int port) {
        neu.clear();
        if (!host) {
            int fehler = 0;
            host = NetHost::client(Protokoll::KANAELE, fehler, von);
        }
        if (!peer && jetzt >= wieder) {
            peer = host->connect(ipv4("127.0.0.1"), port, Protokoll::KANAELE);
            wieder = jetzt + 5.0;
        }
        NetEvent e;
        while (host->poll(e)) {
            if (e.kind == NetEvent::Kind::CONNECT) {
                senden({"hallo", int64_t(Protokoll::VERSION), "Angreifer", Protokoll::spielversion()}, true);
            } else if (e.kind == NetEvent::Kind::DISCONNECT) {
                peer = nullptr;
                begruesst = false;
                wieder = jetzt + 1.0;
                ++trennungen;
            } else if (e.kind == NetEvent::Kind::RECEIVE) {
                VariantArray m = Protokoll::dekodieren(e.data);
                if (m.empty()) continue;
                if (m[0].as_string() == "willkommen") begruesst = true;
                neu.push_back(std::move(m));
            }
        }
    }
};

std::vector<Teilnehmer> teilnehmer(const char* netz, int adressen, int je) {
    std::vector<Teilnehmer> out(size_t(adressen * je));
    for (size_t i = 0; i < out.size(); ++i) out[i].von = std::string(netz) + std::to_string(1 + int(i) / je);
    return out;
}

// ---------------------------------------------------------------- half-open connects

class Halboffen : public Zusatzangriff {
public:
    explicit Halboffen(int port) : _port(port) {
        for (int i = 0; i < 8; ++i) _quellen.push_back(std::make_unique<Roh>("127.0.1." + std::to_string(i + 1), port));
    }
    void takt(double jetzt) override {
        for (auto& q : _quellen) _zurueck += q->leeren();
        if (jetzt >= _naechster_stoss) {
            _naechster_stoss = jetzt + 4.0;
            for (auto& q : _quellen)
                for (int i = 0; i < 8; ++i) {
                    std::vector<uint8_t> d = connect_datagramm(_zufall());
                    _gesendet += q->senden(d.data(), d.size());
                }
        }
        // The probe: a fresh client once a second, timed from its connect to its welcome.
        if (_probe.von.empty() && jetzt >= _naechste_probe && jetzt > 1.0) {
            _naechste_probe = jetzt + 1.0;
            _probe = Teilnehmer{};
            _probe.von = "127.0.2.1";
            _probe_start = jetzt;
        }
        if (!_probe.von.empty()) {
            _probe.takt(jetzt, _port);
            if (_probe.begruesst) {
                _zeiten.push_back(jetzt - _probe_start);
                NetHost::disconnect(_probe.peer);
                _probe.host->flush();
                _probe = Teilnehmer{};
            } else if (jetzt - _probe_start > 10.0) {
                _zeiten.push_back(jetzt - _probe_start);
                _probe = Teilnehmer{};
            }
        }
    }
    void bericht(double dauer, std::vector<Pruefung>& pruefungen) override {
        double summe = 0.0, hoechst = 0.0;
        for (double z : _zeiten) summe += z, hoechst = std::max(hoechst, z);
        std::printf("Angriff halboffen: %ld Connect-Datagramme (%.2f kB/s), %ld Datagramme zurück (%.2f je Connect); "
                    "Probe-Klient %zu mal begrüßt nach im Mittel %.3f s, längstens %.3f s\n",
                    _gesendet, double(_gesendet) * 52.0 / 1000.0 / dauer, _zurueck,
                    _gesendet ? double(_zurueck) / double(_gesendet) : 0.0, _zeiten.size(),
                    _zeiten.empty() ? 0.0 : summe / double(_zeiten.size()), hoechst);
        pruefungen.push_back({!_zeiten.empty() && hoechst < 1.0, "der Probe-Klient kam trotz halboffener Verbindungen "
                                                                  "jedes Mal binnen einer Sekunde hinein"});
    }

private:
    int _port;
    std::vector<std::unique_ptr<Roh>> _quellen;
    std::mt19937 _zufall{7};
    double _naechster_stoss = 0.5, _naechste_probe = 0.0, _probe_start = 0.0;
    long _gesendet = 0, _zurueck = 0;
    Teilnehmer _probe;
    std::vector<double> _zeiten;
};

// ---------------------------------------------------------------- junk

class Muell : public Zusatzangriff {
public:
    static constexpr int JE_SEKUNDE = 40000;
    explicit Muell(int port) : _quelle("127.0.4.1", port) {
        _faden = std::thread([this] {
            std::mt19937 zufall(3);
            std::vector<uint8_t> d(40);
            const auto start = std::chrono::steady_clock::now();
            while (!_ende) {
                const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                // Behind the schedule, catch up; ahead of it, wait a millisecond.
                while (_gesendet < long(t * JE_SEKUNDE) && !_ende) {
                    for (uint8_t& b : d) b = uint8_t(zufall());
                    _gesendet += _quelle.senden(d.data(), d.size());
                    ++_versucht;
                }
                _quelle.leeren();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~Muell() override { anhalten(); }
    void takt(double) override {}
    void bericht(double dauer, std::vector<Pruefung>&) override {
        anhalten();
        std::printf("Angriff Müll: %ld Datagramme zu 40 Bytes gesendet (%.0f je s, %.1f Mbit/s)\n", long(_gesendet),
                    double(_gesendet) / dauer, double(_gesendet) * (40 + 28) * 8.0 / 1e6 / dauer);
    }

private:
    void anhalten() {
        _ende = true;
        if (_faden.joinable()) _faden.join();
    }
    Roh _quelle;
    std::atomic<bool> _ende{false};
    std::atomic<long> _gesendet{0}, _versucht{0};
    std::thread _faden;
};

// ---------------------------------------------------------------- rooms

class Raeume : public Zusatzangriff {
public:
    explicit Raeume(int port) : _port(port), _leute(teilnehmer("127.0.5.", 3, 16)) {}
    void takt(double jetzt) override {
        for (Teilnehmer& t : _leute) {
            const bool war = t.begruesst;
            t.takt(jetzt, _port);
            if (!war && t.begruesst) t.senden({"erstellen", "rennen", ""}, true);
            for (const VariantArray& m : t.neu) {
                const std::string tag = m[0].as_string();
                if (tag == "fehler") ++_fehler[Protokoll::text(Protokoll::feld(m, 1))];
                if (tag == "raum" && m.size() >= 6) {
                    ++_raeume;
                    t.senden({"s", N::start()}, true);  // seven bots by default
                }
                if (tag == "s" && m.size() >= 2 && m[1].is_array()) {
                    std::optional<N::Zustand> z = N::lies_zustand(m[1].as_array());
                    if (z && z->phase == "countdown" && !_rennt[&t]) _rennt[&t] = true, ++_rennen;
                }
            }
        }
    }
    void bericht(double, std::vector<Pruefung>&) override {
        std::printf("Angriff Räume: 48 Verbindungen von 3 Adressen, %d Räume eröffnet, %d Rennen gestartet; abgewiesen:",
                    _raeume, _rennen);
        for (const auto& [text, n] : _fehler) std::printf(" %d × „%s“", n, text.c_str());
        std::printf("\n");
    }

private:
    int _port;
    std::vector<Teilnehmer> _leute;
    int _raeume = 0, _rennen = 0;
    std::map<const Teilnehmer*, bool> _rennt;
    std::map<std::string, int> _fehler;
};

// ---------------------------------------------------------------- flood

class Flut : public Zusatzangriff {
public:
    explicit Flut(int port) : _port(port), _leute(teilnehmer("127.0.6.", 3, 16)) {}
    void takt(double jetzt) override {
        for (Teilnehmer& t : _leute) {
            t.takt(jetzt, _port);
            if (!t.begruesst) continue;
            for (int i = 0; i < 20; ++i) t.senden({"s", VariantArray{"ein"}}, false);
            _gesendet += 20;
        }
    }
    void bericht(double dauer, std::vector<Pruefung>&) override {
        long trennungen = 0;
        for (const Teilnehmer& t : _leute) trennungen += t.trennungen;
        std::printf("Angriff Flut: 48 begrüßte Verbindungen, %ld abgelehnte Raumnachrichten gesendet (%.0f je s), "
                    "%ld mal abgeschnitten\n",
                    _gesendet, double(_gesendet) / dauer, trennungen);
    }

private:
    int _port;
    std::vector<Teilnehmer> _leute;
    long _gesendet = 0;
};

}  // namespace

const char* Zusatzangriff::NAMEN = "halboffen, muell, raeume, flut";

std::unique_ptr<Zusatzangriff> Zusatzangriff::machen(const std::string& name, int port) {
    if (name == "halboffen") return std::make_unique<Halboffen>(port);
    if (name == "muell") return std::make_unique<Muell>(port);
    if (name == "raeume") return std::make_unique<Raeume>(port);
    if (name == "flut") return std::make_unique<Flut>(port);
    return nullptr;
}
