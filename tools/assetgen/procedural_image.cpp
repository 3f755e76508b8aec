/*
 * Makes repeating noise and turns float images and height fields into pixels. value() blends
 * hashed lattice corners, fbm() sums it at doubling periods, and cells() searches the jittered
 * points around a sample; they tile because lattice coordinates are wrapped by the period before
 * hashing. normal_map() wraps its neighbour lookups in the same way.
 */
#include "tools/assetgen/procedural_image.h"

#include <algorithm>
#include <cmath>

std::vector<unsigned char> ProceduralImage::bytes() const {
    std::vector<unsigned char> out(_data.size());
    // Clamping comes first so that the cast cannot wrap round, and rounding sends 0.5 to 128 where
    // truncation would give 127.
    for (size_t i = 0; i < _data.size(); ++i)
        out[i] = static_cast<unsigned char>(std::lround(std::clamp(_data[i], 0.0f, 1.0f) * 255.0f));
    return out;
}

namespace tile_noise {

float hash(int x, int y, unsigned seed) {
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

namespace {
int wrap(int i, int p) { return ((i % p) + p) % p; }
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }
}  // namespace

float value(float u, float v, int period, unsigned seed) {
    float x = u * float(period), y = v * float(period);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = smooth(x - float(x0)), fy = smooth(y - float(y0));
    int xa = wrap(x0, period), xb = wrap(x0 + 1, period), ya = wrap(y0, period), yb = wrap(y0 + 1, period);
    float a = hash(xa, ya, seed), b = hash(xb, ya, seed), c = hash(xa, yb, seed), d = hash(xb, yb, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float fbm(float u, float v, int period, int octaves, unsigned seed, float gain) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        // Shifting keeps each period a whole number, so every octave still tiles. At least one
        // octave is needed, as norm would otherwise be 0.
        sum += amp * value(u, v, period << o, seed + unsigned(o) * 101u);
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}

Cell cells(float u, float v, int period, unsigned seed, float jitter) {
    float x = u * float(period), y = v * float(period);
    int cx = int(std::floor(x)), cy = int(std::floor(y));
    Cell best{1e9f, 1e9f, 0, {0, 0}};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int gx = cx + dx, gy = cy + dy;
            int wx = wrap(gx, period), wy = wrap(gy, period);
            // The jitter comes from the wrapped cell but the position from the unwrapped one. With
            // period 4, cell -1 takes the jitter of cell 3 yet stays left of the edge, so
            // distances match across the seam.
            float px = float(gx) + 0.5f + (hash(wx, wy, seed) - 0.5f) * jitter;
            float py = float(gy) + 0.5f + (hash(wx, wy, seed + 7u) - 0.5f) * jitter;
            glm::vec2 off(x - px, y - py);
            float d = glm::length(off);
            if (d < best.f1) {
                best.f2 = best.f1;
                best.f1 = d;
                best.id = wy * period + wx;
                best.offset = off;
            } else if (d < best.f2) {
                best.f2 = d;
            }
        }
    return best;
}

}  // namespace tile_noise

ProceduralImage normal_map(const std::vector<float>& h, int n, float strength) {
    ProceduralImage out(n, 3);
    auto H = [&](int x, int y) { return h[size_t(((y % n) + n) % n) * n + size_t(((x % n) + n) % n)]; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (H(x + 1, y) - H(x - 1, y)) * 0.5f * strength;
            float dy = (H(x, y + 1) - H(x, y - 1)) * 0.5f * strength;
            // Only dx is negated: rows count downwards while green points up. A flat field gives
            // (0.5, 0.5, 1).
            glm::vec3 nn = glm::normalize(glm::vec3(-dx, dy, 1.0f));
            out.set(x, y, nn * 0.5f + glm::vec3(0.5f));
        }
    return out;
}
