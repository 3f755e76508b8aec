/*
 * Turns rings, rows and polylines of points into triangles, choosing the winding of each face by a
 * dot product with an outward direction. pipe_mesh only computes rings and hands them to
 * skin_mesh, which wraps skin; sheet_mesh walks its rows itself against one fixed inner point.
 * Both mesh builders gather faces in a SurfaceBuilder, then index, generate normals and commit, in
 * that order.
 */
#include "models/model_shapes.h"

#include "engine/render/mesh.h"
#include "toolkit/vehicle_geometry.h"

namespace model_shapes {

namespace {

Vec3 centre_of(const std::vector<Vec3>& ring, size_t count) {
    Vec3 c(0.0);
    for (size_t i = 0; i < count; ++i) c += ring[i];
    return count ? c / double(count) : c;
}

}  // namespace

void quad_out(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward) {
    // Both halves of the quad add to the normal, so a collapsed edge still leaves a direction:
    // with b equal to a the first term is zero and the second decides. Swapping b and d below
    // reverses the turn while a stays first.
    const Vec3 n = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
    if (glm::dot(n, outward) >= 0.0)
        VehicleGeometry::face(sb, a, b, c, d);
    else
        VehicleGeometry::face(sb, a, d, c, b);
}

void tri_out(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward) {
    if (glm::dot(glm::cross(b - a, c - a), outward) >= 0.0)
        VehicleGeometry::triangle(sb, a, b, c);
    else
        VehicleGeometry::triangle(sb, a, c, b);
}

void skin(SurfaceBuilder& sb, const std::vector<std::vector<Vec3>>& rings, bool closed, bool caps) {
    if (rings.size() < 2) return;
    const size_t n = rings[0].size();
    // Sizes are checked before the first face is emitted, so a mismatched or one-point ring leaves
    // the builder as it was.
    for (const auto& r : rings)
        if (r.size() != n || n < 2) return;
    // A ring that repeats its first point at the end has its centre without the repeat.
    const bool repeats = n > 2 && glm::length(rings[0].front() - rings[0].back()) < 1e-9;
    // A square given as five points has n = 5 and distinct = 4; counting the repeat would pull the
    // centre towards that corner. Only the first ring is tested, and its answer is used for the
    // others.
    const size_t distinct = repeats ? n - 1 : n;
    std::vector<Vec3> centres;
    for (const auto& r : rings) centres.push_back(centre_of(r, distinct));
    // Four distinct points give four sides when closed and three when open. A ring that already
    // repeats its first point needs closed = false, or the wrap adds a side of zero length.
    const size_t last = closed ? n : n - 1;
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const Vec3 mid = (centres[i] + centres[i + 1]) * 0.5;
        for (size_t k = 0; k < last; ++k) {
            const size_t j = (k + 1) % n;
            const Vec3 &a = rings[i][k], &b = rings[i][j], &c = rings[i + 1][j], &d = rings[i + 1][k];
            quad_out(sb, a, b, c, d, (a + b + c + d) * 0.25 - mid);
        }
    }
    if (!caps) return;
    for (int end = 0; end < 2; ++end) {
        const size_t r = end == 0 ? 0 : rings.size() - 1;
        const size_t other = end == 0 ? 1 : rings.size() - 2;
        // The cap faces away from the neighbouring ring. If both centres coincide there is no such
        // direction, and that cap is left out.
        Vec3 away = centres[r] - centres[other];
        if (glm::length(away) < 1e-12) continue;
        for (size_t k = 0; k < last; ++k)
            tri_out(sb, centres[r], rings[r][k], rings[r][(k + 1) % n], away);
    }
}

MeshInstance3D* skin_mesh(Node* parent, const std::vector<std::vector<Vec3>>& rings, std::shared_ptr<Material> material,
                          bool closed, bool caps, const std::string& name) {
    SurfaceBuilder sb;
    sb.begin();
    skin(sb, rings, closed, caps);
    sb.index();
    sb.generate_normals();
    return VehicleGeometry::mesh_instance(parent, sb.commit(), std::move(material), name);
}

MeshInstance3D* sheet_mesh(Node* parent, const std::vector<std::vector<Vec3>>& rows, const Vec3& inside,
                           std::shared_ptr<Material> material, const std::string& name) {
    SurfaceBuilder sb;
    sb.begin();
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        // Rows may differ in length; the surplus points of the longer one get no faces.
        const size_t n = std::min(rows[i].size(), rows[i + 1].size());
        for (size_t k = 0; k + 1 < n; ++k) {
            const Vec3 &a = rows[i][k], &b = rows[i][k + 1], &c = rows[i + 1][k + 1], &d = rows[i + 1][k];
            quad_out(sb, a, b, c, d, (a + b + c + d) * 0.25 - inside);
        }
    }
    sb.index();
    sb.generate_normals();
    return VehicleGeometry::mesh_instance(parent, sb.commit(), std::move(material), name);
}

MeshInstance3D* pipe_mesh(Node* parent, const std::vector<Vec3>& points, double radius, int sides,
                          std::shared_ptr<Material> material, const std::string& name) {
    std::vector<std::vector<Vec3>> rings;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // The direction runs from the previous to the next point, which tilts a ring halfway into
        // a bend; at either end the point itself replaces the missing neighbour.
        Vec3 t = points[std::min(i + 1, n - 1)] - points[i == 0 ? 0 : i - 1];
        t = glm::length(t) < 1e-12 ? Vec3(0, 0, 1) : glm::normalize(t);
        // A pipe running along Z makes this product zero, so X is taken as the first side vector
        // instead.
        Vec3 u = glm::cross(t, Vec3(0, 0, 1));
        u = glm::length(u) < 1e-9 ? Vec3(1, 0, 0) : glm::normalize(u);
        const Vec3 v = glm::normalize(glm::cross(t, u));
        std::vector<Vec3> ring;
        // The loop includes k = sides, so 8 sides give 9 points with the last on the first. That
        // closes the tube although skin_mesh is called with closed = false.
        for (int k = 0; k <= sides; ++k) {
            const double a = TAU * k / sides;
            ring.push_back(points[i] + radius * (u * std::cos(a) + v * std::sin(a)));
        }
        rings.push_back(ring);
    }
    return skin_mesh(parent, rings, std::move(material), false, false, name);
}

std::shared_ptr<StandardMaterial> standard(const char* hex, double roughness, double metallic) {
    auto m = VehicleGeometry::material(Color::html(hex), roughness);
    m->metallic = metallic;
    return m;
}

void bake_material(MeshInstance3D* node) {
    if (!node || !node->get_mesh() || node->get_mesh()->get_surface_count() == 0) return;
    // The override must be read here before the next line clears it.
    node->get_mesh()->surface_set_material(0, node->get_material_override());
    node->set_material_override(nullptr);
}

}  // namespace model_shapes
