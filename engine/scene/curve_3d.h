#pragma once
// A 3D curve: control points with in/out handles (cubic Bézier segments; closed by default, the
// last point joining the first), baked into a polyline at a fixed small spacing. Every query works on that
// polyline: a distance maps to a point by straight-line interpolation between the two neighbouring
// baked points, the length is the polyline's, and the closest searches run over its segments.
//
// Baking happens on the first query after a change; after that the queries allocate nothing, so
// per-step users may call them freely.
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <vector>

class Curve3D {
public:
    struct Point {
        Vec3 position{0.0};
        Vec3 in{0.0};   // handle towards the previous point, relative to position
        Vec3 out{0.0};  // handle towards the next point, relative to position
    };

    static constexpr double DEFAULT_BAKE_INTERVAL = 0.2;
    static constexpr double MIN_BAKE_INTERVAL = 0.01;

    static std::shared_ptr<Curve3D> create() { return std::make_shared<Curve3D>(); }

    // Non-finite points are refused (returns false).
    bool add_point(const Vec3& position, const Vec3& in = Vec3(0.0), const Vec3& out = Vec3(0.0));
    void clear_points();
    int get_point_count() const { return int(_points.size()); }
    const Point& get_point(int index) const { return _points.at(size_t(index)); }
    const std::vector<Point>& get_points() const { return _points; }

    // An open curve ends at its last point: offsets are clamped instead of wrapped.
    void set_closed(bool closed);
    bool is_closed() const { return _closed; }

    // Clamped to at least MIN_BAKE_INTERVAL; non-finite values are ignored.
    void set_bake_interval(double interval);
    double get_bake_interval() const { return _interval; }

    // Changes with every edit (users that cache derived values compare it).
    uint64_t get_version() const { return _version; }

    // Length of the baked polyline (0 with fewer than two distinct points).
    double get_baked_length() const;
    // The baked points; on a closed curve the last one repeats the first.
    const std::vector<Vec3>& get_baked_points() const;
    // Distance of each baked point from the first along the polyline (same size as the points).
    const std::vector<double>& get_baked_distances() const;
    // The point at `offset` metres along the polyline, wrapped into the loop (clamped when open).
    Vec3 sample_baked(double offset) const;
    // The offset of the polyline point closest to `point` (0 on an empty curve).
    double get_closest_offset(const Vec3& point) const;
    // The polyline point closest to `point`.
    Vec3 get_closest_point(const Vec3& point) const;

private:
    void _changed() {
        _dirty = true;
        ++_version;
    }
    void _bake() const;
    void _ensure_baked() const {
        if (_dirty) _bake();
    }
    // Index i of the segment [i, i+1] holding `here` (0 <= here <= length).
    size_t _segment_at(double here) const;
    // Segment index and parameter of the closest polyline point.
    void _closest(const Vec3& point, size_t& segment, double& t) const;

    std::vector<Point> _points;
    double _interval = DEFAULT_BAKE_INTERVAL;
    bool _closed = true;
    uint64_t _version = 0;
    mutable bool _dirty = true;
    // Runs of CHUNK segments with a bounding sphere each, so the closest searches skip far runs.
    static constexpr size_t CHUNK = 32;
    struct Chunk {
        Vec3 centre;
        double radius;
    };
    mutable std::vector<Chunk> _chunks;
    mutable std::vector<Vec3> _baked;
    mutable std::vector<double> _dist;
    mutable double _length = 0.0;
};
