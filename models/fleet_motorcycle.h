#pragma once
// The sports motorcycle: petrol-blue tank and tail, dark seat, finned engine, twin silencers,
// bronze shocks, and a fork assembly (legs, bars, grips, discs, calipers, headlamp cowl, front
// mudguard) that turns as one with the front wheel. Its rider wears racing leathers (a loaded suit
// mesh with lofted sleeves to the grips, boots on the pegs, gloves on the grips) and the title
// character's head under an open helmet with a raised visor. `apply_livery` dresses bike, helmet
// and leathers for a paint job. Model metres, +Y up, nose +Z, the rider's left +X.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <array>
#include <map>
#include <string>

class FleetMotorcycle {
public:
    static constexpr const char* SUIT_MODEL = "assets/vehicles/quimo/motorcycle_suit.glb";
    static constexpr const char* SUIT_NODE = "Rennkombi";
    static constexpr const char* FLAMES_ART = "assets/vehicles/quimo/motorcycle_flames.svg";
    static constexpr const char* LEATHERS_SHADER = "materials/motorcycle_leathers";
    static constexpr const char* VISOR_SHADER = "materials/motorcycle_visor";
    static Vec3 front_axle() { return Vec3(0, 0.36, 0.87); }
    static Vec3 rear_axle() { return Vec3(0, 0.38, -0.87); }
    static constexpr double FRONT_TIRE_WIDTH = 0.12;
    static constexpr double REAR_TIRE_WIDTH = 0.18;
    static Vec3 grip_offset() { return Vec3(0, 0.035, -0.15); }
    static constexpr const char* STRIPE_COLOR = "e9a54f";
    static constexpr const char* FLAME_STRIPE_COLOR = "ff9d35";
    static constexpr const char* GOLD_RIDER_COPPER = "ad5b37";
    static constexpr const char* GOLD_RIDER_SILVER = "bbc8d5";
    static const std::array<const char*, 5> LIVERY_MATERIALS;
    // Leathers per paint job: base, panel, armour.
    static const std::map<std::string, std::array<const char*, 3>> RIDER_COLORS;

    static void populate(Node3D* root);
    static void apply_livery(Node3D* root, const std::string& paint, const Color& primary, const Color& secondary);
};
