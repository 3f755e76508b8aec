/*
 * Assembles a car under a given root from a loaded shell, a cabin drawn over a side profile, and
 * many small solids, lofts, lamps and decals at fixed coordinates. The front lies towards +z, and
 * paired parts are placed by a factor s of -1 or 1 on x. populate drives everything: it creates
 * the shared materials, adds the shell and cabin, then the body details, joins solids and lamps,
 * and adds the wheels last. A shell that cannot be loaded does not stop the rest.
 */
#include "models/muscle_gt_model.h"

#include "engine/core/log.h"
#include "engine/render/gltf_scene_loader.h"
#include "engine/render/shader_material.h"
#include "models/fleet_cabin.h"
#include "models/coachwork_details.h"
#include "toolkit/asset_images.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <cmath>
#include <functional>

namespace {

using MatPtr = std::shared_ptr<Material>;

// Eases from 0 at e0 to 1 at e1 and stays flat outside; e0 and e1 must differ because their
// distance is the divisor. With 0.78 and 0.93, an x of 0.855 gives t = 0.5 and the result 0.5.
double smooth_d(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

Vec2 bezier(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, double t) {
    const double u = 1.0 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

void flip_lens(MeshInstance3D* lamp, bool on) {
    if (!lamp || !on) return;
    // The lamp's material is shared with its unflipped twin: the flipped one gets its own copy.
    if (auto m = std::dynamic_pointer_cast<ShaderMaterial>(lamp->get_material_override())) {
        // Shader and parameters are copied before flip_lens is set, so the two lamps differ in
        // that one parameter. A lamp whose override is not a ShaderMaterial stays unchanged.
        auto flipped = ShaderMaterial::create(m->get_shader());
        for (const auto& [name, value] : m->get_shader_parameters()) flipped->set_shader_parameter(name, value);
        flipped->set_shader_parameter("flip_lens", true);
        lamp->set_material_override(flipped);
    }
}

// The triangle and the bar take their inner x from cab.x at their own heights, so they follow a
// change of the cabin's profile or width. The housing and pane are fixed around x = 1.025, so the
// bar's outer end at 0.97 must still reach them.
void mirror(Node3D* root, const FleetCabin& cab, double s, MatPtr paint, MatPtr trim, MatPtr glass) {
    VehicleGeometry::polygon(root,
                             {Vec3(s * (cab.x(1.015) + 0.008), 1.015, 0.64), Vec3(s * (cab.x(1.145) + 0.008), 1.145, 0.52),
                              Vec3(s * (cab.x(1.015) + 0.008), 1.015, 0.46)},
                             trim, Vec3(s, 0.34, 0));
    VehicleGeometry::bar(root, Vec3(s * cab.x(1.08), 1.08, 0.535), Vec3(0.97 * s, 1.095, 0.535), 0.045, trim);
    // A station holds z, half width and half height, which scale the unit outline OCT. At the
    // third station the corner (0.75, -1) lands at x = 1.025 + 0.09 = 1.115 and y = 1.105 - 0.057
    // = 1.048, with z = 0.565.
    static const Vec3 STATIONS[5] = {{0.405, 0.116, 0.057}, {0.427, 0.128, 0.064}, {0.565, 0.12, 0.057},
                                     {0.635, 0.078, 0.041}, {0.66, 0.045, 0.022}};
    static const Vec2 OCT[8] = {{-0.75, -1}, {0.75, -1}, {1, -0.65}, {1, 0.55}, {0.7, 1}, {-0.65, 1}, {-1, 0.55}, {-1, -0.55}};
    std::vector<std::vector<Vec3>> rings;
    for (const Vec3& st : STATIONS) {
        std::vector<Vec3> ring;
        for (const Vec2& p : OCT) ring.emplace_back(s * (1.025 + p.x * st.y), 1.105 + p.y * st.z, st.x);
        // Mirroring x by s also reverses the turn of the ring; reversing the points on one side
        // gives both housings the same turn before lofting.
        if (s > 0) std::reverse(ring.begin(), ring.end());
        rings.push_back(ring);
    }
    FleetParts::loft(root, rings, paint, true);
    VehicleGeometry::solid(root, Vec3(1.025 * s, 1.105, 0.4), Vec3(0.221, 0.106, 0.018), trim, 0.025);
    std::vector<Vec3> pane;
    // The corners are symmetric about the centre, so only the centre's x needs the factor s.
    for (const Vec2& c : {Vec2(-0.098, -0.038), Vec2(0.098, -0.038), Vec2(0.098, 0.038), Vec2(-0.098, 0.038)})
        pane.emplace_back(1.025 * s + c.x, 1.105 + c.y, 0.389);
    VehicleGeometry::polygon(root, VehicleGeometry::rounded_points(pane, 0.016), glass, Vec3(0, 0, -1));
}

void spoiler(Node3D* root, MatPtr paint, MatPtr trim) {
    for (double s : {-1.0, 1.0}) {
        VehicleGeometry::solid(root, Vec3(s * 0.57, 0.974, -1.99), Vec3(0.15, 0.045, 0.25), paint, 0.022);
        VehicleGeometry::solid(root, Vec3(s * 0.57, 1.035, -2.0), Vec3(0.062, 0.13, 0.135), trim, 0.018)
            ->set_rotation(Vec3(-14.0 * PI / 180.0, 0, 0));
    }
    // Both outlines hold (height, z), so p.x below is a height and p.y a z value.
    static const Vec2 WING[8] = {{1.15, -1.84},  {1.18, -1.87},  {1.199, -1.98}, {1.214, -2.12},
                                 {1.224, -2.19}, {1.21, -2.211}, {1.18, -2.19},  {1.157, -1.98}};
    static const Vec2 UNDER[4] = {{1.146, -1.88}, {1.153, -1.88}, {1.178, -2.18}, {1.169, -2.18}};
    std::vector<std::vector<Vec3>> wing, under;
    // 65 cross sections run from x = -0.93 to 0.93, with i = 32 exactly in the middle.
    for (int i = 0; i <= 64; ++i) {
        const double x = -0.93 + 1.86 * i / 64.0;
        // tip stays 0 up to 0.78 from the middle and reaches 1 at the ends, so only the outer
        // parts taper. sweep grows with the square of the distance and shifts the ends forward by
        // 0.025.
        const double tip = smooth_d(0.78, 0.93, std::abs(x)), sweep = 0.025 * std::pow(std::abs(x) / 0.93, 2.0);
        // The depth shrinks towards z = -2.02 by up to 26 percent. At the very end -2.19 becomes
        // -2.02 - 0.17 * 0.74 + 0.025 = -2.1208.
        auto z_of = [&](double z0) { return -2.02 + (z0 + 2.02) * (1.0 - 0.26 * tip) + sweep; };
        std::vector<Vec3> a, b;
        // Heights close in on 1.184 until 45 percent of the distance is left, then drop by 0.08:
        // 1.224 ends at 1.144 in the middle and 1.122 at the tip. The strip under the wing is
        // raised by 0.014 at the tip instead, and takes the same 0.08 drop and z_of.
        for (const Vec2& p : WING) a.emplace_back(x, p.x + (1.184 + 0.45 * (p.x - 1.184) - p.x) * tip - 0.08, z_of(p.y));
        for (const Vec2& p : UNDER) b.emplace_back(x, p.x + 0.014 * tip - 0.08, z_of(p.y));
        wing.push_back(a);
        under.push_back(b);
    }
    FleetParts::loft(root, wing, paint, true);
    FleetParts::loft(root, under, trim, true);
}

}  // namespace

// Returns how many mesh nodes were added, or 0 when no scene could be had. The new nodes hang
// directly under root and share the loaded meshes, while the loaded scene's own nodes are released
// on return.
int MuscleGTModel::_shell(Node3D* root, const std::string& path, std::shared_ptr<Material> paint) {
    std::string file = AssetImages::resolve(path);
    // The glTF lookup is only a fallback for a path the asset lookup cannot resolve.
    if (file.empty()) file = GltfSceneLoader::resolve_path(path);
    std::unique_ptr<Node3D> scene = file.empty() ? nullptr : GltfSceneLoader::instantiate(file);
    if (!scene) {
        log_warn("Karosserie '%s' fehlt, Sportwagen ohne Schale", path.c_str());
        return 0;
    }
    int added = 0;
    // Each mesh keeps its own local transform; a transformed parent in the file does not move it.
    std::function<void(Node*)> walk = [&](Node* n) {
        if (auto* mi = dynamic_cast<MeshInstance3D*>(n); mi && mi->get_mesh()) {
            VehicleGeometry::mesh_instance(root, mi->get_mesh(), paint, "SculptedGTShell")->set_transform(mi->get_transform());
            ++added;
        }
        // Children are visited below mesh nodes too, so nested meshes are added and counted.
        for (Node* c : n->get_children()) walk(c);
    };
    walk(scene.get());
    return added;
}

void MuscleGTModel::populate(Node3D* root) {
    if (!root) return;
    // This one paint instance goes to the shell, cabin, mirrors and spoiler, so a parameter set on
    // it reaches all of them.
    auto paint = ShaderMaterial::create("materials/muscle_gt");
    paint->set_name("FleetPaint");
    auto trim = FleetParts::trim();
    auto alloy = VehicleGeometry::material(Color::html("98a8b7"), 0.32);
    alloy->metallic = 0.65;
    auto grille = VehicleGeometry::material(Color::html("354351"), 0.58);
    auto plate = VehicleGeometry::material(Color::html("d6deda"), 0.7);
    auto mirror_glass = FleetParts::glass();
    mirror_glass->set_name("GTMirrorGlass");

    _shell(root, SHELL, paint);
    // Control points are (z, height), running from the rear to the front. Each curve starts where
    // the one before it ends, so a moved joint must be changed in both rows.
    static const Vec2 CURVES[4][4] = {{{-1.66, 0.945}, {-1.44, 0.97}, {-1.0, 1.43}, {-0.7, 1.475}},
                                      {{-0.7, 1.475}, {-0.45, 1.5}, {0.08, 1.5}, {0.23, 1.465}},
                                      {{0.23, 1.465}, {0.3, 1.448}, {0.32, 1.417}, {0.37, 1.37}},
                                      {{0.37, 1.37}, {0.51, 1.236}, {0.66, 1.092}, {0.8, 0.958}}};
    std::vector<Vec2> profile;
    // k stops at 19, t = 0.95, because the next curve supplies the joint as its own start;
    // sampling t = 1 would double it. Four curves give 80 points and the closing one makes 81.
    for (const auto& c : CURVES)
        for (int k = 0; k < 20; ++k) profile.push_back(bezier(c[0], c[1], c[2], c[3], k * 0.05));
    profile.emplace_back(0.86, 0.94);
    FleetCabin cab(root, profile, 0.932, 0.85, 0.34, paint, trim, true);
    cab.glass->set_shader_parameter("reflection_height", 1.3);
    cab.windscreen(true, 1.025, 1.435, 0.76, 0.65);
    cab.windscreen(false, 1.035, 1.385, 0.74, 0.64);
    cab.wipers(1.025, 1.435, 0.76, 0.65);

    for (double s : {-1.0, 1.0}) {
        cab.side_window(s, {{0.65, 1.01}, {-0.61, 1.01}, {-0.61, 1.42}, {0.17, 1.42}});
        cab.side_window(s, {{-0.7, 1.01}, {-1.3, 1.01}, {-0.83, 1.4}, {-0.7, 1.42}});
        // The lens is flipped on the negative x side only, so the pair becomes mirror images.
        flip_lens(FleetParts::lamp(root, Vec3(s * 0.727, 0.768, 2.154), Vec2(0.334, 0.156), false, false, "gt_headlamp"), s < 0);
        flip_lens(FleetParts::lamp(root, Vec3(s * 0.625, 0.78, -2.153), Vec2(0.4, 0.205), true, false, "gt_tail"), s < 0);
        VehicleGeometry::solid(root, Vec3(s * 0.727, 0.768, 2.12), Vec3(0.355, 0.18, 0.06), trim, 0.025);
        VehicleGeometry::solid(root, Vec3(s * 0.8, 0.435, 2.1), Vec3(0.215, 0.175, 0.045), trim, 0.025);
        VehicleGeometry::solid(root, Vec3(s * 0.51, 0.88, 1.28), Vec3(0.23, 0.024, 0.58), trim, 0.025);
        // Five slats sit 0.105 apart from z = 1.07 to 1.49, centred on the panel's 1.28.
        for (int k = 0; k < 5; ++k)
            VehicleGeometry::solid(root, Vec3(s * 0.51, 0.93, 1.07 + 0.105 * k), Vec3(0.213, 0.025, 0.033), trim, 0.008)
                ->set_rotation(Vec3(-14.0 * PI / 180.0, 0, 0));
        VehicleGeometry::solid(root, Vec3(s * 0.973, 0.84, -0.49), Vec3(0.028, 0.028, 0.145), alloy, 0.008);
        mirror(root, cab, s, paint, trim, mirror_glass);
        // E is the rear end of the pipe. The rim lies 0.006 behind it and the dark disc reaches
        // 0.009, with a radius of 0.057 that fits inside the rim's 0.058.
        const Vec3 E(s * 0.68, 0.365, -2.22);
        FleetParts::cylinder(root, E + Vec3(0, 0, 0.19), E, 0.078, alloy);
        FleetParts::ring(root, E - Vec3(0, 0, 0.006), Vec3(0, 0, -1), 0.058, 0.08, alloy);
        FleetParts::cylinder(root, E, E - Vec3(0, 0, 0.009), 0.057, trim);
    }

    VehicleGeometry::solid(root, Vec3(0, 0.755, 2.087), Vec3(1.015, 0.24, 0.05), trim, 0.035);
    // Thirteen slanted bars run from x = -0.45 to 0.45; the three crossbars that follow are
    // centred slightly further forward.
    for (int k = 0; k <= 12; ++k)
        VehicleGeometry::solid(root, Vec3(-0.45 + 0.075 * k, 0.755, 2.12), Vec3(0.013, 0.185, 0.018), grille, 0.003)
            ->set_rotation(Vec3(0, 0, 24.0 * PI / 180.0));
    for (double y : {0.705, 0.755, 0.805}) VehicleGeometry::solid(root, Vec3(0, y, 2.125), Vec3(0.92, 0.009, 0.015), trim, 0.003);
    VehicleGeometry::solid(root, Vec3(0, 0.755, 2.145), Vec3(0.18, 0.105, 0.018), trim, 0.012);
    FleetParts::decal(root, BADGE, Vec3(0, 0.755, 2.156), Vec2(0.14, 0.075), 0.0);
    VehicleGeometry::solid(root, Vec3(0, 0.435, 2.075), Vec3(1.21, 0.18, 0.06), trim, 0.03);
    for (double x : {-0.44, -0.22, 0.0, 0.22, 0.44})
        VehicleGeometry::solid(root, Vec3(x, 0.435, 2.115), Vec3(0.018, 0.14, 0.03), trim, 0.005);
    VehicleGeometry::solid(root, Vec3(0, 0.285, 2.13), Vec3(1.82, 0.055, 0.19), trim, 0.025);

    VehicleGeometry::solid(root, Vec3(0, 0.78, -2.12), Vec3(1.77, 0.245, 0.04), trim, 0.03);
    // The half turn makes this badge face the rear, and its z lies behind the panel's centre, the
    // reverse of the front badge.
    FleetParts::decal(root, BADGE, Vec3(0, 0.78, -2.147), Vec2(0.15, 0.08), PI);
    VehicleGeometry::solid(root, Vec3(0, 0.375, -2.12), Vec3(1.69, 0.2, 0.075), trim, 0.025);
    VehicleGeometry::solid(root, Vec3(0, 0.55, -2.244), Vec3(0.4, 0.1, 0.018), trim, 0.012);
    VehicleGeometry::solid(root, Vec3(0, 0.55, -2.256), Vec3(0.3, 0.065, 0.01), plate, 0.006);
    for (double x : {-0.38, 0.0, 0.38}) VehicleGeometry::solid(root, Vec3(x, 0.29, -2.1), Vec3(0.027, 0.13, 0.29), trim, 0.008);
    spoiler(root, paint, trim);
    VehicleGeometry::solid(root, Vec3(0, 0.23, 0), Vec3(1.48, 0.08, 3.88), trim, 0.025);
    // Joining comes after the last body solid and lamp, and before the wheels exist, so wheels and
    // liners are not among the nodes it can take in.
    VehicleGeometry::merge_solids(root);
    FleetParts::join_lamps(root);

    for (double s : {-1.0, 1.0}) {
        for (bool front : {true, false}) {
            const Vec3 hub(s * 0.93, RADIUS, front ? FRONT : REAR);
            // Positive x is the left side, seen by a driver facing +z. With s = 1 and front true
            // the name is wheel-front-left.
            const std::string name = std::string("wheel-") + (front ? "front" : "back") + "-" + (s > 0 ? "left" : "right");
            FleetParts::wheel(root, hub, name, RADIUS, front ? 0.29 : 0.32, Color::html("7b8999"), 0);
            // The liner takes the same hub as the wheel but a radius 0.032 larger, so it must
            // follow a change of either.
            CoachworkDetails::wheel_liner(root, s, hub, RADIUS + 0.032, 0.56, 1.06);
        }
    }
    root->set_meta("headlight_height", HEADLIGHT_HEIGHT);
}
