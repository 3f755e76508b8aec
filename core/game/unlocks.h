#pragma once
// What the player has earned, derived on demand from the records file: open worlds, tuning places,
// pro parts, paint jobs and the four locked vehicles. In an online room the room's unlock state
// (`online`) answers every query instead.
#include "core/roster/vehicles.h"
#include "engine/core/variant.h"

#include <array>
#include <string>
#include <vector>

class Unlocks {
public:
    // Vehicles earned per world (the all-three-gold reward of worlds 1–3).
    static const std::array<std::string, 4> VEHICLE_SOON;

    // The online room's unlock state; empty offline.
    static Dictionary online;

    static bool world_open(int w);
    static int tuning_places();
    static bool profi_parts();
    static bool special_livery();  // paint job "sonder"
    static bool second_livery();   // paint job "zweite"
    static bool gold_livery();     // paint job "gold"
    static bool vehicle_open(const VehicleRow& row);

    static bool lockable(const VehicleRow& row);
    static std::string vehicle_hint(const VehicleRow& row);

    static std::vector<std::string> snapshot();
    static std::vector<std::string> new_since(const std::vector<std::string>& before);

    static Dictionary export_state();
    static Dictionary clean_state(const Variant& data);

    // "Welt %d: %s" for world index w.
    static std::string world_text(int w);

private:
    static bool _gold(int world, int difficulty);
    static bool _locks_off();
};
