#pragma once
// A flat style box: background, border widths and colour, corner radii, a soft shadow and the
// content margins that containers and buttons keep free inside it.
#include "engine/core/math.h"
#include "engine/render/resource.h"
#include "engine/ui/rect2.h"

#include <memory>

class StyleBoxFlat {
public:
    static std::shared_ptr<StyleBoxFlat> create(const Color& bg, double corner_radius = 0.0, double margin = 0.0);
    std::shared_ptr<StyleBoxFlat> duplicate() const { return std::make_shared<StyleBoxFlat>(*this); }

    Color bg_color{0.6f, 0.6f, 0.6f, 1.0f};
    bool draw_center = true;
    // Left, top, right, bottom.
    double border_width[4] = {0, 0, 0, 0};
    Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
    // Top left, top right, bottom right, bottom left.
    double corner_radius[4] = {0, 0, 0, 0};
    int corner_detail = 8;
    Color shadow_color{0, 0, 0, 0.6f};
    double shadow_size = 0.0;
    Vec2 shadow_offset{0.0};
    // Left, top, right, bottom; negative means "the border width".
    double content_margin[4] = {-1, -1, -1, -1};
    bool anti_aliased = true;

    void set_border_width_all(double w) { border_width[0] = border_width[1] = border_width[2] = border_width[3] = w; }
    void set_corner_radius_all(double r) { corner_radius[0] = corner_radius[1] = corner_radius[2] = corner_radius[3] = r; }
    void set_content_margin_all(double m) { content_margin[0] = content_margin[1] = content_margin[2] = content_margin[3] = m; }
    // The margin kept free on one side (0 left .. 3 bottom).
    double get_margin(int side) const {
        return content_margin[side] >= 0 ? content_margin[side] : border_width[side];
    }
    Vec2 get_minimum_size() const { return Vec2(get_margin(0) + get_margin(2), get_margin(1) + get_margin(3)); }
    Rect2 content_rect(const Rect2& r) const {
        return Rect2(r.position + Vec2(get_margin(0), get_margin(1)), glm::max(r.size - get_minimum_size(), Vec2(0.0)));
    }
};
