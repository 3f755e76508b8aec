/*
 * Turns a base value and a bonus into coloured rectangles, which _draw paints in order so that the
 * base fill covers the tuned fill beneath it.
 */
#include "menus/stat_pips.h"

#include <algorithm>

StatPips::StatPips(std::string name) : Control(std::move(name)) {}

void StatPips::show_value(int new_value, int new_bonus) {
    value = new_value;
    bonus = new_bonus;
    queue_redraw();
}

double StatPips::base_share(int v, int box) { return std::clamp(v * 0.5 - box, 0.0, 1.0); }

// With v 5 and b 2, box 2 is full (3.5 - 2, clamped to 1) and box 3 half full; base_share gives
// box 2 only 0.5.
double StatPips::tuned_share(int v, int b, int box) { return std::clamp((v + b) * 0.5 - box, 0.0, 1.0); }

std::vector<StatPips::Piece> StatPips::pieces(Vec2 size) const {
    std::vector<Piece> out;
    // A width of 112 leaves 100 after four gaps, so 20 per box.
    const double w = std::max(0.0, (size.x - GAP * (BOXES - 1)) / BOXES);
    for (int i = 0; i < BOXES; ++i) {
        const Vec2 at(i * (w + GAP), 0.0);
        out.push_back({Rect2(at, Vec2(w, size.y)), EMPTY});
        if (double t = tuned_share(value, bonus, i); t > 0.0) out.push_back({Rect2(at, Vec2(w * t, size.y)), TUNING_COLOR});
        if (double b = base_share(value, i); b > 0.0) out.push_back({Rect2(at, Vec2(w * b, size.y)), color});
    }
    return out;
}

void StatPips::_draw() {
    for (const Piece& p : pieces(get_size())) draw_rect(p.rect, p.color);
}
