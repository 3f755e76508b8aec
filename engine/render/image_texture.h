#pragma once
// A texture made from an Image kept on the CPU; the GPU copy is made lazily and follows changes.
// A texture loaded from a file decodes it only when its pixels are first needed, and may let them
// go once the GPU has its copy (they are decoded again if anything asks for them later).
#include "engine/render/texture.h"

#include <memory>
#include <string>

class ImageTexture : public Texture {
public:
    ImageTexture() = default;
    explicit ImageTexture(std::shared_ptr<Image> image) { set_image(std::move(image)); }
    static std::shared_ptr<ImageTexture> create_from_image(std::shared_ptr<Image> image);
    // nullptr (with a line on stderr) when the file cannot be opened or is empty; a file that cannot be decoded
    // gives an empty picture (and its line) when first used. SVG is rasterised at the given size
    // (zero: the document's size).
    static std::shared_ptr<ImageTexture> load(const std::string& path, int svg_width = 0, int svg_height = 0);

    void set_image(std::shared_ptr<Image> image);
    // Call after changing the image's pixels in place.
    void update() { _changed(); }
    std::shared_ptr<Image> get_image() const override;
    int get_width() const override;
    int get_height() const override;
    uint64_t get_content_version() const override {
        return get_version() * 1000003ull + (_image ? _image->get_version() - _image_base : 0);
    }
    // Lets the decoded pixels go when they can be read from the file again unchanged.
    void release_pixels();
    // Whether the pixels are decoded right now.
    bool has_pixels() const { return _image != nullptr; }

private:
    bool _decode() const;

    mutable std::shared_ptr<Image> _image;
    mutable uint64_t _image_base = 0;  // the image's version when it was set or decoded
    std::string _path;                 // where the pixels can be decoded from again
    int _svg_width = 0, _svg_height = 0;
    mutable int _width = 0, _height = 0;
    mutable bool _failed = false;
};
