#include "tools/assetgen/showroom.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace {

float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Spotlights across the hall: their x on the picture (0..1) and colour.
struct Spot {
    float x;
    glm::vec3 color;
};
const Spot SPOTS[] = {
    {0.12f, {1.0f, 0.62f, 0.3f}}, {0.31f, {0.55f, 0.8f, 1.0f}}, {0.5f, {1.0f, 0.86f, 0.55f}},
    {0.69f, {0.55f, 0.8f, 1.0f}}, {0.88f, {1.0f, 0.62f, 0.3f}},
};

constexpr float HORIZON = 0.6f;  // where the back wall meets the floor, share of the height

// The wall's colour at a point (u across, v down, both 0..1 of the picture).
glm::vec3 wall(float u, float v, float aspect) {
    glm::vec3 c = glm::mix(glm::vec3(0.07f, 0.09f, 0.13f), glm::vec3(0.16f, 0.19f, 0.25f), smooth(0.0f, HORIZON, v));
    // Tall panels with dark seams, slightly lighter every other one.
    const float panels = 14.0f;
    const float p = u * panels;
    const int index = int(std::floor(p));
    const float f = p - float(index);
    if (index % 2 == 0) c *= 1.06f;
    const float seam = std::min(f, 1.0f - f) * (SHOWROOM_WIDTH / panels);
    c *= 0.55f + 0.45f * smooth(0.0f, 3.0f, seam);
    // Two light strips along the wall and the ceiling line.
    for (float at : {0.16f, 0.4f}) {
        const float d = std::abs(v - at) * SHOWROOM_HEIGHT;
        c += glm::vec3(0.55f, 0.75f, 1.0f) * (0.7f * (1.0f - smooth(1.5f, 3.5f, d)) + 0.12f * std::exp(-d * 0.06f));
    }
    // A skirting band just over the floor.
    const float skirt = (HORIZON - v) * SHOWROOM_HEIGHT;
    if (skirt > 0.0f && skirt < 26.0f) c = glm::mix(c, glm::vec3(0.04f, 0.05f, 0.07f), 0.8f);
    if (skirt > 26.0f && skirt < 30.0f) c += glm::vec3(1.0f, 0.76f, 0.18f) * 0.55f;
    (void)aspect;
    return c;
}

// Light of the spot cones at a point.
glm::vec3 cones(float u, float v, float aspect) {
    glm::vec3 c(0.0f);
    for (const Spot& s : SPOTS) {
        // Each cone widens from a lamp at the top down to the floor.
        const float spread = 0.02f + 0.085f * v;
        const float d = std::abs(u - s.x) * aspect;
        const float inside = 1.0f - smooth(spread * 0.6f, spread, d);
        c += s.color * inside * 0.16f * smooth(0.0f, 0.08f, v) * (1.0f - 0.4f * v);
        // The lamp itself.
        const float lamp = glm::length(glm::vec2((u - s.x) * aspect, v - 0.015f));
        c += s.color * (1.0f - smooth(0.004f, 0.012f, lamp)) * 1.4f + s.color * std::exp(-lamp * 40.0f) * 0.5f;
    }
    return c;
}

}  // namespace

std::vector<unsigned char> make_showroom(int width, int height) {
    std::vector<unsigned char> px(size_t(width) * size_t(height) * 4, 255);
    const float aspect = float(width) / float(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            glm::vec3 c;
            if (v < HORIZON) {
                c = wall(u, v, aspect) + cones(u, v, aspect);
            } else {
                // The glossy floor: dark, with the wall mirrored faintly in it and light pools.
                const float depth = (v - HORIZON) / (1.0f - HORIZON);
                const float mirror_v = HORIZON - (v - HORIZON) * 0.8f;
                c = glm::vec3(0.05f, 0.06f, 0.08f) + 0.22f * (1.0f - depth) * (wall(u, mirror_v, aspect) + cones(u, mirror_v, aspect));
                // Floor tiles, seams running towards a vanishing point.
                const float across = (u - 0.5f) / (0.15f + depth) * 8.0f;
                const float fa = across - std::floor(across);
                const float seam_a = std::min(fa, 1.0f - fa) * (14.0f + 60.0f * depth);
                const float rows = 3.0f / (0.08f + depth);
                const float fr = rows - std::floor(rows);
                const float seam_r = std::min(fr, 1.0f - fr) * (6.0f + 40.0f * depth);
                c *= 0.8f + 0.2f * std::min(smooth(0.0f, 1.0f, seam_a), smooth(0.0f, 1.0f, seam_r));
                for (const Spot& s : SPOTS) {
                    const glm::vec2 d((u - s.x) * aspect * 0.9f, (depth - 0.3f) * 0.9f);
                    c += s.color * 0.2f * std::exp(-glm::dot(d, d) * 22.0f);
                }
            }
            // A soft vignette keeps the edges quiet behind the panels.
            const glm::vec2 e((u - 0.5f) * 1.6f, (v - 0.5f) * 1.9f);
            c *= 1.0f - 0.45f * std::min(glm::dot(e, e), 1.0f);
            unsigned char* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
            for (int k = 0; k < 3; ++k) {
                // Filmic-ish roll-off, then gamma.
                const float lin = c[k] / (1.0f + c[k] * 0.35f);
                p[k] = (unsigned char)std::lround(255.0f * std::pow(std::clamp(lin, 0.0f, 1.0f), 1.0f / 2.2f) * 1.0f);
            }
        }
    return px;
}
