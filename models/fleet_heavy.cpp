/*
 * Assembles the tractor and the monster truck from bevelled solids, a FleetCabin, lamps and
 * wheels, all placed by fixed coordinates under the given root. Each method adds its solids and
 * lamps first, merges the solids, then adds the wheels and finally joins the lamps' glowing parts.
 * Many coordinates depend on one another across calls, such as a fender and its wheel or a window
 * and the cabin profile, so they have to be changed together.
 */
#include "models/fleet_heavy.h"

#include "models/fleet_cabin.h"
#include "models/fleet_lamp.h"
#include "models/model_shapes.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <cmath>

namespace {

using MatPtr = std::shared_ptr<Material>;


}  // namespace

// Here track is the distance from the centre line to one wheel, not between the two. The pivot
// sits at height radius, so the tyre's lowest point is at y = 0. Left is +X, which is why s = 1
// gets the name ending in "left".
void FleetHeavy::_wheels(Node3D* root, bool front, double radius, double width, double track, double z, const Color& color) {
    for (double s : {-1.0, 1.0}) {
        const std::string name = std::string("wheel-") + (front ? "front" : "back") + "-" + (s > 0 ? "left" : "right");
        Node3D* w = FleetParts::wheel(root, Vec3(s * track, radius, z), name, radius, width, color, 1);
        w->set_meta("wheel_radius", radius);
    }
}

