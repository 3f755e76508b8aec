/*
 * Filters a triangle list against a set of boxes. Triangles that pass the test are copied,
 * attribute by attribute, into new arrays, which replace the surface in one step at the end; until
 * then the mesh is only read.
 */
#include "worlds/hidden_faces.h"

#include <utility>

namespace HiddenFaces {

bool drop_within(Mesh& mesh, const std::vector<Aabb>& boxes) {
    if (mesh.get_surface_count() != 1 || mesh.surface_get_primitive(0) != PrimitiveType::TRIANGLES) return false;
    const SurfaceArrays& a = mesh.surface_get_arrays(0);
    if (!a.indices.empty() || a.positions.size() % 3 != 0) return false;
    // A little slack: corners on a box's face count as inside it.
    const Vec3 slack(1e-6);
    auto hidden = [&](size_t t) {
        for (const Aabb& b : boxes) {
            const Aabb grown(b.position - slack, b.size + 2.0 * slack);
            // A single box must hold all three corners; since a box is convex, the whole triangle
            // is then inside. A triangle spanning two adjoining boxes is kept.
            if (grown.has_point(Vec3(a.positions[t])) && grown.has_point(Vec3(a.positions[t + 1])) &&
                grown.has_point(Vec3(a.positions[t + 2])))
                return true;
        }
        return false;
    };
    SurfaceArrays kept;
    auto copy = [](const auto& from, auto& to, size_t t) {
        if (!from.empty()) to.insert(to.end(), from.begin() + long(t), from.begin() + long(t + 3));
    };
    for (size_t t = 0; t < a.positions.size(); t += 3) {
        if (hidden(t)) continue;
        copy(a.positions, kept.positions, t);
        copy(a.normals, kept.normals, t);
        copy(a.tangents, kept.tangents, t);
        copy(a.uvs, kept.uvs, t);
        copy(a.uv2s, kept.uv2s, t);
        copy(a.colors, kept.colors, t);
    }
    // Nothing was hidden, so the surface is left as it is; this still counts as success.
    if (kept.positions.size() == a.positions.size()) return true;
    mesh.surface_update(0, std::move(kept));
    return true;
}

}  // namespace HiddenFaces
