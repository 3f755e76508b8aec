/*
 * Turns the control points into an evenly spaced polyline and answers length, sampling and
 * closest-point queries from it. Edits mark the bake as stale, and the next query rebuilds it
 * through _ensure_baked. _bake first lays a dense line over the Bézier segments, then resamples it
 * by arc length, and finally groups the result into bounding spheres. The private helpers
 * _segment_at and _closest do not bake themselves, so their callers must do that first and rule
 * out an empty curve.
 */
#include "engine/scene/curve_3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Vec3 bezier(const Vec3& p0, const Vec3& c1, const Vec3& c2, const Vec3& p3, double t) {
    double u = 1.0 - t;
    return p0 * (u * u * u) + c1 * (3.0 * u * u * t) + c2 * (3.0 * u * t * t) + p3 * (t * t * t);
}

// Fine samples per metre of control polygon, relative to the bake interval: enough that the arc
// length of the dense line matches the true curve to well under a millimetre per metre.
constexpr double DENSE_PER_INTERVAL = 4.0;
constexpr size_t MAX_DENSE_PER_SEGMENT = 200000;
// A bound on the baked polyline; a huge curve gets a coarser spacing instead of all the memory.
constexpr size_t MAX_BAKED_POINTS = size_t(1) << 22;

}  // namespace

bool Curve3D::add_point(const Vec3& position, const Vec3& in, const Vec3& out) {
    if (!is_finite(position) || !is_finite(in) || !is_finite(out)) return false;
    _points.push_back({position, in, out});
    _changed();
    return true;
}

void Curve3D::clear_points() {
    _points.clear();
    _changed();
}

void Curve3D::set_closed(bool closed) {
    if (closed == _closed) return;
    _closed = closed;
    _changed();
}

void Curve3D::set_bake_interval(double interval) {
    if (!std::isfinite(interval)) return;
    _interval = std::max(interval, MIN_BAKE_INTERVAL);
    _changed();
}

double Curve3D::get_baked_length() const {
    _ensure_baked();
    return _length;
}

// The reference is to the cached vector, whose contents are replaced by the first query after an
// edit.
const std::vector<Vec3>& Curve3D::get_baked_points() const {
    _ensure_baked();
    return _baked;
}

const std::vector<double>& Curve3D::get_baked_distances() const {
    _ensure_baked();
    return _dist;
}

void Curve3D::_bake() const {
    // The queries are const, so the cache fields are mutable. Clearing everything first leaves a
    // curve without points with empty arrays and length 0.
    _dirty = false;
    _baked.clear();
    _dist.clear();
    _chunks.clear();
    _length = 0.0;
    const size_t n = _points.size();
    if (n == 0) return;

    // Dense polyline over every segment of the loop, with its running arc length.
    std::vector<Vec3> dense;
    std::vector<double> run;
    dense.push_back(_points[0].position);
    run.push_back(0.0);
    if (n > 1) {
        // A closed curve has one more segment, from the last point back to the first: 4 points
        // give 4 segments closed and 3 open.
        for (size_t i = 0; i < (_closed ? n : n - 1); ++i) {
            const Point& a = _points[i];
            const Point& b = _points[(i + 1) % n];
            Vec3 p0 = a.position, c1 = a.position + a.out, c2 = b.position + b.in, p3 = b.position;
            // The control polygon is never shorter than its curve, so it bounds the arc length
            // without measuring it. A polygon of length 10 at interval 0.5 gives 80 dense steps.
            double poly = glm::length(c1 - p0) + glm::length(c2 - c1) + glm::length(p3 - c2);
            size_t steps = size_t(std::ceil(poly * DENSE_PER_INTERVAL / _interval));
            steps = std::clamp<size_t>(steps, 4, MAX_DENSE_PER_SEGMENT);
            for (size_t s = 1; s <= steps; ++s) {
                // The end takes the control point itself, so rounding leaves no gap between
                // neighbouring segments.
                Vec3 p = s == steps ? p3 : bezier(p0, c1, c2, p3, double(s) / double(steps));
                run.push_back(run.back() + glm::length(p - dense.back()));
                dense.push_back(p);
            }
        }
    }
    double total = run.back();
    // A single point or coinciding points still bake to one segment of zero length, so that
    // queries have a place to return. The negated comparison also catches NaN.
    if (!(total > 1e-9)) {
        _baked = {_points[0].position, _points[0].position};
        _dist = {0.0, 0.0};
        return;
    }

    // Even spacing along the arc: a whole number of steps round the loop, so the seam is no
    // different from any other place.
    size_t count = std::clamp<size_t>(size_t(std::llround(total / _interval)), 3, MAX_BAKED_POINTS);
    // The spacing is adjusted to fit a whole count: a length of 10.2 at interval 0.5 gives 20
    // steps of 0.51.
    double h = total / double(count);
    _baked.reserve(count + 1);
    size_t j = 0;
    // The wanted distance only grows, so j never moves back and the pass is linear. It also stays
    // below the total, which keeps j + 1 inside the dense line.
    for (size_t k = 0; k < count; ++k) {
        double want = h * double(k);
        while (j + 1 < run.size() && run[j + 1] < want) ++j;
        double seg = run[j + 1] - run[j];
        double t = seg > 0.0 ? (want - run[j]) / seg : 0.0;
        _baked.push_back(glm::mix(dense[j], dense[j + 1], std::clamp(t, 0.0, 1.0)));
    }
    // The end point is set directly: an exact copy of the first when closed, otherwise the last
    // control point.
    _baked.push_back(_closed ? _baked.front() : dense.back());
    _dist.resize(_baked.size());
    _dist[0] = 0.0;
    // Distances are measured again along the baked chords, which cut corners of the dense line, so
    // that offsets and _length agree with the polyline being sampled.
    for (size_t k = 1; k < _baked.size(); ++k) _dist[k] = _dist[k - 1] + glm::length(_baked[k] - _baked[k - 1]);
    _length = _dist.back();
    if (!(_length > 1e-9)) _length = 0.0;
    const size_t segments = _baked.size() - 1;
    for (size_t first = 0; first < segments; first += CHUNK) {
        // Neighbouring runs share their boundary point. A sphere holding both ends of a segment
        // holds the whole segment, so checking the points is enough.
        size_t last = std::min(first + CHUNK, segments);  // points first..last
        Vec3 lo = _baked[first], hi = _baked[first];
        for (size_t k = first; k <= last; ++k) {
            lo = glm::min(lo, _baked[k]);
            hi = glm::max(hi, _baked[k]);
        }
        Vec3 c = (lo + hi) * 0.5;
        double r = 0.0;
        for (size_t k = first; k <= last; ++k) r = std::max(r, glm::length(_baked[k] - c));
        _chunks.push_back({c, r});
    }
}

