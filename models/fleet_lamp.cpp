/*
 * Builds head and rear lamps from ring surfaces, then offers two passes over a finished tree that
 * cut the number of separate meshes. build copies an earlier lamp of the same shape or at least
 * borrows its materials, finding them by child position and by the "lamp_shape" meta. join_shells
 * moves the opaque parts into the body mesh, and join_glow gathers the glowing parts of all lamps
 * under one parent in a single surface. Both passes change the children or meshes that build
 * relies on, so every lamp has to be built before either runs.
 */
#include "models/fleet_lamp.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <string>

namespace {

// std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken off
// first and put back afterwards.
double signed_pow(double v, double e) { return (v < 0 ? -1.0 : 1.0) * std::pow(std::abs(v), e); }

std::shared_ptr<StandardMaterial> metal(const char* hex, double roughness, double metallic) {
    auto m = VehicleGeometry::material(Color::html(hex), roughness);
    m->metallic = metallic;
    return m;
}

}  // namespace

// Each ring is a pair of a z position as a share of depth and a scale on size; neighbouring rings
// are joined by 32 quads. The order of the rings decides which way the surface faces. With
// back_cap set there has to be at least one ring.
void FleetLamp::_surface(Node3D* lamp, const std::vector<std::pair<double, double>>& rings, const Vec2& size,
                         double depth, bool round_lens, std::shared_ptr<Material> material, bool back_cap) {
    // The exponent shapes the outline: 1 gives an ellipse, 0.43 a rectangle with rounded corners.
    // At 45 degrees the point lies at 71% of the half width with 1 and at about 86% with 0.43.
    const double e = round_lens ? 1.0 : 0.43;
    std::vector<std::vector<Vec3>> pts;
    for (const auto& [zs, ss] : rings) {
        std::vector<Vec3> ring;
        // The 33rd point falls on the first one again, which closes the ring without wrapping an
        // index.
        for (int i = 0; i <= 32; ++i) {
            double a = TAU * i / 32.0;
            ring.emplace_back(signed_pow(std::cos(a), e) * size.x * 0.5 * ss, signed_pow(std::sin(a), e) * size.y * 0.5 * ss,
                              zs * depth);
        }
        pts.push_back(std::move(ring));
    }
    SurfaceBuilder sb;
    sb.begin();
    // Rings follow one another forwards and the angle turns from +X to +Y, so these quads face out.
    for (size_t r = 0; r + 1 < pts.size(); ++r)
        for (int i = 0; i < 32; ++i)
            VehicleGeometry::face(sb, pts[r][i], pts[r][i + 1], pts[r + 1][i + 1], pts[r + 1][i]);
    if (back_cap) {
        Vec3 c(0, 0, rings.front().first * depth);
        // The two rim points are swapped against the order of the side quads so that the cap faces
        // backwards.
        for (int i = 0; i < 32; ++i) VehicleGeometry::triangle(sb, c, pts[0][i + 1], pts[0][i]);
    }
    sb.index();
    sb.generate_normals();
    MeshInstance3D* node = VehicleGeometry::mesh_instance(lamp, sb.commit(), material, "Optik");
    // In build only the lens reaches this branch, since the casing, reflector and bezel use
    // standard materials. The meta makes join_shells leave the part alone and lets join_glow pick
    // it up; join_glow also needs a lens without a shadow to hold the joined surface.
    if (material && material->kind() == Material::Kind::SHADER) {
        node->set_meta("vehicle_lamp", true);
        node->set_cast_shadow(false);
    }
}

namespace {

// The lamps already built beside this one: a twin of the same shape is copied whole (meshes and
// materials shared), and lamps of other shapes reuse the materials, so the renderer draws the
// opaque parts of all of them together.
// Siblings are renamed on adding ("Scheinwerfer2"), so lamps are told apart by their shape meta.
Node3D* earlier_lamp(Node3D* parent, const std::string& shape) {
    for (Node* c : parent->get_children())
        if (c->get_meta("lamp_shape").as_string() == shape) return cast<Node3D>(c);
    return nullptr;
}

// Relies on the fixed child order set up in build. An index out of range or a child that is not a
// mesh gives null, and build then makes a new material.
std::shared_ptr<Material> material_of(Node3D* lamp, size_t index) {
    if (!lamp || index >= size_t(lamp->get_child_count())) return nullptr;
    auto* m = cast<MeshInstance3D>(lamp->get_child(int(index)));
    return m ? m->get_material_override() : nullptr;
}

Node3D* any_lamp(Node3D* parent, bool rear) {
    // The last character of the shape text tells the kinds apart, 'r' for rear lamps and 'h' for
    // the others, so the format string in build has to keep that letter at the end.
    const char tag = rear ? 'r' : 'h';
    for (Node* c : parent->get_children()) {
        const std::string shape = c->get_meta("lamp_shape").as_string();
        if (!shape.empty() && shape.back() == tag) return cast<Node3D>(c);
    }
    return nullptr;
}

}  // namespace

