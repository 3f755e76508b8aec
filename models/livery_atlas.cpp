// Cutting a painted sheet into the livery atlas: find each view's painting near its rectangle,
// fit it without distortion, and replace the painter's background inside the body's outline.
#include "models/livery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

using Rgb = std::array<double, 3>;

// The largest difference in a single channel, on the 0 to 255 scale. (250, 240, 200) against white
// gives 55, which the limit of 45 in replace_background treats as paint.
double channel_diff(const uint8_t* p, const Rgb& bg) {
    return std::max({std::abs(p[0] - bg[0]), std::abs(p[1] - bg[1]), std::abs(p[2] - bg[2])});
}

// The sheet piece of the window (x, y, w, h), background where the window leaves the sheet.
std::shared_ptr<Image> cut(const Image& sheet, int x, int y, int w, int h, const Color& background) {
    // At least one pixel each way, so later steps have an image to work on. What the blit does not
    // cover keeps the background colour.
    auto piece = Image::create(std::max(w, 1), std::max(h, 1), background);
    piece->blit_rect(sheet, x, y, w, h, 0, 0);  // clipped at the sheet's edges
    return piece;
}

// The piece of the found box with the target's proportions, so the painting is never stretched.
std::shared_ptr<Image> undistorted(const Image& sheet, const Livery::Box& found, int tw, int th, const Color& bg) {
    const double rx = double(tw) / found.w, ry = double(th) / found.h;
    // If the painting is too small in one direction, the smaller factor widens the window around
    // it: a 400 x 100 find for a 400 x 200 target gives a 400 x 200 window. Otherwise the larger
    // factor crops: 500 x 300 gives factor 0.8 and a 500 x 250 window.
    const double factor = (rx > 1.005 || ry > 1.005) ? std::min(rx, ry) : std::max(rx, ry);
    const int ww = std::max(1, int(std::lround(tw / factor))), wh = std::max(1, int(std::lround(th / factor)));
    const double cx = found.x + found.w * 0.5;
    // When height is missing, the window keeps the painting's lower edge and takes the extra rows
    // from above, so the vehicle stays on its ground line. Otherwise it is centred.
    const double top = ry > 1.005 ? double(found.y + found.h - wh) : found.y + found.h * 0.5 - wh * 0.5;
    return cut(sheet, int(std::lround(cx - ww * 0.5)), int(std::lround(top)), ww, wh, bg);
}

