/*
 * Builds a sphere or ellipsoid by turning a half outline, sampled from the top pole downwards,
 * round the vertical axis with _lathe. A hemisphere stops the outline at the equator and closes it
 * with a flat disc.
 */
#include "engine/render/sphere_mesh.h"

void SphereMesh::_generate(SurfaceBuilder& sb) const {
    std::vector<Corner> corners;
    int rings = std::clamp(_rings, 2, 1024);
    float r = float(_radius), hh = float(_height) * 0.5f;
    std::vector<glm::vec4> profile;
    std::vector<float> vs;
    // Gives rings + 1 outline points. With 32 rings, i = 16 of a full sphere has phi = PI/2: full
    // radius at height 0. In a hemisphere that point is i = 32.
    for (int i = 0; i <= rings; ++i) {
        float v = float(i) / rings;
        float phi = (_hemisphere ? v * 0.5f : v) * float(PI);
        float pr = std::sin(phi) * r, py = std::cos(phi) * hh;
        // Ellipsoid normal: gradient of x²/r² + y²/h².
        float nr = r > 0 ? std::sin(phi) / r : 0.0f, ny = hh > 0 ? std::cos(phi) / hh : 0.0f;
        profile.push_back({pr, py, nr, ny});
        vs.push_back(v);
    }
    _lathe(sb, corners, profile, vs, std::clamp(_segments, 3, 1024));
    if (_hemisphere) {
        // Flat disc closing the cut.
        uint32_t centre = _vertex(sb, corners, {0, 0, 0}, {0, -1, 0}, {0.5f, 0.5f});
        int segs = std::clamp(_segments, 3, 1024);
        // The disc has its own rim vertices with a downward normal, so the edge stays sharp.
        uint32_t first = _vertex(sb, corners, {0, 0, r}, {0, -1, 0}, {0.5f, 1.0f});
        uint32_t prev = first;
        for (int j = 1; j <= segs; ++j) {
            float a = float(j) / segs * float(TAU);
            uint32_t cur = _vertex(sb, corners, {std::sin(a) * r, 0, std::cos(a) * r}, {0, -1, 0},
                                   {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
            _triangle(sb, corners, centre, prev, cur);
            prev = cur;
        }
    }
}
