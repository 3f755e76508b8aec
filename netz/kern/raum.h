#pragma once
// One open room on the dedicated server: its members and seats, its host, and its game, which
// lives in an off-screen world of its own (own physics space, never drawn) so that bodies of
// different rooms never meet.
#include "engine/core/variant.h"
#include "engine/scene/node.h"

#include <cstdint>
#include <string>
#include <vector>

class Server;
class SpielServer;
class SubViewport;

class Raum : public Node {
public:
    struct Mitglied {
        int64_t id = 0;
        std::string name;
        int platz = 0;
    };

    explicit Raum(std::string name = "Raum") : Node(std::move(name)) {}

    std::string code;
    std::string spiel_typ;
    int max_spieler = 0;
    int64_t host_id = 0;

    // `server` may be null (the room then sends nothing). False for an unknown game type.
    bool einrichten(Server* server, const std::string& neuer_code, const std::string& typ);
    bool ist_voll() const { return int(_spieler.size()) >= max_spieler; }
    bool ist_mitglied(int64_t id) const;
    void dazu(int64_t id, const std::string& spielername);
    void weg(int64_t id);
    // The full "raum" message.
    VariantArray info() const;
    void nachricht(int64_t id, const VariantArray& daten);
    void senden(int64_t id, const VariantArray& daten, bool zuverlaessig);
    void an_alle(const VariantArray& daten, bool zuverlaessig);
    // Counts a room message the game dropped, by a short reason, in the server's refusal totals.
    void ablehnen(const std::string& grund);
    // The same, charged to its sender: one that keeps sending what is refused is cut off.
    void verweigern(int64_t id, const std::string& grund);
    // Whether the game may start a race now (the server limits rooms racing at once); when not,
    // player `id` is told why.
    bool rennen_erlaubt(int64_t id);

    // Members in join order.
    const std::vector<Mitglied>& spieler() const { return _spieler; }
    std::vector<int64_t> ids() const;
    SpielServer* spiel() const { return _spiel; }
    SubViewport* welt() const { return _welt; }

private:
    Server* _server = nullptr;
    SubViewport* _welt = nullptr;
    SpielServer* _spiel = nullptr;
    std::vector<Mitglied> _spieler;
};
