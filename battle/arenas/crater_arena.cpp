#include "battle/arenas/crater_arena.h"

#include <cmath>

CraterArena::CraterArena(std::string name) : BattleArena(std::move(name)) { radius = 68.0; }

bool CraterArena::_near_lava(const Vec3& p, double margin) const {
    const double half = lava_width / 2.0 + margin;
    const double s = _lava_start();
    return (std::abs(p.z) < half && std::abs(p.x) > s) || (std::abs(p.x) < half && std::abs(p.z) > s);
}

bool CraterArena::_on_bridge(const Vec3& p) const {
    const double half = lava_width / 2.0;
    return (std::abs(std::abs(p.x) - bridge_distance) < half && std::abs(p.z) < lava_width) ||
           (std::abs(std::abs(p.z) - bridge_distance) < half && std::abs(p.x) < lava_width);
}

bool CraterArena::is_hazard(const Vec3& point) const { return _near_lava(point, 0.0) && !_on_bridge(point); }

int CraterArena::_field(const Vec3& p) {
    const double bearing = fposmod(std::atan2(p.z, p.x), TAU);
    return int(std::floor(bearing / (PI / 2.0))) % 4;
}

Vec3 CraterArena::_diagonal(int field) {
    const double bearing = field * (PI / 2.0) + PI / 4.0;
    return Vec3(std::cos(bearing), 0.0, std::sin(bearing));
}

Vec3 CraterArena::route(const Vec3& from_point, const Vec3& to_point) const {
    const Vec3 from = flat(from_point), to = flat(to_point);
    const double ring = island_radius + RING_WIDTH / 2.0;
    const double from_r = length(from);
    if (_on_bridge(from) || from_r < island_radius + 1.0) return to;
    const int a = _field(from), b = _field(to);
    if (a == b || length(to) < island_radius + 1.0) return to;
    const int turn = int(posmod(b - a, 4));
    const int arm_field = turn == 3 ? a : a + 1;
    const double arm_bearing = arm_field * (PI / 2.0);
    const Vec3 arm(std::round(std::cos(arm_bearing)), 0.0, std::round(std::sin(arm_bearing)));
    if (turn != 2 && from_r > bridge_distance - 10.0) {
        const Vec3 across(-arm.z, 0.0, arm.x);
        const Vec3 centre = arm * bridge_distance;
        const double side = glm::dot(from, across) >= 0.0 ? 1.0 : -1.0;
        const double reach = lava_width / 2.0 + 1.0 + BRIDGE_RAMP + 4.0;
        const Vec3 entry = centre + across * side * reach;
        if (length(from - entry) < 5.0) return centre - across * side * reach;
        return entry;
    }
    if (from_r > ring + RING_WIDTH) return _diagonal(a) * ring;
    const Vec3 tip = arm * ring;
    if (length(from - tip) < 5.0) return _diagonal(int(posmod(turn == 3 ? a - 1 : a + 1, 4))) * ring;
    return tip;
}
