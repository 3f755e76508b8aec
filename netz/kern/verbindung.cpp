/*
 * Carries one client connection from the address to the farewell. verbinden opens host and peer,
 * and aktualisieren then drives the rest once a frame: due outgoing messages, polling, due
 * incoming messages, the ping and a final flush. Outgoing messages pass through _senden and
 * arriving ones through _verarbeiten; with a simulated delay a queue sits between each of them and
 * the transport. Sending works from the transport's CONNECT event on, while ist_verbunden also
 * waits for the id that "willkommen" brings.
 */
#include "netz/kern/verbindung.h"

#include "engine/core/clock.h"
#include "netz/kern/protokoll.h"

#include <cstdio>

namespace {


// Both values are passed for each format; one without a number just leaves `n` unused. Text beyond
// 511 bytes is cut off.
std::string text_mit(const char* f, const std::string& a, int n = 0) {
    char buf[512];
    std::snprintf(buf, sizeof(buf), f, a.c_str(), n);
    return buf;
}

}  // namespace

Verbindung::~Verbindung() { trennen(); }

// A failure is reported through `fehler` and leaves no host open. Returning without one means just
// that the attempt has begun; `verbunden` follows when the server's greeting arrives.
void Verbindung::verbinden(const std::string& adresse, int port, const std::string& name_wunsch) {
    trennen();
    spielername = name_wunsch;
    std::string ziel = adresse;
    // One pair of enclosing brackets goes before the test; the messages still quote the address as
    // typed.
    if (ziel.size() >= 2 && ziel.front() == '[' && ziel.back() == ']') ziel = ziel.substr(1, ziel.size() - 2);
    // The transport speaks IPv4 only; an IPv6 address would silently never connect.
    if (NetHost::is_ipv6_literal(ziel)) {
        fehler.emit(text_mit("IPv6-Adressen werden nicht unterstützt: %s. Bitte eine IPv4-Adresse angeben.", adresse));
        return;
    }
    uint32_t ip = 0;
    if (!NetHost::resolve_ipv4(ziel, ip)) {
        fehler.emit(text_mit("Adresse %s nicht gefunden.", adresse));
        return;
    }
    int code = 0;
    _host = NetHost::client(Protokoll::KANAELE, code);
    if (!_host) {
        char buf[128];
        std::snprintf(buf, sizeof(buf), "Netzwerk lässt sich nicht starten (Fehler %d).", code);
        fehler.emit(buf);
        return;
    }
    _peer = _host->connect(ip, port, Protokoll::KANAELE);
    if (!_peer) {
        // Dropping the host keeps the rule that host and peer are either both set or both empty.
        _host.reset();
        char buf[512];
        std::snprintf(buf, sizeof(buf), "Verbindung zu %s:%d nicht möglich.", adresse.c_str(), port);
        fehler.emit(buf);
    }
}

void Verbindung::trennen() {
    if (_host && _peer) {
        NetHost::disconnect(_peer);
        // The host is destroyed right below, so the farewell has to leave now.
        _host->flush();
    }
    _host.reset();
    _peer = nullptr;
    _transport_steht = false;
    _beantwortet = false;
    eigene_id = 0;
    _raus.clear();
    _rein.clear();
}

void Verbindung::raum_erstellen(const std::string& spiel, const std::string& wunschcode) {
    _senden(VariantArray{"erstellen", spiel, wunschcode}, true);
}

void Verbindung::raum_beitreten(const std::string& code) { _senden(VariantArray{"beitreten", Protokoll::code_saeubern(code)}, true); }

void Verbindung::raum_verlassen() { _senden(VariantArray{"verlassen"}, true); }

void Verbindung::spiel_senden(const VariantArray& daten, bool zuverlaessig) {
    // The same "s" envelope that _verarbeiten opens for incoming game messages.
    _senden(VariantArray{"s", daten}, zuverlaessig);
}

bool Verbindung::_verloren() {
    if (verlust_prozent <= 0.0) return false;
    return std::uniform_real_distribution<double>(0.0, 100.0)(_zufall) < verlust_prozent;
}

