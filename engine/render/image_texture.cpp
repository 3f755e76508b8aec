/*
 * Serves an image that was either given directly or is decoded from a remembered path at the first
 * query. load() only checks that the file opens and has bytes; the getters go through _decode(),
 * which caches the image or the failure. release_pixels() drops the pixels but keeps their size,
 * so asking for the size later needs no second decode.
 */
#include "engine/render/image_texture.h"

#include <cstdio>
#include <fstream>

std::shared_ptr<ImageTexture> ImageTexture::create_from_image(std::shared_ptr<Image> image) {
    return std::make_shared<ImageTexture>(std::move(image));
}

std::shared_ptr<ImageTexture> ImageTexture::load(const std::string& path, int svg_width, int svg_height) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        std::fprintf(stderr, "Image: kann '%s' nicht öffnen\n", path.c_str());
        return nullptr;
    }
    // An empty file can never decode: refuse it now rather than hand out a blank texture.
    if (file.tellg() <= 0) {
        std::fprintf(stderr, "Image: '%s' ist leer\n", path.c_str());
        return nullptr;
    }
    auto tex = std::make_shared<ImageTexture>();
    tex->_path = path;
    tex->_svg_width = svg_width;
    tex->_svg_height = svg_height;
    tex->set_name(path);
    return tex;
}

void ImageTexture::set_image(std::shared_ptr<Image> image) {
    _image = std::move(image);
    _image_base = _image ? _image->get_version() : 0;
    // Without a path release_pixels() does nothing, as these pixels could not be read back.
    _path.clear();
    _failed = false;
    _changed();
}

bool ImageTexture::_decode() const {
    if (_image) return true;
    if (_path.empty() || _failed) return false;
    _image = Image::load_from_file(_path, _svg_width, _svg_height);
    if (!_image) {
        // Remembered so that a bad file is not read and reported again at each query; set_image()
        // resets it.
        _failed = true;
        return false;
    }
    _image_base = _image->get_version();
    _width = _image->get_width();
    _height = _image->get_height();
    return true;
}

std::shared_ptr<Image> ImageTexture::get_image() const {
    _decode();
    return _image;
}

int ImageTexture::get_width() const {
    if (!_image && _width == 0) _decode();
    return _image ? _image->get_width() : _width;
}

int ImageTexture::get_height() const {
    if (!_image && _height == 0) _decode();
    return _image ? _image->get_height() : _height;
}

void ImageTexture::release_pixels() {
    // A version past _image_base means the pixels were edited in memory, and decoding the file
    // again would lose that.
    if (!_image || _path.empty() || _image->get_version() != _image_base) return;
    _width = _image->get_width();
    _height = _image->get_height();
    _image.reset();
}
