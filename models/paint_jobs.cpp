/*
 * Settles which paint keys a player may use and which key a computer driver draws, and repaints a
 * finished model for a key. Colours come from the service table under "vehicle:key" first, then
 * from the vehicle's general pair, then from the defaults. The repaint finds its surfaces by
 * material name and writes to the mesh nodes' overrides, so the meshes themselves stay as built.
 * Nothing is remembered here between calls: the draw's memory is the caller's taken dictionary.
 */
#include "models/paint_jobs.h"

#include "core/game/game.h"
#include "core/game/unlocks.h"
#include "engine/core/rng.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "models/fleet_motorcycle.h"
#include "toolkit/kit.h"

#include <algorithm>
#include <functional>
#include <limits>

// Positions count here: apply turns the index into the shader's pattern number (index - 1, so
// zweite is 0, sonder 1, gold 2), and the AI draw walks the keys in this order.
const std::array<const char*, 4> PaintJobs::ORDER = {"standard", "zweite", "sonder", "gold"};
const std::map<std::string, std::string> PaintJobs::TITLES = {
    {"standard", "Standard"}, {"zweite", "Zweite Lackierung"}, {"sonder", "Sonder-Design"}, {"gold", "Gold"}};
const std::array<const char*, 4> PaintJobs::PAINT_NAMES = {"FleetPaint", "SedanPaint", "PoliceBodyPaint",
                                                           "PoliceCabinPaint"};
const std::array<const char*, 7> PaintJobs::GOLD_RACING = {"kart",         "racecar", "racecar_green", "future",
                                                           "sports", "sedan_sports", "hatchback"};
// Every key of ORDER needs an entry, because the draw reads them with at(), which throws on a
// missing key. The sum need not be 1, as the roll is scaled to the weights still free.
const std::map<std::string, double> PaintJobs::AI_WEIGHTS = {
    {"standard", 0.4}, {"zweite", 0.3}, {"sonder", 0.2}, {"gold", 0.1}};

// Patterns 3 to 8 follow on from the general 0 to 2. There is no gold entry, so a gold police car
// takes its colours from COLORS and pattern 2.
const std::map<std::string, PaintJobs::ServiceDesign> PaintJobs::SERVICE = {
    {"police:zweite", {"Schwarz-Weiß-Streife", 3, "141a22", "e9e8dc", "18222b"}},
    {"police:sonder", {"Autobahnpolizei", 4, "17457c", "dae75b", "ffffff"}},
    {"taxi:zweite", {"Schwarze Taxidroschke", 5, "171a20", "d7ab55", "f2cf81"}},
    {"taxi:sonder", {"Stadttaxi Creme-Rot", 6, "ecd9a6", "8c2f35", "571c23"}},
    {"firetruck:zweite", {"Flughafenfeuerwehr", 7, "d5da38", "243941", "162730"}},
    {"firetruck:sonder", {"Werkfeuerwehr", 8, "96272d", "f5dda0", "fff1da"}},
};

const std::map<std::string, std::pair<const char*, const char*>> PaintJobs::COLORS = {
    {"kart", {"f2c230", "1d2a44"}},      {"racecar", {"f4f1e6", "d22f2c"}},   {"racecar_green", {"1e2a22", "f2c230"}},
    {"future", {"e8ecf2", "1fb7c9"}},    {"sports", {"f08a24", "1b1d22"}},    {"sedan_sports", {"2a5fb8", "f4f1e6"}},
    {"hatchback", {"c93a3a", "f4f1e6"}}, {"taxi", {"1c1c20", "f2c230"}},      {"police", {"24406e", "f4f1e6"}},
    {"suv", {"e8e2cf", "6b4a2c"}},       {"delivery", {"2f7d4a", "f2c230"}},  {"firetruck", {"f2c230", "d22f2c"}},
    {"tractor", {"c93a3a", "e8e2cf"}},   {"monstertruck", {"6a2c8a", "9be04a"}}, {"motorrad", {"1c1c20", "e8532a"}},
    {"buggy", {"2f6fb0", "f2c230"}},
};

namespace {

int order_index(const std::string& key) {
    for (int i = 0; i < 4; ++i)
        if (key == PaintJobs::ORDER[i]) return i;
    return -1;
}

const PaintJobs::ServiceDesign* design_of(const std::string& vehicle, const std::string& key) {
    auto it = PaintJobs::SERVICE.find(vehicle + ":" + key);
    return it == PaintJobs::SERVICE.end() ? nullptr : &it->second;
}


bool is_paint_name(const std::string& name) {
    for (const char* n : PaintJobs::PAINT_NAMES)
        if (name == n) return true;
    return false;
}

}  // namespace

std::vector<std::string> PaintJobs::available() {
    std::vector<std::string> out = {"standard"};
    if (Unlocks::second_livery()) out.emplace_back("zweite");
    if (Unlocks::special_livery()) out.emplace_back("sonder");
    if (Unlocks::gold_livery()) out.emplace_back("gold");
    return out;
}

