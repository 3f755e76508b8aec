// FleetModels: the racing cars, the delivery van and the fire engine.
#include "core/roster/vehicles.h"
#include "models/coachwork_details.h"
#include "models/fleet_cabin.h"
#include "models/fleet_models.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <cmath>

namespace {

// A flat part facing `normal`, upright as far as the normal allows.
Basis facing(const Vec3& normal) {
    // The normal must not point straight up or down, as the cross product would then be zero and
    // could not be normalized. For (1, 0.1, 0) the x axis becomes (0, 0, -1) and the y axis about
    // (-0.1, 0.995, 0): upright, but leaning back with the surface.
    Vec3 z = glm::normalize(normal);
    Vec3 x = glm::normalize(glm::cross(Vec3(0, 1, 0), z));
    return Basis(x, glm::cross(z, x), z);
}

}  // namespace

// Both racing cars share this geometry; the id changes only the colours, the wheel style and the
// number decals. The wheels follow after the merge, so they keep nodes of their own.
void FleetModels::_formula(Node3D* root, const std::string& id) {
    const bool green = id == "racecar_green";
    auto paint = green ? FleetParts::paint("20583a", "e6c932", 11) : FleetParts::paint("d92f2e", "f2efe1", 10);
    auto trim = FleetParts::trim();
    auto alloy = VehicleGeometry::material(Color::html("a5b5bf"), 0.55);
    auto accent = VehicleGeometry::material(Color::html(green ? "e6c932" : "e8bc33"), 0.6);
    auto visor = VehicleGeometry::material(Color::html("254d69"), 0.35);
    (void)alloy;

    // Each row is z, half width, bottom y and top y, running from tail to nose. The body is
    // widest, 0.4 to each side, at z -0.73 and tapers to 0.105 at the tip.
    static const double STATIONS[8][4] = {{-1.65, 0.23, 0.2, 0.53}, {-1.2, 0.37, 0.16, 0.64},  {-0.73, 0.4, 0.16, 0.78},
                                          {-0.24, 0.31, 0.15, 0.69}, {0.25, 0.23, 0.14, 0.53},  {0.72, 0.17, 0.13, 0.4},
                                          {1.24, 0.12, 0.12, 0.3},   {1.74, 0.105, 0.12, 0.235}};
    std::vector<std::vector<Vec3>> rings;
    for (const auto& st : STATIONS) {
        const double z = st[0], w = st[1], lo = st[2], hi = st[3];
        // Nine points from the lower right edge over the crown to the lower left. The insets are
        // fixed, so a station needs a half width above 0.06 and a height above 0.085 to keep the
        // points in order. The nose, 0.115 high, still has 0.03 of straight side.
        rings.push_back({{-w + 0.035, lo, z}, {-w, lo + 0.04, z}, {-w, hi - 0.045, z}, {-w + 0.06, hi, z}, {0, hi + 0.02, z},
                         {w - 0.06, hi, z}, {w, hi - 0.045, z}, {w, lo + 0.04, z}, {w - 0.035, lo, z}});
    }
    FleetParts::loft(root, rings, paint, true);
    VehicleGeometry::solid(root, Vec3(0, 0.145, -0.4), Vec3(1.32, 0.065, 2.35), trim, 0.02);

    for (double s : {-1.0, 1.0}) {
        VehicleGeometry::solid(root, Vec3(s * 0.42, 0.385, -0.56), Vec3(0.34, 0.3, 1.12), paint, 0.1);
        VehicleGeometry::solid(root, Vec3(s * 0.595, 0.43, -0.24), Vec3(0.012, 0.14, 0.3), trim, 0.004);
        // End plates of the front and rear wings. They are centred near the wing tips, so the
        // wings built below end inside them: the front wing reaches x 0.815 and its plate spans
        // 0.7775 to 0.8225.
        VehicleGeometry::solid(root, Vec3(s * 0.8, 0.265, 1.61), Vec3(0.045, 0.24, 0.28), paint, 0.015);
        VehicleGeometry::solid(root, Vec3(s * 0.81, 0.85, -1.57), Vec3(0.045, 0.31, 0.31), paint, 0.015);
        VehicleGeometry::bar(root, Vec3(s * 0.44, 0.39, -1.56), Vec3(s * 0.44, 0.8, -1.56), 0.05, trim);
        VehicleGeometry::bar(root, Vec3(s * 0.24, 0.67, -0.04), Vec3(s * 0.36, 0.76, 0.015), 0.035, trim);
        VehicleGeometry::solid(root, Vec3(s * 0.38, 0.76, 0.015), Vec3(0.12, 0.07, 0.105), paint, 0.025);
        // Two rods per wheel start 0.16 before and behind the axle and meet at hub height. Their
        // outer end, x 0.665, is the inner face of the front tyre (0.81 - 0.29 / 2); the wider
        // rear tyre swallows the last 0.025. The z values must follow the axles of the wheels
        // below.
        for (double az : {1.055, -1.07})
            for (double dz : {-0.16, 0.16})
                FleetParts::cylinder(root, Vec3(s * 0.19, 0.22, az + dz), Vec3(s * 0.665, 0.34, az), 0.021, trim);
        FleetParts::lamp(root, Vec3(s * 0.55, 0.245, 1.758), Vec2(0.15, 0.04));
        FleetParts::lamp(root, Vec3(s * 0.18, 0.32, -1.757), Vec2(0.11, 0.055), true);
        // The side box ends at x 0.42 + 0.17 = 0.59, so the decal floats 0.008 off the paint and
        // does not flicker against it. The yaw turns it to face outwards on either side.
        if (green)
            FleetParts::decal(root, std::string(FleetParts::IMAGE_FOLDER) + "race7.svg", Vec3(s * 0.598, 0.43, -0.66),
                              Vec2(0.27, 0.27), s * PI / 2);
    }
    VehicleGeometry::solid(root, Vec3(0, 0.175, 1.63), Vec3(1.63, 0.07, 0.3), paint, 0.025);
    VehicleGeometry::solid(root, Vec3(0, 0.214, 1.63), Vec3(1.57, 0.018, 0.07), accent, 0.006);
    VehicleGeometry::solid(root, Vec3(0, 0.83, -1.57), Vec3(1.66, 0.075, 0.3), paint, 0.025);
    VehicleGeometry::solid(root, Vec3(0, 0.867, -1.57), Vec3(1.61, 0.02, 0.06), accent, 0.006);

    FleetParts::ellipsoid(root, Vec3(0, 0.68, -0.19), Vec3(0.235, 0.045, 0.32), trim);
    FleetParts::ellipsoid(root, Vec3(0, 0.84, -0.18), Vec3(0.17, 0.19, 0.17), paint);
    FleetParts::ellipsoid(root, Vec3(0, 0.856, -0.012), Vec3(0.145, 0.064, 0.026), visor);
    MeshInstance3D* hoop = FleetParts::ring(root, Vec3(0, 0.85, -0.51), Vec3(0, 0, 1), 0.155, 0.188, trim);
    hoop->set_scale(Vec3(1.0, 1.35, 0.75));
    // Placed at the steering wheel's height and depth, just beyond its outer radius of 0.125.
    for (double s : {-1.0, 1.0}) FleetParts::ellipsoid(root, Vec3(s * 0.13, 0.706, 0.08), Vec3(0.055, 0.045, 0.06), paint);
    FleetParts::ring(root, Vec3(0, 0.7, 0.08), Vec3(0, 0.4, -1), 0.105, 0.125, trim);

    root->set_meta("headlight_height", 0.245);
    VehicleGeometry::merge_solids(root);

    const Color rim = Color::html(green ? "d79f32" : "bac7cf");
    for (double s : {-1.0, 1.0}) {
        // Hub height equals the radius, so the tyres touch the ground at y 0. Front and rear
        // differ in width only, 0.29 against 0.34.
        FleetParts::wheel(root, Vec3(s * 0.81, 0.34, 1.055), _wheel_name(true, s, true), 0.34, 0.29, rim, green ? 2 : 0);
        FleetParts::wheel(root, Vec3(s * 0.81, 0.34, -1.07), _wheel_name(false, s, true), 0.34, 0.34, rim, green ? 2 : 0);
    }
}

