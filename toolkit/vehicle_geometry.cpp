#include "toolkit/vehicle_geometry.h"

#include "engine/render/quad_mesh.h"

#include <array>
#include <map>

namespace {

// The four rings of a bevelled box, bottom to top, each an octagon running clockwise from above.
std::array<std::array<Vec3, 8>, 4> box_rings(const Vec3& size, double bevel) {
    Vec3 half = size * 0.5;
    bevel = std::max(bevel, 0.0);
    double b = std::min(bevel, 0.8 * std::min({half.x, half.y, half.z}));
    const double heights[4] = {-half.y, -half.y + b, half.y - b, half.y};
    const double insets[4] = {b, 0.0, 0.0, b};
    std::array<std::array<Vec3, 8>, 4> rings;
    for (int level = 0; level < 4; ++level) {
        double x = half.x - insets[level], z = half.z - insets[level], y = heights[level];
        double c = std::min(bevel, 0.65 * std::min(x, z));
        rings[level] = {Vec3(-x + c, y, -z), Vec3(x - c, y, -z), Vec3(x, y, -z + c), Vec3(x, y, z - c),
                        Vec3(x - c, y, z),   Vec3(-x + c, y, z), Vec3(-x, y, z - c), Vec3(-x, y, -z + c)};
    }
    return rings;
}

}  // namespace

void VehicleGeometry::triangle(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c) {
    sb.add_vertex(a);
    sb.add_vertex(c);
    sb.add_vertex(b);
}

void VehicleGeometry::face(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    triangle(sb, a, b, c);
    triangle(sb, a, c, d);
}

std::shared_ptr<StandardMaterial> VehicleGeometry::material(const Color& color, double roughness) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = color;
    m->roughness = roughness;
    return m;
}

MeshInstance3D* VehicleGeometry::mesh_instance(Node* parent, std::shared_ptr<Mesh> mesh,
                                               std::shared_ptr<Material> material, const std::string& name) {
    auto node = std::make_unique<MeshInstance3D>(name);
    node->set_mesh(std::move(mesh));
    node->set_material_override(std::move(material));
    if (!parent) return nullptr;
    return parent->add_child(std::move(node));
}

MeshInstance3D* VehicleGeometry::solid(Node* parent, const Vec3& center, const Vec3& size,
                                       std::shared_ptr<Material> material, double bevel) {
    auto rings = box_rings(size, bevel);
    SurfaceBuilder sb;
    sb.begin();
    for (int level = 0; level < 3; ++level) {
        const auto& lo = rings[level];
        const auto& up = rings[level + 1];
        for (int i = 0; i < 8; ++i) {
            int j = (i + 1) % 8;
            face(sb, lo[i], up[i], up[j], lo[j]);
        }
    }
    const auto& bottom = rings[0];
    const auto& top = rings[3];
    for (int i = 1; i <= 6; ++i) {
        triangle(sb, bottom[0], bottom[i], bottom[i + 1]);
        triangle(sb, top[0], top[i + 1], top[i]);
    }
    sb.generate_normals();
    auto mesh = sb.commit();
    auto node = std::make_unique<MeshInstance3D>();
    node->set_mesh(std::move(mesh));
    node->set_material_override(std::move(material));
    node->set_position(center);
    if (!parent) return nullptr;
    return parent->add_child(std::move(node));
}

Basis VehicleGeometry::basis_from_up(const Vec3& direction) {
    Vec3 d = normalized(direction);
    Vec3 up(0, 1, 0);
    Vec3 axis = glm::cross(up, d);
    double s = glm::length(axis);
    double c = glm::dot(up, d);
    if (s < 1e-9) return c >= 0.0 ? Basis(1.0) : basis_from_axis_angle(Vec3(1, 0, 0), PI);
    return basis_from_axis_angle(axis / s, std::atan2(s, c));
}

MeshInstance3D* VehicleGeometry::bar(Node* parent, const Vec3& a, const Vec3& b, double width,
                                     std::shared_ptr<Material> material) {
    Vec3 d = b - a;
    MeshInstance3D* node = solid(parent, (a + b) * 0.5, Vec3(width, glm::length(d), width), std::move(material),
                                 0.4 * width);
    if (node && length_squared(d) > 0.0) node->set_basis(basis_from_up(d));
    return node;
}

std::vector<Vec3> VehicleGeometry::rounded_points(const std::vector<Vec3>& points, double radius) {
    std::vector<Vec3> out;
    size_t n = points.size();
    out.reserve(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = points[i];
        const Vec3& before = points[(i + n - 1) % n];
        const Vec3& after = points[(i + 1) % n];
        Vec3 to_before = before - p, to_after = after - p;
        Vec3 a = p + normalized(to_before) * std::min(radius, 0.2 * glm::length(to_before));
        Vec3 c = p + normalized(to_after) * std::min(radius, 0.2 * glm::length(to_after));
        for (int k = 0; k < 4; ++k) {
            double t = k / 3.0;
            Vec3 ap = glm::mix(a, p, t), pc = glm::mix(p, c, t);
            out.push_back(glm::mix(ap, pc, t));
        }
    }
    return out;
}