void Verbindung::_senden(const VariantArray& nachricht, bool zuverlaessig) {
    // Nothing is kept for later: a message sent before the CONNECT event is dropped.
    if (!_peer || !_transport_steht) return;
    if (!zuverlaessig && _verloren()) return;
    std::vector<uint8_t> daten = Protokoll::kodieren(nachricht);
    if (daten.empty()) return;
    uint8_t kanal = uint8_t(zuverlaessig ? Protokoll::KANAL_ZUVERLAESSIG : Protokoll::KANAL_SCHNELL);
    if (verzoegerung_ms > 0) {
        // Each direction gets half the delay, so 100 ms adds about 50 ms going out and 50 ms
        // coming in.
        _raus.push_back({Clock::ms() + uint64_t(verzoegerung_ms / 2), kanal, std::move(daten), zuverlaessig});
        return;
    }
    _host->send(_peer, kanal, daten.data(), daten.size(), zuverlaessig);
}

void Verbindung::aktualisieren(double delta) {
    if (!_host) return;
    uint64_t now = Clock::ms();
    // Looking at the front is enough while the delay stays the same, since entries are then queued
    // in the order they fall due.
    while (!_raus.empty() && _raus.front().faellig_ms <= now) {
        Ausgehend& a = _raus.front();
        _host->send(_peer, a.kanal, a.daten.data(), a.daten.size(), a.zuverlaessig);
        _raus.pop_front();
    }
    if (!_abfragen() || !_host) return;
    while (!_rein.empty() && _rein.front().faellig_ms <= now) {
        // Taken out of the queue before it is handled, because a handler may call trennen, which
        // clears the queue.
        std::vector<uint8_t> daten = std::move(_rein.front().daten);
        _rein.pop_front();
        _verarbeiten(daten);
        if (!_host) return;  // a signal handler may have closed the connection
    }
    if (_transport_steht) {
        _ping_uhr += delta;
        if (_ping_uhr >= PING_ALLE) {
            // Starting again from zero sends a single ping after a long frame instead of a burst.
            _ping_uhr = 0.0;
            _senden(VariantArray{"ping", int64_t(Clock::us())}, false);
        }
    }
    if (_host) _host->flush();
}

bool Verbindung::_abfragen() {
    NetEvent e;
    // The host is tested each round, since a signal handler run by _verarbeiten may have dropped
    // it.
    while (_host && _host->poll(e)) {
        switch (e.kind) {
            case NetEvent::Kind::CONNECT:
                // Set before the greeting, which _senden would otherwise discard.
                _transport_steht = true;
                _ping_uhr = 0.0;
                _senden(VariantArray{"hallo", int64_t(Protokoll::VERSION), spielername, Protokoll::spielversion()}, true);
                break;
            case NetEvent::Kind::DISCONNECT: {
                // A full server takes the transport connection and closes it at once, unanswered.
                bool stand = _transport_steht && _beantwortet;
                // `stand` had to be read first, because trennen clears both flags.
                trennen();
                getrennt.emit(stand ? "Verbindung zum Server verloren." : "Server nicht erreichbar.");
                return false;
            }
            case NetEvent::Kind::RECEIVE:
                if (e.channel == Protokoll::KANAL_SCHNELL && _verloren()) break;
                if (verzoegerung_ms > 0) {
                    _rein.push_back({Clock::ms() + uint64_t(verzoegerung_ms / 2), std::move(e.data)});
                    break;
                }
                _verarbeiten(e.data);
                break;
            case NetEvent::Kind::ERROR:
                trennen();
                getrennt.emit("Netzwerkfehler.");
                return false;
        }
    }
    return _host != nullptr;
}

void Verbindung::_verarbeiten(const std::vector<uint8_t>& daten) {
    VariantArray m = Protokoll::dekodieren(daten);
    if (m.empty()) return;
    const std::string tag = m[0].as_string();
    if (tag == "s") {
        if (m.size() >= 2 && m[1].is_array() && !m[1].as_array().empty()) spiel_nachricht.emit(m[1].as_array());
        return;
    }
    if (tag == "raum") {
        raum_geaendert.emit(Protokoll::lies_raum(m));
        return;
    }
    if (m.size() < 2) return;
    if (tag == "pong") {
        double probe = double(int64_t(Clock::us()) - m[1].as_int()) / 1000.0;
        // The first sample is taken whole, later ones move the value by a quarter of the
        // difference: 40 ms with a new sample of 80 ms becomes 50 ms. The time sent is the
        // client's own, so the two clocks need not agree.
        ping_ms = ping_ms <= 0.0 ? probe : ping_ms + 0.25 * (probe - ping_ms);
    } else if (tag == "willkommen") {
        _beantwortet = true;
        eigene_id = m[1].as_int();
        verbunden.emit();
    } else if (tag == "fehler") {
        // A refusal is an answer too: a disconnect after it reads as a lost connection, not as an
        // unreachable server.
        _beantwortet = true;
        fehler.emit(Protokoll::text(m[1]));
    }
}
