/*
 * Assembles the moon base's set pieces from boxes, cylinders, signs and kit models, all placed in
 * the local space of a root node. station() and launch_pad() attach their root to the given parent
 * and do nothing without one, while rocket() and rover() return a detached model that the caller
 * owns and places. station() also parks one rover of each kind on its plinth. The small helpers
 * supply shared materials and names, and each piece calls merge_solids() on its root after its
 * last part is added.
 */
#include "worlds/moon/moon_outpost.h"

#include "engine/render/cylinder_mesh.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/scene/node_3d.h"
#include "models/wheel_look.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"

#include <cmath>
#include <cstdio>

namespace {

// Default edge bevel of the station's boxes. Thin parts pass a smaller one: a 0.04 bevel would not
// fit the 0.04 thick door ribs.
constexpr double BEVEL = 0.04;

Color hex(const char* h) { return Color::html(h); }

// Position and yaw sit on this node alone, so the part coordinates in a piece stay local and need
// no change when the piece is moved or turned.
Node3D* root_at(Node* parent, const std::string& name, const Vec3& at, double yaw) {
    auto* root = parent->create_child<Node3D>(name);
    root->set_position(at);
    root->set_rotation(Vec3(0.0, yaw, 0.0));
    return root;
}

// A text sign that keeps its brightness in shadow.
Label3D* bright_sign(Node* parent, const std::string& text, const Vec3& at, double height, const Color& color) {
    // sign_text() hands back a general node, hence the cast; the result is null if there is no
    // sign or it is not a label.
    auto* label = dynamic_cast<Label3D*>(FleetParts::sign_text(parent, text, at, height, 0.0, color));
    if (label) label->set_shaded(false);
    return label;
}

}  // namespace

std::string Outpost::station_node_name(const std::string& name) {
    std::string out = "Mondstation_" + name;
    for (char& c : out)
        if (c == ' ') c = '_';
    return out;
}

std::string Outpost::pad_lettering(int number) {
    // Room for the longest int: "START -2147483648" takes 17 characters and the terminator.
    // Numbers above 99 simply grow wider, so 123 gives "START 123".
    char text[24];
    std::snprintf(text, sizeof text, "START %02d", number);
    return text;
}

// Rounding turns the axle at -1.63 into -2 and the one at 1.63 into 2, so the left front wheel's
// name does not carry the exact position. Moving an axle below 1.5 would change the names that the
// road crossing looks for.
std::string Outpost::wheel_name(int side, double axle) {
    return "wheel_" + std::to_string(side) + "_" + std::to_string(int(std::lround(axle)));
}

std::shared_ptr<StandardMaterial> Outpost::_paint(const Color& color, double metallic) {
    auto m = StandardMaterial::create(color, 0.38);
    m->metallic = metallic;
    return m;
}

// Emits its own base colour, so a lamp has the same hue lit or in shadow; `energy` sets only how
// strongly it glows.
std::shared_ptr<StandardMaterial> Outpost::_signal(const Color& color, double energy) {
    auto m = StandardMaterial::create(color, 0.36);
    m->emission_enabled = true;
    m->emission = color;
    m->emission_energy = energy;
    return m;
}

std::shared_ptr<Material> Outpost::_hull(const Color& color) {
    return WorldTextures::textured_material(WorldTextures::MOON_HULL, color, 0.32, 0.62, 0.66);
}

// The file name fills the %s in SPACE. Ownership of the model passes to `parent`, and the returned
// pointer only refers to it.
Node3D* Outpost::_kit(Node* parent, const std::string& file, double length, const Vec3& at, double yaw) {
    auto model = Kit::spawn_fitted(asset_path(SPACE, file), length);
    model->set_position(at);
    model->set_rotation(Vec3(0.0, yaw, 0.0));
    return parent->add_child(std::move(model));
}

MeshInstance3D* Outpost::_disk(Node* parent, const Vec3& at, double top, double bottom, double height,
                               std::shared_ptr<Material> look, int sections) {
    auto* node = VehicleGeometry::mesh_instance(parent, CylinderMesh::create(top, bottom, height, sections),
                                                std::move(look), "Segment");
    node->set_position(at);
    return node;
}