void FleetHeavy::tractor(Node3D* root) {
    if (!root) return;
    root->set_meta("headlight_height", 0.96);
    auto paint = FleetParts::paint("477044", "e3cf91", 3, 1.05, 3.5);
    auto fender_paint = FleetParts::paint("477044", "e3cf91");
    auto trim = FleetParts::trim();
    auto metal = model_shapes::standard("aab8bc", 0.45);
    auto chassis = model_shapes::standard("30373a", 0.65);
    auto solid = [&](const Vec3& c, const Vec3& s, MatPtr m, double b) { return VehicleGeometry::solid(root, c, s, m, b); };

    solid({0, 0.49, -0.05}, {0.74, 0.4, 2.73}, chassis, 0.1);
    solid({0, 0.9, 0.81}, {0.91, 0.63, 1.49}, paint, 0.14);
    solid({0, 0.91, 1.554}, {0.59, 0.45, 0.04}, trim, 0.03);
    for (double x : {-0.19, -0.095, 0.0, 0.095, 0.19}) solid({x, 0.88, 1.58}, {0.023, 0.31, 0.018}, metal, 0.006);
    solid({0, 0.49, 1.64}, {1.02, 0.19, 0.23}, chassis, 0.04);
    solid({0, 1.14, -0.66}, {1.06, 0.16, 1.17}, paint, 0.05);
    FleetCabin cab(root, {{-1.3, 1.2}, {-1.28, 2.06}, {-1.13, 2.14}, {-0.21, 2.14}, {-0.07, 2.07}, {0.07, 1.2}}, 1.2, 0.54,
                   0.07, paint, trim, false);
    cab.glass->set_shader_parameter("reflection_height", 1.7);
    cab.glass->set_shader_parameter("reflection_detail", 0.8);
    cab.windscreen(true, 1.31, 2.015, 0.46, 0.42);
    cab.windscreen(false, 1.33, 2.015, 0.46, 0.42);
    cab.wipers(1.31, 2.015, 0.46, 0.42);
    // This slab reaches from 2.075 to 2.215 and so hides the crown, which peaks at 2.14 + 0.022 =
    // 2.162. The windscreens and side windows end below its lower face.
    solid({0, 2.145, -0.64}, {1.16, 0.14, 1.29}, paint, 0.06);
    FleetParts::cylinder(root, {0.36, 1.13, 0.44}, {0.36, 1.83, 0.44}, 0.055, chassis);
    solid({0, 0.55, -1.51}, {0.35, 0.18, 0.3}, chassis, 0.03);
    // The steered fenders are symmetric about their wheel: the right one shows the left one's mesh.
    MeshInstance3D* steered_fender = nullptr;
    for (double s : {-1.0, 1.0}) {
        cab.side_window(s, {{0.015, 1.33}, {-1.2, 1.33}, {-1.2, 2.005}, {-0.16, 2.005}});
        // The centre (0.81, 0.65, -0.84) and the radius 0.65 are those of the rear _wheels call
        // further down; only the width is larger, 0.51 over a 0.47 tyre.
        FleetParts::cycle_fender(root, s, {s * 0.81, 0.65, -0.84}, 0.65, 0.51, fender_paint, Vec2(25, 149));
        Node3D* pivot = root->create_child<Node3D>("VordererKotfluegel");
        // The pivot stands exactly at the front wheel's centre and the fender is built around its
        // origin, so turning the pivot steers the fender about the wheel. Moving the front axle
        // means changing both this position and the _wheels call.
        pivot->set_position({s * 0.65, 0.42, 1.05});
        pivot->set_meta("vehicle_steer_fender", true);
        MeshInstance3D* steered = FleetParts::cycle_fender(pivot, s, Vec3(0.0), 0.42, 0.32, fender_paint, Vec2(37, 145));
        // The loop starts with s = -1, so the fender built in that pass supplies the mesh and the
        // second one takes it over. The null checks cover a fender that was not made.
        if (!steered_fender)
            steered_fender = steered;
        else if (steered)
            steered->set_mesh(steered_fender->get_mesh());
        for (double y : {0.54, 0.78}) solid({s * 0.6, y, -0.18}, {0.27, 0.055, 0.3}, chassis, 0.018);
        FleetLamp::build(root, {s * 0.385, 0.96, 1.61}, {0.19, 0.19}, 0.105, false, true);
        solid({s * 0.82, 1.095, -1.417}, {0.23, 0.115, 0.1}, trim, 0.018);
        // A rear lamp is turned by half a turn, so its casing runs forwards from z = -1.496 to
        // -1.441. The bracket's back face is at -1.467, which leaves the casing set 0.026 into it.
        FleetLamp::build(root, {s * 0.82, 1.095, -1.496}, {0.18, 0.09}, 0.055, true);
        // The bonnet's flank is at 0.91 / 2 = 0.455, so each slat is sunk 0.005 into it and stands
        // 0.013 proud.
        for (int k = 0; k < 3; ++k) solid({s * 0.459, 0.84 + 0.081 * k, 0.95}, {0.018, 0.027, 0.32}, trim, 0.009);
    }
    // All solids placed directly under the root have to exist by now. The wheels are added
    // afterwards and so take no part in this merge, which leaves their named pivots separate.
    VehicleGeometry::merge_solids(root);
    // The fixed fenders share one material: one mesh.
    VehicleGeometry::merge_solids(root->get_node_or_null("Fenders"));
    const Color rim = Color::html("ded1a8");
    _wheels(root, true, 0.42, 0.32, 0.65, 1.05, rim);
    _wheels(root, false, 0.65, 0.47, 0.81, -0.84, rim);
    FleetParts::share_wheel_sizes(root);
    FleetLamp::join_glow(root);
}

