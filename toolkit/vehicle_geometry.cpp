#include "toolkit/vehicle_geometry.h"

#include "engine/render/mesh_lod.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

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

// A material that `fold_flat_colours` can stand in for: one colour, lit, opaque, default states
// but for culling (back or none).
bool plain_colour(const Material* m) {
    if (!m || m->kind() != Material::Kind::STANDARD || !m->get_name().empty() || !m->get_metas().empty() ||
        m->render_priority != 0)
        return false;
    const auto& s = *static_cast<const StandardMaterial*>(m);
    const StandardMaterial plain;
    return !s.albedo_texture && !s.vertex_color_use_as_albedo && !s.emission_enabled && !s.normal_enabled &&
           s.shading_mode == plain.shading_mode && s.transparency == plain.transparency &&
           s.blend_mode == plain.blend_mode && s.cull_mode != StandardMaterial::CullMode::FRONT && !s.no_depth_test &&
           s.billboard_mode == plain.billboard_mode && !s.fixed_size && s.receive_shadows &&
           s.specular == plain.specular && !s.clearcoat_enabled && !s.rim_enabled && s.albedo_color.a >= 1.0f;
}

bool wheel_name(const std::string& name) {
    if (name.size() < 5) return false;
    std::string head = name.substr(0, 5);
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head == "wheel";
}

// The renderer keeps this many coarse lists of a surface.
constexpr int LOD_LIST_LIMIT = 3;

bool two_sided(const Material* m) {
    return static_cast<const StandardMaterial*>(m)->cull_mode == StandardMaterial::CullMode::DISABLED;
}

// The surfaces that fold together: the plain-colour ones of one culling.
std::vector<int> plain_parts(const Mesh& mesh, bool both_sides) {
    std::vector<int> parts;
    for (int s = 0; s < mesh.get_surface_count(); ++s) {
        const Mesh::Surface* surf = mesh.get_surface(s);
        if (surf->primitive == PrimitiveType::TRIANGLES && plain_colour(surf->material.get()) &&
            two_sided(surf->material.get()) == both_sides && surf->arrays.normals.size() == surf->arrays.positions.size())
            parts.push_back(s);
    }
    return parts;
}

// Each part's colour, roughness and metallic into its vertices (plain colours).
void paint_mark(const Mesh::Surface& surf, SurfaceArrays& j) {
    const auto& m = static_cast<const StandardMaterial&>(*surf.material);
    const Color& c = m.albedo_color;
    j.colors.resize(j.positions.size(), glm::vec4(c.r, c.g, c.b, 1.0f));
    j.uvs.resize(j.positions.size(), glm::vec2(float(m.roughness), float(m.metallic)));
}

// The parts keep their own arrays (one shader material's look).
void own_arrays_mark(const Mesh::Surface& surf, SurfaceArrays& j) {
    const SurfaceArrays& a = surf.arrays;
    j.tangents.insert(j.tangents.end(), a.tangents.begin(), a.tangents.end());
    j.uvs.insert(j.uvs.end(), a.uvs.begin(), a.uvs.end());
    j.uv2s.insert(j.uv2s.end(), a.uv2s.begin(), a.uv2s.end());
    j.colors.insert(j.colors.end(), a.colors.begin(), a.colors.end());
}

// One part of a joined surface: its full index list and its own coarse lists, in the joined
// surface's vertex numbers.
struct PartLevels {
    std::vector<uint32_t> full;
    std::vector<Mesh::Lod> lists;
};

