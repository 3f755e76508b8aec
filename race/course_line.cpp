#include "race/course_line.h"

#include "engine/scene/curve_3d.h"
#include "engine/scene/path_3d.h"
#include "track/race_track.h"

#include <algorithm>
#include <cmath>
#include <limits>

CourseLine::CourseLine(std::vector<Vec3> points, std::vector<double> distances, double length)
    : _points(std::move(points)), _dist(std::move(distances)), _length(length) {
    if (_dist.size() != _points.size()) _dist.clear(), _points.clear();
    // Segment i runs from point i to the next (the last back to the first): a run's segments lie
    // in the hull of its points and the one after it.
    const size_t n = _points.size();
    for (size_t r = 0; r * RUN < n; ++r) {
        Vec3 lo = _points[r * RUN], hi = lo;
        for (size_t i = r * RUN; i <= std::min((r + 1) * RUN, n); ++i) {
            const Vec3& q = _points[i % n];
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        const Vec3 c = (lo + hi) * 0.5;
        double r2 = 0.0;
        for (size_t i = r * RUN; i <= std::min((r + 1) * RUN, n); ++i) r2 = std::max(r2, glm::dot(_points[i % n] - c, _points[i % n] - c));
        _run_centre.push_back(c);
        _run_radius.push_back(std::sqrt(r2));
    }
}

bool CourseLine::_run_too_far(size_t r, const Vec3& p, double best_d2) const {
    // A millimetre's margin: a skipped segment could not have won even by rounding.
    const double gap = glm::length(p - _run_centre[r]) - _run_radius[r] - 1e-3;
    return gap > 0.0 && gap * gap > best_d2;
}

CourseLine CourseLine::of(const RaceTrack& track) {
    if (!track.path || !track.path->get_curve()) return {};
    const Curve3D& curve = *track.path->get_curve();
    const Transform3D xf = track.path->get_global_transform();
    std::vector<Vec3> points = curve.get_baked_points();
    std::vector<double> dist = curve.get_baked_distances();
    for (Vec3& p : points) p = xf.xform(p);
    double length = curve.get_baked_length();
    // A closed curve may repeat its first point at the end: the closing segment covers it.
    if (points.size() > 2 && dist.size() == points.size() && length - dist[dist.size() - 2] > 1e-9 &&
        glm::length(points.back() - points.front()) < 1e-6) {
        points.pop_back();
        dist.pop_back();
    }
    return CourseLine(std::move(points), std::move(dist), length);
}

size_t CourseLine::_segment_at(double offset) const {
    auto it = std::upper_bound(_dist.begin(), _dist.end(), offset);
    return it == _dist.begin() ? 0 : size_t(it - _dist.begin()) - 1;
}

void CourseLine::_closest_on(size_t i, const Vec3& p, double& best_d2, double& best_offset) const {
    const size_t j = i + 1 < _points.size() ? i + 1 : 0;
    const Vec3& a = _points[i];
    const Vec3 ab = _points[j] - a;
    const double end = j == 0 ? _length : _dist[j];
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 1e-12 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const Vec3 q = a + ab * t;
    const double d2 = glm::dot(p - q, p - q);
    if (d2 < best_d2) {
        best_d2 = d2;
        best_offset = _dist[i] + (end - _dist[i]) * t;
    }
}

double CourseLine::closest_offset(const Vec3& p) const {
    if (empty()) return 0.0;
    double best_d2 = std::numeric_limits<double>::infinity(), best = 0.0;
    for (size_t i = 0; i < _points.size(); ++i) _closest_on(i, p, best_d2, best);
    return best >= _length ? best - _length : best;
}

double CourseLine::closest_offset_near(const Vec3& p, double near, double reach) const {
    if (empty()) return 0.0;
    if (!std::isfinite(near)) return closest_offset(p);
    near = fposmod(near, _length);
    if (reach * 2.0 >= _length) return closest_offset(p);
    const size_t n = _points.size();
    const size_t start = _segment_at(near);
    double best_d2 = std::numeric_limits<double>::infinity(), best = near;
    _closest_on(start, p, best_d2, best);
    // Whether run `r` is worth a look, decided once each time the walk enters it: skipped
    // segments are only those that could not have been nearer, so the answer stays the same.
    size_t run = SIZE_MAX;
    bool skip = false;
    auto look = [&](size_t i) {
        if (i / RUN != run) {
            run = i / RUN;
            skip = _run_too_far(run, p, best_d2);
        }
        if (!skip) _closest_on(i, p, best_d2, best);
    };
    // Forwards and backwards from the segment under `near`, each until `reach` is used up.
    double covered = 0.0;
    for (size_t k = 1, i = start; k < n && covered < reach; ++k) {
        const size_t next = i + 1 < n ? i + 1 : 0;
        covered += (next == 0 ? _length : _dist[next]) - _dist[i];
        i = next;
        look(i);
    }
    run = SIZE_MAX;
    covered = 0.0;
    for (size_t k = 1, i = start; k < n && covered < reach; ++k) {
        const size_t prev = i == 0 ? n - 1 : i - 1;
        look(prev);
        covered += (i == 0 ? _length : _dist[i]) - _dist[prev];
        i = prev;
    }
    return best >= _length ? best - _length : best;
}

double CourseLine::follow(const Vec3& p, double previous) const {
    if (empty()) return 0.0;
    const double here = closest_offset_near(p, previous, FOLLOW_REACH);
    const double here_d = glm::length(p - point_at(here));
    if (here_d <= LOST_DISTANCE) return here;
    // Lost (a lane far from the line, or carried off): the nearest of every few points, refined
    // round it, wins when it is nearer.
    double best_d2 = std::numeric_limits<double>::infinity();
    size_t best = 0;
    for (size_t i = 0; i < _points.size(); i += COARSE_STRIDE) {
        const double d2 = glm::dot(p - _points[i], p - _points[i]);
        if (d2 < best_d2) best_d2 = d2, best = i;
    }
    const double there = closest_offset_near(p, _dist[best], FOLLOW_REACH);
    return glm::length(p - point_at(there)) < here_d ? there : here;
}

Vec3 CourseLine::point_at(double offset) const {
    if (empty()) return Vec3(0.0);
    offset = std::isfinite(offset) ? fposmod(offset, _length) : 0.0;
    const size_t i = _segment_at(offset);
    const size_t j = i + 1 < _points.size() ? i + 1 : 0;
    const double end = j == 0 ? _length : _dist[j];
    const double span = end - _dist[i];
    const double t = span > 1e-12 ? std::clamp((offset - _dist[i]) / span, 0.0, 1.0) : 0.0;
    return _points[i] + (_points[j] - _points[i]) * t;
}
