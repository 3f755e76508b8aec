#include "vehicle/tow_drone.h"

#include "engine/render/geometry_instance_3d.h"
#include "engine/render/label_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/torus_mesh.h"
#include "toolkit/fleet_parts.h"
#include "vehicle/drone_airframe.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double QUARTER = PI / 2.0;

Basis scale_basis(const Vec3& s) { return Basis(Vec3(s.x, 0, 0), Vec3(0, s.y, 0), Vec3(0, 0, s.z)); }

// A white cross of two thin bars centred at `at`; `normal_axis` is the axis the cross faces along.
void cross(Node* parent, const Vec3& at, int normal_axis, double size, double bar,
           const std::shared_ptr<Material>& look) {
    const double thin = 0.012;
    Vec3 a(size), b(size);
    a[normal_axis] = thin;
    b[normal_axis] = thin;
    // The two bars lie in the plane across the normal: one long on each remaining axis.
    int u = (normal_axis + 1) % 3, v = (normal_axis + 2) % 3;
    a[v] = bar;
    b[u] = bar;
    DroneAirframe::box(parent, a, look, at);
    DroneAirframe::box(parent, b, look, at);
}

void shadows_off(Node* node) {
    if (auto* g = dynamic_cast<GeometryInstance3D*>(node)) g->set_cast_shadow(false);
    for (Node* child : node->get_children()) shadows_off(child);
}

}  // namespace

TowDrone::TowDrone(std::string name) : Node3D(std::move(name)) {}

double TowDrone::beacon_energy_at(double age) {
    double p = std::fmod(age, BEACON_PERIOD);
    if (p < 0.0) p += BEACON_PERIOD;
    double pulse = std::max(1.0 - 12.0 * p, 1.0 - 13.0 * std::abs(p - 0.22));
    return BEACON_BASE + BEACON_PEAK * std::max(pulse, 0.0);
}

double TowDrone::get_beacon_energy() const { return _beacon ? _beacon->emission_energy : beacon_energy_at(_age); }

void TowDrone::set_rope_length(double length) {
    // An endless rope cannot be drawn: keep the old one. NaN falls to the minimum.
    if (std::isinf(length) && length > 0.0) return;
    _rope_length = length >= MIN_ROPE ? length : MIN_ROPE;
    if (_built) _apply_rope();
}

void TowDrone::_apply_rope() {
    _rope->set_basis(scale_basis(Vec3(1.0, _rope_length, 1.0)));
    _rope->set_position(Vec3(0.0, WINCH_Y - _rope_length * 0.5, 0.0));
    _hook->set_position(Vec3(0.0, WINCH_Y - _rope_length, 0.0));
}

void TowDrone::_enter_tree() {
    Node3D::_enter_tree();
    build();
}

void TowDrone::build() {
    if (_built) return;
    _built = true;

    auto frame = std::make_unique<DroneAirframe>("Airframe");
    frame->set_scale(Vec3(AIRFRAME_SCALE));
    _airframe = add_child(std::move(frame));
    _airframe->build(Color::html("f3f7f8"), Color::html("17a3a1"), Color::html("a5f8ef"));

    auto teal = DroneAirframe::paint(Color::html("17a3a1"), 0.22);
    auto white = DroneAirframe::paint(Color::html("f3f7f8"), 0.22);
    auto dark = DroneAirframe::paint(Color::html("1d252b"), 0.3);
    auto steel = DroneAirframe::paint(Color::html("b1c5ce"), 0.6);
    _beacon = DroneAirframe::glow(Color::html("ffae36"), 2.8);
    auto lamp = DroneAirframe::glow(Color::html("d9ffff"), 1.2);

    // Side pods hang below the hull's flanks, a white cross on each outer face.
    for (double side : {-1.0, 1.0}) {
        DroneAirframe::box(this, Vec3(0.11, 0.26, 0.63), teal, Vec3(side * 0.83, -0.22, 0.05));
        cross(this, Vec3(side * (0.83 + 0.055 + 0.006), -0.22, 0.05), 0, 0.05, 0.2, white);
    }

    auto bulb = std::make_shared<SphereMesh>(0.07, 0.14, 10, 5);
    for (double side : {-1.0, 1.0}) {
        DroneAirframe::part(this, bulb, _beacon, Vec3(side * 0.26, 0.45, 0.7));
        MeshInstance3D* l = DroneAirframe::part(this, bulb, lamp, Vec3(side * 0.3, -0.25, -0.9));
        l->set_basis(scale_basis(Vec3(0.85)));
    }

    // Roof plate behind the canopy.
    DroneAirframe::box(this, Vec3(0.44, 0.03, 0.38), teal, Vec3(0.0, 0.5, 0.45));
    cross(this, Vec3(0.0, 0.521, 0.45), 1, 0.06, 0.26, white);

    // Name bar across the nose; the label reads from +Z, so it is turned to face forwards (-Z).
    DroneAirframe::box(this, Vec3(0.56, 0.15, 0.05), teal, Vec3(0.0, 0.02, -1.25));
    auto text = std::make_unique<Label3D>("Rettung");
    text->set_text("RETTUNG");
    text->set_font(FleetParts::sign_font());
    text->set_font_size(38);
    text->set_pixel_size(0.0026);
    text->set_outline_size(3);
    text->set_modulate(Color::html("abf6f1"));
    text->set_double_sided(false);
    text->set_position(Vec3(0.0, 0.02, -1.25 - 0.026));
    text->set_rotation(Vec3(0.0, 2.0 * QUARTER, 0.0));
    add_child(std::move(text));

    // Winch drum lying across, a flange at each end.
    auto drum_mesh = DroneAirframe::cylinder(0.21, 0.55, 16);
    auto flange_mesh = DroneAirframe::cylinder(0.23, 0.04, 16);
    Basis sideways = basis_from_axis_angle(Vec3(0, 0, 1), QUARTER);
    MeshInstance3D* drum = DroneAirframe::part(this, drum_mesh, dark, Vec3(0.0, WINCH_Y + 0.09, 0.0));
    drum->set_basis(sideways);
    for (double side : {-1.0, 1.0}) {
        MeshInstance3D* f = DroneAirframe::part(this, flange_mesh, steel, Vec3(side * 0.275, WINCH_Y + 0.09, 0.0));
        f->set_basis(sideways);
    }

    // Rope: a unit-length cylinder stretched along Y.
    _rope = DroneAirframe::part(this, DroneAirframe::cylinder(0.024, 1.0, 9), dark);
    _rope->set_name("Rope");

    auto hook = std::make_unique<Node3D>("Hook");
    _hook = add_child(std::move(hook));
    MeshInstance3D* shackle = DroneAirframe::part(_hook, std::make_shared<TorusMesh>(0.081, 0.116, 16, 8), steel);
    // Upright: the ring's axis turned from vertical to sideways.
    shackle->set_basis(sideways);
    DroneAirframe::box(_hook, Vec3(0.32, 0.07, 0.18), dark, Vec3(0.0, -0.13, 0.0));

    _apply_rope();
    shadows_off(this);
}

void TowDrone::_process(double delta) {
    if (!std::isfinite(delta) || delta < 0.0) return;
    _age += delta;
    if (!_built) return;
    _airframe->spin(delta, ROTOR_SPEED);
    _beacon->emission_energy = beacon_energy_at(_age);
}
