#pragma once
// The player's half of a game type, hosted by the connect screen while the player is in a room.
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/scene/node_3d.h"
#include "netz/kern/optionen.h"

#include <cstdint>

class Verbindung;

class SpielClient : public Node3D {
public:
    explicit SpielClient(std::string name = "Spiel") : Node3D(std::move(name)) {}

    // The game asks to leave the room.
    Signal<> verlassen_gewuenscht;

    // Set by the connect screen before the game enters the tree.
    Verbindung* verbindung = nullptr;
    int64_t eigene_id = 0;
    Optionen optionen;

    // The room info record: "code", "spiel", "spieler", "host", "max".
    virtual void raum_geaendert(const Dictionary& info) { (void)info; }
    // A room message (non-empty array, tag first) from the server.
    virtual void nachricht(const VariantArray& daten) { (void)daten; }
};
