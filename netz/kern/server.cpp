/*
 * Runs the online server: _ready opens the port, each physics tick reads network events and each
 * frame flushes what was queued. A datagram goes through _empfangen to _lesen, which checks limits
 * and greeting before it acts on the tag. _verbindungen, _peers and _raeume are the shared tables:
 * a connection is entered in the first two together, and its raum is empty or a key of the third.
 * Answers leave through senden and an_mehrere. Refusals are counted, and some are charged to the
 * sender until it is cut off.
 */
#include "netz/kern/server.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/net/wire_codec.h"
#include "engine/render/gltf_scene_loader.h"
#include "engine/scene/main_loop.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "netz/kern/optionen.h"
#include "netz/kern/protokoll.h"
#include "netz/kern/raum.h"
#include "netz/kern/spiel_server.h"
#include "netz/kern/spiele.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <random>

namespace {

struct sigaction vorher_int, vorher_term;

void beim_signal(int) { MainLoop::quit_from_signal_handler(0); }

// Cuts after `n` characters without splitting a UTF-8 sequence.
std::string kurz(const std::string& s, size_t n) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. "für" with n = 2: f and
    // the first byte of ü count, r would be the third, so the cut falls at byte 3 and leaves "fü".
    size_t zeichen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((uint8_t(s[i]) & 0xC0) != 0x80) {
            if (zeichen == n) return s.substr(0, i);
            ++zeichen;
        }
    }
    return s;
}

// Turns UTF-8 into code points. The lead byte gives the length and the top bits, each further byte
// adds six: C3 BC becomes 3 << 6 | 3C = FC, the ü. A sequence broken off at the end uses the bytes
// that are there.
std::u32string als_zeichen(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::string als_utf8(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// `f` must be the server's own text with exactly one %s. `a` goes in as an argument, so percent
// signs in it stay plain text. The result is cut at 511 bytes.
std::string format(const char* f, const std::string& a) {
    char buf[512];
    std::snprintf(buf, sizeof(buf), f, a.c_str());
    return buf;
}

}  // namespace

// A token bucket without a timer: the refill is worked out from the time since the last call. With
// a burst of 5 and 2 a second, an empty bucket asked 500 ms later has 1 token and grants it.
// `now_ms` must not run backwards, as the difference is unsigned.
bool Server::Eimer::nehmen(uint64_t now_ms, Grenzen::Rate rate) {
    if (stand_ms == 0) tokens = rate.burst;
    else tokens = std::min(rate.burst, tokens + double(now_ms - stand_ms) / 1000.0 * rate.pro_sekunde);
    // A stand_ms of 0 means never used and therefore full, so a clock reading of 0 is stored as 1.
    stand_ms = now_ms ? now_ms : 1;
    if (tokens < 1.0) return false;
    tokens -= 1.0;
    return true;
}

double Server::Eimer::stand(uint64_t now_ms, Grenzen::Rate rate) const {
    if (stand_ms == 0) return rate.burst;
    return std::min(rate.burst, tokens + double(now_ms - stand_ms) / 1000.0 * rate.pro_sekunde);
}

Server::Server() : Node("Server") {}

Server::~Server() {
    _abgelehnt_zeile();
    // The rooms' games may still send while they go; the tables they reach must outlive them.
    _raeume.clear();
    while (get_child_count() > 0) remove_child(get_child(get_child_count() - 1));
    // Set once _ready has installed its handlers; after a failed start vorher_int and vorher_term
    // hold nothing to restore.
    if (_signale) {
        sigaction(SIGINT, &vorher_int, nullptr);
        sigaction(SIGTERM, &vorher_term, nullptr);
    }
}

void Server::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::make_unique<Server>(); });
}

