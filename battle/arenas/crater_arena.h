#pragma once
// The volcano crater: four lava streams run outward from a ground ring round the central island and
// cut the floor into four quarter fields; one stone bridge crosses each stream. Only the queries the
// autopilots ask and the settings they need live here.
#include "battle/arenas/battle_arena.h"

class CraterArena : public BattleArena {
public:
    static constexpr double RING_WIDTH = 10.0;
    static constexpr double BRIDGE_RAMP = 4.0;

    explicit CraterArena(std::string name = "CraterArena");

    double lava_width = 8.0;
    double bridge_distance = 38.0;
    double island_radius = 14.0;
    double island_height = 4.5;
    // Eruptions: seconds between them (from, to), rocks per eruption, warning before impact,
    // radius of an impact.
    Vec2 eruption_pause{12.0, 20.0};
    int eruption_rocks = 3;
    double warning_time = 1.5;
    double impact_radius = 4.5;

    // Bridge entries and waypoints on the ring, so that cars cross the streams only on the bridges.
    Vec3 route(const Vec3& from, const Vec3& to) const override;
    // Over a stream and not on its bridge.
    bool is_hazard(const Vec3& point) const override;

    // Where every stream begins, from the centre.
    double _lava_start() const { return island_radius + RING_WIDTH; }
    bool _near_lava(const Vec3& point, double margin) const;
    bool _on_bridge(const Vec3& point) const;
    // The quarter field of a point: 0 is +x/+z, 1 is -x/+z, 2 is -x/-z, 3 is +x/-z.
    static int _field(const Vec3& point);
    // The unit direction through the middle of a field.
    static Vec3 _diagonal(int field);
};
