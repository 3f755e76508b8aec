/*
 * Replaces the materials of eligible mesh surfaces with shader materials built from the original
 * material and a style dictionary. apply gathers the meshes, merges the new style into the one
 * stored on each node, and sends it through filter_style, which settles what depends on names, and
 * then restyled, which finds the result by its key or builds it. The original stays on the mesh
 * and is read afresh by each call, so repeated styling starts from it and not from an earlier
 * replacement.
 */
#include "toolkit/surface.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_library.h"
#include "toolkit/asset_images.h"
#include "toolkit/world_textures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace {

// One map per thread: cache_size and clear_cache reach just the calling thread's, and two threads
// that style alike build separate materials.
std::map<std::string, std::shared_ptr<ShaderMaterial>>& cache() {
    thread_local std::map<std::string, std::shared_ptr<ShaderMaterial>> c;
    return c;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool starts_with(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

// Six significant digits: 0.3 and 0.3000001 both print as 0.3 and so lead to the same cached
// material.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// A fixed text form of a style value: numbers of either kind print alike, so {"snow": 1} and
// {"snow": 1.0} share one material.
std::string text_of(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::INT:
        case Variant::Type::REAL: return num(v.as_real());
        case Variant::Type::BOOL: return v.as_bool() ? "true" : "false";
        case Variant::Type::STRING: return v.as_string();
        case Variant::Type::COLOR: {
            Color c = v.as_color();
            return "(" + num(c.r) + "," + num(c.g) + "," + num(c.b) + "," + num(c.a) + ")";
        }
        case Variant::Type::VEC3: {
            Vec3 p = v.as_vec3();
            return "(" + num(p.x) + "," + num(p.y) + "," + num(p.z) + ")";
        }
        default: return v.to_text();
    }
}

// Perceived brightness of the emission (green weighs most) times its energy. Emission that is
// enabled but almost black does not count: grey 0.1 at energy 0.1 gives 0.01, below the limit of
// 0.02.
bool glows(const StandardMaterial& m) {
    if (!m.emission_enabled) return false;
    double l = 0.2126 * m.emission.r + 0.7152 * m.emission.g + 0.0722 * m.emission.b;
    return l * m.emission_energy > 0.02;
}

// Parents come before their children; n itself is left out, so apply adds it separately.
void collect(Node* n, std::vector<MeshInstance3D*>& out) {
    for (Node* c : n->get_children()) {
        if (auto* mi = dynamic_cast<MeshInstance3D*>(c)) out.push_back(mi);
        collect(c, out);
    }
}

}  // namespace

// Each row holds the style key, the value used when a style lacks it, and the shader parameter.
// restyled picks out the image, tint and detail_strength rows by name and passes the others as
// numbers, so a new row of another type needs its own branch there.
const std::vector<Surface::Key>& Surface::KEYS() {
    static const std::vector<Key> keys = {
        {"tint", Color(1, 1, 1, 1), "tint_color"},
        {"tint_strength", 0.0, "tint_strength"},
        {"snow", 0.0, "snow"},
        {"moss", 0.0, "moss"},
        {"wet", 0.0, "wet"},
        {"glow", 0.0, "glow"},
        {"windows", 0.0, "windows"},
        {"detail", "", "detail_tex"},
        {"detail_strength", 0.0, "detail_strength"},
        {"detail_scale", 0.3, "detail_scale"},
        {"detail_normal", "", "detail_normal"},
        {"normal_strength", 0.0, "normal_strength"},
    };
    return keys;
}

