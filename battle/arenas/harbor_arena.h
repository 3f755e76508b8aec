#pragma once
// The night harbour: a rectangular quay round a water basin that two piers cross. Only the queries
// the autopilots ask and the settings they need live here.
#include "battle/arenas/battle_arena.h"

class HarborArena : public BattleArena {
public:
    explicit HarborArena(std::string name = "HarborArena");

    double half_x = 60.0;
    double half_z = 44.0;
    Vec2 basin_half{18.0, 11.0};
    double basin_depth = 3.5;
    double pier_x = 9.0;
    double pier_width = 6.0;

    // Back towards the centre within 10 m of the quay's outer edge, each axis on its own.
    Vec3 edge_turn(const Vec3& position, const Vec3& forward) const override;
    // Inside the basin (plus a 1 m band) and not on a pier (counted 0.6 m narrower each side).
    bool is_hazard(const Vec3& point) const override;
};