// The shell gives the lower body and the cab object the upper one, and the trim is then laid onto
// both. Everything up to merge_solids is static; wheels and their liners come after it.
void FleetModels::_delivery(Node3D* root) {
    auto paint = FleetParts::paint("292e37", "f1d932", 4);
    auto trim = FleetParts::trim();
    auto alloy = VehicleGeometry::material(Color::html("a6b5bd"), 0.58);
    const std::string slogan = std::string(FleetParts::IMAGE_FOLDER) + "kordal_white_slogan.svg";

    CoachworkDetails::shell(root, "delivery", paint);
    // The outline is a side view of (z, y) points, from the lower rear edge up, along the roof and
    // down the sloping windscreen.
    FleetCabin cab(root, {{-2.5, 1.108}, {-2.5, 1.91}, {-2.38, 2.0}, {-2.2, 2.02}, {0.98, 2.02}, {1.18, 1.98}, {1.9, 1.148}},
                   1.108, 0.9, 0.1, paint, trim, false);
    cab.glass->set_shader_parameter("reflection_height", 1.74);
    // The wipers take the same heights and half widths as the windscreen, so a change to one call
    // belongs in the other.
    cab.windscreen(true, 1.27, 1.91, 0.79, 0.73);
    cab.wipers(1.27, 1.91, 0.79, 0.73);
    // Gives the x of a point `out` beyond the cab wall at height y, mirrored by s. The wall leans,
    // so the two ends of an upright bar need separate calls to stay on it.
    auto on_cab = [&](double s, double y, double out) { return s * (cab.x(y) + out); };

    for (double s : {-1.0, 1.0}) {
        // The front edge follows the windscreen's slope: at y 1.91 the outline is at z 1.24 and
        // the window stops at 1.11.
        cab.side_window(s, {{1.77, 1.255}, {0.32, 1.255}, {0.32, 1.91}, {1.11, 1.91}});
        VehicleGeometry::bar(root, Vec3(on_cab(s, 1.27, 0.015), 1.27, 1.4), Vec3(on_cab(s, 1.88, 0.015), 1.88, 1.08), 0.017,
                             trim);
        for (double z : {0.22, -1.84})
            VehicleGeometry::bar(root, Vec3(on_cab(s, 1.14, 0.005), 1.14, z), Vec3(on_cab(s, 1.93, 0.005), 1.93, z), 0.009, trim);
        VehicleGeometry::bar(root, Vec3(s * 0.989, 0.57, 0.22), Vec3(s * 0.989, 1.1, 0.22), 0.009, trim);
        // Runs from z -1.05 to 0.925, which keeps it between the tyres, whose near edges are at
        // -1.15 and 1.10.
        VehicleGeometry::solid(root, Vec3(s * 0.992, 0.66, -0.0625), Vec3(0.025, 0.055, 1.975), trim, 0.01);
        for (double z : {0.58, 0.07})
            VehicleGeometry::solid(root, Vec3(on_cab(s, 1.18, 0.02), 1.18, z), Vec3(0.045, 0.045, 0.18), trim, 0.012);
        VehicleGeometry::bar(root, Vec3(s * 0.88, 1.42, 1.61), Vec3(s * 1.1, 1.4, 1.61), 0.04, trim);
        VehicleGeometry::solid(root, Vec3(s * 1.13, 1.43, 1.62), Vec3(0.16, 0.25, 0.16), trim, 0.03);
        // The mirror glass looks backwards: the housing ends at z 1.54 and the glass starts 0.001
        // behind it.
        VehicleGeometry::solid(root, Vec3(s * 1.13, 1.43, 1.535), Vec3(0.11, 0.18, 0.008), alloy, 0.002);
        FleetParts::lamp(root, Vec3(s * 0.655, 0.88, 2.347), Vec2(0.43, 0.205), false, false, "van_head_refined");
        FleetParts::lamp(root, Vec3(s * 0.81, 0.95, -2.448), Vec2(0.17, 0.4), true, false, "van_tail_refined");
        // The height is derived from the width through the picture's 1920 to 547.06 ratio, so the
        // lettering is not stretched: 1.82 wide gives about 0.519 high.
        MeshInstance3D* side_slogan = FleetParts::decal(root, slogan, Vec3(on_cab(s, 1.68, 0.015), 1.68, -0.99),
                                                        Vec2(1.82, 1.82 * 547.06 / 1920.0), 0.0);
        // Replaces the yaw of 0 given above, because a yaw alone cannot tilt the slogan to match
        // the wall, which faces slightly upwards.
        if (side_slogan) side_slogan->set_basis(facing(Vec3(s, 0.1, 0)));
        VehicleGeometry::bar(root, Vec3(on_cab(s, 1.95, 0.01), 1.95, 0.17), Vec3(on_cab(s, 1.95, 0.01), 1.95, -2.18), 0.016,
                             trim);
    }
    VehicleGeometry::solid(root, Vec3(0, 0.875, 2.322), Vec3(0.77, 0.19, 0.04), trim, 0.012);
    FleetParts::panel(root, Vec3(0, 0.875, 2.345), Vec2(0.7, 0.15), "grille");
    VehicleGeometry::solid(root, Vec3(0, 0.48, 2.35), Vec3(0.63, 0.1, 0.025), trim, 0.008);
    for (double end : {2.4 + 0.025, -2.5 - 0.025}) {
        // Points away from the vehicle at either end. The bumper is 0.075 deep on each side of its
        // centre, so 0.085 puts the plate, itself 0.015 thick, just outside its face.
        const double out = end > 0 ? 0.085 : -0.085;
        VehicleGeometry::solid(root, Vec3(0, 0.47, end), Vec3(1.91, 0.235, 0.15), trim, 0.05);
        VehicleGeometry::solid(root, Vec3(0, 0.51, end + out), Vec3(0.39, 0.09, 0.015),
                               VehicleGeometry::material(Color::html("d3dedc")), 0.005);
    }
    FleetParts::decal(root, slogan, Vec3(0, 1.72, -2.51), Vec2(1.22, 1.22 * 547.06 / 1920.0), PI);
    VehicleGeometry::solid(root, Vec3(0, 1.96, -2.51), Vec3(0.31, 0.028, 0.015),
                           VehicleGeometry::material(Color::html("b94c54")), 0.005);
    VehicleGeometry::bar(root, Vec3(0, 0.64, -2.505), Vec3(0, 1.91, -2.505), 0.009, trim);
    for (double x : {-0.12, 0.12}) VehicleGeometry::solid(root, Vec3(x, 1.22, -2.51), Vec3(0.12, 0.045, 0.025), trim, 0.008);
    VehicleGeometry::solid(root, Vec3(0, 0.27, -0.05), Vec3(1.5, 0.14, 4.3), trim, 0.03);
    // The y of the headlamps above; keep the two equal.
    root->set_meta("headlight_height", 0.88);
    VehicleGeometry::merge_solids(root);

    for (double s : {-1.0, 1.0}) {
        for (bool front : {true, false}) {
            // Wheel and liner share this hub, so moving an axle here moves both.
            Vec3 hub(s * 0.88, 0.38, front ? 1.48 : -1.53);
            FleetParts::wheel(root, hub, _wheel_name(front, s, false), 0.38, 0.26, Color::html("b8bfc0"), 4);
            CoachworkDetails::wheel_liner(root, s, hub, 0.412, 0.54, 0.98);
        }
    }
}

