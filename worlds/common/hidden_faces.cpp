/*
 * Removes unseen triangles from a mesh. Both public functions hand a test to `keep_unless`, which
 * copies the triangles that pass and writes the surface back.
 */
#include "worlds/common/hidden_faces.h"

#include <utility>

namespace HiddenFaces {

namespace {

// Keeps the triangles of the mesh's one unindexed surface that `hidden` does not take.
template <class Hidden>
bool keep_unless(Mesh& mesh, Hidden&& hidden) {
    if (mesh.get_surface_count() != 1 || mesh.surface_get_primitive(0) != PrimitiveType::TRIANGLES) return false;
    const SurfaceArrays& a = mesh.surface_get_arrays(0);
    if (!a.indices.empty() || a.positions.size() % 3 != 0) return false;
    SurfaceArrays kept;
    // An attribute the mesh lacks stays empty in the copy, so the arrays keep matching.
    auto copy = [](const auto& from, auto& to, size_t t) {
        if (!from.empty()) to.insert(to.end(), from.begin() + long(t), from.begin() + long(t + 3));
    };
    for (size_t t = 0; t < a.positions.size(); t += 3) {
        if (hidden(Vec3(a.positions[t]), Vec3(a.positions[t + 1]), Vec3(a.positions[t + 2]))) continue;
        copy(a.positions, kept.positions, t);
        copy(a.normals, kept.normals, t);
        copy(a.tangents, kept.tangents, t);
        copy(a.uvs, kept.uvs, t);
        copy(a.uv2s, kept.uv2s, t);
        copy(a.colors, kept.colors, t);
    }
    // With nothing dropped the surface is not written again, yet the result is still true.
    if (kept.positions.size() != a.positions.size()) mesh.surface_update(0, std::move(kept));
    return true;
}

}  // namespace

bool drop_within(Mesh& mesh, const std::vector<Aabb>& boxes) {
    // A little slack: corners on a box's face count as inside it.
    const Vec3 slack(1e-6);
    return keep_unless(mesh, [&](const Vec3& p0, const Vec3& p1, const Vec3& p2) {
        // A box is convex, so three corners in the same one put the whole triangle inside. Corners
        // spread over two boxes do not count, as the middle may show.
        for (const Aabb& b : boxes) {
            const Aabb grown(b.position - slack, b.size + 2.0 * slack);
            if (grown.has_point(p0) && grown.has_point(p1) && grown.has_point(p2)) return true;
        }
        return false;
    });
}

bool drop_flat(Mesh& mesh) {
    return keep_unless(mesh, [](const Vec3& p0, const Vec3& p1, const Vec3& p2) {
        // The cross product's length is twice the area, so this takes triangles below 5e-13.
        return length_squared(glm::cross(p1 - p0, p2 - p0)) < 1e-24;
    });
}

}  // namespace HiddenFaces
