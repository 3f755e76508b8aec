/*
 * Keeps colour stops sorted by offset and blends between neighbours. Adding or moving a stop goes
 * through _sort, while removing or recolouring one cannot disturb the order and only calls
 * _changed. sample relies on that order for its binary search.
 */
#include "engine/render/gradient.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<Gradient> Gradient::create(const Color& from, const Color& to) {
    auto g = std::make_shared<Gradient>();
    g->add_point(0.0, from);
    g->add_point(1.0, to);
    return g;
}

void Gradient::_sort() {
    std::stable_sort(_points.begin(), _points.end(), [](const Point& a, const Point& b) { return a.offset < b.offset; });
    _changed();
}

void Gradient::add_point(double offset, const Color& color) {
    if (!std::isfinite(offset)) return;
    _points.push_back({offset, color});
    _sort();
}

void Gradient::remove_point(int index) {
    if (index < 0 || index >= int(_points.size())) return;
    _points.erase(_points.begin() + index);
    _changed();
}

void Gradient::set_color(int index, const Color& color) {
    if (index < 0 || index >= int(_points.size())) return;
    _points[size_t(index)].color = color;
    _changed();
}

void Gradient::set_offset(int index, double offset) {
    if (index < 0 || index >= int(_points.size()) || !std::isfinite(offset)) return;
    // The sort can move the stop, so its index may differ after this call.
    _points[size_t(index)].offset = offset;
    _sort();
}

Color Gradient::sample(double offset) const {
    if (_points.empty()) return Color(1, 1, 1, 1);
    // Negated so that a NaN offset also returns the first colour instead of reaching the search.
    if (!(offset > _points.front().offset)) return _points.front().color;
    if (offset >= _points.back().offset) return _points.back().color;
    // First stop past the offset; the one before it starts the segment.
    auto it = std::upper_bound(_points.begin(), _points.end(), offset,
                               [](double o, const Point& p) { return o < p.offset; });
    // Here front < offset < back, so both neighbours exist. With stops at 0 and 0.5, sampling
    // 0.125 gives weight 0.25.
    const Point& b = *it;
    const Point& a = *(it - 1);
    if (_mode == Interpolation::CONSTANT) return a.color;
    double span = b.offset - a.offset;
    return span <= 0.0 ? b.color : a.color.lerp(b.color, (offset - a.offset) / span);
}
