/*
 * Keeps one coverage byte per pixel, expands it to RGBA on request and enlarges the picture
 * without moving old pixels.
 */
#include "engine/render/coverage_texture.h"

#include <algorithm>
#include <cstring>

CoverageTexture::CoverageTexture(int width, int height)
    : _width(std::max(1, width)), _height(std::max(1, height)), _coverage(size_t(_width) * size_t(_height), 0) {}

std::shared_ptr<Image> CoverageTexture::get_image() const {
    auto img = Image::create(_width, _height, Color(1, 1, 1, 0));
    uint8_t* px = img->data();
    // Only the alpha byte is written; the white comes from the fill.
    for (size_t i = 0; i < _coverage.size(); ++i) px[i * 4 + 3] = _coverage[i];
    return img;
}

// Neither side shrinks: 64 by 64 asked to be 32 by 128 becomes 64 by 128.
void CoverageTexture::grow(int width, int height) {
    width = std::max(width, _width);
    height = std::max(height, _height);
    if (width == _width && height == _height) return;
    std::vector<uint8_t> grown(size_t(width) * size_t(height), 0);
    for (int y = 0; y < _height; ++y)
        std::memcpy(&grown[size_t(y) * size_t(width)], &_coverage[size_t(y) * size_t(_width)], size_t(_width));
    _coverage = std::move(grown);
    _width = width;
    _height = height;
    _changed();
}
