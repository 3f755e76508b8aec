#pragma once
// A control that places its children itself (boxes, grids, margins, ...); the children's anchors
// and offsets do not count inside it, only their minimum sizes and size flags.
#include "engine/ui/control.h"

class Container : public Control {
public:
    explicit Container(std::string name = "Container");
    // Places a child inside a cell by its size flags: FILL takes the whole cell along an axis,
    // otherwise the child keeps its minimum size at the start, centre or end.
    static void fit_child_in_rect(Control* child, const Rect2& cell);
    // Emitted after the children were placed.
    Signal<> sort_children;

protected:
    // Sets the rectangles of the visible children.
    virtual void _sort_children() = 0;
    void _layout_children() final;
};