// Each failure here asks the tree to quit with code 1 and returns with _host still null, which
// _process and _physics_process check before they touch the network.
void Server::_ready() {
    // A track's build passes through large buffers (images, vertex lists) that are gone once the
    // race runs. Kept out of the heap, they go back to the system when freed; otherwise the
    // allocator raises its threshold after the first and every room keeps its build's peak. From
    // 64 KB up: the middling vertex lists a built track lets go on the server are among them
    // (south sea room while racing, two runs each: 25-28 MB at 256 KB, 22-23 MB at 64 KB).
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    // Tracks are built on a helper thread: in an arena of its own, a closed room's world would
    // leave that arena's scattered pages behind for good. One heap is trimmed as a whole.
    mallopt(M_ARENA_MAX, 1);
    Optionen optionen = Optionen::lesen();
    if (optionen.has("port")) {
        std::optional<int64_t> wert = optionen.ganzzahl("port");
        // A guessed port would leave clients knocking on the wrong door.
        if (!wert) {
            if (optionen.werte().get("port", Variant()).is_bool())
                log_error("Server: --port braucht einen Wert: eine ganze Zahl von 1 bis 65535");
            else
                log_error("Server: ungültiger Port \"%s\": erlaubt ist eine ganze Zahl von 1 bis 65535",
                          optionen.get_text("port", "").c_str());
            get_tree()->quit(1);
            return;
        }
        if (*wert < 1 || *wert > 65535) {
            log_error("Server: UDP-Port %lld lässt sich nicht öffnen (erlaubt sind 1 bis 65535)", (long long)*wert);
            get_tree()->quit(1);
            return;
        }
        port = int(*wert);
    }
    set_physics_process_priority(-100);
    get_tree()->set_max_fps(BILDRATE);
    NetLimits grenzen;
    grenzen.max_packet = Grenzen::DATAGRAMM_BYTES;
    grenzen.max_waiting = Grenzen::WARTEND_BYTES;
    grenzen.peers_per_address = Grenzen::VERBINDUNGEN_JE_ADRESSE;
    grenzen.receive_buffer = Grenzen::EMPFANGSPUFFER_BYTES;
    grenzen.half_open = Grenzen::HALBOFFEN;
    grenzen.half_open_per_address = Grenzen::HALBOFFEN_JE_ADRESSE;
    grenzen.half_open_grace_ms = Grenzen::HALBOFFEN_GNADE_MS;
    grenzen.half_open_ms = Grenzen::HALBOFFEN_MS;
    int fehler = 0;
    // More ENet slots than connections, so that half-open peers never fill the table.
    _host = NetHost::server(port, Grenzen::ENET_PLAETZE, Protokoll::KANAELE, fehler, grenzen);
    if (!_host) {
        if (fehler == EADDRINUSE)
            log_error("Server: UDP-Port %d lässt sich nicht öffnen (Fehler %d). Läuft schon ein Server?", port, fehler);
        else
            log_error("Server: UDP-Port %d lässt sich nicht öffnen (Fehler %d: %s)", port, fehler,
                      fehler > 0 ? std::strerror(fehler) : "ENet");
        get_tree()->quit(1);
        return;
    }
    struct sigaction neu {};
    neu.sa_handler = beim_signal;
    sigemptyset(&neu.sa_mask);
    sigaction(SIGINT, &neu, &vorher_int);
    sigaction(SIGTERM, &neu, &vorher_term);
    _signale = true;
    log_info("Server läuft: UDP-Port %d, Protokoll %d, Spiele: %s", port, Protokoll::VERSION,
             Spiele::schluessel_liste().c_str());
    // Linux reports twice what it grants, so half of it is what was asked for.
    const size_t puffer = _host->receive_buffer() / 2;
    if (puffer < Grenzen::EMPFANGSPUFFER_BYTES)
        log_info("Server: Empfangspuffer %zu kB statt %zu kB (das System erlaubt nicht mehr: net.core.rmem_max)",
                 puffer / 1024, Grenzen::EMPFANGSPUFFER_BYTES / 1024);
    std::fflush(stdout);
}

