/*
 * Holds a picture as packed 8-bit RGBA and loads, draws on, resizes and encodes it. The loaders
 * tell the format from the file name or leading bytes, and the WebP, SVG and stb_image results all
 * end in _set_from_rgba. Pixel (x, y) starts at byte (y * _width + x) * 4 of _data, so the two
 * sizes and the buffer must change together. Alpha is stored straight, not premultiplied, which is
 * why shrinking in resize and generate_mipmaps weights colour by alpha. Code that alters pixels
 * calls _changed() once the new bytes are in place.
 */
#include "engine/render/image.h"

#include "engine/io/files.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <webp/decode.h>
#include <librsvg/rsvg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Values outside 0..1 are clamped before scaling, so 1.5 is stored as 255, and 0.5 becomes 128
// (127.5 rounded away from zero).
uint8_t to_byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool ends_with_ci(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower((unsigned char)s[s.size() - suffix.size() + i]) != std::tolower((unsigned char)suffix[i]))
            return false;
    }
    return true;
}

// Searches the first 1024 bytes, as a declaration or comment may stand before the tag.
// Gzip-compressed SVG does not show this text, which is why load picks .svgz by name.
bool looks_like_svg(const uint8_t* bytes, size_t size) {
    size_t n = std::min<size_t>(size, 1024);
    std::string head(reinterpret_cast<const char*>(bytes), n);
    return head.find("<svg") != std::string::npos || head.find("<?xml") != std::string::npos;
}

void write_to_vector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* p = static_cast<uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Largest file read at all; the pixel bound is checked separately.
constexpr size_t MAX_FILE_BYTES = 256u * 1024u * 1024u;

}  // namespace

Image::Image(int width, int height, Color fill_color) {
    if (width <= 0 || height <= 0 || width > MAX_SIZE || height > MAX_SIZE) {
        if (width != 0 || height != 0) std::fprintf(stderr, "Image: Größe %dx%d abgelehnt\n", width, height);
        return;
    }
    _width = width;
    _height = height;
    // The size and buffer must be set first, since fill clips to _width and _height and writes
    // into _data.
    _data.resize(size_t(width) * height * 4);
    fill(fill_color);
}

std::shared_ptr<Image> Image::create(int width, int height, Color fill_color) {
    return std::make_shared<Image>(width, height, fill_color);
}

std::shared_ptr<Image> Image::load_from_file(const std::string& path, int svg_width, int svg_height) {
    auto img = std::make_shared<Image>();
    if (!img->load(path, svg_width, svg_height)) return nullptr;
    return img;
}

bool Image::load(const std::string& path, int svg_width, int svg_height) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "Image: kann '%s' nicht öffnen\n", path.c_str());
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff len = in.tellg();
    if (len <= 0 || size_t(len) > MAX_FILE_BYTES) {
        std::fprintf(stderr, "Image: '%s' ist leer oder zu groß\n", path.c_str());
        return false;
    }
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes;
    bytes.resize(size_t(len));
    in.read(reinterpret_cast<char*>(bytes.data()), len);
    if (!in) {
        std::fprintf(stderr, "Image: Lesefehler in '%s'\n", path.c_str());
        return false;
    }
    if (ends_with_ci(path, ".svg") || ends_with_ci(path, ".svgz"))
        return _load_svg(bytes.data(), bytes.size(), path, svg_width, svg_height);
    return load_from_memory(bytes.data(), bytes.size(), path, svg_width, svg_height);
}

// Reads the dimensions from the header without decoding pixels. They are not held against MAX_SIZE
// here, so load_from_memory can still refuse a size that this call reports.
bool Image::peek_size(const uint8_t* bytes, size_t size, int& width, int& height) {
    width = height = 0;
    if (!bytes || size == 0 || size > size_t(INT32_MAX)) return false;
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0)
        return WebPGetInfo(bytes, size, &width, &height) && width > 0 && height > 0;
    int comp = 0;
    return stbi_info_from_memory(bytes, int(size), &width, &height, &comp) && width > 0 && height > 0;
}

