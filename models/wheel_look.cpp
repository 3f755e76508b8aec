/*
 * Finds the wheel meshes in a model tree and replaces their standard surface materials by shader
 * materials fitted to each wheel's box. A recursive walk hands every wheel mesh to dress, which
 * either builds new materials or reuses those of an equal wheel met earlier. The list of finished
 * wheels lives for one apply call, so materials are shared within a model but not between models.
 */
#include "models/wheel_look.h"

#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

bool is_wheel_name(const std::string& name) {
    if (name.size() < 5) return false;
    std::string head = name.substr(0, 5);
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head == "wheel";
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Wheels of one model that show the same mesh with the same settings share their materials, so
// the renderer draws them together ("blur" is per instance, so each still blurs on its own).
struct Dressed {
    const Mesh* mesh;
    std::string shader;
    Dictionary extra;
    std::vector<std::shared_ptr<Material>> materials;  // per surface, null where skipped
};

void dress(MeshInstance3D* node, std::vector<Dressed>& done) {
    const auto& mesh = node->get_mesh();
    const Aabb box = mesh->get_aabb();
    const std::string shader = node->get_meta("vehicle_wheel_shader").as_string();
    const Dictionary extra = node->get_meta("wheel_parameters").as_dictionary();
    for (const Dressed& d : done) {
        // Mesh, shader name and extra parameters must all agree, because each of them goes into
        // the material.
        if (d.mesh != mesh.get() || d.shader != shader || !(d.extra == extra)) continue;
        for (int s = 0; s < int(d.materials.size()); ++s)
            if (d.materials[size_t(s)]) node->set_surface_override_material(s, d.materials[size_t(s)]);
        return;
    }
    // One slot per surface, so the index in the list stays the surface number even where a surface
    // is skipped.
    done.push_back({mesh.get(), shader, extra, std::vector<std::shared_ptr<Material>>(size_t(mesh->get_surface_count()))});
    for (int s = 0; s < mesh->get_surface_count(); ++s) {
        auto source = std::dynamic_pointer_cast<StandardMaterial>(mesh->surface_get_material(s));
        if (!source) continue;
        auto m = ShaderMaterial::create(shader.empty() ? WheelLook::DEFAULT_SHADER : shader);
        const bool textured = source->albedo_texture != nullptr;
        m->set_shader_parameter("albedo", source->albedo_color);
        m->set_shader_parameter("use_tex", textured);
        if (textured) m->set_shader_parameter("albedo_tex", source->albedo_texture);
        // A textured surface is part 0; an untextured one is 1 when its material name contains
        // "tire" in any case, else 2.
        m->set_shader_parameter("part", textured ? 0 : (lower(source->get_name()).find("tire") != std::string::npos ? 1 : 2));
        m->set_shader_parameter("axis", WheelLook::axle_axis(box));
        m->set_shader_parameter("center", box.center());
        m->set_shader_parameter("radius", WheelLook::wheel_radius(box));
        // Written last, so an extra parameter of the same name replaces a value computed above.
        for (const auto& [key, value] : extra.items()) m->set_shader_parameter(key, ShaderParam(value));
        node->set_surface_override_material(s, m);
        done.back().materials[size_t(s)] = m;
    }
}

// Once a node counts as a wheel, its whole subtree does, whatever the names below it. Only
// children are tested, so the name of the model root plays no part.
void collect(Node* node, bool below_wheel, std::vector<MeshInstance3D*>& out, std::vector<Dressed>& done) {
    for (Node* child : node->get_children()) {
        const bool wheel = below_wheel || is_wheel_name(child->get_name());
        if (wheel) {
            if (auto* mesh = cast<MeshInstance3D>(child); mesh && mesh->get_mesh()) {
                dress(mesh, done);
                out.push_back(mesh);
            }
        }
        collect(child, wheel, out, done);
    }
}

}  // namespace

int WheelLook::axle_axis(const Aabb& box) {
    int axis = 0;
    // The strict comparison leaves a tie with the earlier axis.
    if (box.size.y < box.size[axis]) axis = 1;
    if (box.size.z < box.size[axis]) axis = 2;
    return axis;
}

// A box of 0.25 x 0.70 x 0.68 has axis 0 and radius 0.35, half of the larger remaining side.
double WheelLook::wheel_radius(const Aabb& box) {
    const int axis = axle_axis(box);
    double r = 0.0;
    for (int i = 0; i < 3; ++i)
        if (i != axis) r = std::max(r, box.size[i] * 0.5);
    return r;
}

std::vector<MeshInstance3D*> WheelLook::apply(Node3D* model) {
    std::vector<MeshInstance3D*> out;
    std::vector<Dressed> done;
    if (model) collect(model, false, out, done);
    return out;
}