// The stored choice is checked against the unlocks at each call and never rewritten here. A locked
// key or an index outside the list gives standard.
std::string PaintJobs::of_player(int index) {
    const auto& paints = Game::instance().paints;
    if (index < 0 || index >= int(paints.size())) return "standard";
    const std::vector<std::string> open = available();
    return std::find(open.begin(), open.end(), paints[index]) != open.end() ? paints[index] : "standard";
}

// Copied field by field: a property added to StandardMaterial has to be added here too, or the
// copy keeps its default. The name goes along because apply finds surfaces by it.
std::shared_ptr<StandardMaterial> PaintJobs::copy_material(const StandardMaterial& m) {
    auto c = std::make_shared<StandardMaterial>();
    c->set_name(m.get_name());
    c->render_priority = m.render_priority;
    c->albedo_color = m.albedo_color;
    c->albedo_texture = m.albedo_texture;
    c->vertex_color_use_as_albedo = m.vertex_color_use_as_albedo;
    c->roughness = m.roughness;
    c->metallic = m.metallic;
    c->specular = m.specular;
    c->emission_enabled = m.emission_enabled;
    c->emission = m.emission;
    c->emission_energy = m.emission_energy;
    c->emission_texture = m.emission_texture;
    c->clearcoat_enabled = m.clearcoat_enabled;
    c->clearcoat = m.clearcoat;
    c->clearcoat_roughness = m.clearcoat_roughness;
    c->rim_enabled = m.rim_enabled;
    c->rim = m.rim;
    c->rim_tint = m.rim_tint;
    c->normal_enabled = m.normal_enabled;
    c->normal_texture = m.normal_texture;
    c->normal_scale = m.normal_scale;
    c->shading_mode = m.shading_mode;
    c->transparency = m.transparency;
    c->alpha_scissor_threshold = m.alpha_scissor_threshold;
    c->blend_mode = m.blend_mode;
    c->cull_mode = m.cull_mode;
    c->no_depth_test = m.no_depth_test;
    c->billboard_mode = m.billboard_mode;
    c->billboard_keep_scale = m.billboard_keep_scale;
    c->fixed_size = m.fixed_size;
    c->receive_shadows = m.receive_shadows;
    c->texture_filter = m.texture_filter;
    c->texture_repeat = m.texture_repeat;
    c->uv1_scale = m.uv1_scale;
    c->uv1_offset = m.uv1_offset;
    return c;
}

// A service design's own title wins: police with sonder reads Autobahnpolizei, kart with sonder
// reads Sonder-Design.
std::string PaintJobs::title(const std::string& vehicle_id, const std::string& paint) {
    if (const ServiceDesign* d = design_of(vehicle_id, paint)) return d->title;
    auto it = TITLES.find(paint);
    return it == TITLES.end() ? "Standard" : it->second;
}

int PaintJobs::gold_style(const std::string& vehicle_id) {
    if (vehicle_id == "motorrad") return 2;
    for (const char* id : GOLD_RACING)
        if (vehicle_id == id) return 1;
    return 0;
}