bool Image::load_from_memory(const uint8_t* bytes, size_t size, const std::string& what, int svg_width,
                             int svg_height) {
    if (!bytes || size == 0) {
        std::fprintf(stderr, "Image: '%s' ist leer\n", what.c_str());
        return false;
    }
    if (size > MAX_FILE_BYTES || size > size_t(INT32_MAX)) {
        std::fprintf(stderr, "Image: '%s' ist zu groß\n", what.c_str());
        return false;
    }
    // WebP: "RIFF....WEBP"
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0) {
        int w = 0, h = 0;
        // The header is checked before decoding, so an oversized picture is turned away without
        // allocating its pixels.
        if (!WebPGetInfo(bytes, size, &w, &h) || w <= 0 || h <= 0 || w > MAX_SIZE || h > MAX_SIZE) {
            std::fprintf(stderr, "Image: '%s' ist kein lesbares WebP\n", what.c_str());
            return false;
        }
        uint8_t* rgba = WebPDecodeRGBA(bytes, size, &w, &h);
        if (!rgba) {
            std::fprintf(stderr, "Image: WebP '%s' lässt sich nicht dekodieren\n", what.c_str());
            return false;
        }
        // _set_from_rgba copies the pixels, so the decoder's buffer is released here whether that
        // succeeds or not. Memory from libwebp goes back through WebPFree, memory from stb_image
        // through stbi_image_free.
        bool ok = _set_from_rgba(rgba, w, h, what);
        WebPFree(rgba);
        return ok;
    }
    if (looks_like_svg(bytes, size)) return _load_svg(bytes, size, what, svg_width, svg_height);

    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes, int(size), &w, &h, &comp)) {
        std::fprintf(stderr, "Image: '%s' hat ein unbekanntes Format (%s)\n", what.c_str(), stbi_failure_reason());
        return false;
    }
    if (w <= 0 || h <= 0 || w > MAX_SIZE || h > MAX_SIZE) {
        std::fprintf(stderr, "Image: '%s' hat eine unzulässige Größe %dx%d\n", what.c_str(), w, h);
        return false;
    }
    uint8_t* rgba = stbi_load_from_memory(bytes, int(size), &w, &h, &comp, 4);
    if (!rgba) {
        std::fprintf(stderr, "Image: '%s' lässt sich nicht dekodieren (%s)\n", what.c_str(), stbi_failure_reason());
        return false;
    }
    bool ok = _set_from_rgba(rgba, w, h, what);
    stbi_image_free(rgba);
    return ok;
}

// The size is checked before any member changes, so a refusal keeps the previous picture. On
// success the mip levels go, since they were made from the old pixels.
bool Image::_set_from_rgba(const uint8_t* rgba, int width, int height, const std::string& what) {
    if (width <= 0 || height <= 0 || width > MAX_SIZE || height > MAX_SIZE) {
        std::fprintf(stderr, "Image: '%s' hat eine unzulässige Größe\n", what.c_str());
        return false;
    }
    _width = width;
    _height = height;
    _data.assign(rgba, rgba + size_t(width) * height * 4);
    _mipmaps.clear();
    _changed();
    return true;
}

