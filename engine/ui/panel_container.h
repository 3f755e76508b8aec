/*
 * Asks for the largest child plus the style box's minimum, then gives the children the box's
 * content rectangle, so measuring and placing must use the same "panel" box. Several children
 * share that rectangle and overlap.
 */
#pragma once
// A style box ("panel") around its children, which fill its content rectangle.
#include "engine/ui/container.h"

class PanelContainer : public Container {
public:
    explicit PanelContainer(std::string name = "PanelContainer") : Container(std::move(name)) {
        set_mouse_filter(MOUSE_FILTER_STOP);
    }
    const char* get_theme_type() const override { return "PanelContainer"; }

protected:
    Vec2 _get_minimum_size() const override {
        Vec2 m(0.0);
        for (Control* c : _layout_children_list()) m = glm::max(m, c->get_combined_minimum_size());
        if (auto s = get_theme_stylebox("panel")) m += s->get_minimum_size();
        return m;
    }
    void _sort_children() override {
        Rect2 inner(Vec2(0.0), get_size());
        // Without a style box the children fill the whole container, which matches the minimum
        // size having nothing added.
        if (auto s = get_theme_stylebox("panel")) inner = s->content_rect(inner);
        for (Control* c : _layout_children_list()) fit_child_in_rect(c, inner);
    }
    void _draw() override {
        // Drawn over the full size, so the box also covers the border kept free of children.
        if (auto s = get_theme_stylebox("panel")) draw_style_box(*s, Rect2(Vec2(0.0), get_size()));
    }
    std::unique_ptr<Node> _copy_self() const override {
        auto c = std::make_unique<PanelContainer>(get_name());
        Control::_copy_into(*c);
        return c;
    }
};