void PaintJobs::apply(Node3D* root, const std::string& vehicle_id, const std::string& paint) {
    const int index = order_index(paint);
    if (!root || index < 0) return;
    const ServiceDesign* design = design_of(vehicle_id, paint);
    std::pair<const char*, const char*> colors{DEFAULT_PRIMARY, DEFAULT_SECONDARY};
    if (design)
        colors = {design->primary, design->secondary};
    else if (auto it = COLORS.find(vehicle_id); it != COLORS.end())
        colors = it->second;
    // Taxi with zweite has a design and gets its pattern 5; kart with zweite has index 1 and gets
    // pattern 0.
    const int pattern = design ? design->pattern : index - 1;
    // A sonder without a design replaces only the primary; the secondary stays the vehicle's own.
    const Color primary = Color::html(paint == "sonder" && !design ? SPECIAL_PRIMARY : colors.first);
    const Color secondary = Color::html(colors.second);
    // The motorcycle dresses bike and rider itself; gold then paints the bike's body below.
    if (vehicle_id == "motorrad") {
        FleetMotorcycle::apply_livery(root, paint, primary, secondary);
        if (paint != "gold") return;
    }
    // The built colours are the standard paint job.
    if (paint == "standard") return;
    const Color ink = Color::html(design ? design->ink : DEFAULT_INK);
    const bool gold = paint == "gold";
    // Bounds in the root's own space, measured once: every livery gets the same box plus its
    // part's transform, so one pattern can run across separate parts.
    const Aabb box = Kit::_bounds(root, Transform3D());

    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    std::vector<std::shared_ptr<ShaderMaterial>> golds;
    // Goes through the children depth first, carrying each part's transform to the root. The
    // root's own transform is left out, and a node without one passes its parent's on.
    std::function<void(Node*, const Transform3D&)> visit = [&](Node* node, const Transform3D& to_root) {
        for (Node* child : node->get_children()) {
            auto* c3 = dynamic_cast<Node3D*>(child);
            const Transform3D t = c3 ? to_root * c3->get_transform() : to_root;
            visit(child, t);
            auto* mi = dynamic_cast<MeshInstance3D*>(child);
            if (!mi || !mi->get_mesh()) continue;
            const auto& mesh = mi->get_mesh();
            for (int s = 0; s < mesh->get_surface_count(); ++s) {
                // The material in effect: the node's surface override, then its whole-node
                // override, then the mesh's own. A surface with none is skipped.
                std::shared_ptr<Material> source = mi->get_surface_override_material(s);
                if (!source) source = mi->get_material_override();
                if (!source) source = mesh->surface_get_material(s);
                if (!source) continue;
                const std::string& name = source->get_name();
                if (design && name == "ServiceWordmark") {
                    if (auto std_mat = std::dynamic_pointer_cast<StandardMaterial>(source)) {
                        // Several nodes may share the wordmark's material, as the police doors do,
                        // so the ink goes into a copy. The alpha stays that of the source.
                        auto inked = PaintJobs::copy_material(*std_mat);
                        inked->albedo_color = Color(ink.r, ink.g, ink.b, std_mat->albedo_color.a);
                        if (mi->get_material_override() == source)
                            mi->set_material_override(inked);
                        else
                            mi->set_surface_override_material(s, inked);
                        continue;
                    }
                }
                if (!is_paint_name(name) && !(gold && name == "KartFenderPaint")) continue;
                // The police cabin is repainted only by a service design or gold; under a general
                // zweite or sonder it keeps its built colour.
                if (name == "PoliceCabinPaint" && !design && !gold) continue;
                auto m = ShaderMaterial::create(LIVERY_SHADER);
                // Keeping the old name lets a later repaint find this surface again.
                m->set_name(name);
                m->set_shader_parameter("pattern", pattern);
                m->set_shader_parameter("primary", primary);
                m->set_shader_parameter("secondary", secondary);
                glm::mat4 part_to_root(glm::mat3(t.basis));
                part_to_root[3] = glm::vec4(glm::vec3(t.origin), 1.0f);
                m->set_shader_parameter("part_to_root", part_to_root);
                m->set_shader_parameter("bounds_min", box.position);
                m->set_shader_parameter("bounds_size", box.size);
                if (gold) {
                    // Gold needs the height range of the painted surfaces alone, not of the whole
                    // box, so each of their vertices is taken into root space.
                    for (const glm::vec3& p : mesh->surface_get_arrays(s).positions) {
                        const double y = t.xform(Vec3(p)).y;
                        lowest = std::min(lowest, y);
                        highest = std::max(highest, y);
                    }
                    golds.push_back(m);
                }
                // The new material goes where the old one took effect. A surface that used the
                // mesh's own material gets an override, so other nodes with the same mesh keep
                // their colours.
                if (mi->get_material_override() == source)
                    mi->set_material_override(m);
                else
                    mi->set_surface_override_material(s, m);
            }
        }
    };
    visit(root, Transform3D());
    // The height range is complete only after the walk, so it is handed out here. Without a gold
    // surface the list is empty and the starting infinities reach no shader.
    for (auto& m : golds) {
        m->set_shader_parameter("gold_style", gold_style(vehicle_id));
        m->set_shader_parameter("painted_heights", Vec2(lowest, highest));
    }
}

std::string PaintJobs::_pick_with(const std::string& vehicle_id, Dictionary& taken, double roll01, double equal_roll) {
    double weights[4];
    double total = 0.0;
    for (int i = 0; i < 4; ++i) {
        // A taken key weighs nothing. With standard taken, 0.3, 0.2 and 0.1 remain, total 0.6; a
        // roll01 of 0.7 becomes 0.42, zweite leaves 0.12, sonder brings it below zero and is
        // chosen.
        weights[i] = taken.has(vehicle_id + ":" + ORDER[i]) ? 0.0 : AI_WEIGHTS.at(ORDER[i]);
        total += weights[i];
    }
    std::string choice = "standard";
    if (total > 0.0) {
        double roll = roll01 * total;
        for (int i = 0; i < 4; ++i) {
            roll -= weights[i];
            // The weight test matters at a roll of 0, where a taken first key would otherwise win.
            if (roll <= 0.0 && weights[i] > 0.0) {
                choice = ORDER[i];
                break;
            }
        }
    } else {
        // All four are taken, so repeats begin with an even draw. 0.6 gives index 2; the clamp
        // catches a roll of exactly 1, which would give 4.
        choice = ORDER[std::clamp(int(equal_roll * 4.0), 0, 3)];
    }
    taken.set(vehicle_id + ":" + choice, true);
    return choice;
}

std::string PaintJobs::pick_for_ai(const std::string& vehicle_id, Dictionary& taken, Rng& rng) {
    // Both rolls are drawn whichever is used, so each driver advances the generator by the same
    // two draws. They are separate statements because C++ leaves the order of argument evaluation
    // open.
    const double roll = rng.randf();
    const double equal_roll = rng.randf();
    return _pick_with(vehicle_id, taken, roll, equal_roll);
}
