/*
 * Paints the dial in layers: the stored disc and track, the value arc, the stored ticks, then
 * needle, hub and text. The two stored layers are recorded command lists, rebuilt when the
 * control's size differs from the one they were made for. Arc and needle take their angle from the
 * same clamped ratio and so end together, while the number is printed from the speed itself.
 */
#include "toolkit/speedometer.h"

#include "engine/ui/canvas_painter.h"
#include "engine/ui/theme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

Speedometer::Speedometer(std::string name) : Control(std::move(name)) { set_mouse_filter(MOUSE_FILTER_IGNORE); }

double Speedometer::ratio() const {
    // The floor of 1 keeps a zero or negative maximum out of the division; a NaN or infinite
    // result reads as 0. 70 of 140 km/h gives 0.5, which puts the needle at 4.712, straight up.
    const double r = speed_kmh / std::max(max_kmh, 1.0);
    return std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.0;
}

Color Speedometer::arc_color(double r) {
    const Color green(0.4f, 0.9f, 0.4f), yellow(1.0f, 0.8f, 0.2f), red(1.0f, 0.3f, 0.2f);
    // Both halves meet in yellow at 0.5; 0.75 is half way from yellow to red, about (1.0, 0.55,
    // 0.2).
    if (r <= 0.5) return green.lerp(yellow, float(r / 0.5));
    return yellow.lerp(red, float((r - 0.5) / 0.5));
}

// The owner may set the values after this runs in a frame: asking every frame keeps the dial from
// showing the last frame's speed.
void Speedometer::_process(double) { queue_redraw(); }

void Speedometer::_draw_face(const Vec2& c, double R) {
    _face_under.clear();
    _face_over.clear();
    CanvasPainter under(_face_under), over(_face_over);
    under.circle(c, R + 2.0, Color(0, 0, 0, 0.5f), true);
    under.arc(c, R - 8.0, START_ANGLE, START_ANGLE + SWEEP, 48, Color(1, 1, 1, 0.18f), 9.0, true);
    // Nine ticks at fixed shares of the sweep, 33.75 degrees apart, so a changed max_kmh needs no
    // new face.
    for (int i = 0; i <= 8; ++i) {
        const double a = START_ANGLE + SWEEP * i / 8.0;
        const Vec2 d(std::cos(a), std::sin(a));
        over.line(c + d * (R - 20.0), c + d * (R - 14.0), Color(1, 1, 1, 0.7f), 2.0, true);
    }
    _face_size = get_size();
    ++_face_draws;
}

void Speedometer::_draw() {
    const Vec2 size = get_size();
    const Vec2 c = size * 0.5;
    const double R = std::min(size.x, size.y) * 0.5 - 4.0;
    if (R <= 0.0) return;
    const double r = ratio();
    // _face_size starts negative, which no drawable size equals, so the first draw builds the
    // face.
    if (size != _face_size) _draw_face(c, R);
    draw_commands(_face_under);
    if (r > 0.01) draw_arc(c, R - 8.0, START_ANGLE, START_ANGLE + SWEEP * r, 48, arc_color(r), 9.0, true);
    draw_commands(_face_over);
    const double a = needle_angle();
    draw_line(c, c + Vec2(std::cos(a), std::sin(a)) * (R - 18.0), Color(1.0f, 0.35f, 0.25f), 4.0, true);
    draw_circle(c, 7.0, Color(1, 1, 1), true);
    auto theme = Theme::get_default();
    auto font = theme && theme->default_font ? theme->default_font : Font::load(Theme::DEFAULT_FONT);
    if (!font) return;
    // A negative speed prints as 0; above max_kmh the number goes on rising while the needle rests
    // at the end.
    std::snprintf(_text, sizeof _text, "%d", int(std::lround(std::max(speed_kmh, 0.0))));
    _shown = _text;
    const int s = int(std::floor(0.38 * R));
    const int small = int(std::floor(0.45 * s));
    if (s < 1) return;
    const double w = font->get_string_size(_shown, s).x;
    draw_string(font, Vec2(c.x - w * 0.5, c.y + 0.55 * R), _shown, s, Color(1, 1, 1));
    if (small >= 1) {
        const double w2 = font->get_string_size("km/h", small).x;
        draw_string(font, Vec2(c.x - w2 * 0.5, c.y + 0.55 * R + 0.7 * s), "km/h", small, Color(1, 1, 1, 0.7f));
    }
}
