// The lagoon's sea: one flat square to the horizon, coloured by the water shader from a texture of
// the ground's heights (exact and smoothed), so that depth costs no geometry.
#include "engine/render/image_texture.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/scene/node_3d.h"
#include "worlds/lagoon/lagoon.h"

#include <algorithm>
#include <cmath>

namespace {

// Catmull-Rom weight of a tap at distance x.
double cubic(double x) {
    x = std::abs(x);
    // The weight is 1 at distance 0 and 0 at 1 and 2, so the curve passes through the source
    // values. Halfway between two values the four taps weigh -0.0625, 0.5625, 0.5625 and -0.0625,
    // which sum to 1.
    if (x < 1.0) return 1.5 * x * x * x - 2.5 * x * x + 1.0;
    if (x < 2.0) return -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0;
    return 0.0;
}

// One axis of a resample: `count` lines of `from` values each become lines of `to` values; pixel
// centres line up, edges are clamped.
std::vector<double> resample_axis(const std::vector<double>& src, int from, int to, int count, bool rows,
                                  bool bicubic) {
    // With `rows` a line is a row of the picture and its values lie side by side; otherwise a line
    // is a column and its values lie `count` apart.
    std::vector<double> out(size_t(to) * size_t(count));
    const double step = double(from) / double(to);
    for (int k = 0; k < to; ++k) {
        // The half pixels align centres, not corners. Going from 2 to 8 values, k = 0 gives 0.5 *
        // 0.25 - 0.5 = -0.375, so base is -1 and f is 0.625; the tap at -1 is clamped to the edge
        // value.
        const double at = (k + 0.5) * step - 0.5;
        const int base = int(std::floor(at));
        const double f = at - base;
        int taps[4];
        double w[4];
        int n = 0;
        if (bicubic) {
            for (int t = -1; t <= 2; ++t, ++n) {
                taps[n] = std::clamp(base + t, 0, from - 1);
                w[n] = cubic(t - f);
            }
        } else {
            taps[0] = std::clamp(base, 0, from - 1);
            taps[1] = std::clamp(base + 1, 0, from - 1);
            w[0] = 1.0 - f;
            w[1] = f;
            n = 2;
        }
        for (int line = 0; line < count; ++line) {
            double sum = 0.0;
            for (int t = 0; t < n; ++t)
                sum += w[t] * src[rows ? size_t(line) * size_t(from) + size_t(taps[t])
                                       : size_t(taps[t]) * size_t(count) + size_t(line)];
            out[rows ? size_t(line) * size_t(to) + size_t(k) : size_t(k) * size_t(count) + size_t(line)] = sum;
        }
    }
    return out;
}

// A grey picture of w x h values resized to tw x th (row by row, x fastest).
std::vector<double> resample(const std::vector<double>& src, int w, int h, int tw, int th, bool bicubic) {
    // Widths come first, over h rows; the picture is then tw wide, so the second pass runs over tw
    // columns.
    return resample_axis(resample_axis(src, w, tw, h, true, bicubic), h, th, tw, false, bicubic);
}

// The negative bicubic weights can overshoot 0..255 next to steep steps, and converting such a
// value without the clamp would be undefined.
uint8_t to_byte(double v) { return uint8_t(std::clamp(std::round(v), 0.0, 255.0)); }

}  // namespace

std::vector<uint8_t> Lagoon::_height_bytes(const Land& land) {
    // FLOOR_Y maps to 0 and HEIGHT_TOP to 255, with heights outside clamped and fractions cut off,
    // so the middle gives 127. _build_water hands the shader the same two limits, and both places
    // have to agree for depths to come out right.
    std::vector<uint8_t> bytes(land.heights.size());
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = uint8_t(clampd((land.heights[k] - FLOOR_Y) / (HEIGHT_TOP - FLOOR_Y), 0.0, 1.0) * 255.0);
    return bytes;
}

std::vector<uint8_t> Lagoon::_smoothed(const std::vector<uint8_t>& bytes, int width, int depth) {
    // Sizes that don't match the data give the bytes back unsmoothed, since resampling would read
    // past their end.
    if (width < 1 || depth < 1 || bytes.size() != size_t(width) * size_t(depth)) return bytes;
    const std::vector<double> grey(bytes.begin(), bytes.end());
    // Shrinking to a third drops the fine detail, and the bicubic way back rounds off what is
    // left. A 90 x 60 land passes through 30 x 20; tiny lands keep at least 2 values a side.
    const int sw = std::max(width / 3, 2), sd = std::max(depth / 3, 2);
    const auto back = resample(resample(grey, width, depth, sw, sd, false), sw, sd, width, depth, true);
    std::vector<uint8_t> out(back.size());
    for (size_t k = 0; k < out.size(); ++k) out[k] = to_byte(back[k]);
    return out;
}

MeshInstance3D* Lagoon::_build_water(Node3D* holder, const Land& land) {
    if (!holder) return nullptr;
    auto material = ShaderMaterial::create(WATER_SHADER);
    if (land.width > 0 && land.depth > 0) {
        const auto exact = _height_bytes(land);
        const auto soft = _smoothed(exact, land.width, land.depth);
        // Four texels per land cell and axis, filled along the bicubic curve, so height lines bend
        // smoothly between cells. A 100 x 80 land gives a 400 x 320 picture.
        const int W = 4 * land.width, D = 4 * land.depth;
        const auto big_exact = resample(std::vector<double>(exact.begin(), exact.end()), land.width, land.depth, W, D, true);
        const auto big_soft = resample(std::vector<double>(soft.begin(), soft.end()), land.width, land.depth, W, D, true);
        auto image = Image::create(W, D);
        uint8_t* px = image->data();
        for (size_t k = 0; k < big_exact.size(); ++k) {
            // Red carries the exact height and green the smoothed one.
            px[4 * k] = to_byte(big_exact[k]);
            px[4 * k + 1] = to_byte(big_soft[k]);
            px[4 * k + 2] = 0;
            px[4 * k + 3] = 255;
        }
        // The pixels were written through a raw pointer, so the image has to be told of the change
        // itself.
        image->mark_changed();
        material->set_shader_parameter("height_map", ImageTexture::create_from_image(image));
    }
    // Heights belong to cell centres, so the picture's edge lies half a cell before the first one.
    // The size is in world units and doesn't change with the fourfold enlargement.
    material->set_shader_parameter("map_origin", land.low - Vec2(CELL / 2.0));
    material->set_shader_parameter("map_size", Vec2(land.width * CELL, land.depth * CELL));
    material->set_shader_parameter("height_low", FLOOR_Y);
    material->set_shader_parameter("height_high", HEIGHT_TOP);
    material->set_shader_parameter("water_level", WATER_Y);

    auto* sea = holder->create_child<MeshInstance3D>("Sea");
    sea->set_mesh(std::make_shared<PlaneMesh>(Vec2(SEA_SIZE)));
    sea->set_material_override(material);
    sea->set_cast_shadow(false);
    sea->set_position(Vec3(0.0, WATER_Y, 0.0));
    return sea;
}
