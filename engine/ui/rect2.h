/*
 * Stores a corner and a size and computes the far edges, which do not belong to the rectangle:
 * neighbours that share an edge have no point in common.
 */
#pragma once
// An axis-aligned rectangle in canvas pixels (top-left origin, +y down).
#include "engine/core/math.h"

#include <algorithm>

struct Rect2 {
    Vec2 position{0.0};
    Vec2 size{0.0};

    Rect2() = default;
    Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
    Rect2(double x, double y, double w, double h) : position(x, y), size(w, h) {}

    Vec2 end() const { return position + size; }
    Vec2 center() const { return position + size * 0.5; }
    bool has_point(Vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
    }
    bool has_area() const { return size.x > 0 && size.y > 0; }
    // Growing 10, 10, 20, 20 by 2 gives 8, 8, 24, 24. A negative amount shrinks, and the size is
    // not held at zero.
    Rect2 grow(double by) const { return Rect2(position - Vec2(by), size + Vec2(2 * by)); }
    Rect2 grow_sides(double left, double top, double right, double bottom) const {
        return Rect2(position - Vec2(left, top), size + Vec2(left + right, top + bottom));
    }
    Rect2 intersection(const Rect2& o) const {
        Vec2 a = glm::max(position, o.position);
        Vec2 b = glm::min(end(), o.end());
        // Rectangles apart give zero size, not a negative one: 0 to 10 and 20 to 30 give width 0
        // at 20.
        return Rect2(a, glm::max(b - a, Vec2(0.0)));
    }
    bool intersects(const Rect2& o) const {
        // Strict comparisons, so touching edges do not count.
        return position.x < o.end().x && o.position.x < end().x && position.y < o.end().y && o.position.y < end().y;
    }
    bool operator==(const Rect2& o) const { return position == o.position && size == o.size; }
};
