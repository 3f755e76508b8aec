/*
 * Renders a viewport at window pixels while its 2D layout stays in logical units. prepare puts a
 * HiResView between the container and its viewport. After that, _process compares the control size
 * and display_scale with the last fitted pair and calls refit when either differs.
 */
#include "hud/hi_res_view.h"

#include "engine/core/features.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"
#include "engine/ui/sub_viewport_container.h"

#include <algorithm>
#include <cmath>

HiResView::HiResView(std::string name) : Control(std::move(name)) { set_mouse_filter(MOUSE_FILTER_IGNORE); }

SubViewport* HiResView::prepare(SubViewportContainer* container) {
    if (!container) return nullptr;
    SubViewport* vp = container->get_viewport();
    if (Features::mobile() || !vp) return vp;
    container->stretch = false;
    // The raw vp stays valid because ownership passes through moved into the new view. Afterwards
    // the container's own get_viewport no longer finds it, as that searches direct children only.
    std::unique_ptr<Node> moved = container->remove_child(vp);
    auto view = std::make_unique<HiResView>();
    view->set_anchors_and_offsets_preset(PRESET_FULL_RECT);
    view->add_child(std::move(moved));
    container->add_child(std::move(view));
    return vp;
}

SubViewport* HiResView::get_viewport() const {
    for (Node* n : children())
        if (auto* vp = dynamic_cast<SubViewport*>(n)) return vp;
    return nullptr;
}

void HiResView::refit() {
    SubViewport* vp = get_viewport();
    const Vec2 size = get_size();
    if (!vp || size.x < 1.0 || size.y < 1.0) return;
    const double s = std::isfinite(display_scale) && display_scale > 0.0 ? display_scale : 1.0;
    // At scale 2, a 960 x 540 control gets 1920 x 1080 pixels and a 960 x 540 canvas; 2,073,600
    // pixels stay under MSAA_LIMIT, so 4x is used.
    const glm::ivec2 pixels = glm::max(glm::ivec2(int(std::lround(size.x * s)), int(std::lround(size.y * s))),
                                       glm::ivec2(1));
    vp->set_size(pixels);
    vp->set_size_2d(glm::max(glm::ivec2(int(std::lround(size.x)), int(std::lround(size.y))), glm::ivec2(1)));
    vp->set_msaa(long(pixels.x) * long(pixels.y) > MSAA_LIMIT ? SubViewport::Msaa::MSAA_2X : SubViewport::Msaa::MSAA_4X);
    _fitted = size;
    _fitted_scale = s;
    queue_redraw();
}

void HiResView::_process(double) {
    // _fitted starts at -1, so the first frame calls refit.
    if (get_size() != _fitted || display_scale != _fitted_scale) refit();
}

void HiResView::_draw() {
    if (SubViewport* vp = get_viewport()) draw_texture_rect(vp->get_texture(), Rect2(Vec2(0.0), get_size()));
}
