/*
 * Builds an indoor hall around a track and batches repeated rack parts into one instanced group
 * per kind. The hall builder first measures the track's centre line and stores the bounds in
 * shared statics; the gate walls, the ceiling and the cross trusses read them, so they must run
 * after that step. Rack parts follow a separate path: begin() empties the lists, transforms are
 * gathered under fixed keys, and finish() turns them into nodes and drops them. All this state is
 * per thread, so the calls that belong together must run on the same thread.
 */
#include "worlds/warehouse/warehouse.h"

#include "engine/core/rng.h"
#include "engine/render/box_mesh.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "toolkit/asset_images.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/forest_trees.h"
#include "track/props.h"
#include "track/race_track.h"
#include "worlds/city/city_streets.h"
#include "worlds/warehouse/warehouse_receiving_dock.h"

#include <algorithm>
#include <cmath>

// Ground-plane bounds of the hall: the x member holds world x and the y member holds world z.
thread_local Vec2 Warehouse::_low{0.0}, Warehouse::_high{0.0};
thread_local std::map<std::string, std::vector<Transform3D>> Warehouse::_parts;
thread_local std::map<double, std::shared_ptr<Mesh>> Warehouse::_barrier_models;

namespace {

// Height of the gate opening; the wall above it is filled from here up to the roof.
constexpr double APERTURE = 8.9;
constexpr double TRUSS_PITCH = 11.2;
// Half the width of the gap left in the wall, so the gap measures 18.7 across.
constexpr double GATE_HALF = 9.35;
constexpr double WALL = 0.83;

Transform3D box_at(const Vec3& at) { return Transform3D(Basis(1.0), at); }

// A unit bar from a to b in the vertical plane z = const, stretched along its x to their distance.
Transform3D bar_along_x(const Vec3& a, const Vec3& b) {
    // Both ends need the same z, because the turn is about z only. From (0, 0, 0) to (3, 4, 0) the
    // bar is stretched to 5, turned by about 53 degrees and centred at (1.5, 2, 0).
    const Vec3 d = b - a;
    const Basis turn = basis_from_axis_angle(Vec3(0, 0, 1), std::atan2(d.y, d.x));
    return Transform3D(turn * basis_from_scale(Vec3(length(d), 1, 1)), (a + b) * 0.5);
}

// A unit bar from a to b with its z axis along the bar, stretched along z to their distance.
Transform3D bar_along_z(const Vec3& a, const Vec3& b) {
    const Vec3 z = normalized(b - a);
    // The ends must differ in x or z: for an upright bar this cross product is zero and gives no
    // direction.
    const Vec3 x = normalized(glm::cross(Vec3(0, 1, 0), z));
    const Vec3 y = glm::cross(z, x);
    return Transform3D(Basis(x, y, z) * basis_from_scale(Vec3(1, 1, length(b - a))), (a + b) * 0.5);
}

}  // namespace

const std::vector<std::string>& Warehouse::PART_KEYS() {
    // These keys must match those of the table in finish(); a list under a key missing there would
    // never become a node.
    static const std::vector<std::string> keys = {"post", "brace", "foot", "shelf", "box", "carton", "tape", "logo"};
    return keys;
}

double Warehouse::logo_aspect() {
    auto logo = AssetImages::texture(LOGO, "Warehouse");
    // Falls back to a square print when the image is missing or has no width, which also avoids
    // dividing by zero. An image of 400 by 100 gives 0.25.
    if (!logo || logo->get_width() <= 0) return 1.0;
    return double(logo->get_height()) / double(logo->get_width());
}

std::shared_ptr<StandardMaterial> Warehouse::logo_print(const Color& tint, double roughness) {
    auto m = VehicleGeometry::material(tint, roughness);
    m->albedo_texture = AssetImages::texture(LOGO, "Warehouse");
    // Texels with alpha below the threshold are dropped instead of blended, so the prints need no
    // depth sorting.
    m->transparency = StandardMaterial::Transparency::ALPHA_SCISSOR;
    m->alpha_scissor_threshold = 0.5;
    return m;
}

std::shared_ptr<StandardMaterial> Warehouse::_look(const Color& color, double roughness) {
    return VehicleGeometry::material(color, roughness);
}

std::shared_ptr<StandardMaterial> Warehouse::_emissive(const Color& color, double energy, double roughness) {
    auto m = _look(color, roughness);
    m->emission_enabled = true;
    m->emission = color;
    m->emission_energy = energy;
    return m;
}

