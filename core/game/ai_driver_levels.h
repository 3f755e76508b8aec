#pragma once
// The difficulty levels' game-wide constants and the choice of an AI opponent's vehicle.
// The race autopilot AiDriver derives from this, so these read as AiDriver::DIFFICULTY_NAMES etc.
#include "core/roster/vehicles.h"

#include <array>
#include <string>

class Rng;

class AiDriverLevels {
public:
    static const std::array<std::string, 3> DIFFICULTY_NAMES;
    static constexpr std::array<double, 3> RUBBER_UP = {0.04, 0.06, 0.05};
    static constexpr std::array<double, 3> RUBBER_DOWN = {0.0, 0.08, 0.0};
    static constexpr std::array<int, 3> MIN_VEHICLE_SPEED = {1, 2, 4};
    static constexpr std::array<int, 3> MAX_VEHICLE_SPEED = {3, 5, 5};

    // The name of a difficulty, clamped into 0..2.
    static const std::string& difficulty_name(int level);
    // A random open catalogue row whose speed stat lies in the level's band (level clamped to 0..2),
    // drawn from the caller's generator (a race's or a room's own).
    static const VehicleRow& pick_vehicle(int level, Rng& rng);
};