// The numbers are detail scale, detail strength and normal strength. The kind names must match the
// strings filter_style assigns: a kind without a row gets no detail.
const std::vector<std::pair<std::string, Surface::Detail>>& Surface::TEXTURES() {
    static const std::vector<std::pair<std::string, Detail>> table = {
        {"rock", {"Rock026", 0.35, 0.55, 0.8}},
        {"bark", {"Bark012", 0.9, 0.5, 0.8}},
        {"wall", {"Bricks100", 0.45, 0.45, 0.9}},
        {"concrete", {"Concrete013", 0.3, 0.35, 0.5}},
        {"leaves", {"ScatteredLeaves001", 0.07, 0.6, 0.9}},
        {"grass", {"Grass001", 0.3, 0.45, 0.6}},
        {"cactus", {"CactusSkin", 0.55, 0.5, 0.8}},
        {"palm_leaf", {"PalmFrond", 0.5, 0.45, 0.7}},
        {"palm_bark", {"PalmBark", 0.7, 0.5, 0.8}},
    };
    return table;
}

// Works on a copy, so the caller's style stays unfiltered. With textures at 1, material
// "Leaf_Green" on node "Palm_02" loses its moss, becomes leaves and then palm_leaf, and gets
// PalmFrond at scale 0.5 and strength 0.45 if that image exists.
Dictionary Surface::filter_style(const std::string& material_name, const Dictionary& style, bool textured,
                                 const std::string& node_name) {
    Dictionary out = style;
    std::string name = lower(material_name);
    std::string node = lower(node_name);
    if (starts_with(name, "leaf") || starts_with(name, "grass") || starts_with(name, "plant") ||
        starts_with(name, "flower"))
        out.erase("moss");
    std::string kind;
    if (style.get("textures", 0.0).as_real() > 0.0) {
        if (starts_with(name, "wood") || starts_with(name, "bark"))
            kind = "bark";
        else if (starts_with(name, "dirt") || starts_with(name, "rock"))
            kind = "rock";
        else if (starts_with(name, "stone"))
            kind = "wall";
        else if (name == "grey" && !textured)
            kind = "concrete";
        else if (starts_with(name, "leaf"))
            kind = "leaves";
        else if (starts_with(name, "grass") && !textured)
            kind = "grass";
        // The node name just refines a kind the material name has already given: a stone part of a
        // palm model stays wall.
        if (node.find("cactus") != std::string::npos && kind == "leaves") kind = "cactus";
        if (node.find("palm") != std::string::npos) {
            if (kind == "leaves") kind = "palm_leaf";
            if (kind == "bark") kind = "palm_bark";
        }
    }
    // Has to follow the choice above, since these names also start with "leaf" and would otherwise
    // keep a leaf texture.
    if (starts_with(name, "leaf_soft_tree")) kind.clear();
    // restyled has no use for this switch; left in, it would become part of the key and split the
    // cache between materials that look the same.
    out.erase("textures");
    if (!kind.empty()) {
        for (const auto& [k, d] : TEXTURES()) {
            if (k != kind) continue;
            std::string color = WorldTextures::map_path(d.texture, "Color");
            // Without the colour image the detail keys stay as the caller gave them.
            if (!AssetImages::exists(color)) break;
            out.set("detail", color);
            out.set("detail_scale", d.detail_scale);
            out.set("detail_strength", d.detail_strength);
            std::string normal = WorldTextures::map_path(d.texture, "NormalGL");
            bool has_normal = AssetImages::exists(normal);
            // Set even when there is no normal map, so that one named by the caller is not
            // combined with this colour image.
            out.set("detail_normal", has_normal ? normal : std::string());
            out.set("normal_strength", has_normal ? d.normal_strength : 0.0);
            break;
        }
    }
    return out;
}

// Sorting makes the order of the style's keys irrelevant: for a source with id 7, wet 0.5 and snow
// 1 give "7|snow=1|wet=0.5". The source counts by its id, not by its colours or textures.
std::string Surface::_key(const StandardMaterial& source, const Dictionary& style) {
    std::string key = std::to_string(source.get_id());
    std::vector<std::string> keys = style.keys();
    std::sort(keys.begin(), keys.end());
    for (const std::string& k : keys) key += "|" + k + "=" + text_of(style.get(k, Variant()));
    return key;
}