void Warehouse::_solid(Node* parent, const Vec3& center, const Vec3& size, const std::shared_ptr<Material>& material) {
    // The last argument is 0.3 of the thinnest side but at most 0.03: a plate 0.02 thick gets
    // 0.006, a large block 0.03.
    VehicleGeometry::solid(parent, center, size, material, std::min({size.x, size.y, size.z, 0.1}) * 0.3);
}

void Warehouse::_bright_sign(Node* parent, const std::string& text, const Vec3& at, double height, double angle,
                             const Color& color) {
    // Only a Label3D result is changed; with anything else the sign stays as it was made.
    if (auto* label = dynamic_cast<Label3D*>(FleetParts::sign_text(parent, text, at, height, angle, color))) {
        label->set_shaded(false);
        label->set_alpha_cut_mode(Label3D::AlphaCut::DISABLED);
    }
}

Node3D* Warehouse::_group(Node3D* holder, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                          const std::vector<Transform3D>& transforms, const std::string& title) {
    // An empty list makes no node, so callers can pass their lists unchecked but must expect null.
    if (transforms.empty()) return nullptr;
    auto mm = std::make_shared<MultiMesh>();
    mm->set_mesh(mesh);
    mm->set_instance_count(int(transforms.size()));
    for (size_t i = 0; i < transforms.size(); ++i) mm->set_instance_transform(int(i), transforms[i]);
    auto* node = holder->create_child<MultiMeshInstance3D>(title.empty() ? "MultiMeshInstance3D" : title);
    node->set_multimesh(mm);
    node->set_material_override(material);
    return node;
}

void Warehouse::_ceiling_parts(Node3D* holder, const Vec3& size, const std::shared_ptr<Material>& material,
                               const std::vector<Transform3D>& transforms, const std::string& title) {
    _group(holder, BoxMesh::create(size), material, transforms, title);
    // Finds the new group by its title, so each title must be non-empty and unique within the
    // holder. The check covers the empty list, for which no group exists.
    if (auto* node = holder->get_node_as<GeometryInstance3D>(title)) node->set_cast_shadow(false);
}

void Warehouse::_hall_box(Node* parent, const Vec3& center, const Vec3& size, const std::shared_ptr<Material>& material) {
    auto* mi = VehicleGeometry::mesh_instance(parent, BoxMesh::create(size), material, "Hallenpaneel");
    mi->set_position(center);
    mi->set_cast_shadow(false);
}

// --- Batch

void Warehouse::begin() {
    _parts.clear();
    for (const std::string& key : PART_KEYS()) _parts[key] = {};
}

void Warehouse::finish(Node3D* holder) {
    const double aspect = logo_aspect();
    const double shelf = RACK_LEVELS * LEVEL_HEIGHT;
    struct Kind {
        const char* key;
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        const char* title;
    };
    // Meshes are full size except the brace, which is 1 long in y, so the transforms can set its
    // length by their y scale.
    const Kind kinds[] = {
        {"post", BoxMesh::create(Vec3(0.28, shelf, 0.28)), _look(STEEL), "Blaue Regalstützen"},
        {"brace", BoxMesh::create(Vec3(0.083, 1.0, 0.1)), _look(Color::html("365984")), "Regalstreben"},
        {"foot", BoxMesh::create(Vec3(0.39, 0.34, 0.41)), _look(Color::html("dca329")), "Anfahrschutz"},
        {"shelf", BoxMesh::create(Vec3(RACK_WIDTH, 0.23, RACK_DEPTH + 0.18)), _look(SHELF), "Orange Regalböden"},
        {"box", BoxMesh::create(Vec3(BOX_SIZE)), _look(Color(0.97f, 0.97f, 0.97f)), "Probierboxen"},
        {"carton", BoxMesh::create(Vec3(BOX_SIZE)), _look(Color(0.66f, 0.48f, 0.3f)), "Kraftkartons"},
        {"tape", BoxMesh::create(Vec3(0.13, 0.014, BOX_SIZE)), _look(Color::html("d9b981")), "Packband"},
        {"logo", QuadMesh::create(Vec2(0.9 * BOX_SIZE, 0.9 * BOX_SIZE * aspect)), logo_print(), "Aufdrucke der Probierboxen"},
    };
    if (holder)
        for (const Kind& k : kinds) _group(holder, k.mesh, k.material, _parts[k.key], k.title);
    // Also runs without a holder, so the gathered parts are dropped rather than carried into the
    // next batch.
    _parts.clear();
}

