/*
 * Draws two full-screen effects that run on frame time and free themselves at the end: one lowers
 * a colour's alpha, the other drives a shader parameter.
 */
#include "items/screen_tint.h"

#include <algorithm>
#include <cmath>

// The minimum of 1e-3 keeps the division in _process away from zero.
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
    // Falls in a straight line: alpha 0.6 over 2 s is 0.15 with 0.5 s left.
    c.a = float(_alpha * _left / _seconds);
    set_color(c);
}

FlashBlind::FlashBlind(double seconds)
    : ColorRect(NAME, Color(1, 1, 1, 1)), _seconds(std::max(seconds, 1e-3)), _glare(ShaderMaterial::create(PROGRAM)) {
    set_anchors_preset(PRESET_FULL_RECT);
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    _glare->set_shader_parameter("progress", 0.0);
    set_material(_glare);
}

void FlashBlind::_process(double delta) {
    _progress = std::min(_progress + delta / _seconds, 1.0);
    if (_progress >= 1.0) {
        queue_free();
        return;
    }
    _glare->set_shader_parameter("progress", _progress);
}
