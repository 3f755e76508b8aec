#pragma once
// The centre line of a track as the race rules read it: the curve's baked points in world
// coordinates with their distances along the closed line. Built once per race; queries allocate
// nothing, so the online server can run them every tick for every car.
//
// Where the road passes over or under itself the point of the line closest to a car can lie on
// the other level. `follow` therefore searches only near the offset the car had a moment ago and
// falls back to the whole line only when that stretch has lost the car.
#include "engine/core/math.h"

#include <cstddef>
#include <vector>

class RaceTrack;

class CourseLine {
public:
    // Metres either side of the previous offset that `follow` searches.
    static constexpr double FOLLOW_REACH = 40.0;
    // A car further than this from the searched stretch is looked for along the whole line.
    static constexpr double LOST_DISTANCE = 30.0;
    // The search for a lost car first looks at every few points only.
    static constexpr size_t COARSE_STRIDE = 8;
    // Segments are searched in runs of this many: a run whose bounding sphere lies further away
    // than the best point found so far is skipped whole.
    static constexpr size_t RUN = 16;

    CourseLine() = default;
    // `points` in world coordinates, `distances` their offsets (ascending from 0); the line is
    // closed, its last point joining the first at `length`.
    CourseLine(std::vector<Vec3> points, std::vector<double> distances, double length);
    // The baked centre line of a track (empty when it has none).
    static CourseLine of(const RaceTrack& track);

    bool empty() const { return _points.size() < 2 || !(_length > 0.0); }
    double length() const { return _length; }

    // The offset of the line point closest to `p`, over the whole line.
    double closest_offset(const Vec3& p) const;
    // ... over the stretch within `reach` metres of `near` only.
    double closest_offset_near(const Vec3& p, double near, double reach) const;
    // The offset of `p` for a car whose offset was `previous` shortly before.
    double follow(const Vec3& p, double previous) const;
    // The world point of the line at `offset` (taken modulo the length).
    Vec3 point_at(double offset) const;

private:
    size_t _segment_at(double offset) const;
    // Closest point of segment `i` (from point i to the next one, the last to the first).
    void _closest_on(size_t i, const Vec3& p, double& best_d2, double& best_offset) const;
    // True when no point of run `r` can be nearer to `p` than sqrt(best_d2).
    bool _run_too_far(size_t r, const Vec3& p, double best_d2) const;

    std::vector<Vec3> _points;
    std::vector<double> _dist;
    double _length = 0.0;
    // Per run of RUN segments: centre and radius of a sphere holding all its segments.
    std::vector<Vec3> _run_centre;
    std::vector<double> _run_radius;
};