// Level k joins each part's own level k (its coarsest where it has fewer, its full list where it
// has none); a level's error is the largest of the lists it joins (a part past its last list still
// draws that one, and the level must not claim less). A part whose list is finer than that error
// asks (a small part has none; a box has nothing coarser that keeps its outline, see
// LOD_MIN_TRIANGLES) is clustered alone where this has fewer triangles, on cells of
// NEAR_PART_CELL of the error (a face's eyes, smaller than a cell, keep their shape on a car near
// the camera), so that a level is about as coarse all over as its error allows. Coarser lists, each
// clustering every part on cells of its whole error, follow while there is room and each thins the
// one before by a third. Without any, one list that is the full one keeps the renderer from
// deriving its own (which would melt neighbouring parts together).
constexpr float NEAR_PART_CELL = 0.5f;
std::vector<Mesh::Lod> joined_levels(const std::vector<PartLevels>& parts, const SurfaceArrays& joined) {
    size_t levels = 0;
    for (const PartLevels& p : parts) levels = std::max(levels, p.lists.size());
    auto part_at = [&](const PartLevels& p, size_t k, float error, std::vector<uint32_t>& into) {
        const std::vector<uint32_t>& own = p.lists.empty() ? p.full : p.lists[std::min(k, p.lists.size() - 1)].indices;
        const std::optional<std::vector<uint32_t>> alone =
            p.full.size() / 3 < size_t(LOD_MIN_TRIANGLES) ? std::nullopt : part_clustered(joined, p.full, error);
        const std::vector<uint32_t>& from = alone && alone->size() < own.size() ? *alone : own;
        into.insert(into.end(), from.begin(), from.end());
    };
    std::vector<Mesh::Lod> lods;
    for (size_t k = 0; k < levels; ++k) {
        Mesh::Lod level;
        for (const PartLevels& p : parts)
            if (!p.lists.empty()) level.error = std::max(level.error, p.lists[std::min(k, p.lists.size() - 1)].error);
        for (const PartLevels& p : parts) part_at(p, k, level.error * NEAR_PART_CELL, level.indices);
        lods.push_back(std::move(level));
    }
    Mesh::Lod all;
    for (const PartLevels& p : parts) all.indices.insert(all.indices.end(), p.full.begin(), p.full.end());
    float error = lods.empty() ? 0.0f : lods.back().error;
    if (!(error > 0.0f)) {
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (uint32_t i : all.indices) {
            lo = glm::min(lo, joined.positions[i]);
            hi = glm::max(hi, joined.positions[i]);
        }
        error = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 0.0f}) / float(LOD_FINEST_PART_GRID);
    }
    for (int tries = 0; error > 0.0f && lods.size() < size_t(LOD_OWN_LEVELS) && tries < 4; ++tries) {
        error *= 2.0f;
        Mesh::Lod level;
        level.error = error;
        for (const PartLevels& p : parts) part_at(p, levels, error, level.indices);
        const size_t last = lods.empty() ? all.indices.size() : lods.back().indices.size();
        if (level.indices.size() * 3 > last * 2) continue;
        lods.push_back(std::move(level));
    }
    if (lods.empty()) lods.push_back(std::move(all));
    return lods;
}

std::shared_ptr<Mesh> folded(const Mesh& mesh, const std::vector<int>& parts, const std::shared_ptr<Material>& flat,
                             const VehicleGeometry::PartMark& mark = paint_mark) {
    // The coarse lists join the parts' own, so near and shadow copies draw every part as its own
    // surface did.
    SurfaceArrays j;
    std::vector<PartLevels> own;
    for (int s : parts) {
        const Mesh::Surface& surf = *mesh.get_surface(s);
        const SurfaceArrays& a = surf.arrays;
        const uint32_t base = uint32_t(j.positions.size());
        j.positions.insert(j.positions.end(), a.positions.begin(), a.positions.end());
        j.normals.insert(j.normals.end(), a.normals.begin(), a.normals.end());
        mark(surf, j);
        std::vector<uint32_t> indices = a.indices;
        if (indices.empty())
            for (uint32_t i = 0; i < a.positions.size(); ++i) indices.push_back(i);
        for (uint32_t& i : indices) i += base;
        j.indices.insert(j.indices.end(), indices.begin(), indices.end());
        // Small parts stay whole: their lists would lead with the part itself, a level out of step.
        std::vector<Mesh::Lod> lists = surf.lods.empty() ? coarse_levels(a, LOD_LIST_LIMIT, false) : surf.lods;
        for (Mesh::Lod& l : lists)
            for (uint32_t& i : l.indices) i += base;
        own.push_back({std::move(indices), std::move(lists)});
    }
    std::vector<Mesh::Lod> lods = joined_levels(own, j);
    auto out = Mesh::create();
    out->set_spread(mesh.is_spread());
    for (int s = 0; s < mesh.get_surface_count(); ++s) {
        const Mesh::Surface* surf = mesh.get_surface(s);
        if (s == parts.front()) {
            const int at = out->add_surface(std::move(j), flat);
            if (at >= 0) out->surface_set_lods(at, std::move(lods));
        } else if (std::find(parts.begin(), parts.end(), s) == parts.end()) {
            const int at = out->add_surface(surf->arrays, surf->material, surf->primitive);
            if (at >= 0 && !surf->lods.empty()) out->surface_set_lods(at, surf->lods);
        }
    }
    return out;
}

