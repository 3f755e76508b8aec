/*
 * Assembles the sedan from a painted shell, a glazed cabin, trim, lamps and wheels, and hands out
 * copies of it. The first build() fills an empty root through populate(), compacts it and stores a
 * duplicate as the template; later calls duplicate that template. Within populate() the order
 * matters: the fixed parts are merged before the wheels are added, and the length is measured
 * last.
 */
#include "models/sports_coachwork.h"

#include "engine/core/log.h"
#include "engine/render/shader_material.h"
#include "models/coachwork_details.h"
#include "models/fleet_cabin.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/kit.h"
#include "models/model_templates.h"
#include "toolkit/vehicle_geometry.h"

#include <cassert>
#include <cmath>

namespace {

// Eases from 0 at e0 to 1 at e1 and is flat outside that range; e0 and e1 must differ, as their
// difference is the divisor.
double smooth_d(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

// Half width of the body at z: 0.925 amidships, about 0.96 over the axles, and drawn in to about
// 0.842 at |z| = 2.3. The bulges are centred on the wheel hubs at 1.42 and -1.4, so moving an axle
// means moving its bulge.
double SportsCoachwork::width(double z) {
    return 0.925 + 0.035 * (std::exp(-std::pow((z - 1.42) / 0.53, 2.0)) + std::exp(-std::pow((z + 1.4) / 0.57, 2.0))) -
           0.085 * smooth_d(1.83, 2.3, std::abs(z));
}

void SportsCoachwork::populate(Node3D* root) {
    if (!root) return;
    auto paint = ShaderMaterial::create("materials/sports_coachwork");
    paint->set_shader_parameter("touring", true);
    paint->set_name("SedanPaint");
    auto trim = FleetParts::trim();
    auto alloy = VehicleGeometry::material(Color::html("aebbc3"), 0.42);
    auto plate = [] { return VehicleGeometry::material(Color::html("d8dfdb"), 0.7); };

    CoachworkDetails::shell(root, "sedan", paint);
    FleetCabin cab(root,
                   CoachworkDetails::smooth_roof({{-1.63, 1.025}, {-1.52, 1.11}, {-1.0, 1.5}, {-0.85, 1.56}, {-0.67, 1.58},
                                                  {0.36, 1.58}, {0.48, 1.55}, {0.6, 1.5}, {1.12, 1.055}, {1.17, 1.025}}),
                   1.014, 0.84, 0.29, paint, trim, true);
    cab.glass->set_name("SedanGlass");
    cab.glass->set_shader_parameter("reflection_height", 1.35);
    cab.windscreen(true, 1.1, 1.485, 0.75, 0.66);
    cab.windscreen(false, 1.1, 1.485, 0.74, 0.65);
    // The wipers take the same four measures as the front windscreen and must change with it.
    cab.wipers(1.1, 1.485, 0.75, 0.66);

    for (double side : {-1.0, 1.0}) {
        cab.side_window(side, {{1.0, 1.095}, {-0.2, 1.095}, {-0.2, 1.485}, {0.53, 1.485}});
        // The rear window starts at z = -0.28 and the front one ends at -0.2, which leaves a
        // pillar 0.08 wide.
        cab.side_window(side, {{-0.28, 1.095}, {-1.4, 1.095}, {-0.96, 1.485}, {-0.28, 1.485}});
        // The handle's centre follows the body's width: at z = 0 it is at 0.934, so a handle 0.028
        // thick reaches from 0.920 to 0.948 and is slightly sunk into the side.
        for (double z : {0.0, -0.88})
            VehicleGeometry::solid(root, Vec3(side * (width(z) + 0.009), 0.86, z), Vec3(0.028, 0.035, 0.16), alloy, 0.012);
        CoachworkDetails::mirror(root, side, cab.x(1.105), Vec3(1.015, 1.13, 0.86), paint, trim);
        VehicleGeometry::solid(root, Vec3(side * 0.6, 0.83, 2.22), Vec3(0.45, 0.195, 0.045), trim, 0.035);
        // The housing's front face is at 2.22 + 0.0225 = 2.2425, so the lens at 2.244 clears it by
        // 0.0015 and does not flicker against it. The tail lamp keeps the same gap.
        FleetParts::lamp(root, Vec3(side * 0.6, 0.83, 2.244), Vec2(0.42, 0.17), false, false, "touring_headlamp_refined");
        VehicleGeometry::solid(root, Vec3(side * 0.64, 0.82, -2.214), Vec3(0.43, 0.205, 0.045), trim, 0.025);
        FleetParts::lamp(root, Vec3(side * 0.64, 0.82, -2.238), Vec2(0.4, 0.18), true, false, "touring_tail_refined");
        VehicleGeometry::solid(root, Vec3(side * 0.76, 0.425, 2.225), Vec3(0.23, 0.15, 0.035), trim, 0.025);
        const double x = side * 0.47, y = 0.33;
        FleetParts::cylinder(root, Vec3(x, y, -2.18), Vec3(x, y, -2.375), 0.058, alloy);
        FleetParts::ring(root, Vec3(x, y, -2.378), Vec3(0, 0, -1), 0.04, 0.059, alloy);
        // The dark disc of radius 0.039 fits inside the ring's inner radius of 0.04 and reads as
        // the mouth of the pipe.
        FleetParts::cylinder(root, Vec3(x, y, -2.376), Vec3(x, y, -2.38), 0.039, trim);
    }

    VehicleGeometry::solid(root, Vec3(0, 0.83, 2.208), Vec3(0.69, 0.205, 0.055), trim, 0.032);
    FleetParts::panel(root, Vec3(0, 0.83, 2.24), Vec2(0.66, 0.17), "grille");
    VehicleGeometry::solid(root, Vec3(0, 0.425, 2.235), Vec3(0.98, 0.16, 0.045), trim, 0.025);
    VehicleGeometry::solid(root, Vec3(0, 0.59, 2.305), Vec3(0.46, 0.115, 0.02), trim, 0.014);
    VehicleGeometry::solid(root, Vec3(0, 0.59, 2.315), Vec3(0.43, 0.095, 0.022), plate(), 0.012);
    VehicleGeometry::solid(root, Vec3(0, 0.255, 2.245), Vec3(1.58, 0.045, 0.16), trim, 0.025);
    VehicleGeometry::solid(root, Vec3(0, 0.34, -2.235), Vec3(1.36, 0.12, 0.055), trim, 0.025);
    VehicleGeometry::solid(root, Vec3(0, 0.59, -2.258), Vec3(0.45, 0.13, 0.025), trim, 0.018);
    VehicleGeometry::solid(root, Vec3(0, 0.59, -2.275), Vec3(0.38, 0.075, 0.012), plate(), 0.008);
    VehicleGeometry::bar(root, Vec3(-0.57, 0.705, -2.304), Vec3(0.57, 0.705, -2.304), 0.007, trim);
    CoachworkDetails::touring_spoiler(root, paint, trim);
    VehicleGeometry::solid(root, Vec3(0, 0.235, 0), Vec3(1.43, 0.1, 4.1), trim, 0.035);
    // Runs before the wheels are added, so they stay out of this merge and keep their own nodes.
    VehicleGeometry::merge_solids(root);

    for (double side : {-1.0, 1.0}) {
        for (bool front : {true, false}) {
            const Vec3 hub(side * 0.85, 0.365, front ? 1.42 : -1.4);
            const std::string name = std::string("wheel-") + (front ? "front" : "back") + "-" + (side > 0 ? "left" : "right");
            // The radius equals the hub's height, so the tyre just touches y = 0; the liner at
            // 0.397 leaves 0.032 around it.
            FleetParts::wheel(root, hub, name, 0.365, 0.265, Color::html("aab9c3"), 0);
            CoachworkDetails::wheel_liner(root, side, hub, 0.397, 0.53, 0.96);
        }
    }
    root->set_meta("headlight_height", SportsSedanModel::HEADLIGHT_HEIGHT);
    // Measured once everything is in place, so the bounds take in the bumpers, exhausts and
    // spoiler.
    root->set_meta("model_length", Kit::_bounds(root, Transform3D()).size.z);
}

std::unique_ptr<Node3D> SportsSedanModel::build(const std::string&) {
    std::unique_ptr<Node>& packed = ModelTemplates::packed("SportsSedan");
    // The template is a duplicate of a Node3D root, which is what makes the static cast valid.
    if (packed) return std::unique_ptr<Node3D>(static_cast<Node3D*>(packed->duplicate().release()));
    auto root = std::make_unique<Node3D>("SportsSedan");
    SportsCoachwork::populate(root.get());
    ModelTemplates::compact(root.get());
    VehicleGeometry::set_owner(root.get(), root.get());
    // The template is a separate copy, so moving or renaming nodes of the first car does not reach
    // later ones. Compacting comes before it, so that copies start from the compacted tree.
    packed = root->duplicate();
    if (!packed) log_error("Sport-Limousine konnte nicht gepackt werden");
    assert(packed && "Sport-Limousine konnte nicht gepackt werden");
    return root;
}
