/*
 * Draws a texture in the control's rectangle according to the stretch mode. placement works out a
 * destination in local pixels and a uv window, and _draw converts that window to texture pixels.
 * placement changes nothing in the control, so it can also be called on its own.
 */
#include "engine/ui/texture_rect.h"

#include <cmath>

Vec2 TextureRect::_get_minimum_size() const {
    if (_ignore_size || !_texture) return Vec2(0.0);
    return Vec2(_texture->get_width(), _texture->get_height());
}

void TextureRect::placement(Vec2 size, Rect2& dest, glm::vec4& uv) const {
    dest = Rect2(Vec2(0.0), size);
    uv = glm::vec4(0, 0, 1, 1);
    // The texture size is a divisor below, so an empty texture keeps the full-rectangle defaults.
    if (!_texture || _texture->get_width() <= 0 || _texture->get_height() <= 0) return;
    Vec2 ts(_texture->get_width(), _texture->get_height());
    switch (_stretch) {
        case STRETCH_SCALE: break;
        case STRETCH_KEEP: dest = Rect2(Vec2(0.0), ts); break;
        case STRETCH_KEEP_CENTERED: dest = Rect2(glm::floor((size - ts) * 0.5), ts); break;
        case STRETCH_KEEP_ASPECT_CENTERED: {
            // The smaller ratio fits: 100 x 50 in 200 x 200 gives k = 2, drawn 200 x 100 at y 50.
            double k = std::min(size.x / ts.x, size.y / ts.y);
            Vec2 s = ts * k;
            dest = Rect2((size - s) * 0.5, s);
            break;
        }
        case STRETCH_KEEP_ASPECT_COVERED: {
            // The larger ratio covers: the same texture gives k = 4, so 50 x 50 of its pixels
            // show, with uv x from 0.25 to 0.75.
            double k = std::max(size.x / ts.x, size.y / ts.y);
            Vec2 shown = size / k;  // texture pixels that fit
            Vec2 off = (ts - shown) * 0.5;
            uv = glm::vec4(off.x / ts.x, off.y / ts.y, (off.x + shown.x) / ts.x, (off.y + shown.y) / ts.y);
            break;
        }
    }
    if (_flip_h) std::swap(uv.x, uv.z);
}

void TextureRect::_draw() {
    if (!_texture) return;
    Rect2 dest;
    glm::vec4 uv;
    placement(get_size(), dest, uv);
    draw_texture_rect_region(_texture, dest,
                             Rect2(uv.x * _texture->get_width(), uv.y * _texture->get_height(),
                                   (uv.z - uv.x) * _texture->get_width(), (uv.w - uv.y) * _texture->get_height()));
}

std::unique_ptr<Node> TextureRect::_copy_self() const {
    auto c = std::make_unique<TextureRect>(get_name());
    Control::_copy_into(*c);
    c->_texture = _texture;
    c->_stretch = _stretch;
    c->_ignore_size = _ignore_size;
    c->_flip_h = _flip_h;
    return c;
}