// Materials that draw alike: one object, or shader materials of one program with the same values
// and tags.
bool same_look(const Material* a, const Material* b) {
    if (a == b) return true;
    if (!a || !b || a->kind() != Material::Kind::SHADER || b->kind() != Material::Kind::SHADER) return false;
    const auto& x = static_cast<const ShaderMaterial&>(*a);
    const auto& y = static_cast<const ShaderMaterial&>(*b);
    return x.get_program_name() == y.get_program_name() && x.get_shader_parameters() == y.get_shader_parameters() &&
           x.render_priority == y.render_priority && x.get_metas() == y.get_metas();
}

// The first group of two or more triangle surfaces drawn with alike materials and carrying the
// same optional arrays; empty when there is none.
std::vector<int> alike_parts(const Mesh& mesh) {
    auto arrays_of = [&](int s) {
        const SurfaceArrays& a = mesh.surface_get_arrays(s);
        return std::array<bool, 5>{a.normals.empty(), a.tangents.empty(), a.uvs.empty(), a.uv2s.empty(), a.colors.empty()};
    };
    for (int s = 0; s < mesh.get_surface_count(); ++s) {
        const Mesh::Surface* first = mesh.get_surface(s);
        if (first->primitive != PrimitiveType::TRIANGLES || !first->material) continue;
        std::vector<int> parts = {s};
        for (int t = s + 1; t < mesh.get_surface_count(); ++t) {
            const Mesh::Surface* other = mesh.get_surface(t);
            if (other->primitive == PrimitiveType::TRIANGLES && same_look(first->material.get(), other->material.get()) &&
                arrays_of(s) == arrays_of(t))
                parts.push_back(t);
        }
        if (parts.size() > 1) return parts;
    }
    return {};
}

// Decal materials that draw alike: one picture, one colour, the same states.
bool same_decal_look(const Material* a, const Material* b) {
    if (a == b) return true;
    if (!a || !b || a->kind() != Material::Kind::STANDARD || b->kind() != Material::Kind::STANDARD) return false;
    const auto& x = static_cast<const StandardMaterial&>(*a);
    const auto& y = static_cast<const StandardMaterial&>(*b);
    return x.get_name() == y.get_name() && x.get_metas() == y.get_metas() && x.render_priority == y.render_priority &&
           x.albedo_color == y.albedo_color && x.albedo_texture == y.albedo_texture &&
           x.vertex_color_use_as_albedo == y.vertex_color_use_as_albedo && x.roughness == y.roughness &&
           x.metallic == y.metallic && x.specular == y.specular && !x.emission_enabled && !y.emission_enabled &&
           !x.clearcoat_enabled && !y.clearcoat_enabled && !x.rim_enabled && !y.rim_enabled &&
           !x.normal_enabled && !y.normal_enabled && x.shading_mode == y.shading_mode &&
           x.transparency == y.transparency && x.alpha_scissor_threshold == y.alpha_scissor_threshold &&
           x.blend_mode == y.blend_mode && x.cull_mode == y.cull_mode && x.no_depth_test == y.no_depth_test &&
           x.billboard_mode == StandardMaterial::BillboardMode::DISABLED &&
           y.billboard_mode == StandardMaterial::BillboardMode::DISABLED && !x.fixed_size && !y.fixed_size &&
           x.receive_shadows == y.receive_shadows && x.texture_filter == y.texture_filter &&
           x.texture_repeat == y.texture_repeat && x.uv1_scale == y.uv1_scale && x.uv1_offset == y.uv1_offset;
}