// Works like the van, but the cab covers only the front, z 0.94 to 2.84; behind it the shell
// carries the shutters, ladders and water cannon.
void FleetModels::_firetruck(Node3D* root) {
    auto paint = FleetParts::paint("d9322c", "f1d932", 5);
    auto trim = FleetParts::trim();
    auto alloy = VehicleGeometry::material(Color::html("a6b5bd"), 0.58);
    auto blue = VehicleGeometry::material(Color::html("246adc"), 0.4);

    CoachworkDetails::shell(root, "firetruck", paint);
    FleetCabin cab(root, {{0.94, 1.19}, {0.94, 2.24}, {1.2, 2.31}, {2.49, 2.31}, {2.69, 2.24}, {2.84, 1.19}}, 1.175, 0.99,
                   0.13, paint, trim, false);
    cab.glass->set_shader_parameter("reflection_height", 1.98);
    cab.windscreen(true, 1.49, 2.13, 0.905, 0.835);
    cab.wipers(1.49, 2.13, 0.905, 0.835);
    auto on_cab = [&](double s, double y, double out) { return s * (cab.x(y) + out); };

    for (double s : {-1.0, 1.0}) {
        // Both front corners stay about 0.136 behind the sloping windscreen, whose outline is at z
        // 2.797 for y 1.49 and 2.706 for y 2.13.
        cab.side_window(s, {{2.66, 1.49}, {1.2, 1.49}, {1.2, 2.13}, {2.57, 2.13}});
        // The same axle positions as the wheels at the end of the recipe; change them together.
        for (double axle : {1.78, -1.76}) FleetParts::arch(root, s, axle, 1.055, 0.48, alloy, 0.3, 0.08);
        VehicleGeometry::solid(root, Vec3(on_cab(s, 1.33, 0.02), 1.33, 1.37), Vec3(0.04, 0.05, 0.2), trim, 0.012);
        VehicleGeometry::bar(root, Vec3(on_cab(s, 1.2, 0.005), 1.2, 1.12), Vec3(on_cab(s, 2.16, 0.005), 2.16, 1.12), 0.01, trim);
        VehicleGeometry::solid(root, Vec3(s * 1.095, 0.6, 1.07), Vec3(0.2, 0.075, 0.36), alloy, 0.015);
        VehicleGeometry::solid(root, Vec3(s * 1.095, 0.81, 1.07), Vec3(0.16, 0.065, 0.31), alloy, 0.015);
        VehicleGeometry::bar(root, Vec3(s * 1.035, 1.79, 2.6), Vec3(s * 1.255, 1.77, 2.6), 0.04, trim);
        VehicleGeometry::solid(root, Vec3(s * 1.255, 1.74, 2.62), Vec3(0.16, 0.32, 0.18), trim, 0.03);
        VehicleGeometry::solid(root, Vec3(s * 1.255, 1.74, 2.525), Vec3(0.11, 0.24, 0.008), alloy, 0.002);
        FleetParts::lamp(root, Vec3(s * 0.7, 0.91, 2.787), Vec2(0.39, 0.19), false, false, "truck_head_refined");
        FleetParts::lamp(root, Vec3(s * 0.86, 0.79, -2.748), Vec2(0.2, 0.31), true, false, "truck_tail_refined");
        // Centres are 1.11 apart and each shutter is 0.99 wide, leaving gaps of 0.12. The foremost
        // ends at z 0.775, clear of the cab's rear wall at 0.94.
        for (double z : {0.28, -0.83, -1.94}) FleetParts::panel(root, Vec3(s * 1.061, 1.73, z), Vec2(0.99, 1.08), "shutter", s * PI / 2);
        for (double z : {-2.17, 0.36, 2.42}) VehicleGeometry::solid(root, Vec3(s * 0.79, 2.39, z), Vec3(0.3, 0.13, 0.22), blue, 0.04);
    }
    root->set_meta("headlight_height", 0.91);
    VehicleGeometry::solid(root, Vec3(0, 0.9, 2.762), Vec3(0.78, 0.23, 0.04), trim, 0.012);
    FleetParts::panel(root, Vec3(0, 0.9, 2.785), Vec2(0.71, 0.18), "grille");
    VehicleGeometry::solid(root, Vec3(0, 0.49, 2.875), Vec3(2.0467, 0.23, 0.16), alloy, 0.05);
    VehicleGeometry::solid(root, Vec3(0, 0.49, -2.835), Vec3(2.0467, 0.18, 0.12), alloy, 0.04);
    // The bumper faces lie at z 2.955 and -2.895. Each plate is sunk 0.002 into its face, so no
    // gap shows behind it.
    for (double z : {2.962, -2.902})
        VehicleGeometry::solid(root, Vec3(0, 0.56, z), Vec3(0.4, 0.085, 0.018), VehicleGeometry::material(Color::html("d3dedc")),
                               0.005);
    // The name is set only if the sign is a mesh with an override material; otherwise the step is
    // skipped.
    if (auto* word = dynamic_cast<MeshInstance3D*>(FleetParts::sign_text(root, "FEUERWEHR", Vec3(0, 1.28, 2.868), 0.18, 0.0)))
        if (auto m = word->get_material_override()) m->set_name("ServiceWordmark");
    FleetParts::panel(root, Vec3(0, 1.73, -2.817), Vec2(1.1, 1.13), "shutter", PI);
    // Two ladders lie on the roof. Each has 13 rungs, since the loop includes 12, from z -2.33 to
    // 0.13, within rails that run from -2.41 to 0.25. The rungs are 0.35 wide and end inside the
    // rails, whose outer faces are 0.365 apart.
    for (double x : {-0.65, 0.65}) {
        for (double r : {-0.16, 0.16}) VehicleGeometry::solid(root, Vec3(x + r, 2.43, -1.08), Vec3(0.045, 0.08, 2.66), alloy, 0.01);
        for (int i = 0; i <= 12; ++i)
            VehicleGeometry::solid(root, Vec3(x, 2.43, -2.33 + 0.205 * i), Vec3(0.35, 0.045, 0.045), alloy, 0.01);
    }
    FleetParts::cylinder(root, Vec3(0, 2.32, 0.66), Vec3(0, 2.59, 0.66), 0.11, paint);
    FleetParts::cylinder(root, Vec3(0, 2.59, 0.66), Vec3(0, 2.65, 2.03), 0.085, paint);
    FleetParts::ring(root, Vec3(0, 2.65, 2.04), Vec3(0, 0, 1), 0.055, 0.087, alloy);
    // An empty node that marks a point 0.05 ahead of the barrel's end. It does not follow the
    // barrel by itself, so move it along with the barrel and its ring.
    root->create_child<Node3D>("water_nozzle")->set_position(Vec3(0, 2.65, 2.08));
    VehicleGeometry::solid(root, Vec3(0, 0.43, 0.02), Vec3(1.55, 0.2, 5.19), trim, 0.04);
    // The wheels must stay below this line to remain separate nodes.
    VehicleGeometry::merge_solids(root);

    for (double s : {-1.0, 1.0})
        for (bool front : {true, false})
            FleetParts::wheel(root, Vec3(s * 0.975, 0.48, front ? 1.78 : -1.76), _wheel_name(front, s, false), 0.48, 0.3,
                              Color::html("abb7bf"), 4);
}
