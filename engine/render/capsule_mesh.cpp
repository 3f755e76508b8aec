/*
 * Traces the capsule's outline from top pole to bottom pole as radius, height and normal, then
 * passes it to _lathe.
 */
#include "engine/render/capsule_mesh.h"

void CapsuleMesh::_generate(SurfaceBuilder& sb) const {
    std::vector<Corner> corners;
    float r = float(_radius);
    // The straight middle part; a capsule shorter than its diameter is a sphere.
    float mid = std::max(0.0f, float(_height) * 0.5f - r);
    int quarter = std::clamp(_rings, 1, 512);
    float total = 2 * mid + float(PI) * r;
    std::vector<glm::vec4> profile;
    std::vector<float> vs;
    for (int i = 0; i <= quarter; ++i) {
        float phi = float(i) / quarter * float(PI) * 0.5f;
        profile.push_back({std::sin(phi) * r, mid + std::cos(phi) * r, std::sin(phi), std::cos(phi)});
        // v follows the length along the outline: radius 0.5 and height 2 give a total of about
        // 2.57, so the upper arc ends near 0.31.
        vs.push_back(total > 0 ? phi * r / total : 0.0f);
    }
    // The equator row is repeated at -mid, so the straight wall is the gap between both rows.
    for (int i = 0; i <= quarter; ++i) {
        float phi = float(PI) * 0.5f + float(i) / quarter * float(PI) * 0.5f;
        profile.push_back({std::sin(phi) * r, -mid + std::cos(phi) * r, std::sin(phi), std::cos(phi)});
        vs.push_back(total > 0 ? (2 * mid + phi * r) / total : 1.0f);
    }
    _lathe(sb, corners, profile, vs, std::clamp(_segments, 3, 1024));
}