std::shared_ptr<ShaderMaterial> Surface::restyled(const std::shared_ptr<StandardMaterial>& source,
                                                  const Dictionary& style) {
    std::string key = _key(*source, style);
    auto& c = cache();
    auto it = c.find(key);
    // A hit hands out the object that earlier callers already use, so changing a parameter on it
    // changes the look of all of them.
    if (it != c.end()) return it->second;
    auto m = ShaderMaterial::create(SHADER);
    m->set_shader_parameter("albedo", source->albedo_color);
    m->set_shader_parameter("use_tex", source->albedo_texture != nullptr);
    m->set_shader_parameter("use_vertex_color", source->vertex_color_use_as_albedo);
    if (source->albedo_texture) m->set_shader_parameter("albedo_tex", source->albedo_texture);
    m->set_shader_parameter("roughness_base", source->roughness);
    m->set_shader_parameter("metallic_base", source->metallic);
    bool has_detail = false;
    for (const Key& k : KEYS()) {
        Variant v = style.get(k.key, k.fallback);
        std::string name = k.key;
        if (name == "detail" || name == "detail_normal") {
            std::string path = v.as_string();
            if (path.empty() || !AssetImages::exists(path)) continue;
            if (auto tex = AssetImages::texture(path, "Surface")) {
                m->set_shader_parameter(k.parameter, tex);
                if (name == "detail") has_detail = true;
                else tex->set_red_green_only(true);  // surface.glsl bends by x and y
            }
        } else if (name == "tint") {
            m->set_shader_parameter(k.parameter, v.as_color(Color(1, 1, 1, 1)));
        } else if (name == "detail_strength") {
            m->set_shader_parameter(k.parameter, 0.0);  // set for real below, once the image is known
        } else {
            m->set_shader_parameter(k.parameter, v.as_real(k.fallback.as_real()));
        }
    }
    // If the detail image is missing or fails to load, the strength stays 0 whatever the style
    // asks for.
    m->set_shader_parameter("detail_strength", has_detail ? style.get("detail_strength", 0.0).as_real() : 0.0);
    c[key] = m;
    return m;
}

size_t Surface::cache_size() { return cache().size(); }

void Surface::clear_cache() { cache().clear(); }

void Surface::apply(Node* node, const Dictionary& style) {
    if (!node) return;
    thread_local bool loaded = false;
    if (!loaded) {
        ShaderLibrary::get().program("surface");
        loaded = true;
    }
    std::vector<MeshInstance3D*> meshes;
    collect(node, meshes);
    if (auto* self = dynamic_cast<MeshInstance3D*>(node)) meshes.push_back(self);
    for (MeshInstance3D* mi : meshes) {
        // Skipped before the style is stored, so such a node does not remember this call.
        if (mi->get_material_override() || !mi->get_mesh()) continue;
        // The stored style is the unfiltered one, so the name rules run again on the whole of it.
        // Snow 1 followed by a call with wet 0.5 gives both; a later snow 0 replaces the 1.
        Dictionary merged = mi->get_meta("surface_style", Dictionary()).as_dictionary();
        for (const auto& [k, v] : style.items()) merged.set(k, v);
        mi->set_meta("surface_style", merged);
        const auto& mesh = mi->get_mesh();
        for (int s = 0; s < mesh->get_surface_count(); ++s) {
            auto source = std::dynamic_pointer_cast<StandardMaterial>(mesh->surface_get_material(s));
            // The cast gives null for an empty slot as well as for a material of another class;
            // both are left alone.
            if (!source || source->transparency != StandardMaterial::Transparency::DISABLED ||
                source->blend_mode == StandardMaterial::BlendMode::ADD || glows(*source))
                continue;
            Dictionary filtered =
                filter_style(source->get_name(), merged, source->albedo_texture != nullptr, mi->get_name());
            // Set on the node and not on the mesh, so other nodes showing the same mesh keep their
            // own look.
            mi->set_surface_override_material(s, restyled(source, filtered));
        }
    }
}