void Server::_physics_process(double) {
    if (!_host) return;
    NetEvent e;
    // The deadline is fixed once per tick and not renewed per event, so however many events are
    // waiting, they share one time budget.
    const uint64_t lesen_bis = Clock::us() + Grenzen::LESEN_US;
    while (_host->poll(e, lesen_bis)) {
        switch (e.kind) {
            case NetEvent::Kind::CONNECT: _neu(e.peer); break;
            case NetEvent::Kind::DISCONNECT: _weg(e.peer); break;
            case NetEvent::Kind::RECEIVE: _empfangen(e.peer, e.data); break;
            case NetEvent::Kind::ERROR: log_error("Server: ENet-Fehler"); goto fertig;
        }
    }
fertig:
    // half_open_dropped is a running total, so only its growth is booked: 7 now with 5 counted
    // before adds 2.
    if (uint64_t halboffen = _host->half_open_dropped(); halboffen > _halboffen_gezaehlt) {
        _abgelehnt["halboffen"] += halboffen - _halboffen_gezaehlt;
        _halboffen_gezaehlt = halboffen;
    }
    // Slots held by peers that never greeted go back to the pool.
    uint64_t now = Clock::ms();
    // Collected first, because _abwerfen erases from _verbindungen and would invalidate the loop's
    // iterator.
    std::vector<int64_t> stumm;
    for (const auto& [id, a] : _verbindungen)
        if (!a.hallo && now - a.seit_ms > Grenzen::HALLO_FRIST_MS) stumm.push_back(id);
    for (int64_t id : stumm) {
        ablehnen("stumm");
        _abwerfen(id);
    }
    ++_takte;
}

void Server::_process(double delta) {
    if (!_host) return;
    ++_bilder;
    _host->flush();
    _uhr += delta;
    if (_uhr >= STATISTIK_ALLE) {
        _statistik();
        // What the rooms freed meanwhile (snapshots, effects, a car rebuilt) lies scattered among
        // pages still in use; only a trim hands those back, and one every window costs little.
        malloc_trim(0);
    }
    // A closed room's world went at the end of the last frame: its freed pages go back to the
    // system, or the allocator keeps a whole race's worth of them for good.
    if (_raum_zu_bild >= 0 && _bilder > _raum_zu_bild + 1) {
        // A room closed while _bilder is 100 is passed over at frame 101 and handled at 102.
        // Another room closing in between moves the mark, so one trim serves both.
        _raum_zu_bild = -1;
        // With no room left nobody holds the kit models: the next race loads what it needs.
        if (_raeume.empty()) {
            GltfSceneLoader::clear_cache();
            if (caches_leeren) caches_leeren();
        }
        malloc_trim(0);
    }
}

void Server::_statistik() {
    uint64_t ein = _host->bytes_received(), aus = _host->bytes_sent();
    log_info("STAT Server: %d Räume, %d Verbindungen, %.1f Physik-Takte/s, %.1f kB/s ein, %.1f kB/s aus",
             int(_raeume.size()), int(_verbindungen.size()), double(_takte) / _uhr,
             double(ein - _bytes_ein) / 1000.0 / _uhr, double(aus - _bytes_aus) / 1000.0 / _uhr);
    std::fflush(stdout);
    _abgelehnt_zeile();
    _bytes_ein = ein;
    _bytes_aus = aus;
    _uhr = 0.0;
    _takte = 0;
    uint64_t now = Clock::ms();
    // A bucket refilled to its burst behaves like one not yet created, so erasing it forgets
    // nothing and keeps the table from growing with every address seen.
    for (auto it = _adressen.begin(); it != _adressen.end();)
        it = it->second.voll(now, Grenzen::ADRESSE) ? _adressen.erase(it) : std::next(it);
}

// Totals since the start, so that the last line tells the whole run.
void Server::_abgelehnt_zeile() const {
    if (_abgelehnt.empty()) return;
    std::string zeile;
    for (const auto& [grund, n] : _abgelehnt) zeile += (zeile.empty() ? "" : ", ") + grund + " " + std::to_string(n);
    log_info("STAT Abgelehnt: %s", zeile.c_str());
    std::fflush(stdout);
}

