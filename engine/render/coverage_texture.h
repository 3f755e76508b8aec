#pragma once
// A white picture whose alpha is one byte per pixel (glyph pages): a quarter of the bytes of the
// same picture in RGBA, on the CPU and on the GPU.
#include "engine/render/texture.h"

#include <vector>

class CoverageTexture : public Texture {
public:
    CoverageTexture(int width, int height);

    int get_width() const override { return _width; }
    int get_height() const override { return _height; }
    // The same picture in RGBA, made when asked (nothing keeps it).
    std::shared_ptr<Image> get_image() const override;
    const std::vector<uint8_t>* get_coverage() const override { return &_coverage; }

    // Row by row from the top; call changed() after writing.
    uint8_t* coverage() { return _coverage.data(); }
    void changed() { _changed(); }
    // A larger picture with the old one in its top-left corner, the rest empty.
    void grow(int width, int height);

private:
    int _width = 0, _height = 0;
    std::vector<uint8_t> _coverage;
};
