/*
 * Reports the live viewport's size and, once it is gone, falls back to _last_size, which stays 1x1
 * when constructed without a viewport.
 */
#include "engine/render/viewport_texture.h"

#include "engine/render/sub_viewport.h"

ViewportTexture::ViewportTexture(SubViewport* viewport) : _viewport(viewport) {
    if (viewport) _last_size = viewport->get_size();
}

int ViewportTexture::get_width() const {
    SubViewport* vp = _viewport.get();
    return vp ? vp->get_size().x : _last_size.x;
}

int ViewportTexture::get_height() const {
    SubViewport* vp = _viewport.get();
    return vp ? vp->get_size().y : _last_size.y;
}
