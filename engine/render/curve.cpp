/*
 * Keeps points sorted by position on insertion, so that sampling can find the enclosing pair by
 * binary search and blend linearly between them.
 */
#include "engine/render/curve.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<Curve> Curve::create_line(double from, double to) {
    auto c = std::make_shared<Curve>();
    c->add_point(0.0, from);
    c->add_point(1.0, to);
    return c;
}

int Curve::add_point(double position, double value) {
    if (!std::isfinite(position) || !std::isfinite(value)) return -1;
    // upper_bound puts a point after those already at the same position, so two points at one
    // position make a step.
    auto it = std::upper_bound(_points.begin(), _points.end(), position,
                               [](double p, const Point& q) { return p < q.position; });
    int index = int(it - _points.begin());
    _points.insert(it, {position, value});
    _changed();
    return index;
}

void Curve::remove_point(int index) {
    if (index < 0 || index >= int(_points.size())) return;
    _points.erase(_points.begin() + index);
    _changed();
}

void Curve::clear_points() {
    _points.clear();
    _changed();
}

double Curve::sample(double position) const {
    if (_points.empty()) return 1.0;
    // Written as a negation so that a NaN position also lands here.
    if (!(position > _points.front().position)) return _points.front().value;
    if (position >= _points.back().position) return _points.back().value;
    auto it = std::upper_bound(_points.begin(), _points.end(), position,
                               [](double p, const Point& q) { return p < q.position; });
    // The two returns above leave a position strictly inside the range, so both neighbours exist.
    // Points (0, 2) and (1, 4) sampled at 0.25 give 2.5.
    const Point& b = *it;
    const Point& a = *(it - 1);
    double span = b.position - a.position;
    if (span <= 0.0) return b.value;
    return a.value + (b.value - a.value) * (position - a.position) / span;
}
