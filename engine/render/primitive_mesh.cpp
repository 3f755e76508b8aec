/*
 * Turns a subclass's _generate() into a finished single surface and supplies the vertex, triangle
 * and lathe helpers for it. The `corners` list mirrors the builder's vertices, so _triangle() can
 * check positions and normals by index.
 */
#include "engine/render/primitive_mesh.h"

void PrimitiveMesh::set_material(std::shared_ptr<Material> material) {
    _material = material;
    // The existing surface takes the new material directly, without regenerating the geometry.
    if (!_surfaces.empty()) _surfaces[0].material = std::move(material);
}

void PrimitiveMesh::_rebuild() {
    SurfaceBuilder sb;
    sb.begin();
    // Virtual, so a subclass constructor may call _rebuild() only once the fields its _generate()
    // reads are set.
    _generate(sb);
    sb.generate_tangents();
    sb.set_material(_material);
    clear_surfaces();
    add_surface(sb.commit_to_arrays(), _material);
}

uint32_t PrimitiveMesh::_vertex(SurfaceBuilder& sb, std::vector<Corner>& corners, const glm::vec3& p,
                                const glm::vec3& n, const glm::vec2& uv) {
    sb.set_normal(Vec3(n));
    sb.set_uv(Vec2(uv));
    sb.add_vertex(Vec3(p));
    corners.push_back({p, n, uv});
    // This equals the builder's index only while all its vertices are added through this function.
    return uint32_t(corners.size() - 1);
}

void PrimitiveMesh::_triangle(SurfaceBuilder& sb, const std::vector<Corner>& corners, uint32_t a, uint32_t b,
                              uint32_t c) {
    const glm::vec3 &p0 = corners[a].position, &p1 = corners[b].position, &p2 = corners[c].position;
    // Points to the side from which a, b, c run clockwise.
    glm::vec3 front = glm::cross(p2 - p0, p1 - p0);
    // Drops triangles without area, such as those at a lathe's pole, where a whole ring has radius
    // 0.
    if (glm::dot(front, front) < 1e-14f) return;
    glm::vec3 n = corners[a].normal + corners[b].normal + corners[c].normal;
    // If that side opposes the summed corner normals, swapping two corners turns the triangle
    // round, so callers need not care about the order.
    if (glm::dot(front, n) < 0.0f) std::swap(b, c);
    sb.add_index(a);
    sb.add_index(b);
    sb.add_index(c);
}

void PrimitiveMesh::_lathe(SurfaceBuilder& sb, std::vector<Corner>& corners, const std::vector<glm::vec4>& profile,
                           const std::vector<float>& vs, int segments) {
    segments = std::max(3, segments);
    uint32_t base = uint32_t(corners.size());
    for (size_t k = 0; k < profile.size(); ++k) {
        const glm::vec4& q = profile[k];
        // The last column repeats the first one's place with u = 1, so the texture does not run
        // backwards across the seam. `vs` needs an entry for every profile point.
        for (int j = 0; j <= segments; ++j) {
            float u = float(j) / segments;
            float a = u * float(TAU);
            float s = std::sin(a), c = std::cos(a);
            glm::vec3 n(s * q.z, q.w, c * q.z);
            float l = glm::length(n);
            _vertex(sb, corners, glm::vec3(s * q.x, q.y, c * q.x), l > 0 ? n / l : glm::vec3(0, 1, 0),
                    glm::vec2(u, vs[k]));
        }
    }
    uint32_t row = uint32_t(segments + 1);
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        for (int j = 0; j < segments; ++j) {
            // With 8 segments row is 9, so for base 0, k=1, j=2 the corners are 11, 12, 20 and 21.
            uint32_t i0 = base + uint32_t(k) * row + j, i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            _triangle(sb, corners, i0, i2, i1);
            _triangle(sb, corners, i1, i2, i3);
        }
    }
}