// A width or height of 0 or less means not given: with neither, the document's own size is used,
// and with one, the other follows from the aspect ratio. The handle, surface and error are
// released by hand on each way out.
bool Image::_load_svg(const uint8_t* bytes, size_t size, const std::string& what, int w, int h) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(bytes, gsize(size), &error);
    if (!handle) {
        std::fprintf(stderr, "Image: SVG '%s' ist fehlerhaft (%s)\n", what.c_str(), error ? error->message : "?");
        if (error) g_error_free(error);
        return false;
    }
    double iw = 0, ih = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &iw, &ih) || iw <= 0 || ih <= 0) {
        RsvgRectangle ink{}, logical{};
        if (rsvg_handle_get_geometry_for_element(handle, nullptr, &ink, &logical, nullptr)) {
            iw = logical.width;
            ih = logical.height;
        }
    }
    // The negated comparisons also catch NaN. A size that is still unusable becomes 64x64, which
    // keeps the divisions by iw and ih below valid.
    if (!(iw > 0) || !(ih > 0) || !std::isfinite(iw) || !std::isfinite(ih) || iw > 1e6 || ih > 1e6) iw = ih = 64;
    if (w <= 0 && h <= 0) {
        w = int(std::ceil(iw));
        h = int(std::ceil(ih));
    } else if (w <= 0) {
        // For a 200x100 document and h = 50 this gives w = 50 * 200 / 100 = 100. The minimum of 1
        // is for very narrow drawings that would round to 0.
        w = std::max(1, int(std::lround(h * iw / ih)));
    } else if (h <= 0) {
        h = std::max(1, int(std::lround(w * ih / iw)));
    }
    if (w > MAX_SIZE || h > MAX_SIZE) {
        std::fprintf(stderr, "Image: SVG '%s' in %dx%d ist zu groß\n", what.c_str(), w, h);
        g_object_unref(handle);
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(w), double(h)};
    // Stretched to the requested size, as an icon asked for at a size expects.
    cairo_scale(cr, w / iw, h / ih);
    // The viewport is in document units because the scale above already maps them to pixels: a
    // 200x100 document drawn at 50x50 is scaled by 0.25 across and 0.5 down. Using w and h here
    // would apply the size change twice.
    viewport.width = iw;
    viewport.height = ih;
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (!ok) {
        std::fprintf(stderr, "Image: SVG '%s' lässt sich nicht zeichnen (%s)\n", what.c_str(),
                     error ? error->message : "?");
        if (error) g_error_free(error);
        cairo_surface_destroy(surface);
        g_object_unref(handle);
        return false;
    }
    const uint8_t* src = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            // ARGB32 pixels are 32-bit words in native byte order, so shifts find the channels on
            // any machine, while single bytes would depend on endianness.
            uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            uint8_t* d = &rgba[(size_t(y) * w + x) * 4];
            if (a > 0) {  // cairo stores premultiplied alpha
                // Adding a / 2 rounds to nearest: r = 64 at a = 128 gives (16320 + 64) / 128 =
                // 128. The cap at 255 keeps a channel larger than its alpha from wrapping in the
                // byte cast below.
                r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
            }
            d[0] = uint8_t(r);
            d[1] = uint8_t(g);
            d[2] = uint8_t(b);
            d[3] = uint8_t(a);
        }
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return _set_from_rgba(rgba.data(), w, h, what);
}

std::vector<uint8_t> Image::save_png_to_memory() const {
    std::vector<uint8_t> out;
    if (is_empty()) return out;
    stbi_write_png_to_func(write_to_vector, &out, _width, _height, 4, _data.data(), _width * 4);
    return out;
}

bool Image::save_png(const std::string& path) const {
    if (is_empty()) {
        std::fprintf(stderr, "Image: leeres Bild, '%s' nicht geschrieben\n", path.c_str());
        return false;
    }
    // Encoding finishes in memory before the target path is touched, so a failed encoding leaves
    // an existing file alone.
    std::vector<uint8_t> png = save_png_to_memory();
    if (png.empty()) {
        std::fprintf(stderr, "Image: PNG für '%s' ließ sich nicht kodieren\n", path.c_str());
        return false;
    }
    if (!Files::write_atomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) {
        std::fprintf(stderr, "Image: kann '%s' nicht schreiben\n", path.c_str());
        return false;
    }
    return true;
}

Color Image::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color(0, 0, 0, 0);
    const uint8_t* p = &_data[(size_t(y) * _width + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Image::set_pixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint8_t* p = &_data[(size_t(y) * _width + x) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
    _changed();
}

void Image::fill(const Color& c) { fill_rect(0, 0, _width, _height, c); }

// Clips the rectangle to the image: x = -2 with w = 5 fills columns 0 to 2. A rectangle wholly
// outside makes the loops run zero times. Pixels are overwritten, alpha included, not blended.
void Image::fill_rect(int x, int y, int w, int h, const Color& c) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(_width, x + w), y1 = std::min(_height, y + h);
    uint8_t px[4] = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) std::memcpy(&_data[(size_t(yy) * _width + xx) * 4], px, 4);
    _changed();
}

