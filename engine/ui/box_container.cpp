/*
 * Measures children and places them one after another along one axis, giving each the full size
 * across it. _get_minimum_size and _sort_children both take the children from
 * _layout_children_list and the gap from the theme, so the reported minimum matches what the
 * layout needs. Sorting collects the minimums, widens expanding children by ratio if there is
 * room, then walks the row placing cells. Vector index a is the axis of the row and b the one
 * across.
 */
#include "engine/ui/box_container.h"

#include <cmath>

namespace {
// A child's share along the axis.
struct Item {
    Control* c;
    double min;
    double final;
    bool expand;
    double ratio;
    bool fixed;  // keeps its size while the others share
};
}  // namespace

BoxContainer::BoxContainer(bool vertical, std::string name) : Container(std::move(name)), _vertical(vertical) {}

Vec2 BoxContainer::_get_minimum_size() const {
    const int a = _vertical ? 1 : 0, b = 1 - a;
    Vec2 out(0.0);
    auto kids = _layout_children_list();
    for (Control* c : kids) {
        Vec2 m = c->get_combined_minimum_size();
        out[a] += m[a];
        out[b] = std::max(out[b], m[b]);
    }
    if (kids.size() > 1) out[a] += get_theme_constant("separation") * double(kids.size() - 1);
    return out;
}

void BoxContainer::_sort_children() {
    const int a = _vertical ? 1 : 0, b = 1 - a;
    auto kids = _layout_children_list();
    if (kids.empty()) return;
    const double sep = get_theme_constant("separation");
    const Vec2 size = get_size();
    Scratch<Item> item_scratch;
    std::vector<Item>& items = item_scratch.get();
    double min_total = sep * double(kids.size() - 1);
    bool any_expand = false;
    for (Control* c : kids) {
        double m = c->get_combined_minimum_size()[a];
        int flags = _vertical ? c->get_v_size_flags() : c->get_h_size_flags();
        bool ex = (flags & SIZE_EXPAND) != 0;
        any_expand |= ex;
        items.push_back({c, m, m, ex, std::max(c->get_stretch_ratio(), 0.0), false});
        min_total += m;
    }
    // When the minimums do not fit, this is 0: children keep their minimum sizes and run past the
    // end.
    double extra = std::max(0.0, size[a] - min_total);
    if (any_expand && extra > 0) {
        // Share the space of all expanding children by ratio; one whose share is below its minimum
        // keeps its minimum and leaves the sharing, then the rest share again.
        double avail = size[a] - sep * double(kids.size() - 1);
        for (auto& it : items)
            if (!it.expand) avail -= it.min;
        for (Item& it : items) it.fixed = !it.expand;
        bool again = true;
        while (again) {
            again = false;
            double ratio_sum = 0;
            for (size_t i = 0; i < items.size(); ++i)
                if (!items[i].fixed) ratio_sum += items[i].ratio;
            // Expanding children whose ratios are all 0 keep their minimums, and this avoids
            // dividing by zero.
            if (ratio_sum <= 0) break;
            for (size_t i = 0; i < items.size(); ++i) {
                if (items[i].fixed) continue;
                double share = avail * items[i].ratio / ratio_sum;
                if (share < items[i].min) {
                    items[i].fixed = true;
                    items[i].final = items[i].min;
                    avail -= items[i].min;
                    again = true;
                    // Shares already handed out used the old total, so the pass starts over. With
                    // 300 to share, equal ratios and minimums of 200 and 50, the first share of
                    // 150 is too small: that child keeps 200 and the other gets 100.
                    break;
                }
                items[i].final = share;
            }
        }
        extra = 0;
    }
    double pos = 0;
    if (!any_expand || extra > 0) {
        if (_alignment == ALIGNMENT_CENTER)
            pos = std::floor(extra * 0.5);
        else if (_alignment == ALIGNMENT_END)
            pos = extra;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        Rect2 cell;
        cell.position[a] = std::round(pos);
        double next = pos + items[i].final;
        // The size is the difference of rounded edges, so rounding does not accumulate: 100 over
        // three equal children without separation gives 33, 34 and 33.
        cell.size[a] = std::round(next) - std::round(pos);
        cell.position[b] = 0;
        cell.size[b] = size[b];
        fit_child_in_rect(items[i].c, cell);
        pos = next + sep;
    }
}

std::unique_ptr<Node> BoxContainer::_copy_self() const {
    auto c = std::make_unique<BoxContainer>(_vertical, get_name());
    Control::_copy_into(*c);
    c->_alignment = _alignment;
    return c;
}
