/*
 * Scales the watched box so that its minimum height fits the window. watch attaches the node to
 * the box, _process calls fit each frame, and fit applies the scale from factor_for about the
 * box's centre.
 */
#include "hud/fit_to_screen.h"

#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"

#include <algorithm>
#include <cmath>

FitToScreen* FitToScreen::watch(Control* box) {
    if (!box) return nullptr;
    auto* w = box->add_child(std::make_unique<FitToScreen>(box));
    w->set_process_mode(PROCESS_MODE_ALWAYS);
    return w;
}

double FitToScreen::factor_for(double needed, double window_height) {
    // A need of 1000 in a window of 800 gives 0.752; the floor of 1 prevents division by zero.
    return std::min(1.0, window_height * MAX_SHARE / std::max(needed, 1.0));
}

FitToScreen::FitToScreen(Control* box) : Node("FitToScreen"), _box(box) { set_process(true); }

void FitToScreen::_process(double) { fit(); }

void FitToScreen::fit() {
    Control* box = _box.get();
    if (!box || !box->is_visible_in_tree() || !get_tree()) return;
    double window_h = Gui::of(*get_tree()).get_canvas_size().y;
    double factor = factor_for(box->get_combined_minimum_size().y, window_h);
    box->set_pivot_offset(box->get_size() * 0.5);
    Vec2 s = box->get_scale();
    if (std::abs(s.x - factor) > 1e-6 || std::abs(s.y - factor) > 1e-6) box->set_scale(Vec2(factor, factor));
}
