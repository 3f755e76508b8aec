#pragma once
// The picture of a SubViewport as a texture. It has no CPU pixels: the GL renderer samples the
// viewport's render target directly; the null renderer only notes that it was shown. It outlives
// its viewport harmlessly (then it shows nothing).
#include "engine/render/texture.h"
#include "engine/scene/node_ref.h"

#include <glm/glm.hpp>

class SubViewport;

class ViewportTexture : public Texture {
public:
    explicit ViewportTexture(SubViewport* viewport);
    int get_width() const override;
    int get_height() const override;
    // Bumped on every new picture.
    uint64_t get_content_version() const override { return get_version(); }
    // Null once the viewport is gone.
    SubViewport* get_viewport() const { return _viewport.get(); }

private:
    friend class SubViewport;
    void _picture_changed() { _changed(); }
    NodeRef<SubViewport> _viewport;
    glm::ivec2 _last_size{1, 1};
};