void Outpost::station(Node* parent, const Vec3& at, double yaw, const std::string& name) {
    if (!parent) return;
    Node3D* s = root_at(parent, station_node_name(name), at, yaw);
    const auto hull = _hull(hex("c1c7c4")), concrete = _hull(hex("686d76"));
    const auto dark = _paint(hex("313e4a"), 0.45), stripe = _paint(hex("c68039"), 0.44);
    const auto ice = _signal(ICE), amber = _signal(AMBER);
    auto box = [&](const Vec3& c, const Vec3& size, std::shared_ptr<Material> m, double bevel = BEVEL) {
        VehicleGeometry::solid(s, c, size, std::move(m), bevel);
    };
    // The plinth's top is at y = 0.5, the floor level for the kit models and rovers below.
    box({0, 0.25, 0}, {43, 0.5, 30}, concrete, 0.08);
    box({-5.5, 3.5, -3.0}, {23, 6.1, 16}, hull, 1.8);
    box({-5.5, 6.5, -3.0}, {21, 0.9, 14.9}, dark, 0.2);
    box({-5.5, 2.0, 5.0}, {21.3, 1.1, 0.34}, stripe);
    box({2.0, 2.4, 6.1}, {6.4, 4.8, 5.5}, dark, 0.2);
    box({2.0, 2.25, 8.87}, {4.6, 3.65, 0.28}, hull);
    // The ribs and the light strips are offsets from x = 2.0, the middle of the gate; to shift the
    // gate, change that number in all its parts.
    for (double x : {-1.15, 0.0, 1.15}) box({2.0 + x, 2.25, 9.02}, {0.07, 3.5, 0.04}, dark, 0.01);
    for (double s2 : {-1.0, 1.0}) box({2.0 + 2.68 * s2, 2.31, 8.93}, {0.21, 2.95, 0.16}, ice, 0.02);
    box({2.0, 0.42, 10.0}, {6.0, 0.32, 2.5}, hull);
    for (double x : {-14.2, -9.8, -5.4}) {
        box({x, 4.28, 5.0}, {3.35, 1.19, 0.43}, dark);
        // The pane's back touches the frame's front at z = 5.215, so it stands 7 cm proud and does
        // not share a plane with the frame.
        box({x, 4.28, 5.25}, {2.86, 0.69, 0.07}, ice, 0.01);
    }
    box({-9.5, 5.63, 5.24}, {12, 1.08, 0.15}, dark, 0.02);
    for (double x : {-14.0, -10.3, -6.6}) {
        box({x, 7.01, -4.4}, {2.6, 0.45, 5.6}, hull);
        // Four ribs 1.3 m apart, from 1.95 m before to 1.95 m after the unit's middle, sunk 1 cm
        // into its top.
        for (int k = 0; k < 4; ++k) box({x, 7.27, -4.4 - 1.95 + 1.3 * k}, {2.3, 0.09, 0.22}, dark, 0.01);
    }
    for (double x : {-18.5, 18.5})
        for (double z : {-12.0, 12.0}) box({x, 0.57, z}, {0.38, 0.17, 0.38}, amber, 0.02);
    // The sign board's front is at z = 5.315; the text floats 2.5 cm before it so that the two do
    // not flicker.
    bright_sign(s, name, {-9.5, 5.63, 5.34}, 0.91, hex("edf5f4"));
    _kit(s, "satelliteDish_detailed", 8.4, {11.5, 0.5, -6.5}, 0.46);
    _kit(s, "machine_generatorLarge", 5.4, {8.2, 0.5, -10.5}, -0.3);
    auto transport = rover(false);
    // A rover's origin is on the ground between its wheels, so this puts the tyres 1 cm above the
    // plinth.
    transport->set_position({12.8, 0.51, 5.1});
    transport->set_rotation({0.0, -0.48, 0.0});
    s->add_child(std::move(transport));
    auto survey = rover(true);
    survey->set_position({-10.5, 0.51, 10.2});
    survey->set_rotation({0.0, 0.51, 0.0});
    s->add_child(std::move(survey));
    VehicleGeometry::merge_solids(s);
}

