/*
 * Reports the largest child minimum on each axis as its own, then centres the children one by one,
 * so several of them overlap.
 */
#pragma once
// Keeps each child at its minimum size in the middle.
#include "engine/ui/container.h"

class CenterContainer : public Container {
public:
    explicit CenterContainer(std::string name = "CenterContainer") : Container(std::move(name)) {}
    const char* get_theme_type() const override { return "CenterContainer"; }

protected:
    Vec2 _get_minimum_size() const override {
        Vec2 m(0.0);
        for (Control* c : _layout_children_list()) m = glm::max(m, c->get_combined_minimum_size());
        return m;
    }
    void _sort_children() override {
        for (Control* c : _layout_children_list()) {
            Vec2 m = c->get_combined_minimum_size();
            // Rounds down to whole pixels: width 101 and a child of 40 give 30, not 30.5. A child
            // larger than the container gets a negative offset.
            _set_child_rect(c, Rect2(glm::floor((get_size() - m) * 0.5), m));
        }
    }
    std::unique_ptr<Node> _copy_self() const override {
        auto c = std::make_unique<CenterContainer>(get_name());
        Control::_copy_into(*c);
        return c;
    }
};
