#pragma once
// RGBA8 pixels on the CPU: loading (PNG, JPG, WebP, SVG at a requested size), pixel access, resize,
// region copy, mipmaps and PNG save. Files are untrusted: a bad one gives a line on stderr and an
// empty image, never a crash.
#include "engine/core/math.h"
#include "engine/render/resource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Image : public Resource {
public:
    // Larger images are refused when loading or creating.
    static constexpr int MAX_SIZE = 16384;

    Image() = default;
    Image(int width, int height, Color fill = Color(0, 0, 0, 0));
    static std::shared_ptr<Image> create(int width, int height, Color fill = Color(0, 0, 0, 0));
    // A loaded image, or nullptr (with a line on stderr). SVG is rasterised at the given size; a
    // zero size uses the document's own size.
    static std::shared_ptr<Image> load_from_file(const std::string& path, int svg_width = 0, int svg_height = 0);

    bool load(const std::string& path, int svg_width = 0, int svg_height = 0);
    // `what` names the source in error lines.
    // Width and height of an encoded PNG, JPG or WebP without decoding it; false when unknown.
    static bool peek_size(const uint8_t* bytes, size_t size, int& width, int& height);
    bool load_from_memory(const uint8_t* bytes, size_t size, const std::string& what, int svg_width = 0,
                          int svg_height = 0);
    // Written to a temporary file and renamed, so a failure leaves an old file intact.
    bool save_png(const std::string& path) const;
    std::vector<uint8_t> save_png_to_memory() const;

    int get_width() const { return _width; }
    int get_height() const { return _height; }
    bool is_empty() const { return _width == 0 || _height == 0; }
    const std::vector<uint8_t>& get_data() const { return _data; }
    uint8_t* data() { return _data.data(); }
    const uint8_t* data() const { return _data.data(); }

    // Out-of-range reads give transparent black; out-of-range writes are ignored.
    Color get_pixel(int x, int y) const;
    void set_pixel(int x, int y, const Color& c);
    void fill(const Color& c);
    void fill_rect(int x, int y, int w, int h, const Color& c);

    // Bilinear when enlarging, box filter when shrinking.
    void resize(int width, int height);
    // Lanczos (three lobes, widened when shrinking), separable; channels are filtered as they are.
    void resize_lanczos(int width, int height);
    std::shared_ptr<Image> get_region(int x, int y, int w, int h) const;
    // Copies a rectangle of `src` to (dst_x, dst_y); clipped on both sides.
    void blit_rect(const Image& src, int src_x, int src_y, int w, int h, int dst_x, int dst_y);
    void flip_y();

    // Halving chain down to 1x1, kept next to the base level (level 0 is the image itself).
    void generate_mipmaps();
    void clear_mipmaps() { _mipmaps.clear(); }
    bool has_mipmaps() const { return !_mipmaps.empty(); }
    int get_mipmap_count() const { return int(_mipmaps.size()); }
    // Level 1 .. count; width and height halve per level (never below 1).
    const std::vector<uint8_t>& get_mipmap_data(int level) const { return _mipmaps[level - 1]; }
    static int mip_size(int base, int level) { return std::max(1, base >> level); }

    // Marks the pixels as changed after writing through data().
    void mark_changed() { _changed(); }

private:
    bool _set_from_rgba(const uint8_t* rgba, int width, int height, const std::string& what);
    bool _load_svg(const uint8_t* bytes, size_t size, const std::string& what, int w, int h);

    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _data;
    std::vector<std::vector<uint8_t>> _mipmaps;
};
