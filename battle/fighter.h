#pragma once
// One car of a battle: who drives it, its names and colour, its player view, and the score record
// the battle rules read and write.
#include "battle/battle_rules.h"
#include "engine/core/math.h"

#include <string>

class ArcadeCar;
class Balloons;
class BattleAi;
class ChaseCamera;
class Label;
class Minimap;
class Speedometer;
class SubViewport;

struct Fighter : FighterScore {
    bool is_ai = false;
    std::string display_name;  // "name  (vehicle)": the results table
    std::string short_name;    // the name alone: the name label and the winner title
    Color color{1.0f, 1.0f, 1.0f};
    ArcadeCar* car = nullptr;
    SubViewport* hud = nullptr;     // the player's view; null for AI
    ChaseCamera* camera = nullptr;  // null for AI
    Balloons* balloon_holder = nullptr;
    BattleAi* driver = nullptr;

    // The player's HUD labels (null for AI) and the flash that shows in "Message".
    Label* lap = nullptr;
    Label* place = nullptr;
    Label* time = nullptr;
    Label* team_line = nullptr;
    Label* message = nullptr;
    Speedometer* speedometer = nullptr;
    Minimap* minimap = nullptr;
    double message_left = 0.0;
};