// A lone transparent quad with a standard material of its own look and nothing per instance.
bool decal_node(const MeshInstance3D* mi) {
    if (!mi || !dynamic_cast<const QuadMesh*>(mi->get_mesh().get()) || mi->get_mesh()->get_surface_count() != 1 ||
        !mi->get_instance_shader_parameters().empty() || mi->get_surface_override_material_count() > 0)
        return false;
    const Material* m = mi->get_material_override().get();
    return m && m->kind() == Material::Kind::STANDARD && static_cast<const StandardMaterial*>(m)->is_transparent();
}

}  // namespace

void VehicleGeometry::append_placed(SurfaceArrays& into, const SurfaceArrays& from, const Transform3D& placed) {
    const glm::dmat3 normals = glm::transpose(glm::inverse(placed.basis));
    const uint32_t base = uint32_t(into.positions.size());
    for (const glm::vec3& p : from.positions) into.positions.push_back(glm::vec3(placed.xform(Vec3(p))));
    for (const glm::vec3& n : from.normals) into.normals.push_back(glm::vec3(normalized(normals * Vec3(n))));
    for (const glm::vec4& t : from.tangents)
        into.tangents.push_back(glm::vec4(glm::vec3(normalized(placed.basis * Vec3(glm::vec3(t)))), t.w));
    into.uvs.insert(into.uvs.end(), from.uvs.begin(), from.uvs.end());
    into.uv2s.insert(into.uv2s.end(), from.uv2s.begin(), from.uv2s.end());
    into.colors.insert(into.colors.end(), from.colors.begin(), from.colors.end());
    if (from.indices.empty())
        for (uint32_t i = 0; i < from.positions.size(); ++i) into.indices.push_back(base + i);
    else
        for (uint32_t i : from.indices) into.indices.push_back(base + i);
}

Mesh& VehicleGeometry::own_mesh(MeshInstance3D* body) {
    auto copy = Mesh::create();
    if (const auto& from = body->get_mesh()) {
        for (int s = 0; s < from->get_surface_count(); ++s) {
            const Mesh::Surface* surf = from->get_surface(s);
            const int added = copy->add_surface(surf->arrays, surf->material, surf->primitive);
            if (added >= 0 && !surf->lods.empty()) copy->surface_set_lods(added, surf->lods);
        }
    }
    body->set_mesh(copy);
    return *copy;
}

void VehicleGeometry::add_placed(Mesh& into, const Mesh& from, int surface, std::shared_ptr<Material> material,
                                 const Transform3D& placed) {
    const Mesh::Surface* surf = from.get_surface(surface);
    if (!surf) return;
    const glm::dmat3 normals = glm::transpose(glm::inverse(placed.basis));
    SurfaceArrays a = surf->arrays;
    for (glm::vec3& p : a.positions) p = glm::vec3(placed.xform(Vec3(p)));
    for (glm::vec3& n : a.normals) n = glm::vec3(normalized(normals * Vec3(n)));
    a.tangents.clear();
    if (glm::determinant(placed.basis) < 0.0)
        for (size_t t = 0; t + 2 < a.indices.size(); t += 3) std::swap(a.indices[t + 1], a.indices[t + 2]);
    const int added = into.add_surface(std::move(a), std::move(material), surf->primitive);
    // Coarse lists stay valid: the vertices are the same, only placed.
    if (added >= 0 && !surf->lods.empty() && glm::determinant(placed.basis) >= 0.0) into.surface_set_lods(added, surf->lods);
}

Transform3D VehicleGeometry::placement(const Node* node, const Node* frame) {
    auto to_top = [](const Node* n) {
        Transform3D t;
        for (; n; n = n->get_parent())
            if (auto* n3 = dynamic_cast<const Node3D*>(n)) t = n3->get_transform() * t;
        return t;
    };
    return to_top(frame).affine_inverse() * to_top(node);
}