void FleetHeavy::monstertruck(Node3D* root) {
    if (!root) return;
    root->set_meta("headlight_height", 1.55);
    auto paint = FleetParts::paint("164775", "f49b37", 14, 1.57, 4.4);
    auto trim = FleetParts::trim();
    auto steel = model_shapes::standard("a7b9c5", 0.47);
    auto shock = model_shapes::standard("e8a255", 0.38);
    auto solid = [&](const Vec3& c, const Vec3& s, MatPtr m, double b) { return VehicleGeometry::solid(root, c, s, m, b); };

    solid({0, 0.9, 0}, {1.15, 0.34, 3.45}, trim, 0.1);
    solid({0, 1.58, 0.02}, {1.78, 0.61, 4.06}, paint, 0.19);
    solid({0, 1.49, -1.4}, {1.51, 0.1, 1.13}, trim, 0.03);
    // The body's top is at 1.58 + 0.305 = 1.885, so a cabin base of 1.86 sinks the skin's foot
    // 0.025 into it and leaves no gap at the joint.
    FleetCabin cab(root, {{-0.85, 1.86}, {-0.83, 2.43}, {-0.7, 2.52}, {0.35, 2.52}, {0.47, 2.46}, {1.03, 1.86}}, 1.86, 0.81,
                   0.18, paint, trim, true);
    cab.glass->set_shader_parameter("reflection_height", 2.23);
    cab.glass->set_shader_parameter("reflection_detail", 0.88);
    cab.windscreen(true, 1.94, 2.405, 0.7, 0.62);
    // The rear slope of the profile breaks at 2.43 and the front one at 2.46, so the rear window
    // ends lower than the windscreen.
    cab.windscreen(false, 1.94, 2.38, 0.7, 0.62);
    cab.wipers(1.94, 2.405, 0.7, 0.62);
    solid({0, 1.61, 2.04}, {1.55, 0.29, 0.085}, trim, 0.042);
    solid({0, 1.61, 2.091}, {0.8, 0.24, 0.026}, steel, 0.012);
    FleetParts::panel(root, {0, 1.61, 2.107}, {0.73, 0.192}, "grille");
    solid({0, 1.61, 2.115}, {0.1, 0.069, 0.015}, shock, 0.006);
    FleetParts::cylinder(root, {-0.73, 1.28, 2.224}, {0.73, 1.28, 2.224}, 0.042, steel);
    // These are the z positions of the two _wheels calls below. The beam is 2.33 long, so its ends
    // at 1.165 stop just short of the wheel centres at 1.18.
    for (double z : {-1.29, 1.31}) {
        solid({0, 0.7, z}, {2.33, 0.15, 0.15}, steel, 0.044);
        for (double s : {-1.0, 1.0}) {
            const Vec3 L(s * 1.08, 0.72, z), U(s * 0.56, 1.37, z + 0.19);
            FleetParts::cylinder(root, L, U, 0.078, steel);
            // Starting 30% of the way up leaves the lower part of the thin steel rod visible and
            // covers the rest with the thicker body.
            FleetParts::cylinder(root, L + 0.3 * (U - L), U, 0.11, shock);
        }
    }
    for (double z : {-2.04, 2.065}) solid({0, 1.27, z}, {1.74, 0.2, 0.25}, trim, 0.06);
    for (double s : {-1.0, 1.0}) {
        cab.side_window(s, {{0.9, 1.95}, {-0.73, 1.95}, {-0.72, 2.42}, {0.45, 2.42}});
        solid({s * 0.881, 1.77, -0.45}, {0.055, 0.052, 0.21}, steel, 0.018);
        solid({s * 0.82, 1.92, -1.39}, {0.1, 0.16, 1.05}, paint, 0.04);
        // The flank is at 1.78 / 2 = 0.89; at 0.898 the number floats 0.008 in front of it and
        // does not coincide with the paint.
        FleetParts::decal(root, std::string(FleetParts::IMAGE_FOLDER) + "monstertruck_number.svg", {s * 0.898, 1.6, -0.22},
                          {0.45, 0.45}, s * PI / 2);
        FleetLamp::build(root, {s * 0.59, 1.61, 2.139}, {0.28, 0.191}, 0.115);
        FleetParts::ring(root, {s * 0.46, 1.155, 2.21}, {0, 0, 1}, 0.043, 0.067, shock);
        FleetLamp::build(root, {s * 0.67, 1.55, -2.062}, {0.24, 0.17}, 0.085, true);
        VehicleGeometry::bar(root, {s * 0.61, 2.455, -0.34}, {s * 0.61, 2.64, -0.32}, 0.045, trim);
    }
    VehicleGeometry::bar(root, {-0.68, 2.64, -0.32}, {0.68, 2.64, -0.32}, 0.057, trim);
    // The four lamps have one shape, so the first is built, reusing the headlights' materials, and
    // the other three are copies of it.
    for (double x : {-0.48, -0.16, 0.16, 0.48}) FleetLamp::build(root, {x, 2.69, -0.26}, {0.19, 0.19}, 0.115, false, true);
    VehicleGeometry::merge_solids(root);
    const Color rim = Color::html("e7a961");
    _wheels(root, true, 0.69, 0.57, 1.18, 1.31, rim);
    _wheels(root, false, 0.69, 0.57, 1.18, -1.29, rim);
    FleetLamp::join_glow(root);
}
