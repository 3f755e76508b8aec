/*
 * Lines the street sections of a warehouse track with racks, barrier blocks and two work bays, and
 * tells how far a point lies from the road. `build` removes the old holder, samples the centre
 * line into the shared `_road`, then fills both sides of each section. `_road_distance` and
 * `_footprint_clear` read those samples, so they need a build first. Every path of `build` returns
 * an empty list of points.
 */
#include "worlds/city_streets.h"

#include "engine/core/rng.h"
#include "engine/scene/node_3d.h"
#include "track/race_track.h"
#include "worlds/warehouse.h"
#include "worlds/warehouse_quality_bay.h"
#include "worlds/warehouse_sorting_bay.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::vector<Vec2> CityStreets::_road;

double CityStreets::_road_distance(const Vec3& point) {
    double best = std::numeric_limits<double>::infinity();
    // A sample's y holds the world z. With samples 2 m apart, a point 10.2 m from a straight road
    // reads at most about 10.25.
    for (const Vec2& p : _road) best = std::min(best, (p.x - point.x) * (p.x - point.x) + (p.y - point.z) * (p.y - point.z));
    return std::sqrt(best);
}

bool CityStreets::_footprint_clear(const Vec3& center, const Vec3& along, const Vec3& out, double length,
                                   double depth) {
    // `along` and `out` must be unit vectors, or the corners miss the footprint.
    for (double a : {-0.5, 0.5})
        for (double o : {-0.5, 0.5})
            if (_road_distance(center + along * (a * length) + out * (o * depth)) < ROAD_CLEARANCE) return false;
    return true;
}

std::vector<Vec3> CityStreets::build(RaceTrack* track) {
    if (!track) return {};
    track->_remove(HOLDER);
    if (track->street_sections.empty() && !track->city_walls) return {};
    auto* holder = track->create_child<Node3D>(HOLDER);
    _road.clear();
    for (double d = 0.0; d < track->length(); d += 2.0) {
        const Vec3 p = track->transform_at(d).origin;
        _road.push_back(Vec2(p.x, p.z));
    }
    if (track->street_style != "warehouse") return {};
    // The fixed seed gives the same aisles on every build. One generator serves all sections and
    // sides in turn, so an extra draw shifts everything after it.
    Rng rng(2024);
    const double start = track->finish_offset();
    Warehouse::begin();
    Warehouse::build_hall(track, holder);
    for (const Vec2& section : track->street_sections)
        for (double side : {-1.0, 1.0}) {
            const bool sorting = side == SortingBay::SIDE;
            const Vec2 span = sorting ? SortingBay::SPAN : QualityBay::SPAN;
            // A section that holds the whole bay span is split into racks, bay and racks;
            // otherwise the side runs through as one.
            if (section.x <= span.x && section.y >= span.y) {
                _warehouse_side(*track, holder, rng, side, start + section.x, start + span.x);
                if (sorting) SortingBay::build(*track, holder, start, FRONT);
                else QualityBay::build(*track, holder, start, FRONT);
                _warehouse_side(*track, holder, rng, side, start + span.y, start + section.y);
            } else {
                _warehouse_side(*track, holder, rng, side, start + section.x, start + section.y);
            }
        }
    Warehouse::finish(holder);
    return {};
}

// Racks wherever the aisle runs straight and clear, barrier blocks in every gap.
void CityStreets::_warehouse_side(RaceTrack& track, Node3D* holder, Rng& rng, double side, double from, double to) {
    auto block = [&](double d) {
        const Transform3D t = track.transform_at(d);
        const Vec3 out = normalized(flat(t.basis[0])) * side, along = normalized(flat(t.basis[2]));
        const Vec3 y(0, 1, 0);
        // The cross product keeps the basis right-handed on both sides of the road; `out` in its
        // place would mirror one side.
        Warehouse::barrier(holder, Transform3D(Basis(glm::cross(y, along), y, along), t.origin + out * (FRONT - 0.2)),
                           BLOCK_LENGTH);
    };
    auto straight = [&](double d, double length) {
        const Vec3 a = normalized(-track.transform_at(d).basis[2]), b = normalized(-track.transform_at(d + length).basis[2]);
        // Rounding can push the dot product past 1, where acos gives NaN and a straight would
        // count as a bend.
        return std::acos(std::clamp(glm::dot(a, b), -1.0, 1.0)) < CURVE_LIMIT * PI / 180.0;
    };
    double d = from;
    rng.randf_range(10.0, 58.0);  // the junction and lamp marks: the aisles keep the streets' draws
    rng.randf_range(4.0, 26.0);
    while (d < to) {
        // The width is at least 12, so with 10 m left only blocks fit, at 0, 2.5, 5 and 7.5 m.
        // Each branch moves `d` on, which ends the loop.
        const double width = rng.randf_range(12.0, 17.0);
        if (!straight(d, std::max(width, 13.0)) || d + width > to) {
            block(d + BLOCK_LENGTH / 2);
            d += 2.5;
            continue;
        }
        const double used = Warehouse::rack(track, d, side, FRONT, rng);
        if (used <= 0.0) {
            block(d + BLOCK_LENGTH / 2);
            d += 2.5;
        } else {
            d += used;
        }
    }
}