// --- Hall

void Warehouse::build_hall(RaceTrack* track, Node3D* holder) {
    if (!track || !holder) return;
    const double L = track->length();
    // Inverted start values, so the first sample sets both corners.
    Vec2 low(1e18), high(-1e18);
    // Samples the centre line every 4 m, not the road's edges, so MARGIN has to cover the road's
    // half width as well as the clearance to the walls.
    for (double d = 0.0; d < L; d += 4.0) {
        const Vec3 p = track->transform_at(d).origin;
        low = glm::min(low, Vec2(p.x, p.z));
        high = glm::max(high, Vec2(p.x, p.z));
    }
    low -= Vec2(MARGIN);
    high += Vec2(MARGIN);
    // Must be stored before the gate walls and the ceiling are built below, since they take the
    // bounds from here and not as arguments.
    _low = low;
    _high = high;
    const double width = high.x - low.x, depth = high.y - low.y;
    const Vec2 mid = (low + high) * 0.5;

    auto floor_look = WorldTextures::textured_material(FLOOR_TEXTURE, Color(0.64f, 0.65f, 0.67f), 0.07, 0.8, 0.5);
    auto* floor = VehicleGeometry::mesh_instance(holder, PlaneMesh::create(Vec2(width, depth)), floor_look, "Hallenboden");
    floor->set_position(Vec3(mid.x, FLOOR_Y, mid.y));
    floor->set_cast_shadow(false);

    auto wall = WorldTextures::textured_material(WALL_TEXTURE, Color(0.74f, 0.78f, 0.82f), 0.3, 0.9, 1.0);
    for (double z : {low.y, high.y}) _hall_box(holder, Vec3(mid.x, HEIGHT / 2, z), Vec3(width, HEIGHT, WALL), wall);
    _hall_box(holder, Vec3(mid.x, HEIGHT, mid.y), Vec3(width, 0.48, depth), _look(Color::html("343d4c")));

    _loading_wall(holder, false, WEST_GATE_Z);
    _loading_wall(holder, true, EAST_GATE_Z);
    _ceiling(track, holder);

    // The banners hang on the long walls, facing into the hall.
    const double aspect = logo_aspect();
    auto print = logo_print();
    print->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    auto banner = QuadMesh::create(Vec2(34.0, 34.0 * aspect));
    auto* south = VehicleGeometry::mesh_instance(holder, banner, print, "Logobanner");
    // The wall box is centred on the bound, so its inner face lies 0.415 inside. At 0.6 the banner
    // hangs about 0.19 clear of it and doesn't flicker against the wall.
    south->set_position(Vec3(mid.x, 0.66 * HEIGHT, low.y + 0.6));
    auto* north = VehicleGeometry::mesh_instance(holder, banner, print, "Logobanner");
    // Turned half round so that its front looks toward -z, back into the hall.
    north->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), PI), Vec3(mid.x, 0.66 * HEIGHT, high.y - 0.6)));
}

