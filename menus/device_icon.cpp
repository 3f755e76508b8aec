/*
 * Paints one picture centred in the control and scaled by its height. show stores kind, colour and
 * glyph and asks for a redraw; _draw then paints the glyph if there is one, or else picks shapes
 * by kind.
 */
#include "menus/device_icon.h"

#include <algorithm>
#include <cmath>

void DeviceIcon::_draw() {
    Vec2 size = get_size();
    Vec2 c = size * 0.5;
    if (glyph) {
        double side = std::min(size.y, 110.0);
        draw_texture_rect(glyph, Rect2(c - Vec2(side * 0.5), Vec2(side)));
        return;
    }
    // Shapes are laid out around the centre with 100 units to the height, which is capped at 130:
    // height 50 gives u = 0.5, height 200 gives 1.3. The width plays no part.
    const double u = std::min(size.y, 130.0) / 100.0;
    auto at = [&](double x, double y) { return c + Vec2(x, y) * u; };
    auto box = [&](double x, double y, double w, double h) { return Rect2(at(x, y), Vec2(w, h) * u); };
    if (kind == "pad") {
        draw_rounded_rect(box(-70, -30, 140, 62), std::round(30 * u), color);
        draw_circle(at(-50, 24), 24 * u, color, true);
        draw_circle(at(50, 24), 24 * u, color, true);
        draw_rect(box(-52, -14, 8, 26), DETAIL);
        draw_rect(box(-61, -5, 26, 8), DETAIL);
        for (Vec2 b : {Vec2(44, -14), Vec2(44, 10), Vec2(32, -2), Vec2(56, -2)})
            draw_circle(at(b.x, b.y), 5.5 * u, DETAIL, true);
    } else if (kind == "keyboard") {
        draw_rounded_rect(box(-80, -34, 160, 68), std::round(9 * u), color);
        for (double y : {-25.0, -7.0})
            for (int k = 0; k < 9; ++k) draw_rect(box(-68 + 15.5 * k, y, 12, 12), DETAIL);
        draw_rect(box(-40, 11, 80, 12), DETAIL);
    } else if (kind == "touch") {
        draw_rounded_rect(box(-66, -40, 132, 80), std::round(10 * u), color);
        draw_circle(c, 15 * u, DETAIL, true);
    } else {
        // Reached by an empty kind and by any unknown one.
        draw_line(at(-26, 0), at(26, 0), color, 9 * u, true);
        draw_line(at(0, -26), at(0, 26), color, 9 * u, true);
        draw_arc(c, 46 * u, 0.0, 6.283185307179586, 49, color, 4 * u, true);
    }
}