void VehicleGeometry::join_into(MeshInstance3D* body, Node* group) {
    if (!body || !group) return;
    Mesh* into = nullptr;
    std::vector<Node*> todo = {group};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        for (Node* c : n->get_children()) todo.push_back(c);
        auto* mi = dynamic_cast<MeshInstance3D*>(n);
        if (!mi || mi == body || !mi->get_mesh() || mi->get_mesh()->get_surface_count() == 0 ||
            dynamic_cast<QuadMesh*>(mi->get_mesh().get()))
            continue;
        if (!into) into = &own_mesh(body);
        const Transform3D placed = placement(mi, body);
        const Mesh& mesh = *mi->get_mesh();
        for (int s = 0; s < mesh.get_surface_count(); ++s) {
            std::shared_ptr<Material> material = mi->get_active_material(s);
            add_placed(*into, mesh, s, std::move(material), placed);
        }
        mi->set_material_override(nullptr);
        mi->set_mesh(Mesh::create());
    }
}

bool VehicleGeometry::is_plain_colour(const Material* m) { return plain_colour(m); }

std::shared_ptr<Mesh> VehicleGeometry::join_parts(const Mesh& mesh, const std::vector<int>& parts,
                                                 std::shared_ptr<Material> material, const PartMark& mark) {
    if (parts.empty()) return nullptr;
    return folded(mesh, parts, material, mark);
}

void VehicleGeometry::join_decals(Node* root) {
    if (!root) return;
    std::vector<Node*> todo = {root};
    while (!todo.empty()) {
        Node* parent = todo.back();
        todo.pop_back();
        std::vector<MeshInstance3D*> decals;
        for (Node* c : parent->get_children()) {
            todo.push_back(c);
            auto* mi = dynamic_cast<MeshInstance3D*>(c);
            if (decal_node(mi)) decals.push_back(mi);
        }
        std::vector<bool> joined(decals.size(), false);
        for (size_t i = 0; i < decals.size(); ++i) {
            if (joined[i]) continue;
            MeshInstance3D* first = decals[i];
            const SurfaceArrays& own = first->get_mesh()->surface_get_arrays(0);
            SurfaceArrays all;
            append_placed(all, own, Transform3D());
            for (size_t k = i + 1; k < decals.size(); ++k) {
                MeshInstance3D* other = decals[k];
                if (joined[k] || other->is_casting_shadow() != first->is_casting_shadow() ||
                    !same_decal_look(first->get_material_override().get(), other->get_material_override().get()))
                    continue;
                const Transform3D placed = placement(other, first);
                if (glm::determinant(placed.basis) <= 0.0) continue;
                append_placed(all, other->get_mesh()->surface_get_arrays(0), placed);
                other->set_material_override(nullptr);
                other->set_mesh(Mesh::create());
                joined[k] = true;
            }
            if (all.positions.size() == own.positions.size()) continue;
            auto mesh = Mesh::create();
            std::vector<uint32_t> full = all.indices;
            const int at = mesh->add_surface(std::move(all));
            // The full list as the only coarse one: two quads have nothing to drop.
            if (at >= 0) mesh->surface_set_lods(at, {{std::move(full), 0.0f}});
            first->set_mesh(mesh);
        }
    }
}

void VehicleGeometry::fold_flat_colours(Node* root) {
    if (!root) return;
    // Each mesh with the nodes that show it; a mesh any of them overrides stays as it is.
    std::map<const Mesh*, std::vector<MeshInstance3D*>> users;
    std::map<const Mesh*, bool> kept;
    std::vector<const Mesh*> order;
    std::vector<Node*> todo = {root};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        for (Node* c : n->get_children())
            if (!wheel_name(c->get_name())) todo.push_back(c);
        auto* mi = dynamic_cast<MeshInstance3D*>(n);
        if (!mi || !mi->get_mesh() || dynamic_cast<QuadMesh*>(mi->get_mesh().get())) continue;
        const Mesh* mesh = mi->get_mesh().get();
        if (!users.count(mesh)) order.push_back(mesh);
        users[mesh].push_back(mi);
        bool overridden = mi->get_material_override() != nullptr;
        for (int s = 0; s < mi->get_surface_override_material_count(); ++s)
            overridden = overridden || mi->get_surface_override_material(s) != nullptr;
        if (overridden) kept[mesh] = true;
    }
    std::shared_ptr<Material> flat[2];
    for (const Mesh* mesh : order) {
        if (kept.count(mesh)) continue;
        std::shared_ptr<Mesh> out;
        for (bool both : {false, true}) {
            const Mesh& from = out ? *out : *mesh;
            std::vector<int> parts = plain_parts(from, both);
            if (parts.size() < 2) continue;
            std::shared_ptr<Material>& m = flat[both ? 1 : 0];
            if (!m) m = ShaderMaterial::create(both ? FLAT_SHADER_TWO_SIDED : FLAT_SHADER);
            out = folded(from, parts, m);
        }
        // Surfaces of shader materials that draw alike (a car's window and mirror glass) join too.
        for (std::vector<int> parts = alike_parts(out ? *out : *mesh); !parts.empty();
             parts = alike_parts(*out)) {
            const Mesh& from = out ? *out : *mesh;
            out = folded(from, parts, from.surface_get_material(parts.front()), own_arrays_mark);
        }
        if (!out) continue;
        for (MeshInstance3D* mi : users[mesh]) mi->set_mesh(out);
    }
}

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

