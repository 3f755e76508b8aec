#pragma once
// A rectangle of one colour. Its UV runs from (0, 0) at the top left to (1, 1) at the bottom
// right, for a canvas program that shapes it (set_material).
#include "engine/ui/control.h"

class ColorRect : public Control {
public:
    explicit ColorRect(std::string name = "ColorRect", Color color = Color(1, 1, 1, 1))
        : Control(std::move(name)), _color(color) {}
    void set_color(const Color& c) { _color = c; queue_redraw(); }
    Color get_color() const { return _color; }

protected:
    void _draw() override { draw_rect_uv(Rect2(Vec2(0.0), get_size()), _color); }
    std::unique_ptr<Node> _copy_self() const override {
        auto c = std::make_unique<ColorRect>(get_name(), _color);
        Control::_copy_into(*c);
        return c;
    }

private:
    Color _color;
};
