#pragma once
// Root of every battle arena, and unchanged the round colosseum. The arena stands centred on the
// world origin. These are the questions the arena autopilot asks while it drives; the subclasses
// answer them for their own ground.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"
#include "vehicle/autopilot_queries.h"

#include <string>

class BattleArena : public Node3D, public ArenaQueries {
public:
    explicit BattleArena(std::string name = "BattleArena");

    // The arena's extent around the origin.
    double radius = 75.0;
    // The central platform.
    double platform_height = 3.0;
    double platform_radius = 14.0;

    // The next point to drive towards on the way from `from` to `to`; the colosseum has nothing to
    // drive round, so it is `to`.
    Vec3 route(const Vec3& from, const Vec3& to) const override;
    // A direction back towards the centre when a car near the edge heads outwards, else zero.
    Vec3 edge_turn(const Vec3& position, const Vec3& forward) const override;
    // Whether a car at this point would fall out; never in the colosseum.
    bool is_hazard(const Vec3& point) const override;
};
