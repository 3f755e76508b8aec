/*
 * Assembles a quad-rotor body from a few shared meshes and materials, and turns its rotors.
 * build() hangs the parts under this node and records every rotor node together with an angle of 0
 * in two parallel vectors. spin() then advances those angles and writes them back as rotations, so
 * before build() it has nothing to turn. The static helpers keep no state, so code outside this
 * class can build with them too.
 */
#include "vehicle/drone_airframe.h"

#include "engine/render/box_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/torus_mesh.h"

#include <cmath>

namespace {

Basis scale_basis(const Vec3& s) { return Basis(Vec3(s.x, 0, 0), Vec3(0, s.y, 0), Vec3(0, 0, s.z)); }

// The arguments are the images of X, Y and Z: local +Z lands on (sin yaw, 0, cos yaw). That is why
// atan2(x, z) gives the yaw that points +Z at (x, z).
Basis yaw_basis(double yaw) {
    double c = std::cos(yaw), s = std::sin(yaw);
    return Basis(Vec3(c, 0, -s), Vec3(0, 1, 0), Vec3(s, 0, c));
}

}  // namespace

std::shared_ptr<StandardMaterial> DroneAirframe::paint(const Color& color, double metallic) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = color;
    m->metallic = metallic;
    m->roughness = 0.38;
    return m;
}

std::shared_ptr<StandardMaterial> DroneAirframe::glow(const Color& color, double energy) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = color;
    m->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    m->emission_enabled = true;
    m->emission = color;
    m->emission_energy = energy;
    return m;
}

std::shared_ptr<Mesh> DroneAirframe::cylinder(double radius, double height, int segments) {
    return std::make_shared<CylinderMesh>(radius, radius, height, segments, 0);
}

MeshInstance3D* DroneAirframe::part(Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> look,
                                    const Vec3& at) {
    auto node = std::make_unique<MeshInstance3D>("Part");
    node->set_mesh(std::move(mesh));
    node->set_material_override(std::move(look));
    node->set_position(at);
    // Until add_child() the node belongs to the unique_ptr, so a null parent simply drops it and
    // the caller gets null.
    if (!parent) return nullptr;
    return parent->add_child(std::move(node));
}

MeshInstance3D* DroneAirframe::box(Node* parent, const Vec3& size, std::shared_ptr<Material> look, const Vec3& at) {
    return part(parent, std::make_shared<BoxMesh>(size), std::move(look), at);
}

void DroneAirframe::build(const Color& shell_color, const Color& guard_color, const Color& light_color) {
    auto frame = paint(Color::html("263643"), 0.45);
    auto shell = paint(shell_color, 0.22);
    auto metal = paint(Color::html("b1c5ce"), 0.48);
    auto glass = paint(Color::html("375368"), 0.28);
    glass->roughness = 0.22;
    auto light = glow(light_color, 1.1);
    auto guard = paint(guard_color, 0.22);

    // Hull: one sphere shown three times, squashed into base, shell and canopy.
    auto hull = std::make_shared<SphereMesh>(0.53, 1.06, 12, 6);
    MeshInstance3D* base = part(this, hull, frame);
    base->set_basis(scale_basis(Vec3(1.08, 0.48, 1.5)));
    MeshInstance3D* top = part(this, hull, shell, Vec3(0.0, 0.12, -0.04));
    top->set_basis(scale_basis(Vec3(1.03, 0.39, 1.35)));
    // Radius 0.53 squashed by 0.2 puts the crown at 0.24 + 0.106 = 0.346. The light bar's height
    // depends on this scale and offset.
    MeshInstance3D* canopy = part(this, hull, glass, Vec3(0.0, 0.24, -0.16));
    canopy->set_basis(scale_basis(Vec3(0.52, 0.2, 0.69)));
    // Resting on the canopy's crown 0.32 forward.
    box(this, Vec3(0.32, 0.045, 0.09), light, Vec3(0.0, 0.35, -0.32));

    auto ring = std::make_shared<TorusMesh>(0.42, 0.52, 20, 8);
    // Half the length, 0.385, stays inside the guard ring's smaller radius of 0.42, so the tips
    // clear the ring.
    auto blade = std::make_shared<BoxMesh>(Vec3(0.77, 0.035, 0.085));
    auto hub = cylinder(0.13, 0.21, 12);
    // The order fixes what get_rotors() hands out and, through the index parity in spin(), which
    // rotors turn together: the front pair (0 and 2) against the rear pair (1 and 3).
    const Vec3 corners[4] = {Vec3(-0.93, 0.035, -0.86), Vec3(-0.93, 0.035, 0.86), Vec3(0.93, 0.035, -0.86),
                             Vec3(0.93, 0.035, 0.86)};
    _rotors.clear();
    _angles.clear();
    for (const Vec3& corner : corners) {
        double reach = glm::length(corner);
        MeshInstance3D* arm = box(this, Vec3(0.19, 0.13, reach), frame, corner * 0.5);
        // Local +Z along the arm, pointing at the corner.
        arm->set_basis(yaw_basis(std::atan2(corner.x, corner.z)));

        MeshInstance3D* guard_ring = part(this, ring, guard, corner + Vec3(0.0, 0.09, 0.0));
        guard_ring->set_basis(scale_basis(Vec3(1.0, 0.7, 1.0)));

        auto rotor = std::make_unique<Node3D>("Rotor");
        rotor->set_position(corner + Vec3(0.0, 0.11, 0.0));
        Node3D* r = add_child(std::move(rotor));
        // Blades and hub hang under the rotor node, so spin() sets one basis per rotor and leaves
        // the second blade's quarter turn untouched.
        part(r, blade, metal);
        MeshInstance3D* cross = part(r, blade, metal);
        cross->set_basis(yaw_basis(TAU / 4.0));
        part(r, hub, metal);
        _rotors.push_back(r);
        _angles.push_back(0.0);
    }
}

void DroneAirframe::spin(double delta, double speed) {
    double step = delta * speed;
    // A NaN or infinity let through here would stay in the stored angles for good.
    if (!std::isfinite(step)) return;
    for (size_t i = 0; i < _rotors.size(); ++i) {
        // Kept as an angle so the basis never drifts from repeated small turns.
        double sign = i % 2 == 0 ? 1.0 : -1.0;
        // Wraps into -PI to PI: 3.0 + 0.5 becomes about -2.78, the same orientation, and the angle
        // keeps its precision however long the rotors run.
        _angles[i] = std::remainder(_angles[i] + sign * step, TAU);
        _rotors[i]->set_basis(yaw_basis(_angles[i]));
    }
}