namespace {

// Windowed sinc kernel: 1 at the centre, 0 from a distance of 3 on, with negative lobes in
// between. The small-x case avoids 0 / 0.
double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1.0;
    if (x >= 3.0) return 0.0;
    const double px = 3.14159265358979323846 * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// One pass along rows: `src` is `w` x `h` with 4 channels per pixel, `out` gets `nw` x `h`.
// Weights for each output column are computed once and normalised, so flat areas stay flat.
void lanczos_rows(const std::vector<float>& src, int w, int h, int nw, std::vector<float>& out) {
    // When shrinking, the kernel is widened by `scale` so that no source pixels are skipped; when
    // enlarging it keeps its radius of 3. Going from 8 to 4 columns gives scale 2, support 6 and
    // stretch 0.5.
    const double scale = double(w) / nw;
    const double support = 3.0 * std::max(scale, 1.0);
    const double stretch = 1.0 / std::max(scale, 1.0);
    struct Tap {
        int first = 0;
        std::vector<double> weights;
    };
    std::vector<Tap> taps(static_cast<size_t>(nw));
    for (int x = 0; x < nw; ++x) {
        // Maps pixel centres, not corners. In the 8 to 4 case column 0 has centre 0.5 and its taps
        // run from -5 to 6; indices outside the row are clamped when read, which repeats the edge
        // pixel.
        const double centre = (x + 0.5) * scale - 0.5;
        Tap& t = taps[size_t(x)];
        t.first = int(std::floor(centre - support)) + 1;
        const int last = int(std::ceil(centre + support)) - 1;
        double sum = 0.0;
        for (int i = t.first; i <= last; ++i) {
            const double wgt = lanczos3((i - centre) * stretch);
            t.weights.push_back(wgt);
            sum += wgt;
        }
        if (std::abs(sum) > 1e-12)
            for (double& wgt : t.weights) wgt /= sum;
    }
    out.assign(size_t(nw) * h * 4, 0.0f);
    for (int y = 0; y < h; ++y) {
        const float* row = &src[size_t(y) * w * 4];
        float* dst = &out[size_t(y) * nw * 4];
        for (int x = 0; x < nw; ++x) {
            const Tap& t = taps[size_t(x)];
            double acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const int sx = std::clamp(t.first + int(k), 0, w - 1);
                for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * row[size_t(sx) * 4 + c];
            }
            for (int c = 0; c < 4; ++c) dst[size_t(x) * 4 + c] = float(acc[c]);
        }
    }
}

// Swaps rows and columns: pixel (x, y) lands in row x, column y of an image h wide and w high.
// This lets lanczos_rows, which works along rows only, filter columns as well.
void transpose(const std::vector<float>& src, int w, int h, std::vector<float>& out) {
    out.resize(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) out[(size_t(x) * h + y) * 4 + c] = src[(size_t(y) * w + x) * 4 + c];
}

}  // namespace

void Image::resize_lanczos(int width, int height) {
    if (width <= 0 || height <= 0 || width > MAX_SIZE || height > MAX_SIZE) {
        std::fprintf(stderr, "Image: Größenänderung auf %dx%d abgelehnt\n", width, height);
        return;
    }
    if (is_empty() || (width == _width && height == _height)) {
        resize(width, height);
        return;
    }
    std::vector<float> a(_data.begin(), _data.end()), b, c;
    lanczos_rows(a, _width, _height, width, b);  // width x old height
    transpose(b, width, _height, c);             // old height x width
    lanczos_rows(c, _height, width, height, a);  // height x width
    transpose(a, height, width, b);              // width x height
    _mipmaps.clear();
    _width = width;
    _height = height;
    _data.resize(b.size());
    // The kernel's negative lobes can push results below 0 or above 255, so values stay float
    // through both passes and are clamped only here.
    for (size_t i = 0; i < b.size(); ++i) _data[i] = uint8_t(std::clamp(std::lround(b[i]), 0L, 255L));
    _changed();
}

