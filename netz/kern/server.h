#pragma once
// Root of the scene "netz/server": the dedicated online server. It owns the ENet host, the
// connections and the rooms; greets clients, opens and joins rooms by their four-symbol codes and
// forwards game messages to them. Runs until SIGINT or SIGTERM (exit code 0).
//
// Everything a peer sends is untrusted: malformed datagrams are dropped, requests are
// rate-limited per connection (and room requests per address, so codes cannot be guessed by
// brute force), a connection that does not greet in time is dropped, and every refusal is answered
// once with a short text. The limits and their reasons: netz/kern/grenzen.h.
#include "engine/core/variant.h"
#include "engine/net/net_host.h"
#include "engine/scene/node.h"
#include "netz/kern/grenzen.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Raum;

class Server : public Node {
public:
    static constexpr const char* SCENE = "netz/server";
    static constexpr const char* CODE_ZEICHEN = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    static constexpr int MAX_VERBINDUNGEN = Grenzen::VERBINDUNGEN;
    static constexpr int NAME_LAENGE = Grenzen::NAME_LAENGE;
    static constexpr double STATISTIK_ALLE = 10.0;
    // Frames per second: two a physics tick, so the flush and the clock follow the ticks closely.
    static constexpr int BILDRATE = 120;

    int port = 7777;

    Server();
    ~Server() override;

    void _ready() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

    static void register_scene();
    // Empties the caches the games fill for every race (filled in by the games above this layer);
    // called once the last room has closed.
    static inline std::function<void()> caches_leeren;

    void senden(int64_t id, const VariantArray& nachricht, bool zuverlaessig);
    void an_mehrere(const std::vector<int64_t>& ids, const VariantArray& nachricht, bool zuverlaessig);

    // Blanks trimmed, control characters dropped, at most NAME_LAENGE characters, else "Spieler <id>".
    static std::string name_saeubern(const std::string& name, int64_t id);
    size_t raum_anzahl() const { return _raeume.size(); }
    size_t verbindungen() const { return _verbindungen.size(); }

    // Counts a dropped message by its reason (a short word); the rooms' games count theirs here too.
    void ablehnen(const std::string& grund) { ++_abgelehnt[grund]; }
    // Counts a refused message and charges it to its sender: a connection that keeps sending what
    // is refused is read no more and then cut off (Grenzen::VERWEIGERT).
    void verweigern(int64_t id, const std::string& grund);
    // Whether room `raum` may start a race now: rooms racing at once are limited. When not, the
    // player `id` is told why.
    bool rennen_erlaubt(const Raum* raum, int64_t id);
    const std::map<std::string, uint64_t>& abgelehnt() const { return _abgelehnt; }

private:
    // Tokens refill continuously up to a burst; a request without a token is dropped unanswered.
    struct Eimer {
        double tokens = 0.0;
        uint64_t stand_ms = 0;
        bool nehmen(uint64_t now_ms, Grenzen::Rate rate);
        bool voll(uint64_t now_ms, Grenzen::Rate rate) const { return stand(now_ms, rate) >= rate.burst; }
        double stand(uint64_t now_ms, Grenzen::Rate rate) const;
    };
    struct Anschluss {
        NetPeer peer = nullptr;
        std::string name;
        std::string raum;
        bool hallo = false;
        bool abgelehnt = false;  // refused: nothing more is answered until it is gone
        bool abschneiden = false;  // refused too often: cut off once its message is done
        uint64_t seit_ms = 0;
        size_t antwort_bytes = 0;  // sent while not greeted or refused
        Eimer pings, hallos, anfragen, spiel, verweigert;
    };

    std::unique_ptr<NetHost> _host;
    bool _signale = false;
    int64_t _naechste_id = 1;
    std::map<int64_t, Anschluss> _verbindungen;  // ids grow, so this is connect order
    std::unordered_map<NetPeer, int64_t> _peers;
    std::map<std::string, Raum*> _raeume;
    std::unordered_map<uint32_t, Eimer> _adressen;  // room requests per remote address
    std::vector<uint8_t> _puffer;
    int _takte = 0;
    int64_t _bilder = 0;         // frames, for the memory given back after a room closed
    int64_t _raum_zu_bild = -1;  // the frame in which the last room closed, -1 none pending
    double _uhr = 0.0;
    uint64_t _bytes_ein = 0, _bytes_aus = 0;
    std::map<std::string, uint64_t> _abgelehnt;
    uint64_t _halboffen_gezaehlt = 0;

    void _neu(NetPeer peer);
    void _weg(NetPeer peer);
    void _abwerfen(int64_t id);
    void _empfangen(NetPeer peer, const std::vector<uint8_t>& daten);
    void _lesen(int64_t id, Anschluss& a, const std::vector<uint8_t>& daten);
    void _verweigern(Anschluss& a, uint64_t now_ms, const char* grund);
    int _raeume_von(uint32_t adresse, const std::string& ausser) const;
    void _hallo(int64_t id, Anschluss& a, const VariantArray& m);
    void _erstellen(int64_t id, const std::string& typ, const std::string& wunsch);
    void _beitreten(int64_t id, const std::string& code);
    void _verlassen(int64_t id);
    bool _anfrage_erlaubt(Anschluss& a, uint64_t now_ms);
    std::string _neuer_code() const;
    void _statistik();
    void _abgelehnt_zeile() const;
};
