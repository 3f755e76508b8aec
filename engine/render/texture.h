#pragma once
// A picture the GPU samples; render targets and image textures derive from it.
#include "engine/render/image.h"
#include "engine/render/resource.h"

#include <memory>
#include <string>

class Texture : public Resource {
public:
    virtual int get_width() const = 0;
    virtual int get_height() const = 0;
    // The CPU pixels, when this kind of texture has them.
    virtual std::shared_ptr<Image> get_image() const { return nullptr; }
    // Content version (the GPU copy is refreshed when it changes).
    virtual uint64_t get_content_version() const { return get_version(); }
};