Node3D* Outpost::launch_pad(Node* parent, const Vec3& at, double yaw, int number) {
    if (!parent) return nullptr;
    Node3D* pad = root_at(parent, "Startrampe" + std::to_string(number), at, yaw);
    const auto concrete = _hull(hex("6e747f")), ivory = _hull(hex("c9c9be"));
    const auto steel = _paint(hex("465560"), 0.6), gold = _paint(hex("ce8c3a"), 0.47);
    const auto amber = _signal(AMBER);
    _disk(pad, {0, 0.23, 0}, 17.5, 17.8, 0.46, concrete, 48);
    // The steel disk starts at y = 0.42, 4 cm inside the apron, which leaves no gap between them.
    _disk(pad, {0, 0.62, 0}, 9.7, 10.0, 0.4, steel, 32);
    FleetParts::ring(pad, {0, 0.83, 0}, {0, 1, 0}, 9.5, 9.8, gold);
    for (int k = 0; k < 12; ++k) {
        // One lamp every 30 degrees on a circle of 14.7 m, inside the apron's 17.5 m top edge.
        const double a = TAU * k / 12.0;
        VehicleGeometry::solid(pad, {14.7 * std::cos(a), 0.54, 14.7 * std::sin(a)}, {0.46, 0.18, 0.46}, amber, 0.02);
    }
    for (double x : {-9.9, -6.8}) {
        for (double z : {-2.3, 2.3}) VehicleGeometry::solid(pad, {x, 8.1, z}, {0.43, 15.6, 0.43}, ivory, 0.05);
        for (int level = 0; level < 5; ++level) {
            // Five storeys of 3 m, from y = 0.62 to 15.62, just below the leg tops at 15.9. Each
            // gets a cross beam at its foot and two diagonals that cross; changing the storey
            // height or count means changing the legs too.
            const double y = 0.62 + 3.0 * level;
            VehicleGeometry::bar(pad, {x, y, -2.3}, {x, y, 2.3}, 0.22, steel);
            VehicleGeometry::bar(pad, {x, y, -2.3}, {x, y + 3.0, 2.3}, 0.16, gold);
            VehicleGeometry::bar(pad, {x, y, 2.3}, {x, y + 3.0, -2.3}, 0.16, steel);
        }
    }
    // This arm reaches from x = -9.8 to -3.9. The rocket's widest parts, the booster feet, end
    // 3.02 + 0.84 = 3.86 m from its axis, so one standing at the pad's centre fits beside it.
    VehicleGeometry::solid(pad, {-6.85, 15.6, 0}, {5.9, 0.55, 2.12}, steel, 0.05);
    VehicleGeometry::solid(pad, {-8.25, 16.25, 0}, {2.5, 0.78, 2.6}, ivory, 0.08);
    VehicleGeometry::solid(pad, {-8.25, 16.7, 0}, {0.42, 0.26, 0.42}, amber, 0.04);
    // Flat on the apron, the tops of the letters toward the pad's centre.
    // Painted on the apron, so lit like it (only the station's nameplate glows).
    if (Node3D* label = FleetParts::sign_text(pad, pad_lettering(number), {0, 0.64, 15.1}, 1.1, 0.0, hex("e4e7de")))
        label->set_rotation(Vec3(-PI / 2.0, 0.0, 0.0));
    VehicleGeometry::merge_solids(pad);
    return pad;
}

std::unique_ptr<Node3D> Outpost::rocket() {
    auto r = std::make_unique<Node3D>("Mondrakete");
    const auto white = _hull(hex("e2e1d9"));
    const auto charcoal = _paint(hex("263544"), 0.42), bronze = _paint(hex("ca7840"), 0.48);
    const auto foil = _paint(hex("9caab0"), 0.52);
    struct Cone {
        double y, top, bottom, height;
        std::shared_ptr<Material> look;
    };
    // From the foot up. Neighbouring sections overlap slightly (the cone at 15.15 ends at 16.54,
    // the next begins at 16.485) so that no slit shows, and the coloured bands are wider than the
    // white hull so that they stand out from it.
    const Cone body[] = {{1.13, 3.2, 2.72, 2.1, charcoal}, {6.3, 3.23, 3.23, 0.72, bronze},
                         {7.1, 3.18, 3.18, 12.5, white},   {13.5, 3.19, 3.19, 0.68, charcoal},
                         {15.15, 2.38, 3.18, 2.78, white}, {18.25, 2.36, 2.36, 3.53, white},
                         {21.4, 1.55, 2.35, 2.8, white},   {23.65, 0.54, 1.56, 1.71, white},
                         {24.72, 0.12, 0.54, 0.48, bronze}};
    for (const Cone& c : body) _disk(r.get(), {0, c.y, 0}, c.top, c.bottom, c.height, c.look);
    for (double degrees : {45.0, 135.0, 225.0, 315.0}) {
        auto* booster = r->create_child<Node3D>("Booster");
        // The booster's parts are offset 3.02 m along its own X axis, so turning the node swings
        // them round the hull.
        booster->set_rotation(Vec3(0.0, degrees * PI / 180.0, 0.0));
        _disk(booster, {3.02, 3.4, 0}, 0.73, 0.84, 5.7, foil, 16);
        _disk(booster, {3.02, 6.6, 0}, 0.19, 0.73, 0.82, bronze, 16);
        _disk(booster, {3.02, 0.42, 0}, 0.61, 0.8, 1.03, charcoal, 16);
        VehicleGeometry::merge_solids(booster);
    }
    const Color ink = hex("182d41");
    // Half the height of a letter line would wrap badly round the hull, so the word is turned a
    // quarter to run along it, 3 cm off the 3.18 m radius.
    if (Node3D* front = FleetParts::sign_text(r.get(), "QUIMO", {0, 10.2, 3.21}, 1.18, 0.0, ink))
        front->set_rotation(Vec3(0.0, 0.0, PI / 2.0));
    if (Node3D* back = FleetParts::sign_text(r.get(), "QUIMO", {0, 10.2, -3.21}, 1.18, PI, ink))
        back->set_rotation(Vec3(0.0, PI, -PI / 2.0));

    auto* flame = r->create_child<Node3D>("Flame");
    // Both cones hang from the rocket's foot at y = 0 with the narrow end down: the plume to -10
    // m, the brighter core inside it to -5.4 m.
    auto* plume = _disk(flame, {0, -5.0, 0}, 1.82, 0.06, 10.0, ShaderMaterial::create(EXHAUST_SHADER), 24);
    auto* core = _disk(flame, {0, -2.7, 0}, 1.07, 0.03, 5.4, _signal(hex("ffd49c"), 3.0), 20);
    plume->set_cast_shadow(false);
    core->set_cast_shadow(false);
    // The flame starts hidden; whoever launches the rocket has to show this node.
    flame->set_visible(false);
    VehicleGeometry::merge_solids(r.get());
    return r;
}

