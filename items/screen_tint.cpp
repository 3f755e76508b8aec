#include "items/screen_tint.h"

#include <algorithm>
#include <cmath>

ScreenTint::ScreenTint(const Color& color, double seconds)
    : ColorRect("Bildschirmfarbe", color), _seconds(std::max(seconds, 1e-3)), _left(_seconds), _alpha(color.a) {
    set_anchors_preset(PRESET_FULL_RECT);
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void ScreenTint::_process(double delta) {
    _left -= delta;
    if (_left <= 0.0) {
        queue_free();
        return;
    }
    Color c = get_color();
    c.a = float(_alpha * _left / _seconds);
    set_color(c);
}

FlashBlind::FlashBlind(double seconds) : Control(NAME), _seconds(std::max(seconds, 1e-3)) {
    set_anchors_preset(PRESET_FULL_RECT);
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void FlashBlind::_process(double delta) {
    _progress = std::min(_progress + delta / _seconds, 1.0);
    if (_progress >= 1.0) {
        queue_free();
        return;
    }
    queue_redraw();
}

void FlashBlind::_draw() {
    // The edges clear first; the middle stays burnt in a little longer, with a warm after-glow.
    const Vec2 size = get_size();
    const double p = _progress;
    const int rings = 8;
    for (int k = 0; k < rings; ++k) {
        const double f = double(k) / rings;          // 0 at the edge, towards 1 in the middle
        const double fade = std::clamp((1.0 - p) * (1.0 + 0.9 * f) - 0.15 * f, 0.0, 1.0);
        const double a = k == 0 ? fade * fade : fade * fade * 0.35;
        const Vec2 inset = size * (0.5 * f * 0.9);
        const Color tone(1.0f, float(1.0 - 0.06 * p * f), float(1.0 - 0.18 * p * f), float(a));
        draw_rect(Rect2(inset, size - inset * 2.0), tone);
    }
}
