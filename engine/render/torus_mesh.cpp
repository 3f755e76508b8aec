/*
 * Sweeps a circular profile of positions and normals through _lathe to build the ring.
 */
#include "engine/render/torus_mesh.h"

void TorusMesh::_generate(SurfaceBuilder& sb) const {
    std::vector<Corner> corners;
    float centre = float(_inner + _outer) * 0.5f, tube = float(std::abs(_outer - _inner)) * 0.5f;
    int segs = std::clamp(_ring_segments, 3, 1024);
    std::vector<glm::vec4> profile;
    std::vector<float> vs;
    // Running up to and including segs repeats the first place, up to rounding, with v = 1, so the
    // texture seam gets its own points.
    for (int i = 0; i <= segs; ++i) {
        float a = float(i) / segs * float(TAU);
        profile.push_back({centre + std::cos(a) * tube, std::sin(a) * tube, std::cos(a), std::sin(a)});
        vs.push_back(float(i) / segs);
    }
    _lathe(sb, corners, profile, vs, std::clamp(_rings, 3, 2048));
}