void FleetLamp::build(Node3D* parent, const Vec3& at, const Vec2& size, double depth, bool rear, bool round_lens) {
    if (!parent) return;
    const std::string name = rear ? "Ruecklicht" : "Scheinwerfer";
    char shape[96];
    // Two lamps count as the same shape when this text matches, that is, when their sizes agree to
    // six significant digits. The tractor's headlights give "0.19 0.19 0.105 1 h". Position is not
    // part of it, so both sides match.
    std::snprintf(shape, sizeof shape, "%.6g %.6g %.6g %d %c", size.x, size.y, depth, round_lens ? 1 : 0, rear ? 'r' : 'h');
    if (Node3D* twin = earlier_lamp(parent, shape)) {
        std::unique_ptr<Node> copy = twin->duplicate();
        auto* lamp = cast<Node3D>(copy.get());
        // The copy brings the twin's pose along. Without the reset, a rear lamp would be turned by
        // a second half turn and face forwards.
        lamp->set_transform(Transform3D());
        lamp->set_position(at);
        if (rear) lamp->rotate_y(PI);
        parent->add_child(std::move(copy));
        return;
    }
    auto node = std::make_unique<Node3D>(name);
    node->set_position(at);
    if (rear) node->rotate_y(PI);
    node->set_meta("lamp_shape", std::string(shape));
    Node3D* lamp = parent->add_child(std::move(node));
    // Child order of a lamp: casing, reflector, bezel, the optic parts, lens last.
    Node3D* same_kind = any_lamp(parent, rear);
    // The new lamp is already a child of the parent, so the search can find the lamp itself. That
    // happens only when no earlier lamp of its kind exists, and its materials are not there yet.
    if (same_kind == lamp) same_kind = nullptr;
    Node3D* other_kind = any_lamp(parent, !rear);
    Node3D* any = same_kind ? same_kind : other_kind;

    // Casing and bezel look the same on both kinds and may come from any lamp. Reflector, optic
    // and lens are coloured by kind, so they are borrowed only from a lamp of the same kind.
    std::shared_ptr<Material> casing = material_of(any, 0), bezel = material_of(any, 2);
    std::shared_ptr<Material> reflector = material_of(same_kind, 1), optic = material_of(same_kind, 3);
    std::shared_ptr<Material> lens = same_kind ? material_of(same_kind, size_t(same_kind->get_child_count() - 1)) : nullptr;
    if (!casing) casing = VehicleGeometry::material(Color::html("202b35"), 0.37);
    if (!bezel) {
        auto m = metal("505e68", 0.28, 0.68);
        m->cull_mode = StandardMaterial::CullMode::DISABLED;  // seen from inside, through the lens
        bezel = m;
    }
    if (!reflector) {
        auto m = metal(rear ? "7e292e" : "a4b5bf", 0.21, 0.72);
        m->cull_mode = StandardMaterial::CullMode::DISABLED;  // the bowl is seen from inside
        reflector = m;
    }
    if (!optic) {
        auto m = ShaderMaterial::create(OPTIC_SHADER);
        m->set_shader_parameter("tint", Color::html(rear ? "ff3440" : "d9edff"));
        optic = m;
    }
    if (!lens) {
        auto m = ShaderMaterial::create(LENS_SHADER);
        m->set_shader_parameter("tint", Color::html(rear ? "fa4854" : "d9edff"));
        lens = m;
    }
    // Every light module is the same unit sphere, scaled.
    std::shared_ptr<Mesh> sphere;
    if (any)
        if (auto* module = cast<MeshInstance3D>(any->find_child("Lichtmodul1", false))) sphere = module->get_mesh();

    // The lamp's origin lies in the plane of the casing's front rim: the casing reaches back by
    // the full depth and the lens bulges forwards by about a quarter of it. A depth of 0.105 gives
    // z from -0.105 to about 0.027.
    _surface(lamp, {{-1.0, 0.82}, {-0.68, 1.0}, {-0.08, 1.0}, {0.0, 0.92}}, size, depth, round_lens, casing, true);
    // The first ring is scaled to 0.004, so the bowl closes to almost a point and needs no cap.
    _surface(lamp, {{-0.61, 0.004}, {-0.56, 0.38}, {-0.32, 0.6}, {-0.13, 0.85}, {0.01, 0.89}}, size, depth, round_lens,
             reflector, false);
    // The last ring steps back from 0.07 to 0.015 while getting narrower, which rolls the rim
    // inwards over the edge of the bowl.
    _surface(lamp, {{-0.11, 0.92}, {0.01, 0.96}, {0.07, 0.88}, {0.015, 0.82}}, size, depth, round_lens, bezel, false);

    const double w = size.x, h = size.y;
    // A round lamp has one module in the middle. The others have two at 21% of the width to each
    // side, for example at x = -0.0588 and 0.0588 for a width of 0.28.
    std::vector<double> xs = round_lens ? std::vector<double>{0.0} : std::vector<double>{-0.21 * w, 0.21 * w};
    std::shared_ptr<Mesh> guide_mesh;
    for (size_t i = 0; i < xs.size(); ++i) {
        MeshInstance3D* module = FleetParts::ellipsoid(
            lamp, Vec3(xs[i], 0, -0.36 * depth), Vec3((round_lens ? 0.23 : 0.15) * w, 0.23 * h, 0.22 * depth), optic,
            "Lichtmodul" + std::to_string(i + 1));
        if (sphere)
            module->set_mesh(sphere);
        else
            sphere = module->get_mesh();
        // Modules and guides are marked as glowing, but their shadows are not switched off here;
        // join_glow deals with parts that still cast one.
        module->set_meta("vehicle_lamp", true);
        if (round_lens) continue;
        for (double sy : {-1.0, 1.0}) {
            MeshInstance3D* guide = VehicleGeometry::solid(lamp, Vec3(xs[i], sy * 0.24 * h, -0.09 * depth),
                                                           Vec3(0.3 * w, 0.058 * h, 0.12 * depth), optic, 0.004);
            // The four guides are one box, placed four times.
            if (guide_mesh)
                guide->set_mesh(guide_mesh);
            else
                guide_mesh = guide->get_mesh();
            guide->set_meta("vehicle_lamp", true);
        }
    }
    // This has to stay the last child, because later lamps look for the lens material at the last
    // index.
    _surface(lamp, {{0.065, 0.82}, {0.17, 0.67}, {0.235, 0.39}, {0.255, 0.005}}, size, depth, round_lens, lens, false);
}

