#include "tools/assetgen/menu_backdrop.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace {

using glm::vec2;
using glm::vec3;

constexpr int SS = 3;  // samples per pixel along each axis

float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float hash(int i, unsigned seed) {
    unsigned h = unsigned(i) * 374761393u + seed * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

vec3 hex(int c) { return vec3((c >> 16) & 255, (c >> 8) & 255, c & 255) / 255.0f; }

// A ridge of straight segments across the picture: vertices every `step` of the width, their
// heights between `lo` and `hi` (share of the height from the top). Faces lean towards the sun on
// the right: a segment rising to the right is lit, one falling is in shade.
struct Ridge {
    float step, lo, hi;
    unsigned seed;
    vec3 lit, shade;

    float height_at(int i) const { return lo + (hi - lo) * hash(i, seed); }
    // The ridge's top at u, and the slope of its segment there.
    float top(float u, float& slope) const {
        const float p = u / step;
        const int i = int(std::floor(p));
        const float a = height_at(i), b = height_at(i + 1);
        slope = (b - a) / step;
        return a + (b - a) * (p - float(i));
    }
    vec3 colour(float u, float v) const {
        float slope;
        const float t = top(u, slope);
        // Each segment is split into two facets by a line from its higher end down and inwards.
        const float p = u / step - std::floor(u / step);
        const bool upper = (v - t) < (slope < 0 ? p : 1.0f - p) * step * 0.9f;
        const float light = slope > 0 ? 1.0f : 0.0f;  // v grows downwards: a flank falling to the right faces the sun
        vec3 c = glm::mix(shade, lit, light * 0.85f + (upper ? 0.15f : 0.0f));
        return c * (upper ? 1.0f : 0.9f);
    }
};

// Mountains at the back (bluish in the haze), then two bands of hills getting greener.
const Ridge RIDGES[] = {
    {0.11f, 0.34f, 0.5f, 11u, hex(0x9db4cf), hex(0x6f86a8)},
    {0.08f, 0.5f, 0.58f, 23u, hex(0x7fae64), hex(0x5c8a4a)},
    {0.06f, 0.57f, 0.63f, 37u, hex(0x69a84a), hex(0x4d8a36)},
};
constexpr float GROUND = 0.64f;  // where the meadow and the road begin (share of the height)

vec3 sky(vec2 q, float aspect) {
    vec3 c = glm::mix(hex(0x2f5d96), hex(0xcfe0ea), smooth(0.0f, 0.5f, q.y));
    const vec2 sun(0.78f, 0.2f);
    const float d = glm::length(vec2((q.x - sun.x) * aspect, q.y - sun.y));
    c += vec3(1.0f, 0.86f, 0.55f) * (0.55f * std::exp(-d * 6.0f));
    if (d < 0.045f) c = glm::mix(c, vec3(1.0f, 0.95f, 0.8f), smooth(0.045f, 0.04f, d));
    // A few clouds: round puffs on a flat bottom.
    const vec2 clouds[] = {{0.2f, 0.15f}, {0.47f, 0.23f}, {0.93f, 0.11f}};
    for (vec2 k : clouds) {
        if (q.y > k.y) continue;
        const vec3 puffs[] = {{-0.07f, 0.0f, 0.035f}, {-0.025f, -0.025f, 0.05f}, {0.03f, -0.012f, 0.04f}, {0.075f, 0.0f, 0.028f}};
        for (vec3 p : puffs)
            if (glm::length(vec2((q.x - k.x - p.x) * aspect, q.y - k.y - p.y)) < p.z) {
                c = glm::mix(c, vec3(0.97f, 0.97f, 0.95f), q.y > k.y - 0.012f ? 0.78f : 0.9f);
                break;
            }
    }
    return c;
}

// The road: depth d runs from 0 at the ground line to 1 at the bottom; z = 1/d is the distance.
float road_centre(float d) { return 0.5f + 0.15f * d * std::sin(4.5f * (1.0f - d)); }

// Pines beside the road: distance and side offset in road widths (negative: left).
struct Pine {
    float z, side;
};
const Pine PINES[] = {{1.2f, -2.4f}, {1.6f, 2.2f}, {2.1f, -3.6f}, {2.6f, 2.8f}, {3.4f, -2.0f}, {4.1f, 3.4f},
                      {5.3f, -3.0f}, {6.5f, 2.4f}, {8.0f, -2.6f}, {9.5f, 3.0f}, {12.0f, -2.2f}, {15.0f, 2.6f}};

bool in_triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
    auto side = [](vec2 p0, vec2 p1, vec2 p2) { return (p0.x - p2.x) * (p1.y - p2.y) - (p1.x - p2.x) * (p0.y - p2.y); };
    const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

vec3 ground(vec2 q, float aspect) {
    const float d = (q.y - GROUND) / (1.0f - GROUND);
    const float z = 1.0f / std::max(d, 1e-3f);
    const float x = road_centre(d);
    const float half = 0.012f + 0.2f * d;  // the road's half width on the picture
    const float off = (q.x - x) / half;
    // Meadow in mown stripes, with straw-yellow fields further out on the left.
    // Stripes fade out in the distance before they get finer than a pixel.
    vec3 c = glm::mix(hex(0x63a742), (int(std::floor(z * 1.5f)) % 2 == 0) ? hex(0x69b047) : hex(0x5c9d3d),
                      smooth(0.04f, 0.25f, d));
    if (off < -5.0f && off > -16.0f && z > 4.0f && z < 7.0f) c = hex(0xd9b95a);
    if (std::abs(off) < 1.0f) {
        c = hex(0x59606d);  // asphalt
        if (std::abs(off) > 0.88f) c = (int(std::floor(z * 3.0f)) % 2 == 0) ? hex(0xd9432f) : hex(0xf2f0ea);  // curbs
        else if (std::abs(off) < 0.035f && std::fmod(z * 1.6f, 1.0f) < 0.5f) c = hex(0xf2f0ea);  // centre line
    }
    // Haze towards the ground line.
    c = glm::mix(c, hex(0xbcd0d8), 0.45f * (1.0f - smooth(0.0f, 0.35f, d)));
    (void)aspect;
    return c;
}

vec3 sample(vec2 q, float aspect) {
    vec3 c = sky(q, aspect);
    for (const Ridge& r : RIDGES) {
        float slope;
        if (q.y >= r.top(q.x, slope)) c = r.colour(q.x, q.y);
    }
    if (q.y >= GROUND) c = ground(q, aspect);
    // Pines, far ones first so near ones stand in front.
    for (int i = int(std::size(PINES)) - 1; i >= 0; --i) {
        const Pine& p = PINES[i];
        const float d = 1.0f / p.z;
        const float base_y = GROUND + d * (1.0f - GROUND);
        const float half = 0.012f + 0.2f * d;
        const vec2 foot(road_centre(d) + p.side * half, base_y);
        const float h = 0.5f * d, w = 0.07f * d / aspect * 1.78f;
        const vec2 e(q.x - foot.x, q.y - foot.y);
        if (std::abs(e.x) > w || e.y > 0.02f * d || e.y < -h) continue;
        if (std::abs(e.x) < w * 0.12f && e.y > -h * 0.22f) c = hex(0x6b4a2f);  // trunk
        // Two tiers, the lit side to the right.
        for (float tier : {0.0f, 0.38f}) {
            const vec2 tip(foot.x, foot.y - h * (1.0f - tier * 0.2f));
            const vec2 l(foot.x - w * (1.0f - tier * 0.35f), foot.y - h * (0.18f + tier));
            const vec2 r(foot.x + w * (1.0f - tier * 0.35f), l.y);
            const vec2 m(foot.x, l.y);
            if (in_triangle(q, tip, l, m)) c = hex(0x2f6b3a);
            if (in_triangle(q, tip, m, r)) c = hex(0x3f8a48);
        }
    }
    return c;
}

}  // namespace

std::vector<unsigned char> make_menu_backdrop(int width, int height) {
    std::vector<unsigned char> px(size_t(width) * size_t(height) * 3);
    const float aspect = float(width) / float(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            vec3 sum(0.0f);
            for (int j = 0; j < SS; ++j)
                for (int i = 0; i < SS; ++i)
                    sum += sample(vec2((x + (i + 0.5f) / SS) / width, (y + (j + 0.5f) / SS) / height), aspect);
            sum /= float(SS * SS);
            unsigned char* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 3];
            for (int k = 0; k < 3; ++k) p[k] = (unsigned char)std::lround(std::clamp(sum[k], 0.0f, 1.0f) * 255.0f);
        }
    return px;
}
