/*
 * Builds the side by turning a top-to-bottom profile around Y, then adds each wanted cap as a
 * triangle fan around a centre vertex.
 */
#include "engine/render/cylinder_mesh.h"

void CylinderMesh::_generate(SurfaceBuilder& sb) const {
    std::vector<Corner> corners;
    // Rings are the extra cuts between the ends: 4 rings make 5 bands and 6 profile points.
    int rings = std::clamp(_rings, 0, 1024) + 1;
    int segs = std::clamp(_segments, 3, 1024);
    float hh = float(_height) * 0.5f, top = float(_top), bottom = float(_bottom);
    // Side normal leans by the slope of the cone.
    float nr = float(_height), ny = bottom - top;
    std::vector<glm::vec4> profile;
    std::vector<float> vs;
    for (int i = 0; i <= rings; ++i) {
        float t = float(i) / rings;
        // Radius, height, then the normal's outward and upward parts.
        profile.push_back({top + (bottom - top) * t, hh - float(_height) * t, nr, ny});
        vs.push_back(t);
    }
    _lathe(sb, corners, profile, vs, segs);
    auto cap = [&](float y, float r, float dir) {
        // A cone's tip has no area to close.
        if (r <= 0.0f) return;
        glm::vec3 n(0, dir, 0);
        uint32_t centre = _vertex(sb, corners, {0, y, 0}, n, {0.5f, 0.5f});
        uint32_t prev = 0;
        // Runs to segs inclusive, repeating the first angle to close the fan.
        for (int j = 0; j <= segs; ++j) {
            float a = float(j) / segs * float(TAU);
            uint32_t cur = _vertex(sb, corners, {std::sin(a) * r, y, std::cos(a) * r}, n,
                                   {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
            if (j > 0) _triangle(sb, corners, centre, prev, cur);
            prev = cur;
        }
    };
    if (_cap_top) cap(hh, top, 1.0f);
    if (_cap_bottom) cap(-hh, bottom, -1.0f);
}
