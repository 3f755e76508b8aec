/*
 * Turns a difficulty level into its display name or into a random opponent vehicle. Both clamp the
 * level first, so -1 acts as 0 and 7 as 2.
 */
#include "core/game/ai_driver_levels.h"

#include "core/game/unlocks.h"
#include "engine/core/rng.h"

#include <algorithm>
#include <vector>

const std::array<std::string, 3> AiDriverLevels::DIFFICULTY_NAMES = {"Leicht", "Mittel", "Schwer"};

const std::string& AiDriverLevels::difficulty_name(int level) {
    return DIFFICULTY_NAMES[size_t(std::clamp(level, 0, 2))];
}

const VehicleRow& AiDriverLevels::pick_vehicle(int level, Rng& rng) {
    size_t l = size_t(std::clamp(level, 0, 2));
    // The band limits are doubled to match the scale of row.speed: level 1 accepts 4 to 10, both
    // ends included.
    int lo = 2 * MIN_VEHICLE_SPEED[l], hi = 2 * MAX_VEHICLE_SPEED[l];
    std::vector<const VehicleRow*> candidates;
    for (const VehicleRow& row : Vehicles::LIST)
        if (row.speed >= lo && row.speed <= hi && Unlocks::vehicle_open(row)) candidates.push_back(&row);
    // Every band holds vehicles that need no unlocking, except under a hostile online state.
    if (candidates.empty()) return Vehicles::find("racecar");
    // The range includes its upper end, hence the last index; the list cannot be empty here.
    return *candidates[size_t(rng.randi_range(0, int64_t(candidates.size()) - 1))];
}
