/*
 * Builds the box from six faces of a cube reaching from -1 to 1, scaled by half the size.
 */
#include "engine/render/box_mesh.h"

void BoxMesh::_generate(SurfaceBuilder& sb) const {
    std::vector<Corner> corners;
    glm::vec3 h = glm::vec3(_size) * 0.5f;
    // Each face: normal and two in-plane axes (u to the right, v up as seen from outside).
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        glm::vec3 n = f[0], u = f[1], v = f[2];
        uint32_t idx[4];
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            // For size (2, 4, 6) the first corner of the +X face is (1, -1, 1) * (1, 2, 3) = (1,
            // -2, 3), with texture coordinate (0, 1).
            glm::vec3 p = (n + u * su[k] + v * sv[k]) * h;
            idx[k] = _vertex(sb, corners, p, n, glm::vec2((su[k] + 1) * 0.5f, (1 - sv[k]) * 0.5f));
        }
        // Both triangles run counter-clockwise seen from outside.
        _triangle(sb, corners, idx[0], idx[1], idx[2]);
        _triangle(sb, corners, idx[0], idx[2], idx[3]);
    }
}