void Server::_neu(NetPeer peer) {
    // ENet has slots to spare for half-open peers; the connections themselves stay bounded.
    if (_verbindungen.size() >= size_t(MAX_VERBINDUNGEN)) {
        ablehnen("voll");
        NetHost::disconnect_now(peer);
        return;
    }
    // Ids count up from 1 and are not reused, so a stale id finds no one, and 0 is free to mean
    // "no host" in Raum.
    int64_t id = _naechste_id++;
    Anschluss a;
    a.peer = peer;
    a.name = "Spieler " + std::to_string(id);
    a.seit_ms = Clock::ms();
    _verbindungen[id] = a;
    _peers[peer] = id;
    NetHost::set_timeouts(peer, Grenzen::TIMEOUT_MIN_MS, Grenzen::TIMEOUT_MAX_MS);
    log_info("Verbunden: #%lld von %s", (long long)id, NetHost::address_text(peer).c_str());
    std::fflush(stdout);
}

void Server::_weg(NetPeer peer) {
    auto p = _peers.find(peer);
    if (p == _peers.end()) return;
    int64_t id = p->second;
    // The room goes first: _verlassen reads the room code from the entry that is erased below.
    _verlassen(id);
    auto it = _verbindungen.find(id);
    if (it != _verbindungen.end()) {
        log_info("Getrennt: #%lld (%s)", (long long)id, it->second.name.c_str());
        _verbindungen.erase(it);
    }
    _peers.erase(p);
    std::fflush(stdout);
}

// Clears the tables first, then closes the peer; a disconnect event that still comes finds no
// entry and is ignored. `peer` is copied because _weg erases its source.
void Server::_abwerfen(int64_t id) {
    auto it = _verbindungen.find(id);
    if (it == _verbindungen.end()) return;
    NetPeer peer = it->second.peer;
    _weg(peer);
    NetHost::disconnect_now(peer);
}

// The order matters: a request stopped by the connection's own bucket takes nothing from the one
// its address shares with other connections.
bool Server::_anfrage_erlaubt(Anschluss& a, uint64_t now) {
    if (!a.anfragen.nehmen(now, Grenzen::ANFRAGE)) {
        _verweigern(a, now, "anfrage_rate");
        return false;
    }
    if (!_adressen[NetHost::address_ipv4(a.peer)].nehmen(now, Grenzen::ADRESSE)) {
        _verweigern(a, now, "adresse_rate");
        return false;
    }
    return true;
}

void Server::_empfangen(NetPeer peer, const std::vector<uint8_t>& daten) {
    auto p = _peers.find(peer);
    if (p == _peers.end()) return;
    const int64_t id = p->second;
    _lesen(id, _verbindungen[id], daten);
    // Cutting off waits until _lesen has returned, because _lesen and what it calls hold a
    // reference to the entry that _abwerfen erases.
    auto it = _verbindungen.find(id);
    if (it == _verbindungen.end() || !it->second.abschneiden) return;
    ablehnen("abgeschnitten");
    log_info("Abgeschnitten: #%lld (%s) von %s, zu viel Abgelehntes", (long long)id, it->second.name.c_str(),
             NetHost::address_text(it->second.peer).c_str());
    _abwerfen(id);
}

void Server::verweigern(int64_t id, const std::string& grund) {
    auto it = _verbindungen.find(id);
    if (it == _verbindungen.end()) ablehnen(grund);
    else _verweigern(it->second, Clock::ms(), grund.c_str());
}

// Each refusal takes a token, and the first that finds none marks the connection. With a burst of
// 10, the eleventh refusal in quick succession does it. _empfangen then acts on the mark.
void Server::_verweigern(Anschluss& a, uint64_t now, const char* grund) {
    ablehnen(grund);
    if (!a.verweigert.nehmen(now, Grenzen::VERWEIGERT)) a.abschneiden = true;
}