void VehicleGeometry::polygon(Node* parent, const std::vector<Vec3>& points, std::shared_ptr<Material> material,
                              const Vec3& facing) {
    if (points.size() < 3) return;
    Vec3 centre(0.0);
    for (const Vec3& p : points) centre += p;
    centre /= double(points.size());
    bool reversed = glm::dot(glm::cross(points[1] - points[0], centre - points[0]), facing) < 0.0;
    SurfaceBuilder sb;
    sb.begin();
    size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = points[i];
        const Vec3& q = points[(i + 1) % n];
        if (reversed)
            triangle(sb, centre, q, p);
        else
            triangle(sb, centre, p, q);
    }
    sb.generate_normals();
    mesh_instance(parent, sb.commit(), std::move(material), "FlushWindow");
}

void VehicleGeometry::merge_solids(Node* parent) {
    if (!parent) return;
    struct Group {
        std::shared_ptr<Material> material;
        SurfaceBuilder sb;
        bool uvs = false;
        bool colors = false;
    };
    struct Part {
        std::shared_ptr<Mesh> mesh;
        Transform3D xform;
        size_t group;
    };
    std::vector<std::unique_ptr<Group>> groups;
    std::map<const Material*, size_t> group_of;
    std::vector<Part> parts;
    for (Node* child : parent->get_children()) {
        auto* mi = dynamic_cast<MeshInstance3D*>(child);
        if (!mi || !mi->get_mesh() || mi->get_mesh()->get_surface_count() == 0) continue;
        if (dynamic_cast<QuadMesh*>(mi->get_mesh().get())) continue;
        const std::shared_ptr<Material>& mat = mi->get_material_override();
        auto it = group_of.find(mat.get());
        size_t g;
        if (it == group_of.end()) {
            g = groups.size();
            group_of[mat.get()] = g;
            groups.push_back(std::make_unique<Group>());
            groups.back()->material = mat;
            groups.back()->sb.begin();
        } else {
            g = it->second;
        }
        if (!mi->get_mesh()->surface_get_arrays(0).uvs.empty()) groups[g]->uvs = true;
        if (!mi->get_mesh()->surface_get_arrays(0).colors.empty()) groups[g]->colors = true;
        parts.push_back({mi->get_mesh(), mi->get_transform(), g});
        // Out and gone at once: nothing may hold a folded part.
        parent->remove_child(mi);
    }
    for (const Part& part : parts) {
        Group& group = *groups[part.group];
        const SurfaceArrays& a = part.mesh->surface_get_arrays(0);
        if (part.mesh->surface_get_primitive(0) != PrimitiveType::TRIANGLES) continue;
        glm::dmat3 nm = glm::transpose(glm::inverse(part.xform.basis));
        bool mirrored = glm::determinant(part.xform.basis) < 0.0;
        size_t count = a.index_count();
        auto vertex = [&](size_t corner) {
            uint32_t i = a.indices.empty() ? uint32_t(corner) : a.indices[corner];
            if (i >= a.positions.size()) i = 0;
            if (!a.normals.empty()) group.sb.set_normal(normalized(nm * Vec3(a.normals[i])));
            if (group.uvs) group.sb.set_uv(a.uvs.empty() ? Vec2(0.0) : Vec2(a.uvs[i]));
            if (group.colors) {
                const glm::vec4 c = a.colors.empty() ? glm::vec4(1.0f) : a.colors[i];
                group.sb.set_color(Color(c.r, c.g, c.b, c.a));
            }
            group.sb.add_vertex(part.xform.xform(Vec3(a.positions[i])));
        };
        for (size_t t = 0; t + 2 < count; t += 3) {
            // A mirroring pose turns the winding over; swap two corners to keep the front outside.
            vertex(t);
            vertex(mirrored ? t + 2 : t + 1);
            vertex(mirrored ? t + 1 : t + 2);
        }
    }
    auto mesh = Mesh::create();
    for (auto& group : groups) {
        group->sb.index();
        group->sb.set_material(group->material);
        group->sb.commit(mesh);
    }
    mesh_instance(parent, mesh, nullptr, "BodyAndDetails");
}

void VehicleGeometry::set_owner(Node* node, Node* root) {
    if (!node) return;
    for (Node* child : node->get_children()) {
        child->set_owner(root);
        set_owner(child, root);
    }
}
