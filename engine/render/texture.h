#pragma once
// A picture the GPU samples; render targets and image textures derive from it.
#include "engine/render/image.h"
#include "engine/render/resource.h"

#include <memory>
#include <string>
#include <vector>

class Texture : public Resource {
public:
    virtual int get_width() const = 0;
    virtual int get_height() const = 0;
    // The CPU pixels, when this kind of texture has them.
    virtual std::shared_ptr<Image> get_image() const { return nullptr; }
    // One byte per pixel, row by row from the top, when the picture is white with only this as
    // its alpha (the GPU then holds a single channel).
    virtual const std::vector<uint8_t>* get_coverage() const { return nullptr; }
    // Content version (the GPU copy is refreshed when it changes).
    virtual uint64_t get_content_version() const { return get_version(); }
    // Set when every material sampling it reads only red and green (a tiling normal map, whose
    // shaders bend the normal by x and y): the GPU then holds those two, blue and alpha read 1.
    void set_red_green_only(bool on) { _red_green_only = on; }
    bool is_red_green_only() const { return _red_green_only; }

private:
    bool _red_green_only = false;
};

