/*
 * Uses the same four theme margins twice: the minimum size adds them around the largest child, and
 * the layout takes them off the container's size again. The children all get the same inner
 * rectangle, so several of them overlap.
 */
#pragma once
// Keeps the theme's margins ("margin_left", "margin_top", "margin_right", "margin_bottom") free
// around its children, which fill the rest.
#include "engine/ui/container.h"

class MarginContainer : public Container {
public:
    explicit MarginContainer(std::string name = "MarginContainer") : Container(std::move(name)) {}
    const char* get_theme_type() const override { return "MarginContainer"; }
    // All four at once (as theme overrides).
    void set_margins(double left, double top, double right, double bottom) {
        add_theme_constant_override("margin_left", left);
        add_theme_constant_override("margin_top", top);
        add_theme_constant_override("margin_right", right);
        add_theme_constant_override("margin_bottom", bottom);
    }
    void set_margin_all(double m) { set_margins(m, m, m, m); }

protected:
    Vec2 _get_minimum_size() const override {
        Vec2 m(0.0);
        // The maximum is taken per axis: children of 100x20 and 60x50 with margins of 10 ask for
        // 120x70.
        for (Control* c : _layout_children_list()) m = glm::max(m, c->get_combined_minimum_size());
        return m + Vec2(get_theme_constant("margin_left") + get_theme_constant("margin_right"),
                        get_theme_constant("margin_top") + get_theme_constant("margin_bottom"));
    }
    void _sort_children() override {
        double l = get_theme_constant("margin_left"), t = get_theme_constant("margin_top");
        // Held at zero when the margins need more than there is: a width of 15 with 10 on both
        // sides gives 0, not -5.
        Rect2 inner(Vec2(l, t), glm::max(get_size() - Vec2(l + get_theme_constant("margin_right"),
                                                            t + get_theme_constant("margin_bottom")),
                                         Vec2(0.0)));
        for (Control* c : _layout_children_list()) fit_child_in_rect(c, inner);
    }
    std::unique_ptr<Node> _copy_self() const override {
        auto c = std::make_unique<MarginContainer>(get_name());
        // The margins are theme overrides, so this class has no fields of its own to copy.
        Control::_copy_into(*c);
        return c;
    }
};
