/*
 * Turns the size into four corners joined by two triangles.
 */
#include "engine/render/quad_mesh.h"

void QuadMesh::_generate(SurfaceBuilder& sb) const {
    std::vector<Corner> corners;
    float hx = float(_size.x) * 0.5f, hy = float(_size.y) * 0.5f;
    glm::vec3 n(0, 0, 1);
    // V runs against y: 1 along the bottom edge, 0 along the top.
    uint32_t a = _vertex(sb, corners, {-hx, -hy, 0}, n, {0, 1});
    uint32_t b = _vertex(sb, corners, {hx, -hy, 0}, n, {1, 1});
    uint32_t c = _vertex(sb, corners, {hx, hy, 0}, n, {1, 0});
    uint32_t d = _vertex(sb, corners, {-hx, hy, 0}, n, {0, 0});
    // With a positive size, both wind counter-clockwise seen from +Z, agreeing with the normal.
    _triangle(sb, corners, a, b, c);
    _triangle(sb, corners, a, c, d);
}
