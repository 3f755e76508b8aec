/*
 * Builds a flat box; a negative margin leaves content_margin at -1, so border widths apply.
 */
#include "engine/ui/style_box_flat.h"

std::shared_ptr<StyleBoxFlat> StyleBoxFlat::create(const Color& bg, double corner_radius, double margin) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(corner_radius);
    if (margin >= 0) s->set_content_margin_all(margin);
    return s;
}