void Warehouse::_loading_wall(Node3D* holder, bool east, double g) {
    const double x = east ? _high.x : _low.x;
    auto wall = WorldTextures::textured_material(WALL_TEXTURE, Color(0.74f, 0.78f, 0.82f), 0.3, 0.9, 1.0);
    // The wall is two side panels and a lintel around the gap. With g = 0 and a low bound of -100,
    // the first panel runs from -100 to -9.35, so it is 90.65 long. The gate centre must lie more
    // than 9.35 inside both bounds, or a panel length turns zero or negative.
    const double a = g - GATE_HALF, b = g + GATE_HALF;
    _hall_box(holder, Vec3(x, HEIGHT / 2, (_low.y + a) / 2), Vec3(WALL, HEIGHT, a - _low.y), wall);
    _hall_box(holder, Vec3(x, HEIGHT / 2, (b + _high.y) / 2), Vec3(WALL, HEIGHT, _high.y - b), wall);
    const double lintel = HEIGHT - APERTURE;
    _hall_box(holder, Vec3(x, APERTURE + lintel / 2, g), Vec3(WALL, lintel, 2 * GATE_HALF), wall);

    // Gate frame: +z into the hall, x along the wall.
    auto* gate = holder->create_child<Node3D>(east ? "Ladetor Ost" : "Ladetor West");
    const Vec3 in = east ? Vec3(-1, 0, 0) : Vec3(1, 0, 0);
    // Flips together with the inward axis, which keeps the frame right-handed on both walls;
    // otherwise one gate and its lettering would be mirrored.
    const Vec3 along = east ? Vec3(0, 0, 1) : Vec3(0, 0, -1);
    gate->set_transform(Transform3D(Basis(along, Vec3(0, 1, 0), in), Vec3(x, 0.0, g)));

    auto metal = _look(Color::html("273a51"));
    auto rails = _look(Color::html("567080"));
    auto yellow = _look(Color::html("e8aa2b"));
    auto glass = _emissive(Color::html("ffdc8c"), 2.65);
    auto shutter = WorldTextures::textured_material(WALL_TEXTURE, Color::html("7e93a6"), 0.43, 0.6, 0.45);
    auto solid = [&](const Vec3& c, const Vec3& s, const std::shared_ptr<Material>& m) {
        VehicleGeometry::solid(gate, c, s, m, 0.02);
    };
    for (double s : {-1.0, 1.0}) {
        solid(Vec3(9.35 * s, 4.5, 0.58), Vec3(0.68, 9.0, 0.75), metal);
        solid(Vec3(8.93 * s, 4.4, 0.0), Vec3(0.15, 8.9, 0.25), rails);
        for (double z : {2.8, 5.8}) {
            FleetParts::cylinder(gate, Vec3(9.7 * s, 0, z), Vec3(9.7 * s, 1.16, z), 0.15, yellow);
            FleetParts::cylinder(gate, Vec3(9.7 * s, 0.72, z), Vec3(9.7 * s, 0.9, z), 0.16, metal);
        }
        solid(Vec3(10.05 * s, 3.9, 0.3), Vec3(0.47, 0.37, 0.2), glass);
        // Written as start and end: the strip runs from z = 1.5 to z = 13.8 into the hall.
        solid(Vec3(8.6 * s, 0.02, (1.5 + 13.8) / 2), Vec3(0.17, 0.02, 13.8 - 1.5), yellow);
        for (double z : {4.3, 4.82, 5.34}) {
            // Created at the origin because the next line sets turn and place together. The turn
            // changes sign with the side, so the stripes mirror each other.
            auto* stripe = VehicleGeometry::solid(gate, Vec3(0.0), Vec3(2.15, 0.02, 0.19), yellow, 0.005);
            stripe->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), 0.38 * s), Vec3(10.1 * s, 0.02, z)));
        }
    }
    solid(Vec3(0, 9.08, 0), Vec3(19.7, 1.0, 0.78), metal);
    // Slats 0.35 tall at a pitch of 0.37 leave narrow joints. The stack starts at 6.45, so the
    // shutter hangs half open and the bar under it leaves about 6.2 m of clearance.
    for (int i = 0; i < 7; ++i) solid(Vec3(0, 6.45 + 0.37 * i, 0), Vec3(17.94, 0.35, 0.27), shutter);
    solid(Vec3(0, 6.29, 0), Vec3(18.04, 0.17, 0.34), yellow);
    for (double lx : {-6.0, 0.0, 6.0}) solid(Vec3(lx, 8.56, 0.45), Vec3(2.35, 0.13, 0.42), glass);
    if (east) solid(Vec3(0, 10.55, 0.45), Vec3(13.2, 1.6, 0.12), metal);
    // Merges once all the frame's solids are in place; the signs, light, dock and containers are
    // added later and are not part of this merge.
    VehicleGeometry::merge_solids(gate);

    if (east) {
        // The board's front face is at 0.51, so the text floats 0.02 before it.
        _bright_sign(gate, "WARENEINGANG", Vec3(0, 10.55, 0.53), 1.48, 0.0, Color::html("e6edf4"));
    } else {
        FleetParts::sign_text(gate, "TOR 02", Vec3(0, 10.24, 0.45), 1.02, 0.0, Color::html("e6edf4"));
    }

    // Negative z is outside the hall: the slab runs from 0.45 to 35.95 beyond the wall line, and
    // its top is level with FLOOR_Y.
    _hall_box(gate, Vec3(0, -0.12 + FLOOR_Y, -(0.45 + 35.95) / 2), Vec3(21.2, 0.24, 35.5), _look(Color::html("859397")));
    auto* light = gate->create_child<OmniLight3D>("Torlicht");
    light->set_position(Vec3(0, 5.2, 2.5));
    light->omni_range = 35.0;
    light->light_energy = 2.75;
    light->light_color = Color::html("a8deff");

    if (east) ReceivingDock::build(gate, forklift(false), forklift_load());

    for (double s : {-1.0, 1.0}) {
        auto* box = Props::cargo_container(gate, Vec3(6.9 * s, 1.29, -21.9), Color::html(s < 0 ? "546f85" : "b05f45"));
        if (box) box->set_basis(basis_from_axis_angle(Vec3(0, 1, 0), PI / 2));
        // Seeds 934 and 936: the two sides draw from different sequences, and each repeats on
        // every build.
        Rng rng(uint64_t(935 + int(s)));
        auto tree = ForestTrees::create("treeLarge", 7.7, rng);
        if (tree) {
            tree->set_position(Vec3(14 * s, 0, -34.5));
            // Ownership passes to the gate here, so the position is set before the move.
            gate->add_child(std::move(tree));
        }
    }
}