void Server::_lesen(int64_t id, Anschluss& a, const std::vector<uint8_t>& daten) {
    const uint64_t now = Clock::ms();
    if (a.abgelehnt) {
        _verweigern(a, now, "nach_abweisung");
        return;
    }
    // Half its allowance refused: what it sends now is dropped unread, so the server's time goes
    // to the connections that send what they should.
    if (a.verweigert.stand(now, Grenzen::VERWEIGERT) < Grenzen::VERWEIGERT.burst / 2) {
        // Going unread costs a token as well. With a burst of 100, reading stops below 50: a
        // sender that pauses refills and is read again, one that goes on faster than the refill is
        // cut off.
        _verweigern(a, now, "ungelesen");
        return;
    }
    VariantArray m = Protokoll::dekodieren(daten);
    if (m.empty()) {
        _verweigern(a, now, "unlesbar");
        return;
    }
    const std::string tag = m[0].as_string();
    if (tag == "ping") {
        // Only a time stamp comes back: an answer never grows with what a stranger sent.
        if (m.size() < 2) _verweigern(a, now, "kurz");
        else if (!m[1].is_int()) _verweigern(a, now, "ping_stempel");
        else if (!a.pings.nehmen(now, Grenzen::PING)) _verweigern(a, now, "ping_rate");
        else senden(id, VariantArray{"pong", m[1]}, false);
        return;
    }
    if (tag == "hallo") {
        if (a.hallos.nehmen(now, Grenzen::HALLO)) _hallo(id, a, m);
        else _verweigern(a, now, "hallo_rate");
        return;
    }
    if (!a.hallo) {
        _verweigern(a, now, "vor_hallo");
        return;
    }
    if (tag == "erstellen") {
        if (_anfrage_erlaubt(a, now))
            _erstellen(id, Protokoll::text(Protokoll::feld(m, 1)), Protokoll::text(Protokoll::feld(m, 2)));
    } else if (tag == "beitreten") {
        if (_anfrage_erlaubt(a, now)) _beitreten(id, Protokoll::code_saeubern(Protokoll::text(Protokoll::feld(m, 1))));
    } else if (tag == "verlassen") {
        _verlassen(id);
        senden(id, VariantArray{"raum"}, true);
    } else if (tag == "s") {
        // Someone in no room has an empty a.raum, which matches no four-symbol code. The token is
        // taken last, once the form is right, so the game gets a non-empty array.
        auto r = _raeume.find(a.raum);
        if (r == _raeume.end()) _verweigern(a, now, "ohne_raum");
        else if (m.size() < 2 || !m[1].is_array() || m[1].as_array().empty()) _verweigern(a, now, "kurz");
        else if (!a.spiel.nehmen(now, Grenzen::SPIEL)) _verweigern(a, now, "spiel_rate");
        else r->second->nachricht(id, m[1].as_array());
    } else {
        _verweigern(a, now, "unbekannt");
    }
}

// A malformed greeting yields no value and is answered like a wrong version. A greeted client may
// greet again to change its name, but the room it is in keeps the name it joined with.
void Server::_hallo(int64_t id, Anschluss& a, const VariantArray& m) {
    std::optional<Protokoll::Hallo> h = Protokoll::lies_hallo(m);
    bool passt = h && h->version == Protokoll::VERSION && h->spielversion == Protokoll::spielversion();
    if (!passt) {
        ablehnen("version");
        senden(id, VariantArray{"fehler", format("Dein Spiel ist nicht auf dem Stand des Servers (Server: Version %s). "
                                                 "Bitte das Spiel aktualisieren.",
                                                 Protokoll::spielversion())},
               true);
        a.abgelehnt = true;
        // Later and not now, so that the reason queued above can still get out.
        NetHost::disconnect_later(a.peer);
        return;
    }
    a.name = name_saeubern(h->name, id);
    // Has to be set before the answer goes out, because senden counts what ungreeted peers get
    // against a cap.
    a.hallo = true;
    senden(id, VariantArray{"willkommen", id, int64_t(Protokoll::VERSION)}, true);
}

std::string Server::name_saeubern(const std::string& name, int64_t id) {
    // Works on code points, so the limit counts characters and not bytes. Blanks and control
    // characters go at both ends, inside only control characters do: " Jo B " with a tab after the
    // J becomes "Jo B".
    std::u32string z = als_zeichen(name);
    size_t a = 0, b = z.size();
    while (a < b && z[a] <= 32) ++a;
    while (b > a && z[b - 1] <= 32) --b;
    std::u32string out;
    for (size_t i = a; i < b && out.size() < size_t(Grenzen::NAME_LAENGE); ++i)
        if (z[i] >= 32 && z[i] != 127) out.push_back(z[i]);
    if (out.empty()) return "Spieler " + std::to_string(id);
    return als_utf8(out);
}

