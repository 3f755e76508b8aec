#pragma once
// A texture painted from a gradient: linear between two points or radial from a centre, the
// points given as shares (0..1) of the texture's width and height.
#include "engine/render/gradient.h"
#include "engine/render/image_texture.h"

class GradientTexture2D : public ImageTexture {
public:
    enum Fill { FILL_LINEAR, FILL_RADIAL };
    static constexpr int MAX_SIDE = 4096;

    static std::shared_ptr<GradientTexture2D> create(std::shared_ptr<Gradient> gradient, int width, int height,
                                                     Fill fill = FILL_LINEAR, Vec2 from = Vec2(0, 0),
                                                     Vec2 to = Vec2(1, 0));
    void set_gradient(std::shared_ptr<Gradient> g) { _gradient = std::move(g); _paint(); }
    void set_size(int width, int height);
    void set_fill(Fill f, Vec2 from, Vec2 to) {
        _fill = f;
        _from = from;
        _to = to;
        _paint();
    }
    // Call after changing the gradient's stops.
    void refresh() { _paint(); }

private:
    void _paint();
    std::shared_ptr<Gradient> _gradient;
    int _width = 64, _height = 64;
    Fill _fill = FILL_LINEAR;
    Vec2 _from{0, 0}, _to{1, 0};
};