std::unique_ptr<Node3D> Outpost::rover(bool survey) {
    auto r = std::make_unique<Node3D>(survey ? "Vermessungsrover" : "Transportrover");
    Node3D* v = r.get();
    const auto hull = _hull(hex("c0c8c8"));
    const auto trim = _paint(hex("36424f"), 0.5), accent = _paint(hex("ce893d"), 0.49);
    const auto lamp = _signal(ICE);
    VehicleGeometry::solid(v, {0, 0.78, 0}, {2.7, 0.39, 4.7}, trim, 0.05);
    VehicleGeometry::solid(v, {0, 1.12, 0.15}, {2.55, 0.66, 4.3}, hull, 0.12);
    VehicleGeometry::solid(v, {0, 1.63, 0.49}, {2.32, 0.84, 1.98}, hull, 0.16);
    VehicleGeometry::solid(v, {0, 1.75, 1.49}, {1.63, 0.42, 0.1}, trim, 0.02);
    for (double s : {-1.0, 1.0}) {
        VehicleGeometry::solid(v, {1.1 * s, 1.15, 2.3}, {0.31, 0.15, 0.13}, lamp, 0.02);
        VehicleGeometry::solid(v, {1.32 * s, 1.2, -0.49}, {0.085, 0.18, 2.2}, accent, 0.015);
        for (double a : AXLES) {
            // A strut from the chassis out to the wheel, starting 0.34 m further forward than the
            // axle.
            FleetParts::cylinder(v, {1.06 * s, 0.78, a + 0.34}, {1.61 * s, 0.66, a}, 0.09, trim);
            // The wheel centre is one radius up, so the tyre touches y = 0. Wheels are added
            // straight to the rover's root, which the lookup by name depends on.
            FleetParts::wheel(v, {WHEEL_X * s, WHEEL_RADIUS, a}, wheel_name(int(s), a), WHEEL_RADIUS, 0.39,
                              hex("b4c4c6"), 1);
        }
    }
    if (survey) {
        FleetParts::cylinder(v, {0, 1.45, -1.19}, {0, 2.79, -1.19}, 0.087, trim);
        VehicleGeometry::solid(v, {0, 2.77, -1.11}, {0.55, 0.25, 0.33}, accent, 0.03);
        // The lens sits on the front face of the head at z = -0.945.
        VehicleGeometry::solid(v, {0, 2.77, -0.926}, {0.25, 0.13, 0.045}, lamp, 0.01);
    } else {
        // Two cargo boxes with a 14 cm gap between them, sunk 17 cm into the hull and ending about
        // 14 cm behind the cabin.
        for (double s : {-1.0, 1.0}) VehicleGeometry::solid(v, {0.55 * s, 1.56, -1.31}, {0.96, 0.56, 1.33}, accent, 0.05);
    }
    WheelLook::apply(v);
    VehicleGeometry::merge_solids(v);
    return r;
}
