#pragma once
// One car of a battle: who drives it, its names, colour and player view (the Entrant part), its
// camera and HUD widgets (the PlayerView part; empty for AI, "LapTimes" holds the team line), and
// the score record the battle rules read and write (the FighterScore part).
#include "battle/battle_rules.h"
#include "mode/entrant.h"
#include "mode/player_view.h"

class Balloons;
class BattleAi;

struct Fighter : Entrant, FighterScore, PlayerView {
    Balloons* balloon_holder = nullptr;
    BattleAi* driver = nullptr;
};