void Warehouse::_ceiling(RaceTrack* track, Node3D* holder) {
    auto* ceiling = holder->create_child<Node3D>(CEILING);
    auto steel = _look(Color::html("202f46"));
    auto frame = _look(Color::html("3a516c"));
    auto light = _emissive(Color::html("fff0ce"), 3.1);
    auto glazing = _emissive(Color::html("67b7db"), 0.76);
    const Vec2 first = _low + LIGHT_SPACING * 0.5;
    // The first row stands half a spacing inside the bound. With a spacing of 10 and a depth of
    // 45, rows lie at 5, 15, 25 and 35; one that would fall exactly on the far bound is left out.
    const int rows = int(std::ceil((_high.y - first.y) / LIGHT_SPACING.y));
    const int cols = int(std::ceil((_high.x - first.x) / LIGHT_SPACING.x));
    const double width = _high.x - _low.x;

    std::vector<Transform3D> housings, bands, panes, bars, diagonals, beams;
    for (int r = 0; r < rows; ++r) {
        const double z = first.y + LIGHT_SPACING.y * r;
        for (int c = 0; c < cols; ++c) {
            const double x = first.x + LIGHT_SPACING.x * c;
            // Skips lamps too close to the far walls; the truss of that row is still built below.
            if (x > _high.x - 5.0 || z > _high.y - 3.0) continue;
            housings.push_back(box_at(Vec3(x, 18.77, z)));
            bands.push_back(box_at(Vec3(x, LIGHT_Y, z)));
            // Every third cell, shifted by one from row to row, gets a skylight, so the panes form
            // diagonal lines. Its five bars sit at up to 4.08 either side of the centre.
            if ((c + r) % 3 == 0) {
                panes.push_back(box_at(Vec3(x, 21.74, z + 4.2)));
                for (int j = -2; j <= 2; ++j) bars.push_back(box_at(Vec3(x + 2.04 * j, 21.63, z + 4.2)));
            }
        }
        const double mx = (_low.x + _high.x) / 2;
        _hall_box(ceiling, Vec3(mx, 19.62, z), Vec3(width, 0.33, 0.34), steel);
        _hall_box(ceiling, Vec3(mx, 21.31, z), Vec3(width, 0.37, 0.39), steel);
        // A width of 100 gives 6 segments, the last only 5 long because its end is cut at the
        // bound. Alternating segments rise and fall, so the diagonals join into one zigzag between
        // the two chords.
        const int segments = int(std::ceil(width / 19.0));
        for (int j = 0; j < segments; ++j) {
            const double x0 = _low.x + 19.0 * j, x1 = std::min(x0 + 19.0, _high.x);
            const bool up = j % 2 == 0;
            diagonals.push_back(bar_along_x(Vec3(x0, up ? 19.62 : 21.31, z), Vec3(x1, up ? 21.31 : 19.62, z)));
            beams.push_back(box_at(Vec3(x0, 21.54, z + 8.55)));
        }
    }
    // This mesh is 1 long in x because bar_along_x stretches each instance; the other ceiling
    // parts come at full size.
    _ceiling_parts(ceiling, Vec3(1, 0.19, 0.24), steel, diagonals, "Diagonalstreben");
    _ceiling_parts(ceiling, Vec3(0.32, 0.43, 19), steel, beams, "Längsträger");
    _ceiling_parts(ceiling, Vec3(8.02, 0.28, 0.82), frame, housings, "Leuchtengehäuse");
    _ceiling_parts(ceiling, Vec3(LIGHT_LENGTH, 0.12, 0.54), light, bands, "Lichtbänder");
    _ceiling_parts(ceiling, Vec3(9.1, 0.09, 4.15), glazing, panes, "Blaue Oberlichter");
    _ceiling_parts(ceiling, Vec3(0.2, 0.27, 4.2), frame, bars, "Oberlichtrahmen");
    _cross_trusses(ceiling);

    // The road shades itself by the lamp grid; the scene's own material stays untouched.
    MeshInstance3D* road = track->get_node_as<MeshInstance3D>("Road");
    if (!road) road = track->get_node_as<MeshInstance3D>("Road/RoadMesh");
    if (road)
        if (auto* from = dynamic_cast<ShaderMaterial*>(road->get_material_override().get())) {
            auto copy = from->duplicate();
            // Holds the first lamp's x and z and then the spacing, the same values that placed the
            // lamps above, so a changed layout reaches the road too.
            copy->set_shader_parameter("warehouse_lamp_grid", Vec4(first.x, first.y, LIGHT_SPACING.x, LIGHT_SPACING.y));
            copy->set_shader_parameter("warehouse_lamp_height", LIGHT_Y);
            road->set_material_override(copy);
        }

    const double L = track->length();
    // On a 200 m lap this puts lamps at 18, 56, 94, 132 and 170. From 12 m up, a range of 23
    // reaches about 19.6 m along a level road, just over half the 38 m between lamps, so
    // neighbouring pools of light meet.
    for (double d = 18.0; d < L; d += 38.0) {
        auto* lamp = ceiling->create_child<OmniLight3D>("Fahrbahnlicht");
        lamp->set_position(track->transform_at(d).origin + Vec3(0, 12, 0));
        lamp->light_color = Color::html("ffedcf");
        lamp->light_energy = 1.42;
        lamp->omni_range = 23.0;
        lamp->omni_attenuation = 0.86;
    }
}

