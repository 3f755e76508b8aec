// The warehouse kit's tiling texture: corrugated steel sheet for the hall walls, the gate shutters
// and the trailer sides. Ribs run along v; the sheets overlap every quarter of the tile with a row
// of fasteners, and faint run-off streaks keep large walls from looking printed.
#include "tools/assetgen/texture_library.h"

#include <algorithm>
#include <cmath>

using namespace tile_noise;

bool make_warehouse_texture(const std::string& name, int n, TextureMaps& t) {
    if (name != "CorrugatedSteel001") return false;
    constexpr float TAU = 6.28318530718f;
    t.color = ProceduralImage(n, 3);
    t.height.assign(size_t(n) * n, 0.0f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = (float(x) + 0.5f) / float(n), v = (float(y) + 0.5f) / float(n);
            const float rib = 0.5f + 0.5f * std::sin(TAU * u * 16.0f);
            const float seam_v = std::abs(std::fmod(v * 4.0f, 1.0f) - 0.5f);
            const float seam = std::clamp((seam_v - 0.485f) / 0.015f, 0.0f, 1.0f);
            const float fu = std::fmod(u * 16.0f, 1.0f);
            const float bolt = (seam_v > 0.47f && std::abs(fu - 0.5f) < 0.06f) ? 1.0f : 0.0f;
            const float streak = fbm(u, v, 32, 3, 71) * 0.6f + value(u, v, 8, 72) * 0.4f;
            const float sheet = hash(int(std::floor(u * 4.0f)), int(std::floor(v * 4.0f)), 73);
            float g = 0.78f + 0.1f * rib + 0.05f * (sheet - 0.5f) - 0.07f * (streak - 0.5f) - 0.12f * seam - 0.2f * bolt;
            t.color.set(x, y, glm::vec3(g * 0.98f, g, g * 1.02f));
            t.height[size_t(y) * n + x] = 0.8f * rib - 0.3f * seam + 0.2f * bolt;
        }
    t.relief = 30.0f;
    return true;
}
