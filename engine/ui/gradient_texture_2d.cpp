/*
 * Paints the whole picture pixel by pixel on the CPU, when created and again whenever a setter
 * changes its size, fill or gradient, then hands it over with set_image.
 */
#include "engine/ui/gradient_texture_2d.h"

#include <algorithm>

std::shared_ptr<GradientTexture2D> GradientTexture2D::create(std::shared_ptr<Gradient> gradient, int width, int height,
                                                             Fill fill, Vec2 from, Vec2 to) {
    auto t = std::make_shared<GradientTexture2D>();
    t->_gradient = std::move(gradient);
    t->_width = std::clamp(width, 1, MAX_SIDE);
    t->_height = std::clamp(height, 1, MAX_SIDE);
    t->_fill = fill;
    t->_from = from;
    t->_to = to;
    t->_paint();
    return t;
}

void GradientTexture2D::set_size(int width, int height) {
    _width = std::clamp(width, 1, MAX_SIDE);
    _height = std::clamp(height, 1, MAX_SIDE);
    _paint();
}

void GradientTexture2D::_paint() {
    auto img = Image::create(_width, _height);
    Vec2 d = _to - _from;
    double len2 = glm::dot(d, d);
    double radius = std::sqrt(len2);
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            // Samples at pixel centres, in shares of each side: at width 4 the columns sit at
            // 0.125, 0.375, 0.625 and 0.875. Radial distances are measured in these shares too, so
            // a non-square texture gets ellipses.
            Vec2 p((x + 0.5) / _width, (y + 0.5) / _height);
            double t;
            if (_fill == FILL_RADIAL)
                t = radius > 1e-12 ? glm::length(p - _from) / radius : 0.0;
            else
                t = len2 > 1e-12 ? glm::dot(p - _from, d) / len2 : 0.0;
            // Pixels beyond either point keep the end colour; when both points coincide, t is 0
            // everywhere.
            t = std::clamp(t, 0.0, 1.0);
            Color c = _gradient ? _gradient->sample(t) : Color(1, 1, 1, 1);
            c.r = std::clamp(c.r, 0.0f, 1.0f);
            c.g = std::clamp(c.g, 0.0f, 1.0f);
            c.b = std::clamp(c.b, 0.0f, 1.0f);
            c.a = std::clamp(c.a, 0.0f, 1.0f);
            img->set_pixel(x, y, c);
        }
    }
    set_image(img);
}
