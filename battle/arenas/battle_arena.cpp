#include "battle/arenas/battle_arena.h"

BattleArena::BattleArena(std::string name) : Node3D(std::move(name)) {}

Vec3 BattleArena::route(const Vec3&, const Vec3& to) const { return to; }

Vec3 BattleArena::edge_turn(const Vec3& position, const Vec3& forward) const {
    const Vec3 f = flat(position);
    const double distance = length(f);
    if (distance > radius - 14.0 && glm::dot(forward, f / distance) > 0.2) return -f;
    return Vec3(0.0);
}

bool BattleArena::is_hazard(const Vec3&) const { return false; }