std::string Server::_neuer_code() const {
    static std::mt19937 zufall{std::random_device{}()};
    // Both ends are included, so 0 to 31 covers the 32 symbols of CODE_ZEICHEN; a change there
    // must be made here too. Four symbols give 32^4 = 1,048,576 codes, and one in use is drawn
    // again.
    std::uniform_int_distribution<int> zeichen(0, 31);
    std::string code;
    do {
        code.clear();
        for (int i = 0; i < 4; ++i) code.push_back(CODE_ZEICHEN[zeichen(zufall)]);
    } while (_raeume.count(code));
    return code;
}

// A room counts for the address of its present host, so it moves to another address when the host
// role does. `ausser` leaves out the room about to be left.
int Server::_raeume_von(uint32_t adresse, const std::string& ausser) const {
    int n = 0;
    for (const auto& [code, raum] : _raeume) {
        auto host = _verbindungen.find(raum->host_id);
        n += code != ausser && host != _verbindungen.end() && NetHost::address_ipv4(host->second.peer) == adresse;
    }
    return n;
}

bool Server::rennen_erlaubt(const Raum* raum, int64_t id) {
    // Only other rooms count, so a room does not block its own restart. With a limit of 3, two
    // others racing allow the start and three refuse it. The refusal is counted but not charged to
    // the player.
    int fahren = 0;
    for (const auto& [code, r] : _raeume) fahren += r != raum && r->spiel() && r->spiel()->faehrt();
    if (fahren < Grenzen::RENNEN_GLEICHZEITIG) return true;
    ablehnen("rennen_voll");
    char text[200];
    std::snprintf(text, sizeof(text), "Der Server ist ausgelastet: %d Räume fahren gerade. Bitte gleich noch einmal starten.",
                  fahren);
    senden(id, VariantArray{"fehler", std::string(text)}, true);
    return false;
}

// What can refuse the request comes before _verlassen, so a refused player stays in the current
// room.
void Server::_erstellen(int64_t id, const std::string& typ, const std::string& wunsch) {
    if (!Spiele::finden(typ)) {
        senden(id, VariantArray{"fehler", format("Dieses Spiel kennt der Server nicht: %s", kurz(typ, Grenzen::ECHO_LAENGE))}, true);
        return;
    }
    // Every room costs a world and its bots; one address opens only a few (its own room, which the
    // request leaves, does not count).
    const Anschluss& a = _verbindungen[id];
    if (_raeume_von(NetHost::address_ipv4(a.peer), a.raum) >= Grenzen::RAEUME_JE_ADRESSE) {
        ablehnen("raeume_adresse");
        char text[200];
        std::snprintf(text, sizeof(text), "Von deiner Adresse aus sind schon %d Räume offen. Mehr erlaubt der Server nicht.",
                      Grenzen::RAEUME_JE_ADRESSE);
        senden(id, VariantArray{"fehler", std::string(text)}, true);
        return;
    }
    _verlassen(id);
    // Looked at after _verlassen, so the code of a room that closed because its last member left
    // can be used again at once.
    std::string code = Protokoll::code_saeubern(wunsch);
    // A wish that is taken, of the wrong length or with other symbols is replaced by a drawn code,
    // not refused. `c &&` is needed because strchr also finds the terminating zero.
    bool gut = code.size() == 4 && !_raeume.count(code) &&
               std::all_of(code.begin(), code.end(), [](char c) { return c && std::strchr(CODE_ZEICHEN, c); });
    if (!gut) code = _neuer_code();
    auto raum = std::make_unique<Raum>("Raum_" + code);
    Raum* r = add_child(std::move(raum));
    // The type was already found above, so the result is not checked. The entry in _raeume must
    // exist before _beitreten, which looks the room up by its code.
    r->einrichten(this, code, typ);
    _raeume[code] = r;
    log_info("Raum %s erstellt (%s) von #%lld", code.c_str(), typ.c_str(), (long long)id);
    _beitreten(id, code);
}