// Resamples into a separate buffer, as source pixels are read until the last output pixel is done.
// Shrinking on either axis picks the box average; otherwise bilinear blending is used.
void Image::resize(int width, int height) {
    if (width <= 0 || height <= 0 || width > MAX_SIZE || height > MAX_SIZE) {
        std::fprintf(stderr, "Image: Größenänderung auf %dx%d abgelehnt\n", width, height);
        return;
    }
    if (is_empty()) {
        _mipmaps.clear();
        _width = width;
        _height = height;
        _data.assign(size_t(width) * height * 4, 0);
        _changed();
        return;
    }
    if (width == _width && height == _height) return;
    std::vector<uint8_t> out(size_t(width) * height * 4);
    double sx = double(_width) / width, sy = double(_height) / height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double acc[4] = {0, 0, 0, 0};
            if (sx > 1.0 || sy > 1.0) {
                // Box filter over the source footprint (weighted by alpha so edges keep their colour).
                int x0 = int(x * sx), x1 = std::max(x0 + 1, int((x + 1) * sx));
                // At least one row and one column are taken, even on an axis that grows. Shrinking
                // 5 columns to 2 gives sx = 2.5: output 0 averages columns 0 and 1, output 1
                // averages columns 2 to 4.
                int y0 = int(y * sy), y1 = std::max(y0 + 1, int((y + 1) * sy));
                x1 = std::min(x1, _width);
                y1 = std::min(y1, _height);
                double wsum = 0, asum = 0;
                for (int yy = y0; yy < y1; ++yy) {
                    for (int xx = x0; xx < x1; ++xx) {
                        const uint8_t* p = &_data[(size_t(yy) * _width + xx) * 4];
                        double a = p[3];
                        acc[0] += p[0] * a;
                        acc[1] += p[1] * a;
                        acc[2] += p[2] * a;
                        asum += a;
                        wsum += 1.0;
                    }
                }
                // Opaque red averaged with one fully transparent green pixel stays pure red, with
                // alpha 128. With no alpha at all the colour is set to 0, avoiding a division by
                // zero.
                for (int k = 0; k < 3; ++k) acc[k] = asum > 0 ? acc[k] / asum : 0.0;
                acc[3] = asum / wsum;
            } else {
                // From 2 to 4 columns sx is 0.5: output 1 sits at fx = 0.25 and blends 75% of
                // column 0 with 25% of column 1. Output 0 sits at -0.25, where floor gives -1 and
                // `at` clamps both samples to column 0.
                double fx = (x + 0.5) * sx - 0.5, fy = (y + 0.5) * sy - 0.5;
                int ix = int(std::floor(fx)), iy = int(std::floor(fy));
                double tx = fx - ix, ty = fy - iy;
                for (int k = 0; k < 4; ++k) {
                    auto at = [&](int px, int py) {
                        px = std::clamp(px, 0, _width - 1);
                        py = std::clamp(py, 0, _height - 1);
                        return double(_data[(size_t(py) * _width + px) * 4 + k]);
                    };
                    double top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
                    double bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
                    acc[k] = top * (1 - ty) + bottom * ty;
                }
            }
            uint8_t* d = &out[(size_t(y) * width + x) * 4];
            for (int k = 0; k < 4; ++k) d[k] = uint8_t(std::clamp(std::lround(acc[k]), 0L, 255L));
        }
    }
    // Read before the levels are cleared. They are rebuilt only after the new size and pixels are
    // in place, because generate_mipmaps works from those members.
    bool had_mips = has_mipmaps();
    _width = width;
    _height = height;
    _data.swap(out);
    _mipmaps.clear();
    if (had_mips) generate_mipmaps();
    _changed();
}