// Needs a positive _length and at least two baked points; the division and the index of the last
// segment rely on that.
size_t Curve3D::_segment_at(double here) const {
    const size_t last = _dist.size() - 2;  // index of the last segment
    // The spacing is nearly even, so the guess is at most a step or two away.
    double step = _length / double(last + 1);
    // At a step of 0.2, distance 0.5 guesses segment 2; the loops below correct the guess where
    // chords differ in length.
    size_t i = std::min(last, size_t(std::max(0.0, here / step)));
    while (i < last && _dist[i + 1] < here) ++i;
    while (i > 0 && _dist[i] > here) --i;
    return i;
}

Vec3 Curve3D::sample_baked(double offset) const {
    _ensure_baked();
    if (_baked.empty()) return Vec3(0.0);
    if (_length <= 0.0 || !std::isfinite(offset)) return _baked[0];
    // On a closed curve of length 10, offset 12 gives 2 and -1 gives 9; an open one gives 10 and
    // 0.
    double here = _closed ? fposmod(offset, _length) : std::clamp(offset, 0.0, _length);
    size_t i = _segment_at(here);
    double seg = _dist[i + 1] - _dist[i];
    double t = seg > 0.0 ? (here - _dist[i]) / seg : 0.0;
    return glm::mix(_baked[i], _baked[i + 1], std::clamp(t, 0.0, 1.0));
}

// Needs at least two baked points. A zero-length curve has no chunks, yet the first scan still
// covers its single segment.
void Curve3D::_closest(const Vec3& point, size_t& segment, double& t) const {
    segment = 0;
    t = 0.0;
    const size_t segments = _baked.size() - 1;
    double best = std::numeric_limits<double>::infinity();
    auto scan = [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            Vec3 a = _baked[i], ab = _baked[i + 1] - a;
            double len2 = glm::dot(ab, ab);
            double u = len2 > 0.0 ? std::clamp(glm::dot(point - a, ab) / len2, 0.0, 1.0) : 0.0;
            Vec3 d = a + ab * u - point;
            double dd = glm::dot(d, d);
            if (dd < best) {
                best = dd;
                segment = i;
                t = u;
            }
        }
    };
    // Nearest run first, then every run whose sphere could still hold something closer.
    size_t start = 0;
    // The gap is a lower bound on the distance to anything in the run, and negative inside its
    // sphere.
    double start_gap = std::numeric_limits<double>::infinity();
    for (size_t c = 0; c < _chunks.size(); ++c) {
        double gap = glm::length(point - _chunks[c].centre) - _chunks[c].radius;
        if (gap < start_gap) {
            start_gap = gap;
            start = c;
        }
    }
    scan(start * CHUNK, std::min(start * CHUNK + CHUNK, segments));
    for (size_t c = 0; c < _chunks.size(); ++c) {
        if (c == start) continue;
        double gap = glm::length(point - _chunks[c].centre) - _chunks[c].radius;
        // Only a positive gap may be squared against best; a negative one would look like a
        // distance and could skip a run that surrounds the point.
        if (gap > 0.0 && gap * gap >= best) continue;
        scan(c * CHUNK, std::min(c * CHUNK + CHUNK, segments));
    }
}

double Curve3D::get_closest_offset(const Vec3& point) const {
    _ensure_baked();
    if (_baked.size() < 2 || _length <= 0.0 || !is_finite(point)) return 0.0;
    size_t i;
    double t;
    _closest(point, i, t);
    double off = _dist[i] + (_dist[i + 1] - _dist[i]) * t;
    // On a loop the end is the same place as the start, so it is reported as 0.
    return off >= _length && _closed ? 0.0 : off;
}

Vec3 Curve3D::get_closest_point(const Vec3& point) const {
    _ensure_baked();
    if (_baked.empty()) return Vec3(0.0);
    if (_baked.size() < 2 || !is_finite(point)) return _baked[0];
    size_t i;
    double t;
    _closest(point, i, t);
    return glm::mix(_baked[i], _baked[i + 1], t);
}
