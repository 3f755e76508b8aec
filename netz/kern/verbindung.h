#pragma once
// The player's side of the connection: resolves the server address, connects over ENet, greets
// the server, pings it and measures the ping time, sends room requests and game messages, and
// turns what arrives into signals. Can hold datagrams back and drop unreliable ones to simulate
// a poor network. Everything runs in the per-frame update on the main thread.
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/net/net_host.h"
#include "engine/scene/node.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

class Verbindung : public Node {
public:
    static constexpr double PING_ALLE = 0.5;

    explicit Verbindung(std::string name = "Verbindung") : Node(std::move(name)) {}
    ~Verbindung() override;

    int64_t eigene_id = 0;
    std::string spielername = "Spieler";
    double ping_ms = 0.0;
    int verzoegerung_ms = 0;
    double verlust_prozent = 0.0;

    Signal<> verbunden;
    Signal<const std::string&> getrennt;
    // The room info record ("code", "spiel", "spieler", "host", "max"); empty when in no room.
    Signal<const Dictionary&> raum_geaendert;
    Signal<const VariantArray&> spiel_nachricht;
    Signal<const std::string&> fehler;

    bool ist_verbunden() const { return _transport_steht && eigene_id != 0; }
    void verbinden(const std::string& adresse, int port, const std::string& name_wunsch);
    void trennen();
    void raum_erstellen(const std::string& spiel, const std::string& wunschcode = "");
    void raum_beitreten(const std::string& code);
    void raum_verlassen();
    void spiel_senden(const VariantArray& daten, bool zuverlaessig);

    // The frame's work; the tree calls it through _process.
    void aktualisieren(double delta);
    void _process(double delta) override { aktualisieren(delta); }

    // For tests of the server's guards: a message as it would go out, bypassing nothing else.
    void roh_senden(const VariantArray& nachricht, bool zuverlaessig) { _senden(nachricht, zuverlaessig); }

private:
    struct Ausgehend {
        uint64_t faellig_ms;
        uint8_t kanal;
        std::vector<uint8_t> daten;
        bool zuverlaessig;
    };
    struct Eingehend {
        uint64_t faellig_ms;
        std::vector<uint8_t> daten;
    };

    std::unique_ptr<NetHost> _host;
    NetPeer _peer = nullptr;
    bool _transport_steht = false;
    bool _beantwortet = false;  // "willkommen" or "fehler" came
    std::deque<Ausgehend> _raus;
    std::deque<Eingehend> _rein;
    double _ping_uhr = 0.0;
    std::mt19937 _zufall{std::random_device{}()};

    bool _verloren();
    void _senden(const VariantArray& nachricht, bool zuverlaessig);
    // False when the connection ended while polling.
    bool _abfragen();
    void _verarbeiten(const std::vector<uint8_t>& daten);
};
