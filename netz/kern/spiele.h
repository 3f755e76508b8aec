#pragma once
// The game types a room can run: key -> display name, seats and the two halves' factories. The
// list knows no game of its own: the game enters its types at start-up (netz/spielarten.h).
#include "netz/kern/spiel_client.h"
#include "netz/kern/spiel_server.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SpielTyp {
    std::string name;
    int max_spieler = 8;
    std::function<std::unique_ptr<SpielServer>()> server;
    std::function<std::unique_ptr<SpielClient>()> client;
};

class Spiele {
public:
    // In the order they were entered.
    static std::vector<std::pair<std::string, SpielTyp>>& LISTE();
    static const SpielTyp* finden(const std::string& key);
    // Fills in or replaces a type's entry.
    static void eintragen(const std::string& key, SpielTyp typ);
    // The keys joined by ", ".
    static std::string schluessel_liste();
};