void Warehouse::_cross_trusses(Node3D* ceiling) {
    auto steel = _look(Color::html("202f46"));
    const double width = _high.x - _low.x, depth = _high.y - _low.y;
    const double mz = (_low.y + _high.y) / 2;
    // A width of 150 gives 3 trusses, at 36, 72 and 108, which leaves at least one full bay before
    // the far wall. Below 72 the count is zero or less and none is built.
    const int count = int(std::floor(width / 36.0)) - 1;
    std::vector<Transform3D> braces, columns;
    for (int k = 1; k <= count; ++k) {
        const double x = _low.x + 36.0 * k;
        _hall_box(ceiling, Vec3(x, 17.37, mz), Vec3(0.55, 0.37, depth), steel);
        _hall_box(ceiling, Vec3(x, 21.2, mz), Vec3(0.55, 0.38, depth), steel);
        const int panels = int(std::ceil(depth / TRUSS_PITCH));
        for (int i = 0; i < panels; ++i) {
            const double z0 = _low.y + TRUSS_PITCH * i, z1 = std::min(z0 + TRUSS_PITCH, _high.y);
            const bool up = i % 2 == 0;
            braces.push_back(bar_along_z(Vec3(x, up ? 17.37 : 21.2, z0), Vec3(x, up ? 21.2 : 17.37, z1)));
            // A column may stand at every fourth panel, 44.8 m apart, but only where the road is
            // more than 20 m away. It is 17.3 tall from the ground, so its top ends inside the
            // lower chord, whose underside is near 17.19.
            if (i % 4 == 0 && CityStreets::_road_distance(Vec3(x, 0, z0)) > 20.0)
                columns.push_back(box_at(Vec3(x, 17.3 / 2, z0)));
        }
    }
    // Here the unit length is along z, as bar_along_z expects.
    _ceiling_parts(ceiling, Vec3(0.3, 0.3, 1), steel, braces, "Querfachwerk");
    _ceiling_parts(ceiling, Vec3(0.66, 17.3, 0.66), steel, columns, "Hallenstützen");
}
