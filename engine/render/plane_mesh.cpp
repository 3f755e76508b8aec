/*
 * Builds the plane as a grid of shared vertices, row by row along Z, with two triangles per cell.
 */
#include "engine/render/plane_mesh.h"

void PlaneMesh::_generate(SurfaceBuilder& sb) const {
    std::vector<Corner> corners;
    // Subdivisions are extra cuts: 0 gives one cell, 2 give three cells and four vertices along
    // that side.
    int nx = std::clamp(_sub_w, 0, 1024) + 1, nz = std::clamp(_sub_d, 0, 1024) + 1;
    for (int z = 0; z <= nz; ++z) {
        for (int x = 0; x <= nx; ++x) {
            float u = float(x) / nx, v = float(z) / nz;
            glm::vec3 p((u - 0.5f) * float(_size.x), 0.0f, (v - 0.5f) * float(_size.y));
            _vertex(sb, corners, p, glm::vec3(0, 1, 0), glm::vec2(u, v));
        }
    }
    uint32_t row = uint32_t(nx + 1);
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            // With three cells across, row is 4, and cell x=1, z=1 has corners 5, 6, 9 and 10.
            uint32_t i0 = z * row + x, i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            _triangle(sb, corners, i0, i1, i3);
            _triangle(sb, corners, i0, i3, i2);
        }
    }
}