// Inside the body's outline the painter's background is peeled away from the edges and the
// paint grown back over it, so the model never shows sheet paper.
void replace_background(Image& atlas, int tx, int ty, int w, int h, const Image& depth, int dx, int dy,
                        const Rgb& bg) {
    const size_t n = size_t(w) * size_t(h);
    std::vector<uint8_t> rgba(n * 4);
    std::vector<char> valid(n, 0);
    bool any = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = atlas.get_pixel(tx + x, ty + y);
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(std::lround(c.r * 255));
            p[1] = uint8_t(std::lround(c.g * 255));
            p[2] = uint8_t(std::lround(c.b * 255));
            p[3] = uint8_t(std::lround(c.a * 255));
            // The depth image has half the atlas scale, so atlas column 101 reads depth column 50.
            // DepthRaster::write sets alpha to 1 where the body was drawn, which makes alpha the
            // outline.
            const int px = dx + int(x * 0.5), py = dy + int(y * 0.5);
            const bool inside = px >= 0 && py >= 0 && px < depth.get_width() && py < depth.get_height();
            valid[size_t(y) * w + x] = inside && depth.get_pixel(px, py).a * 255.0 > 127.0;
            any = any || valid[size_t(y) * w + x];
        }
    if (!any) return;

    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // Visits the four direct neighbours inside this view's rectangle, so peeling and growing
    // cannot reach another view.
    auto neighbours = [&](size_t i, auto&& f) {
        const int x = int(i % size_t(w)), y = int(i / size_t(w));
        for (const auto& s : steps) {
            const int nx = x + s[0], ny = y + s[1];
            if (nx >= 0 && ny >= 0 && nx < w && ny < h) f(size_t(ny) * w + nx);
        }
    };
    std::vector<size_t> frontier, next;
    for (size_t i = 0; i < n; ++i)
        if (!valid[i]) frontier.push_back(i);
    // Peels inwards one pixel per pass, starting from the pixels outside the outline. The first 2
    // passes take what they meet, which removes the blended rim; passes 3 to 10 take pixels close
    // to the background colour and stop at real paint.
    for (int pass = 0; pass < Livery::EDGE_BAND && !frontier.empty(); ++pass) {
        next.clear();
        for (size_t i : frontier)
            neighbours(i, [&](size_t j) {
                if (!valid[j]) return;
                if (pass < Livery::EDGE_ALWAYS || channel_diff(&rgba[j * 4], bg) < 45.0) {
                    // Cleared at once, so a pixel reached from two sides enters the next frontier
                    // a single time.
                    valid[j] = 0;
                    next.push_back(j);
                }
            });
        frontier.swap(next);
    }
    double sum[3] = {0, 0, 0};
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
        if (valid[i]) {
            for (int c = 0; c < 3; ++c) sum[c] += rgba[i * 4 + c];
            ++count;
        }
    // Peeling left no paint to grow from. The atlas is still untouched here, since the result is
    // written back at the very end.
    if (count == 0) return;
    frontier.clear();
    for (size_t i = 0; i < n; ++i) {
        if (!valid[i]) continue;
        bool edge = false;
        neighbours(i, [&](size_t j) { edge = edge || !valid[j]; });
        if (edge) frontier.push_back(i);
    }
    // From here `valid` means "has a paint colour". Each pass copies colours one pixel further, up
    // to 32, and also past the outline, so sampling near the edge of the body finds paint there.
    for (int pass = 0; pass < Livery::EDGE_FILL && !frontier.empty(); ++pass) {
        next.clear();
        for (size_t i : frontier)
            neighbours(i, [&](size_t j) {
                if (valid[j]) return;
                valid[j] = 1;
                for (int c = 0; c < 3; ++c) rgba[j * 4 + c] = rgba[i * 4 + c];
                rgba[j * 4 + 3] = 255;
                next.push_back(j);
            });
        frontier.swap(next);
    }
    // Pixels further than the fill reached get the mean of the surviving paint, which leaves the
    // rectangle opaque.
    for (size_t i = 0; i < n; ++i)
        if (!valid[i]) {
            for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = uint8_t(sum[c] / double(count));
            rgba[i * 4 + 3] = 255;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            atlas.set_pixel(tx + x, ty + y, Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f));
        }
}

}  // namespace

Livery::Box Livery::find_content(const Image& image, Box area, const Color& background) {
    const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
    const int x1 = std::min(area.x + area.w, image.get_width()), y1 = std::min(area.y + area.h, image.get_height());
    int lo_x = x1, lo_y = y1, hi_x = -1, hi_y = -1;
    // Testing every second pixel in both directions costs a quarter of the reads. A difference
    // above 0.12, about 31 of 255, counts as paint.
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            const Color c = image.get_pixel(x, y);
            const double diff = std::max({std::abs(c.r - background.r), std::abs(c.g - background.g),
                                          std::abs(c.b - background.b)});
            if (c.a <= 0.5 || diff <= 0.12) continue;
            lo_x = std::min(lo_x, x);
            lo_y = std::min(lo_y, y);
            hi_x = std::max(hi_x, x);
            hi_y = std::max(hi_y, y);
        }
    if (hi_x < 0) return {};
    // One is added because both ends are included, and two for the pixels the step skips: hits
    // from 10 to 20 give a width of 13.
    Box b{lo_x, lo_y, hi_x - lo_x + 1 + 2, hi_y - lo_y + 1 + 2};
    // Clipped to the search area.
    const int ax1 = area.x + area.w, ay1 = area.y + area.h;
    b.x = std::max(b.x, area.x);
    b.y = std::max(b.y, area.y);
    b.w = std::min(b.x + b.w, ax1) - b.x;
    b.h = std::min(b.y + b.h, ay1) - b.y;
    return b;
}