namespace {

struct MergePart {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    Transform3D xform;
};

// A part's own coarse lists in the numbers of the joined surface `j`, whose index entries
// `first` to `end` are the part's: the part alone, clustered in its own box.
std::vector<Mesh::Lod> own_part_levels(const SurfaceArrays& j, size_t first, size_t end) {
    std::vector<uint32_t> back;
    const SurfaceArrays part = part_arrays(j, j.indices.data() + first, end - first, back);
    std::vector<Mesh::Lod> lists = coarse_levels(part, LOD_LIST_LIMIT);
    // A small part's lists lead with the part itself (for its shadow's sake): joined level by
    // level with other parts' that would be a level out of step.
    if (!lists.empty() && lists.front().indices == part.indices) lists.erase(lists.begin());
    for (Mesh::Lod& l : lists)
        for (uint32_t& i : l.indices) i = back[i];
    return lists;
}

// The parts as one mesh with one surface per material object in the order of first appearance,
// their vertices placed by their poses and then moved by -offset. With `own_levels` each surface's
// coarse lists join its parts' own, each clustered alone: a list made over a wide piece's whole
// box would melt neighbouring parts together and thicken thin rails.
std::shared_ptr<Mesh> merged_mesh(const std::vector<const MergePart*>& parts, const Vec3& offset,
                                  bool own_levels = false) {
    struct Group {
        std::shared_ptr<Material> material;
        SurfaceBuilder sb;
        bool uvs = false;
        bool colors = false;
        size_t total = 0;  // the corners all its parts add
        std::vector<std::pair<size_t, size_t>> corners;  // each part's first and end corner
    };
    std::vector<std::unique_ptr<Group>> groups;
    std::map<const Material*, size_t> group_of;
    std::vector<size_t> group_of_part;
    group_of_part.reserve(parts.size());
    for (const MergePart* part : parts) {
        auto it = group_of.find(part->material.get());
        size_t g;
        if (it == group_of.end()) {
            g = groups.size();
            group_of[part->material.get()] = g;
            groups.push_back(std::make_unique<Group>());
            groups.back()->material = part->material;
            groups.back()->sb.begin();
        } else {
            g = it->second;
        }
        if (!part->mesh->surface_get_arrays(0).uvs.empty()) groups[g]->uvs = true;
        if (!part->mesh->surface_get_arrays(0).colors.empty()) groups[g]->colors = true;
        if (part->mesh->surface_get_primitive(0) == PrimitiveType::TRIANGLES)
            groups[g]->total += part->mesh->surface_get_arrays(0).index_count() / 3 * 3;
        group_of_part.push_back(g);
    }
    // Sized once: a doubling list holds its old and its new copy at once, the peak of a large merge.
    for (auto& g : groups) g->sb.reserve(g->total);
    for (size_t p = 0; p < parts.size(); ++p) {
        const MergePart& part = *parts[p];
        Group& group = *groups[group_of_part[p]];
        const SurfaceArrays& a = part.mesh->surface_get_arrays(0);
        if (part.mesh->surface_get_primitive(0) != PrimitiveType::TRIANGLES) continue;
        glm::dmat3 nm = glm::transpose(glm::inverse(part.xform.basis));
        bool mirrored = glm::determinant(part.xform.basis) < 0.0;
        size_t count = a.index_count();
        const size_t first_corner = group.sb.vertex_count();
        auto vertex = [&](size_t corner) {
            uint32_t i = a.indices.empty() ? uint32_t(corner) : a.indices[corner];
            if (i >= a.positions.size()) i = 0;
            if (!a.normals.empty()) group.sb.set_normal(normalized(nm * Vec3(a.normals[i])));
            if (group.uvs) group.sb.set_uv(a.uvs.empty() ? Vec2(0.0) : Vec2(a.uvs[i]));
            if (group.colors) {
                const glm::vec4 c = a.colors.empty() ? glm::vec4(1.0f) : a.colors[i];
                group.sb.set_color(Color(c.r, c.g, c.b, c.a));
            }
            group.sb.add_vertex(part.xform.xform(Vec3(a.positions[i])) - offset);
        };
        for (size_t t = 0; t + 2 < count; t += 3) {
            // A mirroring pose turns the winding over; swap two corners to keep the front outside.
            vertex(t);
            vertex(mirrored ? t + 2 : t + 1);
            vertex(mirrored ? t + 1 : t + 2);
        }
        group.corners.emplace_back(first_corner, group.sb.vertex_count());
    }
    auto mesh = Mesh::create();
    for (auto& group : groups) {
        group->sb.index();
        group->sb.set_material(group->material);
        const int before = mesh->get_surface_count();
        group->sb.commit(mesh);
        if (!own_levels || mesh->get_surface_count() == before) continue;
        const SurfaceArrays& j = mesh->surface_get_arrays(before);
        std::vector<PartLevels> own;
        for (const auto& [first, end] : group->corners)
            own.push_back({std::vector<uint32_t>(j.indices.begin() + ptrdiff_t(first), j.indices.begin() + ptrdiff_t(end)),
                           own_part_levels(j, first, end)});
        mesh->surface_set_lods(before, joined_levels(own, j));
    }
    return mesh;
}

}  // namespace

