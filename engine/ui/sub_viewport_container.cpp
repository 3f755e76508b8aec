/*
 * Sizes the child viewport to the control on each frame while stretch is on, and draws its texture
 * over the control's rectangle. The child is looked up afresh on each use, so no stored pointer
 * can go stale when the viewport moves to another parent.
 */
#include "engine/ui/sub_viewport_container.h"

#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"

#include <cmath>

SubViewportContainer::SubViewportContainer(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

SubViewport* SubViewportContainer::get_viewport() const {
    for (Node* n : children())
        if (auto* vp = dynamic_cast<SubViewport*>(n)) return vp;
    return nullptr;
}

void SubViewportContainer::_process(double) {
    SubViewport* vp = get_viewport();
    if (!vp || !stretch) return;
    const Vec2 s = get_size();
    if (s.x < 1.0 || s.y < 1.0) return;
    const glm::ivec2 want(int(std::lround(s.x)), int(std::lround(s.y)));
    // Resizes only on a change of whole pixels: 640.4 x 360.6 asks for 640 x 361.
    if (vp->get_size() != want) {
        vp->set_size(want);
        vp->set_size_2d(want);
        queue_redraw();
    }
}

void SubViewportContainer::_draw() {
    if (SubViewport* vp = get_viewport()) draw_texture_rect(vp->get_texture(), Rect2(Vec2(0.0), get_size()));
}

std::unique_ptr<Node> SubViewportContainer::_copy_self() const {
    auto c = std::make_unique<SubViewportContainer>(get_name());
    Control::_copy_into(*c);
    c->stretch = stretch;
    return c;
}
