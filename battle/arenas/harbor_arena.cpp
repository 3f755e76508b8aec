#include "battle/arenas/harbor_arena.h"

#include <cmath>

HarborArena::HarborArena(std::string name) : BattleArena(std::move(name)) {}

Vec3 HarborArena::edge_turn(const Vec3& p, const Vec3& forward) const {
    const double margin = 10.0;
    const double sx = p.x > 0.0 ? 1.0 : (p.x < 0.0 ? -1.0 : 0.0);
    const double sz = p.z > 0.0 ? 1.0 : (p.z < 0.0 ? -1.0 : 0.0);
    if ((std::abs(p.x) > half_x - margin && forward.x * sx > 0.2) ||
        (std::abs(p.z) > half_z - margin && forward.z * sz > 0.2))
        return Vec3(-p.x, 0.0, -p.z);
    return Vec3(0.0);
}

bool HarborArena::is_hazard(const Vec3& p) const {
    if (std::abs(p.x) > basin_half.x + 1.0 || std::abs(p.z) > basin_half.y + 1.0) return false;
    return std::abs(std::abs(p.x) - pier_x) > pier_width / 2.0 - 0.6;
}
