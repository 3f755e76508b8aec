#pragma once
// What the autopilots ask of the ground they drive on. The track, the arenas and the road
// crossings answer these from their own folders, so the car's layer never names them.
#include "engine/core/math.h"

// The course of a race track: its centre line and the stretches that need full throttle.
class CourseQueries {
public:
    virtual ~CourseQueries() = default;
    // The lap length along the centre line (0 without a usable line).
    virtual double length() const = 0;
    // The pose at `offset` facing along `direction` (+1 the line's own, -1 reverse); `side` moves
    // the origin to the driver's right.
    virtual Transform3D transform_at(double offset, double direction = 1.0, double side = 0.0) const = 0;
    // Offset of the centre-line point closest to a world position (0 without a line).
    virtual double closest_offset(const Vec3& world) const = 0;
    // Whether a lava pit's centre lies less than `before` metres ahead or `after` behind.
    virtual bool near_lava(double offset, double direction, double before, double after) const = 0;
    // Half the paved road's width at `offset`: how far from the centre line a car still has road
    // under it.
    virtual double road_half_width(double offset) const = 0;
};

// The floor of a battle arena.
class ArenaQueries {
public:
    virtual ~ArenaQueries() = default;
    // The next point to drive towards on the way from `from` to `to`.
    virtual Vec3 route(const Vec3& from, const Vec3& to) const = 0;
    // A direction back towards the centre when a car near the edge heads outwards, else zero.
    virtual Vec3 edge_turn(const Vec3& position, const Vec3& forward) const = 0;
    // Whether a car at this point would fall out.
    virtual bool is_hazard(const Vec3& point) const = 0;
};

// A figure that walks across the road at one spot.
class CrossingQueries {
public:
    virtual ~CrossingQueries() = default;
    // Where the crossing is (the same point every lap).
    virtual Vec3 crossing_spot() const = 0;
    // Where the walking figure is now.
    virtual Vec3 cow_position() const = 0;
};