void FleetLamp::join_shells(Node3D* root) {
    if (!root) return;
    std::vector<Node3D*> lamps;
    std::vector<Node*> todo = {root};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        if (n->has_meta("lamp_shape")) {
            if (auto* lamp = cast<Node3D>(n)) lamps.push_back(lamp);
            // The search does not go below a lamp, so its parts are not visited as nodes of their
            // own.
            continue;
        }
        for (Node* c : n->get_children()) todo.push_back(c);
    }
    // Each body gets a mesh of its own before anything joins it.
    std::map<MeshInstance3D*, Mesh*> bodies;
    for (Node3D* lamp : lamps) {
        // Only a direct child of the lamp's parent counts as the body. Bodies with an override are
        // passed over, since an override applies to the whole mesh and the shells' own materials
        // would not show.
        auto* body = lamp->get_parent() ? cast<MeshInstance3D>(lamp->get_parent()->find_child("BodyAndDetails", false)) : nullptr;
        if (!body || !body->get_mesh() || body->get_material_override() || body->get_surface_override_material_count() > 0)
            continue;
        // Several lamps usually share a body. try_emplace reports a new entry only for the first
        // of them, so own_mesh runs once and the later lamps add to that same mesh.
        auto [at, fresh] = bodies.try_emplace(body, nullptr);
        if (fresh) at->second = &VehicleGeometry::own_mesh(body);
        std::vector<Node*> shells;
        for (Node* c : lamp->get_children()) {
            auto* part = cast<MeshInstance3D>(c);
            if (!part || part->get_meta("vehicle_lamp").as_bool(false) || !part->get_mesh() ||
                part->get_mesh()->get_surface_count() != 1 || !part->get_material_override())
                continue;
            VehicleGeometry::add_placed(*at->second, *part->get_mesh(), 0, part->get_material_override(),
                                        VehicleGeometry::placement(part, body));
            // Removal waits until the loop is done, because taking a child out now would change
            // the list being walked.
            shells.push_back(part);
        }
        for (Node* part : shells) lamp->remove_child(part);
    }
}

