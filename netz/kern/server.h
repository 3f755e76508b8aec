#pragma once
// Root of the scene "netz/server": the dedicated online server. It owns the ENet host, the
// connections and the rooms; greets clients, opens and joins rooms by their four-symbol codes and
// forwards game messages to them. Runs until SIGINT or SIGTERM (exit code 0).
//
// Everything a peer sends is untrusted: malformed datagrams are dropped, requests are
// rate-limited per connection (and room requests per address, so codes cannot be guessed by
// brute force), a connection that does not greet within HALLO_FRIST_MS is dropped, and every
// refusal is answered once with a short text.
#include "engine/core/variant.h"
#include "engine/net/net_host.h"
#include "engine/scene/node.h"

#include <cstdint>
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
    static constexpr int MAX_VERBINDUNGEN = 64;
    static constexpr int NAME_LAENGE = 16;
    static constexpr double STATISTIK_ALLE = 10.0;
    // A peer that stops acknowledging is dropped within these bounds.
    static constexpr uint32_t TIMEOUT_MIN_MS = 5000;
    static constexpr uint32_t TIMEOUT_MAX_MS = 10000;
    // A connection that has not greeted by then gives its slot back.
    static constexpr uint64_t HALLO_FRIST_MS = 3000;
    static constexpr int VERBINDUNGEN_JE_ADRESSE = 16;

    int port = 7777;

    Server();
    ~Server() override;

    void _ready() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

    static void register_scene();

    void senden(int64_t id, const VariantArray& nachricht, bool zuverlaessig);
    void an_mehrere(const std::vector<int64_t>& ids, const VariantArray& nachricht, bool zuverlaessig);

    // Blanks trimmed, control characters dropped, at most NAME_LAENGE characters, else "Spieler <id>".
    static std::string name_saeubern(const std::string& name, int64_t id);
    size_t raum_anzahl() const { return _raeume.size(); }
    size_t verbindungen() const { return _verbindungen.size(); }

private:
    // Tokens refill continuously up to a burst; a request without a token is dropped unanswered.
    struct Eimer {
        double tokens = 0.0;
        uint64_t stand_ms = 0;
        bool nehmen(uint64_t now_ms, double burst, double pro_sekunde);
        bool voll(uint64_t now_ms, double burst, double pro_sekunde) const;
    };
    struct Anschluss {
        NetPeer peer = nullptr;
        std::string name;
        std::string raum;
        bool hallo = false;
        bool abgelehnt = false;  // refused: nothing more is answered until it is gone
        uint64_t seit_ms = 0;
        Eimer pings, hallos, anfragen;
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
    double _uhr = 0.0;
    uint64_t _bytes_ein = 0, _bytes_aus = 0;

    void _neu(NetPeer peer);
    void _weg(NetPeer peer);
    void _abwerfen(int64_t id);
    void _empfangen(NetPeer peer, const std::vector<uint8_t>& daten);
    void _hallo(int64_t id, Anschluss& a, const VariantArray& m);
    void _erstellen(int64_t id, const std::string& typ, const std::string& wunsch);
    void _beitreten(int64_t id, const std::string& code);
    void _verlassen(int64_t id);
    bool _anfrage_erlaubt(Anschluss& a, uint64_t now_ms);
    std::string _neuer_code() const;
    void _statistik();
};
