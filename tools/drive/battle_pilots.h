#pragma once
// The arena autopilot on the players' cars of a battle, for runs that nobody steers.
#include "vehicle/battle_ai.h"

#include <memory>
#include <vector>

class BattleController;

std::vector<std::unique_ptr<BattleAi>> battle_pilots(BattleController& battle, int difficulty);