// A width or height below 1 is raised to 1. Parts of the region outside this picture copy nothing
// and keep the fill colour from create.
std::shared_ptr<Image> Image::get_region(int x, int y, int w, int h) const {
    auto out = Image::create(std::max(1, w), std::max(1, h));
    out->blit_rect(*this, x, y, w, h, 0, 0);
    return out;
}

// Copies pixels as they are, without blending. Clipping a negative origin moves the other origin
// by the same amount, so both stay aligned: src_x = -3, w = 10, dst_x = 0 becomes src_x = 0, w =
// 7, dst_x = 3.
void Image::blit_rect(const Image& src, int src_x, int src_y, int w, int h, int dst_x, int dst_y) {
    // Clip against the source, then the destination.
    if (src_x < 0) { w += src_x; dst_x -= src_x; src_x = 0; }
    if (src_y < 0) { h += src_y; dst_y -= src_y; src_y = 0; }
    w = std::min(w, src._width - src_x);
    h = std::min(h, src._height - src_y);
    if (dst_x < 0) { w += dst_x; src_x -= dst_x; dst_x = 0; }
    if (dst_y < 0) { h += dst_y; src_y -= dst_y; dst_y = 0; }
    w = std::min(w, _width - dst_x);
    h = std::min(h, _height - dst_y);
    if (w <= 0 || h <= 0) return;
    std::vector<uint8_t> row(size_t(w) * 4);  // src may be this image
    for (int yy = 0; yy < h; ++yy) {
        std::memcpy(row.data(), &src._data[(size_t(src_y + yy) * src._width + src_x) * 4], row.size());
        std::memcpy(&_data[(size_t(dst_y + yy) * _width + dst_x) * 4], row.data(), row.size());
    }
    _changed();
}

void Image::flip_y() {
    size_t stride = size_t(_width) * 4;
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in; with an odd height the middle row stays where it is.
    for (int y = 0; y < _height / 2; ++y) {
        uint8_t* a = &_data[size_t(y) * stride];
        uint8_t* b = &_data[size_t(_height - 1 - y) * stride];
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
    _changed();
}

// Builds the chain down to 1x1, each level from the one before: 5x3 gives 2x1, then 1x1. The
// full-size picture stays in _data, and the first entry of _mipmaps is the half-size level.
void Image::generate_mipmaps() {
    _mipmaps.clear();
    if (is_empty()) return;
    _mipmaps.reserve(32);  // keeps `prev` valid while levels are added
    const std::vector<uint8_t>* prev = &_data;
    int pw = _width, ph = _height;
    for (int level = 1; pw > 1 || ph > 1; ++level) {
        int w = std::max(1, pw / 2), h = std::max(1, ph / 2);
        std::vector<uint8_t> next(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double acc[4] = {0, 0, 0, 0}, asum = 0;
                int n = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        // Once a side is down to 1, the clamp reads the same row or column twice
                        // instead of running past the end, so `n` still reaches 4.
                        int sx = std::min(pw - 1, x * 2 + dx), sy = std::min(ph - 1, y * 2 + dy);
                        const uint8_t* p = &(*prev)[(size_t(sy) * pw + sx) * 4];
                        double a = p[3];
                        acc[0] += p[0] * a;
                        acc[1] += p[1] * a;
                        acc[2] += p[2] * a;
                        acc[3] += a;
                        asum += a;
                        ++n;
                    }
                }
                uint8_t* d = &next[(size_t(y) * w + x) * 4];
                // Colour is divided by the alpha sum but alpha by the pixel count, so transparent
                // pixels thin the result without darkening it.
                for (int k = 0; k < 3; ++k) d[k] = uint8_t(asum > 0 ? std::lround(acc[k] / asum) : 0);
                d[3] = uint8_t(std::lround(acc[3] / n));
            }
        }
        _mipmaps.push_back(std::move(next));
        prev = &_mipmaps.back();
        pw = w;
        ph = h;
    }
    _changed();
}