std::shared_ptr<Image> Livery::build_atlas(const Image& sheet, const Rects& rects, const Image* depth, bool upscale) {
    auto atlas = Image::create(SHEET_W, SHEET_H, Color(0, 0, 0, 0));
    if (sheet.is_empty()) return atlas;
    const double sx = double(sheet.get_width()) / SHEET_W, sy = double(sheet.get_height()) / SHEET_H;
    const int W = sheet.get_width(), H = sheet.get_height();
    Color background(0, 0, 0, 0);
    // The background is the mean of four pixels, each two pixels in from a corner, so those places
    // must be free of painting.
    for (const auto& [x, y] : {std::pair{2, 2}, {W - 3, 2}, {2, H - 3}, {W - 3, H - 3}}) {
        const Color c = sheet.get_pixel(x, y);
        background = Color(background.r + c.r / 4, background.g + c.g / 4, background.b + c.b / 4, background.a + c.a / 4);
    }
    const Rgb bg = {background.r * 255.0, background.g * 255.0, background.b * 255.0};
    // 40.5 sheet units on each side. Views stand at least 90 apart, so neighbouring search areas
    // keep 9 units between them and do not catch each other's painting.
    const double grow = 0.45 * MARGIN;
    for (int v = 0; v < int(VIEWS.size()); ++v) {
        const Rect& r = rects[size_t(v)];
        const double ax = (r.x - grow) * sx, ay = (r.y - grow) * sy;
        const double aw = (r.w + 2 * grow) * sx, ah = (r.h + 2 * grow) * sy;
        const Box area{int(std::floor(ax)), int(std::floor(ay)), int(std::ceil(ax + aw)) - int(std::floor(ax)),
                       int(std::ceil(ay + ah)) - int(std::floor(ay))};
        const Box found = find_content(sheet, area, background);
        // Too little was found to scale; the view's rectangle stays transparent.
        if (found.w < 4 || found.h < 4) continue;
        const int tx = int(std::lround(r.x)), ty = int(std::lround(r.y));
        const int tw = std::max(1, int(std::lround(r.w))), th = std::max(1, int(std::lround(r.h)));
        auto piece = undistorted(sheet, found, tw, th, background);
        piece->resize_lanczos(tw, th);
        bool opaque = true;
        uint8_t* d = piece->data();
        const size_t count = size_t(tw) * size_t(th);
        for (size_t i = 0; i < count; ++i) opaque = opaque && d[i * 4 + 3] == 255;
        // On a sheet with transparency the colours are multiplied by alpha, so 200 at alpha 128
        // becomes 100, and the background replacement is skipped.
        if (!opaque)
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c) d[i * 4 + c] = uint8_t(std::lround(d[i * 4 + c] * (d[i * 4 + 3] / 255.0)));
        atlas->blit_rect(*piece, 0, 0, tw, th, tx, ty);
        // These offsets must be rounded exactly as in rasterise, or the outline would sit beside
        // the painting.
        if (depth && opaque)
            replace_background(*atlas, tx, ty, tw, th, *depth, int(std::lround(r.x * DEPTH_SCALE)),
                               int(std::lround(r.y * DEPTH_SCALE)), bg);
    }
    // Enlarged last, because the steps above count in nominal sheet pixels and rely on the
    // two-to-one relation to the depth image.
    if (upscale && ATLAS_UPSCALE > 1) atlas->resize_lanczos(SHEET_W * ATLAS_UPSCALE, SHEET_H * ATLAS_UPSCALE);
    return atlas;
}