void Server::_beitreten(int64_t id, const std::string& code) {
    auto r = _raeume.find(code);
    if (r == _raeume.end()) {
        senden(id, VariantArray{"fehler", format("Raum %s gibt es nicht.", kurz(code, Grenzen::ECHO_LAENGE))}, true);
        return;
    }
    Anschluss& a = _verbindungen[id];
    // Joining the room one is in changes nothing. The check for a full room comes before
    // _verlassen, so a failed join keeps the old room. ist_voll counts members only; if the game
    // holds the last seats, Raum::dazu asks it to clear one.
    if (a.raum == code) return;
    Raum* raum = r->second;
    if (raum->ist_voll()) {
        senden(id, VariantArray{"fehler", format("Raum %s ist voll.", code)}, true);
        return;
    }
    _verlassen(id);
    a.raum = code;
    raum->dazu(id, a.name);
    log_info("#%lld (%s) ist in Raum %s (%d/%d)", (long long)id, a.name.c_str(), code.c_str(),
             int(raum->spieler().size()), raum->max_spieler);
    std::fflush(stdout);
    an_mehrere(raum->ids(), raum->info(), true);
}

// Shared by leaving, changing rooms and disconnecting. The code is copied and cleared before the
// room is touched, so a second call for the same id ends at the check.
void Server::_verlassen(int64_t id) {
    auto it = _verbindungen.find(id);
    if (it == _verbindungen.end() || it->second.raum.empty()) return;
    std::string code = it->second.raum;
    it->second.raum.clear();
    auto r = _raeume.find(code);
    if (r == _raeume.end()) return;
    Raum* raum = r->second;
    raum->weg(id);
    if (raum->spieler().empty()) {
        // Out of the table first, so that no further message finds the room while queue_free still
        // leaves it alive. The tree owns the node; _raeume holds a bare pointer.
        _raeume.erase(r);
        raum->queue_free();
        _raum_zu_bild = _bilder;
        log_info("Raum %s geschlossen", code.c_str());
        std::fflush(stdout);
    } else {
        an_mehrere(raum->ids(), raum->info(), true);
    }
}

void Server::senden(int64_t id, const VariantArray& nachricht, bool zuverlaessig) {
    auto it = _verbindungen.find(id);
    if (it == _verbindungen.end() || !_host) return;
    if (!Protokoll::kodieren(nachricht, _puffer)) {
        log_warn("Server: Nachricht \"%s\" lässt sich nicht senden", Protokoll::text(Protokoll::feld(nachricht, 0)).c_str());
        return;
    }
    Anschluss& a = it->second;
    // A peer that has not greeted, or was refused, may be a forged sender: what it gets is capped.
    if (!a.hallo || a.abgelehnt) {
        // A message that would pass the cap is dropped whole and not added: with a cap of 1000 and
        // 900 sent, 150 bytes are dropped, while 80 after that still go.
        if (a.antwort_bytes + _puffer.size() > Grenzen::UNBEGRUESST_BYTES) {
            ablehnen("antwort_grenze");
            return;
        }
        a.antwort_bytes += _puffer.size();
    }
    _host->send(it->second.peer, uint8_t(zuverlaessig ? Protokoll::KANAL_ZUVERLAESSIG : Protokoll::KANAL_SCHNELL),
                _puffer.data(), _puffer.size(), zuverlaessig);
}

// Encodes once and sends the same bytes to each id that still has a connection. The cap for
// ungreeted peers is not applied: the ids passed here are room members, and joining needs the
// greeting.
void Server::an_mehrere(const std::vector<int64_t>& ids, const VariantArray& nachricht, bool zuverlaessig) {
    if (!_host) return;
    if (!Protokoll::kodieren(nachricht, _puffer)) {
        log_warn("Server: Nachricht \"%s\" lässt sich nicht senden", Protokoll::text(Protokoll::feld(nachricht, 0)).c_str());
        return;
    }
    for (int64_t id : ids) {
        auto it = _verbindungen.find(id);
        if (it == _verbindungen.end()) continue;
        _host->send(it->second.peer, uint8_t(zuverlaessig ? Protokoll::KANAL_ZUVERLAESSIG : Protokoll::KANAL_SCHNELL),
                    _puffer.data(), _puffer.size(), zuverlaessig);
    }
}
