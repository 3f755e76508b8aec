/*
 * Keeps one scroll offset in pixels and lays the children out shifted up by it. Wheel, drag, focus
 * and code all change it through set_v_scroll, which clamps it and emits only on a real change.
 * The range depends on the children's minimum heights and the current size, so _sort_children
 * clamps it again before placing them.
 */
#include "engine/ui/scroll_container.h"

#include "engine/ui/gui.h"

#include <cmath>

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    set_clip_contents(true);
    set_mouse_filter(MOUSE_FILTER_STOP);
}

Vec2 ScrollContainer::_get_minimum_size() const {
    Vec2 m(0.0);
    // Asks only for width; the height stays 0 because what does not fit can be scrolled.
    for (Control* c : _layout_children_list()) m.x = std::max(m.x, c->get_combined_minimum_size().x);
    return m;
}

double ScrollContainer::_content_height() const {
    double h = 0;
    for (Control* c : _layout_children_list()) h = std::max(h, c->get_combined_minimum_size().y);
    // Never less than the view, so short content fills it and the largest scroll is 0.
    return std::max(h, get_size().y);
}

double ScrollContainer::get_max_scroll() const { return std::max(0.0, _content_height() - get_size().y); }

void ScrollContainer::set_v_scroll(double px) {
    // A NaN would pass through std::clamp, as its comparisons are false, and end up in the layout.
    if (!std::isfinite(px)) return;
    double v = std::clamp(px, 0.0, get_max_scroll());
    if (v == _scroll) return;
    _scroll = v;
    queue_redraw();  // the bar moves
    scrolled.emit();
}

void ScrollContainer::ensure_control_visible(Control* c) {
    if (!c || !is_ancestor_of(c)) return;
    // Its place in the content, from the global rectangles of the last layout.
    double top = c->get_global_rect().position.y - get_global_rect().position.y;
    // Relative to the visible area: in a view of 200, a control from 180 to 220 scrolls by 20.
    // When the top is above the view it wins, even if the bottom is cut off too.
    double bottom = top + c->get_global_rect().size.y;
    double view = get_size().y;
    if (top < 0)
        set_v_scroll(_scroll + top);
    else if (bottom > view)
        set_v_scroll(_scroll + (bottom - view));
}

void ScrollContainer::_sort_children() {
    if (_follow_focus) {
        if (Gui* g = get_gui()) {
            Control* f = g->get_focus_owner();
            // Only a change of focus scrolls. Otherwise each layout would pull the view back to
            // the focused control after the user scrolled away.
            if (f && f->get_instance_id() != _last_focus && is_ancestor_of(f)) ensure_control_visible(f);
            _last_focus = f ? f->get_instance_id() : ObjectId{};
        }
    }
    // The content may have shrunk or the area grown since the last layout. This correction does
    // not emit scrolled.
    _scroll = std::clamp(_scroll, 0.0, get_max_scroll());
    double h = _content_height();
    // The bar gets a strip of its own at the right while there is something to scroll.
    double w = get_size().x - (get_max_scroll() > 0 ? BAR_WIDTH + 6 : 0.0);
    // Rounded so that children sit on whole pixels, while _scroll keeps its fraction.
    for (Control* c : _layout_children_list()) fit_child_in_rect(c, Rect2(0, -std::round(_scroll), std::max(0.0, w), h));
}

void ScrollContainer::_gui_input(const InputEvent& e) {
    if (e.type == InputEvent::Type::MOUSE_WHEEL) {
        double before = _scroll;
        set_v_scroll(_scroll - e.wheel.y * WHEEL_STEP);
        // Accepted at either end of the range too; left alone only when there is nothing to
        // scroll.
        if (_scroll != before || get_max_scroll() > 0) accept_event();
        return;
    }
    if (e.type == InputEvent::Type::MOUSE_BUTTON || e.type == InputEvent::Type::MOUSE_MOTION) {
        _drag(e);
        accept_event();
    }
}

// Returns true once per drag, at the motion that passes the threshold. The offset is counted from
// the press, not from the last motion: pressed at 300 with scroll 50, moving to 290 gives 60.
bool ScrollContainer::_drag(const InputEvent& e) {
    if (e.type == InputEvent::Type::MOUSE_BUTTON && e.button == MOUSE_BUTTON_LEFT) {
        _dragging = e.pressed && get_max_scroll() > 0;
        _drag_active = false;
        _drag_from = e.position.y;
        _drag_scroll = _scroll;
        return false;
    }
    if (e.type == InputEvent::Type::MOUSE_MOTION && _dragging) {
        double dy = e.position.y - _drag_from;
        bool started = false;
        if (!_drag_active && std::abs(dy) >= DRAG_THRESHOLD) {
            _drag_active = true;
            started = true;
        }
        if (_drag_active) set_v_scroll(_drag_scroll - dy);
        return started;
    }
    return false;
}

bool ScrollContainer::_child_drag(const InputEvent& e) { return _drag(e); }

void ScrollContainer::_draw() {
    double max = get_max_scroll();
    // Past this line max is above zero, so both divisions below are sound.
    if (max <= 0) return;
    Vec2 s = get_size();
    double content = _content_height();
    // A view of 200 over content of 800 gives a bar of 50, which travels 150 pixels: at scroll 300
    // of 600 it stands at 75.
    double bar_h = std::max(24.0, s.y * s.y / content);
    double y = (s.y - bar_h) * (_scroll / max);
    draw_rounded_rect(Rect2(s.x - BAR_WIDTH, 2, BAR_WIDTH, s.y - 4), BAR_WIDTH * 0.5, Color(0, 0, 0, 0.3f));
    draw_rounded_rect(Rect2(s.x - BAR_WIDTH, y + 2, BAR_WIDTH, bar_h - 4), BAR_WIDTH * 0.5, Color(1, 1, 1, 0.6f));
}

std::unique_ptr<Node> ScrollContainer::_copy_self() const {
    auto c = std::make_unique<ScrollContainer>(get_name());
    Control::_copy_into(*c);
    // Scroll offset and drag state are not copied, so a copy starts at the top.
    c->_follow_focus = _follow_focus;
    return c;
}
