#pragma once
// The server half of a game type: lives in its room's own world and is driven by the room
// through these hooks. The defaults do nothing.
#include "engine/core/variant.h"
#include "engine/scene/node_3d.h"

#include <cstdint>
#include <string>
#include <vector>

class Raum;

class SpielServer : public Node3D {
public:
    explicit SpielServer(std::string name = "Spiel") : Node3D(std::move(name)) {}

    // Set by the room before the game enters the tree.
    Raum* raum = nullptr;

    // A player joined on seat `platz` (the member is entered and the host set).
    virtual void spieler_dazu(int64_t id, int platz, const std::string& name) { (void)id, (void)platz, (void)name; }
    // A player left; while this runs the room's host may still be the leaving player.
    virtual void spieler_weg(int64_t id) { (void)id; }
    // Seats the game keeps for itself (bots); the room skips them.
    virtual std::vector<int> eigene_plaetze() const { return {}; }
    // Gives up one own seat when the room has none free, or returns a negative number.
    virtual int platz_raeumen() { return -1; }
    // The game runs a race (from its countdown to its result): the server limits how many rooms
    // do that at once.
    virtual bool faehrt() const { return false; }
    // A room message (non-empty array, tag first) from player `id`.
    virtual void nachricht(int64_t id, const VariantArray& daten) { (void)id, (void)daten; }
};
