#include "engine/render/image_texture.h"

std::shared_ptr<ImageTexture> ImageTexture::create_from_image(std::shared_ptr<Image> image) {
    return std::make_shared<ImageTexture>(std::move(image));
}

std::shared_ptr<ImageTexture> ImageTexture::load(const std::string& path, int svg_width, int svg_height) {
    auto img = Image::load_from_file(path, svg_width, svg_height);
    if (!img) return nullptr;
    auto tex = create_from_image(img);
    tex->set_name(path);
    return tex;
}

void ImageTexture::set_image(std::shared_ptr<Image> image) {
    _image = std::move(image);
    _changed();
}
