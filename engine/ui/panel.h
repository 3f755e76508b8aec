#pragma once
// A style box ("panel") behind whatever its children are; they keep their own anchors.
#include "engine/ui/control.h"

class Panel : public Control {
public:
    explicit Panel(std::string name = "Panel") : Control(std::move(name)) {}
    const char* get_theme_type() const override { return "Panel"; }

protected:
    void _draw() override {
        if (auto s = get_theme_stylebox("panel")) draw_style_box(*s, Rect2(Vec2(0.0), get_size()));
    }
    std::unique_ptr<Node> _copy_self() const override {
        auto c = std::make_unique<Panel>(get_name());
        Control::_copy_into(*c);
        return c;
    }
};
