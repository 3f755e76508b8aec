#pragma once
// A texture made from an Image kept on the CPU; the GPU copy is made lazily and follows changes.
#include "engine/render/texture.h"

#include <memory>
#include <string>

class ImageTexture : public Texture {
public:
    ImageTexture() = default;
    explicit ImageTexture(std::shared_ptr<Image> image) { set_image(std::move(image)); }
    static std::shared_ptr<ImageTexture> create_from_image(std::shared_ptr<Image> image);
    // nullptr (with a line on stderr) when the file cannot be read. SVG is rasterised at the
    // given size (zero: the document's size).
    static std::shared_ptr<ImageTexture> load(const std::string& path, int svg_width = 0, int svg_height = 0);

    void set_image(std::shared_ptr<Image> image);
    // Call after changing the image's pixels in place.
    void update() { _changed(); }
    std::shared_ptr<Image> get_image() const override { return _image; }
    int get_width() const override { return _image ? _image->get_width() : 0; }
    int get_height() const override { return _image ? _image->get_height() : 0; }
    uint64_t get_content_version() const override {
        return get_version() * 1000003ull + (_image ? _image->get_version() : 0);
    }

private:
    std::shared_ptr<Image> _image;
};
