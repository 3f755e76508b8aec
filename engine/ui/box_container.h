#pragma once
// Children in a row (horizontal) or column (vertical) with the theme's "separation" between them.
// Children with EXPAND along the axis share the space left over by their stretch ratios; without
// any, the row is aligned at the start, centre or end.
#include "engine/ui/container.h"

class BoxContainer : public Container {
public:
    enum Alignment { ALIGNMENT_BEGIN, ALIGNMENT_CENTER, ALIGNMENT_END };

    BoxContainer(bool vertical, std::string name);
    bool is_vertical() const { return _vertical; }
    void set_alignment(Alignment a) { _alignment = a; }
    Alignment get_alignment() const { return _alignment; }
    const char* get_theme_type() const override { return "BoxContainer"; }

protected:
    Vec2 _get_minimum_size() const override;
    void _sort_children() override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    bool _vertical;
    Alignment _alignment = ALIGNMENT_BEGIN;
};
