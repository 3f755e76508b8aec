#pragma once
// Where a control's local pixels land on the canvas: a scale, then an offset (controls scale
// about their pivot but never rotate).
#include "engine/core/math.h"
#include "engine/ui/rect2.h"

struct CanvasTransform {
    Vec2 origin{0.0};
    Vec2 scale{1.0};

    Vec2 apply(Vec2 p) const { return origin + p * scale; }
    Vec2 inverse(Vec2 p) const {
        return Vec2(scale.x != 0 ? (p.x - origin.x) / scale.x : 0.0, scale.y != 0 ? (p.y - origin.y) / scale.y : 0.0);
    }
    Rect2 apply(const Rect2& r) const {
        Vec2 a = apply(r.position), b = apply(r.end());
        return Rect2(glm::min(a, b), glm::abs(b - a));
    }
    CanvasTransform operator*(const CanvasTransform& child) const { return {apply(child.origin), scale * child.scale}; }
};
