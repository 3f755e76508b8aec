/*
 * Lays out visible children row by row, each column as wide as its widest minimum and each row as
 * tall as its tallest. The same measuring step serves the minimum size and the placement, so both
 * agree on the cells. Placement then gives spare room to expanding columns and rows before fitting
 * each child into its cell.
 */
#include "engine/ui/grid_container.h"

#include <cmath>

// Column widths and row heights, and which of them expand, in borrowed lists.
struct GridContainer::Cells {
    Scratch<double> w, h;
    Scratch<bool> ce, re;
};

void GridContainer::_measure(Cells& cells) const {
    std::vector<double>& w = *cells.w;
    std::vector<double>& h = *cells.h;
    std::vector<bool>& ce = *cells.ce;
    std::vector<bool>& re = *cells.re;
    auto kids = _layout_children_list();
    // Fewer children than columns shrink the grid: 2 children with 4 columns set measure as 2
    // columns, so no separation is added for empty ones.
    int cols = std::min<int>(_columns, std::max<int>(1, int(kids.size())));
    // Rounds up so a partly filled last row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows.
    int rows = kids.empty() ? 0 : int((kids.size() + size_t(cols) - 1) / size_t(cols));
    w.assign(size_t(cols), 0.0);
    h.assign(size_t(rows), 0.0);
    ce.assign(size_t(cols), false);
    re.assign(size_t(rows), false);
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t c = i % size_t(cols), r = i / size_t(cols);
        Vec2 m = kids[i]->get_combined_minimum_size();
        w[c] = std::max(w[c], m.x);
        h[r] = std::max(h[r], m.y);
        // One expanding child is enough to make its whole column expand.
        if (kids[i]->get_h_size_flags() & SIZE_EXPAND) ce[c] = true;
        if (kids[i]->get_v_size_flags() & SIZE_EXPAND) re[r] = true;
    }
}

Vec2 GridContainer::_get_minimum_size() const {
    Cells cells;
    _measure(cells);
    std::vector<double>& w = *cells.w;
    std::vector<double>& h = *cells.h;
    Vec2 out(0.0);
    for (double x : w) out.x += x;
    for (double y : h) out.y += y;
    if (w.size() > 1) out.x += get_theme_constant("h_separation") * double(w.size() - 1);
    if (h.size() > 1) out.y += get_theme_constant("v_separation") * double(h.size() - 1);
    return out;
}

void GridContainer::_sort_children() {
    Cells cells;
    _measure(cells);
    std::vector<double>& w = *cells.w;
    std::vector<double>& h = *cells.h;
    if (w.empty()) return;
    const std::vector<bool>& ce = *cells.ce;
    const std::vector<bool>& re = *cells.re;
    const double hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
    // Splits spare room equally on top of the minimum sizes, without regard to stretch ratios: 40
    // and 60, both expanding in a total of 160, become 70 and 90. With no spare room the minimums
    // stay.
    auto share = [](std::vector<double>& sizes, const std::vector<bool>& expand, double total) {
        double used = 0;
        int n = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            used += sizes[i];
            n += expand[i] ? 1 : 0;
        }
        double extra = total - used;
        if (n == 0 || extra <= 0) return;
        for (size_t i = 0; i < sizes.size(); ++i)
            if (expand[i]) sizes[i] += extra / n;
    };
    Vec2 size = get_size();
    share(w, ce, size.x - hs * double(w.size() - 1));
    share(h, re, size.y - vs * double(h.size() - 1));
    auto kids = _layout_children_list();
    Scratch<double> xs_scratch, ys_scratch;
    std::vector<double>& xs = xs_scratch.get();
    std::vector<double>& ys = ys_scratch.get();
    xs.resize(w.size());
    ys.resize(h.size());
    double x = 0, y = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        xs[i] = x;
        x += w[i] + hs;
    }
    for (size_t i = 0; i < h.size(); ++i) {
        ys[i] = y;
        y += h[i] + vs;
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t c = i % w.size(), r = i / w.size();
        // Rounds both edges rather than the width, so neighbours meet without gaps: three columns
        // of 33.33 with no separation get widths 33, 34 and 33.
        Rect2 cell(std::round(xs[c]), std::round(ys[r]), std::round(xs[c] + w[c]) - std::round(xs[c]),
                   std::round(ys[r] + h[r]) - std::round(ys[r]));
        fit_child_in_rect(kids[i], cell);
    }
}

std::unique_ptr<Node> GridContainer::_copy_self() const {
    // The column count goes through the constructor because _copy_into sees only a Control.
    auto c = std::make_unique<GridContainer>(get_name(), _columns);
    Control::_copy_into(*c);
    return c;
}