void FleetLamp::join_glow(Node3D* root) {
    if (!root) return;
    // The lamps' glowing parts by lamp parent, in tree order.
    std::map<Node*, std::vector<MeshInstance3D*>> groups;
    // The map is sorted by pointer, which can differ from run to run; this list keeps the order in
    // which the parents were met.
    std::vector<Node*> order;
    std::vector<Node*> todo = {root};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        const auto& children = n->get_children();
        // Children go onto the stack in reverse, so the first child is taken off first and the
        // walk follows tree order.
        for (auto c = children.rbegin(); c != children.rend(); ++c) todo.push_back(*c);
        if (!n->has_meta("lamp_shape") || !n->get_parent()) continue;
        for (Node* c : n->get_children()) {
            auto* part = cast<MeshInstance3D>(c);
            // Parts that were emptied by an earlier join have no surface and drop out here. Parts
            // with instance shader parameters stay separate, as one joined surface could not hold
            // different values for each part.
            if (!part || !part->get_meta("vehicle_lamp").as_bool(false) || !part->get_mesh() ||
                part->get_mesh()->get_surface_count() != 1 || part->get_surface_override_material_count() > 0 ||
                !part->get_instance_shader_parameters().empty())
                continue;
            auto m = std::dynamic_pointer_cast<ShaderMaterial>(part->get_material_override());
            if (!m || m->get_shader_parameter("tint").is_none() ||
                (m->get_shader() != LENS_SHADER && m->get_shader() != OPTIC_SHADER))
                continue;
            auto [at, fresh] = groups.try_emplace(n->get_parent());
            if (fresh) order.push_back(n->get_parent());
            at->second.push_back(part);
        }
    }
    auto program = [](const MeshInstance3D* part) {
        return static_cast<const ShaderMaterial&>(*part->get_material_override()).get_shader();
    };
    for (Node* parent : order) {
        const std::vector<MeshInstance3D*>& parts = groups[parent];
        // The joined surface sits with the first lens, which casts no shadow.
        auto holder = std::find_if(parts.begin(), parts.end(), [&](const MeshInstance3D* p) {
            return program(p) == LENS_SHADER && !p->is_casting_shadow();
        });
        // A group without a shadowless lens, or with a single part, is left as it is.
        if (holder == parts.end() || parts.size() < 2) continue;
        MeshInstance3D* first = *holder;
        auto placed = Mesh::create();
        std::vector<int> all;
        // Modules and guides first, lenses after, as their programs drew before.
        for (const char* kind : {OPTIC_SHADER, LENS_SHADER})
            for (MeshInstance3D* part : parts) {
                if (program(part) != kind) continue;
                all.push_back(placed->get_surface_count());
                // Every part is placed relative to the first lens, because the joined mesh will be
                // shown by that node.
                VehicleGeometry::add_placed(*placed, *part->get_mesh(), 0, part->get_material_override(),
                                            VehicleGeometry::placement(part, first));
            }
        // The joined look: the lens program with a white tint; each part's tint rides on its
        // vertices and UV2.x tells modules and guides (1) from lenses (0).
        auto joined = ShaderMaterial::create(LENS_SHADER);
        for (const auto& [name, value] : static_cast<const ShaderMaterial&>(*first->get_material_override()).get_shader_parameters())
            joined->set_shader_parameter(name, value);
        // This has to follow the loop, which also copies the first lens's own tint; that would
        // colour the parts of every other lamp in the group.
        joined->set_shader_parameter("tint", Color(1, 1, 1, 1));
        auto mark = [](const Mesh::Surface& surf, SurfaceArrays& j) {
            const auto& m = static_cast<const ShaderMaterial&>(*surf.material);
            const Color c = m.get_shader_parameter("tint").as_color();
            j.colors.resize(j.positions.size(), glm::vec4(c.r, c.g, c.b, c.a));
            j.uv2s.resize(j.positions.size(), glm::vec2(m.get_shader() == OPTIC_SHADER ? 1.0f : 0.0f, 0.0f));
        };
        // The joined mesh is finished before the loop below replaces the parts' meshes and
        // materials, which are its source.
        std::shared_ptr<Mesh> mesh = VehicleGeometry::join_parts(*placed, all, joined, mark);
        for (MeshInstance3D* part : parts) {
            if (part == first) {
                part->set_mesh(mesh);
                part->set_material_override(joined);
            } else if (part->is_casting_shadow()) {
                // Drawn in the joined surface; its shadow stays its own.
                part->set_cast_shadows_setting(GeometryInstance3D::ShadowCasting::SHADOWS_ONLY);
            } else {
                // The node itself stays with an empty mesh, so the lamp keeps its number and order
                // of children.
                part->set_material_override(nullptr);
                part->set_mesh(Mesh::create());
            }
        }
    }
}