void VehicleGeometry::merge_solids(Node* parent, double cell, Far far) {
    if (!parent) return;
    std::vector<MergePart> parts;
    for (Node* child : parent->get_children()) {
        auto* mi = dynamic_cast<MeshInstance3D*>(child);
        if (!mi || !mi->get_mesh() || mi->get_mesh()->get_surface_count() == 0) continue;
        if (dynamic_cast<QuadMesh*>(mi->get_mesh().get())) continue;
        parts.push_back({mi->get_mesh(), mi->get_material_override(), mi->get_transform()});
        // Out and gone at once: nothing may hold a folded part.
        parent->remove_child(mi);
    }
    if (!(cell > 0.0)) {
        std::vector<const MergePart*> all;
        for (const MergePart& part : parts) all.push_back(&part);
        mesh_instance(parent, merged_mesh(all, Vec3(0.0)), nullptr, "BodyAndDetails");
        return;
    }
    // Cells in the order their first part came; each piece sits at the middle of its parts' box.
    struct Piece {
        std::vector<const MergePart*> parts;
        Aabb box;
    };
    std::vector<Piece> pieces;
    std::map<std::pair<double, double>, size_t> piece_of;
    for (const MergePart& part : parts) {
        const Aabb box = part.mesh->get_aabb().transformed(part.xform);
        const Vec3 c = box.center();
        const std::pair<double, double> key(std::floor(c.x / cell), std::floor(c.z / cell));
        auto [it, fresh] = piece_of.try_emplace(key, pieces.size());
        if (fresh) pieces.push_back({{}, box});
        Piece& piece = pieces[it->second];
        piece.parts.push_back(&part);
        piece.box = piece.box.merge(box);
    }
    if (pieces.empty()) mesh_instance(parent, Mesh::create(), nullptr, "BodyAndDetails");
    for (const Piece& piece : pieces) {
        auto mesh = merged_mesh(piece.parts, piece.box.center(), far == Far::EACH_PART);
        mesh->set_spread(true);
        mesh_instance(parent, mesh, nullptr, "BodyAndDetails")->set_position(piece.box.center());
    }
}

void VehicleGeometry::set_owner(Node* node, Node* root) {
    if (!node) return;
    for (Node* child : node->get_children()) {
        child->set_owner(root);
        set_owner(child, root);
    }
}
