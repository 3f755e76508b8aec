/*
 * Lays out in a fixed order: the subclass places the visible children, _relayout then runs on each
 * of them, and listeners of sort_children hear last.
 */
#include "engine/ui/container.h"

Container::Container(std::string name) : Control(std::move(name)) { set_mouse_filter(MOUSE_FILTER_PASS); }

void Container::fit_child_in_rect(Control* child, const Rect2& cell) {
    Vec2 min = child->get_combined_minimum_size();
    Rect2 r;
    const int flags[2] = {child->get_h_size_flags(), child->get_v_size_flags()};
    for (int axis = 0; axis < 2; ++axis) {
        double size = (flags[axis] & SIZE_FILL) ? cell.size[axis] : std::min(min[axis], cell.size[axis]);
        // The minimum beats the cell: a child needing 50 in a cell of 30 stays 50, and when
        // centred it sticks out by 10 on both sides.
        size = std::max(size, min[axis]);
        double pos = cell.position[axis];
        if (!(flags[axis] & SIZE_FILL)) {
            if (flags[axis] & SIZE_SHRINK_CENTER)
                pos += std::floor((cell.size[axis] - size) * 0.5);
            else if (flags[axis] & SIZE_SHRINK_END)
                pos += cell.size[axis] - size;
        }
        r.position[axis] = pos;
        r.size[axis] = size;
    }
    _set_child_rect(child, r);
}

void Container::_layout_children() {
    _sort_children();
    for (Control* c : _layout_children_list()) _relayout(c);
    sort_children.emit();
}
