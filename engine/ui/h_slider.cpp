/*
 * Measures, draws and reads a horizontal slider. The grabber's centre moves between one radius
 * inside the left edge and one radius inside the right; grabber_centre and _value_at both rely on
 * that span, so they must change together.
 */
#include "engine/ui/h_slider.h"

#include <cmath>

Vec2 HSlider::_get_minimum_size() const {
    double r = get_theme_constant("grabber_radius");
    return Vec2(r * 4, std::max(r * 2 + 4, get_theme_constant("track_height")));
}

Vec2 HSlider::grabber_centre() const {
    double r = get_theme_constant("grabber_radius");
    double w = std::max(0.0, get_size().x - 2 * r);
    return Vec2(r + w * get_ratio(), get_size().y * 0.5);
}

double HSlider::_value_at(Vec2 local) const {
    double r = get_theme_constant("grabber_radius");
    double w = get_size().x - 2 * r;
    // With radius 8 and width 116, w is 100 and x = 58 gives t = 0.5. Without room to move, the
    // result is _min, which also avoids dividing by zero.
    double t = w > 0 ? std::clamp((local.x - r) / w, 0.0, 1.0) : 0.0;
    return _min + t * (_max - _min);
}

void HSlider::_draw() {
    Vec2 s = get_size();
    double r = get_theme_constant("grabber_radius");
    double th = get_theme_constant("track_height");
    Rect2 track(0, std::floor((s.y - th) * 0.5), s.x, th);
    if (auto st = get_theme_stylebox("slider")) draw_style_box(*st, track);
    Vec2 g = grabber_centre();
    if (auto fill = get_theme_stylebox("grabber_area"))
        draw_style_box(*fill, Rect2(track.position, Vec2(std::max(g.x, th), th)));
    Color gc = get_theme_color("grabber_color");
    if (!_editable) gc.a *= 0.5f;
    if (has_focus()) draw_circle(g, r + 4, Color(1.0f, 0.78f, 0.25f, 0.9f));
    draw_circle(g, r, gc);
    draw_arc(g, r, 0, TAU, 32, Color(0, 0, 0, 0.35f), 1.5);
    (void)s;
}

std::unique_ptr<Node> HSlider::_copy_self() const {
    auto c = std::make_unique<HSlider>(get_name());
    Slider::_copy_into(*c);
    return c;
}
