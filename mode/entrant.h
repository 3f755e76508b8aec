#pragma once
// What the race and the battle both know of each driver: who drives, the names the HUD and the
// results show, the colour of its minimap dot, its car and, for a player, the view holding the HUD.
#include "engine/core/math.h"

#include <string>

class ArcadeCar;
class SubViewport;

struct Entrant {
    bool is_ai = false;
    std::string display_name;  // "name  (vehicle)": the results table
    std::string short_name;    // the driver's name alone: name label, messages, records, titles
    Color color{1.0f, 1.0f, 1.0f};
    ArcadeCar* car = nullptr;
    SubViewport* hud = nullptr;  // the player's view; null for AI
};
