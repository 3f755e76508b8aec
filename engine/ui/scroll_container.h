#pragma once
// A vertical scroll area: its child is as wide as the area and at least as high as its content;
// the part outside is cut off. Scrolled from code, by the mouse wheel, by dragging (mouse or
// finger) and, when the focus moves to a control inside, far enough to show it.
#include "engine/ui/container.h"

class ScrollContainer : public Container {
public:
    static constexpr double WHEEL_STEP = 48.0;  // pixels per wheel notch
    static constexpr double DRAG_THRESHOLD = 6.0;
    static constexpr double BAR_WIDTH = 6.0;

    explicit ScrollContainer(std::string name = "ScrollContainer");
    const char* get_theme_type() const override { return "ScrollContainer"; }

    void set_v_scroll(double pixels);
    double get_v_scroll() const { return _scroll; }
    // The largest scroll: content height minus the visible height (0 when it all fits).
    double get_max_scroll() const;
    // Scrolls so that the control (a descendant) is fully shown, if it can be.
    void ensure_control_visible(Control* c);
    void set_follow_focus(bool on) { _follow_focus = on; }
    Signal<> scrolled;

protected:
    Vec2 _get_minimum_size() const override;
    void _sort_children() override;
    void _gui_input(const InputEvent& e) override;
    void _draw() override;
    bool _child_drag(const InputEvent& e) override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    double _content_height() const;
    bool _drag(const InputEvent& e);
    double _scroll = 0.0;
    bool _follow_focus = true;
    bool _dragging = false;
    bool _drag_active = false;
    double _drag_from = 0.0;
    double _drag_scroll = 0.0;
    ObjectId _last_focus;
};
