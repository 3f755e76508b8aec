/*
 * Builds the harbour scenery under one holder node and gathers the ground points to keep clear.
 * `build` looks up the shore offset once; warehouses and road glints are both measured from it
 * along the track, while quay, cranes, containers and ship stand at fixed coordinates. Each
 * builder assembles its object from small boxes, bars and polygons in local space and merges them
 * when they are in place. The glints come last and need the scene's Sea and Road nodes, whose
 * materials are swapped for copies.
 */
#include "worlds/harbor/harbor_course.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/props.h"
#include "track/race_track.h"
#include "worlds/harbor/harbor_tug.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double BEVEL = 0.03;

Color hex(const char* text) { return Color::html(text); }

MeshInstance3D* box(Node3D* parent, const Vec3& center, const Vec3& size, const std::shared_ptr<Material>& m) {
    return VehicleGeometry::solid(parent, center, size, m, BEVEL);
}

// A box turned about its own centre.
void turned_box(Node3D* parent, const Vec3& center, const Vec3& size, const Basis& turn,
                const std::shared_ptr<Material>& m) {
    // Built at the origin because set_transform replaces the whole pose: the turn then acts about
    // the box's own centre and `center` is applied once.
    auto* b = box(parent, Vec3(0.0), size, m);
    b->set_transform(Transform3D(turn, center));
}

// The pose of the horizontal frame at a curve offset: +X right of travel, -Z forward.
Transform3D level(const Transform3D& t) {
    // Rebuilding the axes from the flattened right vector drops slope and banking, so buildings
    // stand upright on a tilted road. The right vector must not be vertical, or nothing is left to
    // normalise.
    const Vec3 right = normalized(flat(t.basis[0]));
    return Transform3D(Basis(right, Vec3(0, 1, 0), glm::cross(right, Vec3(0, 1, 0))), t.origin);
}

}  // namespace

std::shared_ptr<StandardMaterial> HarborCourse::_glow(const char* color, double energy) {
    auto m = VehicleGeometry::material(hex(color), 0.35);
    m->emission_enabled = true;
    m->emission = hex(color);
    m->emission_energy = energy;
    return m;
}

void HarborCourse::_light(Node3D* holder, const Vec3& at, const char* color, double energy, double reach) {
    auto* l = holder->create_child<OmniLight3D>("Licht");
    l->set_position(at);
    l->set_color(hex(color));
    l->set_param_energy(energy);
    l->omni_range = reach;
    l->omni_attenuation = 0.83;
}

// The curve's points are in the path node's space, so SHORE is converted first. Without a curve
// the result is 0, which is also a valid offset; `build` therefore checks the curve itself.
double HarborCourse::shore_offset(const RaceTrack& track) {
    if (!track.path || !track.path->get_curve()) return 0.0;
    return track.path->get_curve()->get_closest_offset(track.path->to_local(SHORE));
}

// The lap is cut into equal steps of at most 2 m and eight of them are taken: 1001 m gives 501
// steps and a spacing of about 15.98 m. The fallback avoids dividing zero by zero.
double HarborCourse::glint_spacing(double lap) { return lap > 0.0 ? 8.0 * lap / std::ceil(lap / 2.0) : 16.0; }

// --- Warehouses

void HarborCourse::_arch(Node3D* holder, const Vec2& base, double width, double height, double depth,
                         const std::shared_ptr<Material>& material) {
    // The top is half an ellipse rising 0.63 r above the spring line `s`, so its crown lands
    // exactly at `height`. A 1.9 by 2.72 window has r = 0.95 and springs about 2.12 m above its
    // base. The height must exceed 0.63 r. The outline runs from the bottom corners up the right
    // side and over to the left.
    const double r = width / 2.0, s = base.y + height - 0.63 * r;
    std::vector<Vec3> outline = {{base.x - r, base.y, depth}, {base.x + r, base.y, depth}};
    for (int k = 0; k <= 8; ++k) {
        const double a = PI * k / 8.0;
        outline.push_back(Vec3(base.x + r * std::cos(a), s + 0.63 * r * std::sin(a), depth));
    }
    VehicleGeometry::polygon(holder, outline, material, Vec3(0, 0, 1));
}

void HarborCourse::_window(Node3D* holder, const Vec2& base, double W, double H, const std::shared_ptr<Material>& frame,
                           const std::shared_ptr<Material>& glass, const std::shared_ptr<Material>& metal) {
    // The frame is a larger arch behind the glass, showing as a 0.15 m border at the sides and
    // crown. The different depths, 0.19 and 0.225, keep the two flat faces from fighting.
    _arch(holder, Vec2(base.x, base.y - 0.12), W + 0.3, H + 0.27, 0.19, frame);
    _arch(holder, base, W, H, 0.225, glass);
    // The bar's height falls as the window gets wider: 1.9 by 2.72 puts it 1.68 m above the base,
    // 4.65 by 2.66 only 0.32 m. H must exceed W / 2 to keep it above the base.
    const double transom = base.y + 0.95 * (H - W / 2.0);
    box(holder, Vec3(base.x, transom, 0.26), Vec3(W, 0.085, 0.085), metal);
    box(holder, Vec3(base.x, base.y + H / 2.0, 0.26), Vec3(0.085, H, 0.085), metal);
    box(holder, Vec3(base.x, base.y - 0.095, 0.185), Vec3(W + 0.5, 0.19, 0.37), frame);
}

void HarborCourse::_lantern(Node3D* holder, const Vec3& at, const std::shared_ptr<Material>& metal,
                            const std::shared_ptr<Material>& glass) {
    // The arm starts at the wall plane z = 0 and ignores `at.z`, so the housing has to hang near z
    // = 0.77 to meet its end.
    VehicleGeometry::bar(holder, Vec3(at.x, at.y + 0.4, 0.0), Vec3(at.x, at.y + 0.4, 0.77), 0.08, metal);
    box(holder, at + Vec3(0, 0.28, 0), Vec3(0.64, 0.17, 0.6), metal);
    box(holder, at, Vec3(0.38, 0.39, 0.38), glass);
    box(holder, at - Vec3(0, 0.23, 0), Vec3(0.46, 0.06, 0.46), metal);
    _light(holder, at + Vec3(0, 0, 1.9), "ffc47d", 3.2, 16.0);
}

std::vector<Vec3> HarborCourse::_warehouses(RaceTrack& track, Node3D* harbor, double shore) {
    std::vector<Vec3> blocked;
    auto metal = VehicleGeometry::material(hex("242a38"), 0.64);
    auto roof = WorldTextures::textured_material(WorldTextures::METAL, hex("414b60"), 0.42, 0.35, 0.54);
    auto stone = WorldTextures::wall_material(hex("8c7c71"), 0.0, true);
    const char* BRICKS[3] = {"927071", "77778c", "aa8067"};
    auto warm = _glow("ffd58a", 2.5);
    auto amber = _glow("ffc270", 1.65);
    auto crates = WorldTextures::textured_material(WorldTextures::PLANKS, hex("947052"), 0.68, 0.5, 0.63);
    auto red = VehicleGeometry::material(hex("b3443b"), 0.86);
    auto cream = VehicleGeometry::material(hex("ead1a9"), 0.83);

    for (int i = 0; i < WAREHOUSES; ++i) {
        const Transform3D road = level(track.transform_at(shore + 7.0 + 15.2 * i));
        const Vec3 right = road.basis[0], forward = -road.basis[2];
        const Vec3 facade = road.origin - right * 14.0;
        // Three points per building, 1.7 m behind the facade line and spread along its width.
        for (double along : {6.2, 0.0, -6.2}) blocked.push_back(road.origin - right * 15.7 + forward * along);

        auto* w = harbor->create_child<Node3D>("Backsteinspeicher");
        // Local +Z faces the road, +X runs along the direction of travel.
        w->set_transform(Transform3D(Basis(forward, Vec3(0, 1, 0), right), facade));
        const double width = i >= 5 ? 13.15 : 13.9;
        // 7 i leaves the same remainder as i when divided by 3, so heights cycle through 8.3, 9.42
        // and 10.54 m in step with the brick colour and the ground-floor type.
        const double h = 8.3 + double((7 * i) % 3) * 1.12;
        auto brick = WorldTextures::wall_material(hex(BRICKS[i % 3]), 0.0, true);

        box(w, Vec3(0, h / 2.0, -4.5), Vec3(width, h, 9.0), brick);
        box(w, Vec3(0, 0.23, -0.6), Vec3(width + 0.36, 0.46, 1.5), stone);
        for (double s : {-1.0, 1.0})
            box(w, Vec3(s * (width / 2.0 - 0.245), 0.95 * h / 2.0, 0.06), Vec3(0.49, 0.95 * h, 0.14), stone);
        // Each roof slab is the hypotenuse from eave to ridge, centred halfway between them. At
        // width 13.9, half is 7.12, the slab 7.63 m long and the tilt about 21 degrees. Changing
        // the 2.75 m rise means changing the slab centre, the edge bars and the gables too.
        const double half = width / 2.0 + 0.17, tilt = std::atan2(2.75, half);
        const double slope = std::hypot(half, 2.75);
        for (double s : {-1.0, 1.0})
            turned_box(w, Vec3(s * half / 2.0, h + 1.375, -4.5), Vec3(slope, 0.22, 9.66),
                       basis_from_axis_angle(Vec3(0, 0, 1), -s * tilt), roof);
        for (double s : {-1.0, 1.0})
            VehicleGeometry::bar(w, Vec3(s * half, h, 0.18), Vec3(0, h + 2.75, 0.18), 0.16, metal);
        // The brick box ends at the eaves, so these triangles close the space under the roof, 2 cm
        // outside the walls. Both list their points in the same order; the normal tells front from
        // back.
        VehicleGeometry::polygon(w, {{-width / 2, h, 0.02}, {width / 2, h, 0.02}, {0, h + 2.68, 0.02}}, brick,
                                 Vec3(0, 0, 1));
        VehicleGeometry::polygon(w, {{-width / 2, h, -9.02}, {width / 2, h, -9.02}, {0, h + 2.68, -9.02}}, brick,
                                 Vec3(0, 0, -1));

        for (double x : {-4.4, 0.0, 4.4}) {
            const bool outer_amber = i % 3 == 1 && x != 0.0;
            _window(w, Vec2(x, h - 3.58), 1.9, 2.72, stone, outer_amber ? amber : warm, metal);
        }
        // Buildings 1 and 4 get a shop window with an awning, the others a slatted gate beside a
        // smaller window.
        if (i % 3 != 1) {
            box(w, Vec3(-2.7, 1.71, 0.1), Vec3(4.35, 3.42, 0.2), stone);
            box(w, Vec3(-2.7, 1.6, 0.16), Vec3(3.75, 3.1, 0.12), metal);
            for (int k = 0; k < 10; ++k)
                box(w, Vec3(-2.7, 0.42 + 0.29 * k, 0.25), Vec3(3.6, 0.2, 0.06), roof);
            _window(w, Vec2(2.67, 0.93), 2.68, 2.33, stone, amber, metal);
        } else {
            _window(w, Vec2(0.0, 0.95), 4.65, 2.66, stone, warm, metal);
            const Basis awning = basis_from_axis_angle(Vec3(1, 0, 0), 0.24);
            for (int k = 0; k < 9; ++k) {
                const double x = (k - 4) * 0.59;
                // The turn lowers the outer edge, so the centre lies half the 1.72 m length down
                // the slope from the wall edge at y = 3.57, z = 0.1. The outer edge ends near y =
                // 3.16, z = 1.77, where the valance hangs. Strips are 1 mm wider than their 0.59 m
                // pitch, which closes the seams.
                const Vec3 centre(x, 3.57 - std::sin(0.24) * 0.86, 0.86 * std::cos(0.24) + 0.1);
                turned_box(w, centre, Vec3(0.591, 0.05, 1.72), awning, k % 2 == 0 ? red : cream);
                box(w, Vec3(x, 3.57 - std::sin(0.24) * 1.72 - 0.15, 1.72 * std::cos(0.24) + 0.1),
                    Vec3(0.591, 0.3, 0.04), k % 2 == 0 ? red : cream);
            }
        }
        _lantern(w, Vec3(i % 2 == 0 ? 4.91 : -4.91, 4.35, 0.86), metal, warm);
        const int count = i % 2 == 1 ? 3 : 2;
        for (int j = 0; j < count; ++j) {
            const Vec3 at(-4.96 + 1.14 * j, 0.49, 1.0);
            auto* crate = box(w, Vec3(0.0), Vec3(0.95, 0.98, 0.91), crates);
            // The sine gives each crate a turn of at most 0.12 rad that is the same on every
            // build. The diagonal bar's ends go through the same turn, so it stays on the crate's
            // front.
            const Basis turn = basis_from_axis_angle(Vec3(0, 1, 0), 0.12 * std::sin(2.4 * i + j));
            crate->set_transform(Transform3D(turn, at));
            VehicleGeometry::bar(w, at + turn * Vec3(-0.42, -0.42, 0.47), at + turn * Vec3(0.42, 0.42, 0.47), 0.07,
                                 stone);
        }
        // Has to follow the last part and the last set_transform, since parts added later would
        // not be covered by this call.
        VehicleGeometry::merge_solids(w);
    }
    return blocked;
}

// --- Quay, cranes, containers

void HarborCourse::_crane(Node3D* harbor, const Vec3& base, int n) {
    auto* crane = harbor->create_child<Node3D>("Fachwerkkran");
    crane->set_position(base);
    auto steel = VehicleGeometry::material(hex("d89632"), 0.52);
    steel->metallic = 0.31;
    auto machinery = VehicleGeometry::material(hex("574b4c"), 0.71);
    auto wires = VehicleGeometry::material(hex("242638"), 0.69);
    auto lamp = _glow("ffcf85", 5.0);
    auto glass = VehicleGeometry::material(hex("627883"), 0.28);
    auto warning = _glow("ff523f", 3.0);

    // The index scales the whole crane: 0 gives a 26 m tower, 30 m jib and load at 12.5 m, 1 gives
    // 29.4, 33 and 16.2. The jib points along -Z, so `trolley` must stay between 0 and -jib, and
    // `hang` well below the boom.
    const double tower = 26.0 + 3.4 * n, jib = 30.0 + 3.0 * n, trolley = -16.0 - 5.3 * n;
    const double hang = 12.5 + 3.7 * n;
    Vec3 feet[4], tops[4];
    int k = 0;
    for (double sx : {-1.0, 1.0})
        for (double sz : {-1.0, 1.0}) {
            box(crane, Vec3(sx * 5.3, 0.6, sz * 4.1), Vec3(2.0, 1.2, 2.2), machinery);
            feet[k] = Vec3(sx * 5.2, 1.2, sz * 4.1);
            tops[k] = Vec3(sx * 3.3, tower, sz * 4.1);
            VehicleGeometry::bar(crane, feet[k], tops[k], 0.7, steel);
            ++k;
        }
    // Three braced bays on each face, two diagonals each.
    auto on_leg = [&](int leg, double f) { return feet[leg] + (tops[leg] - feet[leg]) * f; };
    // Legs are numbered in loop order: 0 and 1 at -X, 2 and 3 at +X, the even ones at -Z. These
    // pairs are the four sides; 0-3 and 1-2 would cut through the middle.
    const int faces[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
    for (const auto& face : faces)
        for (int bay = 0; bay < 3; ++bay) {
            // Brace ends are interpolated along the legs, so they stay attached although the legs
            // lean inwards from x = 5.2 to 3.3.
            const double f0 = bay / 3.0, f1 = (bay + 1) / 3.0;
            VehicleGeometry::bar(crane, on_leg(face[0], f0), on_leg(face[1], f1), 0.3, steel);
            VehicleGeometry::bar(crane, on_leg(face[1], f0), on_leg(face[0], f1), 0.3, steel);
        }
    box(crane, Vec3(0, tower + 0.92, 0), Vec3(8.5, 1.84, 9.2), machinery);
    // The boom reaches from z = tail to z = -jib. For crane 0 that is 8.8 to -30: length 38.8,
    // middle -10.6.
    const double boom_y = tower + 2.2, tail = 8.8;
    const double boom_mid = (tail - jib) / 2.0, boom_len = jib + tail;
    for (double s : {-1.0, 1.0}) box(crane, Vec3(s * 1.4, boom_y, boom_mid), Vec3(0.35, 1.2, boom_len), steel);
    box(crane, Vec3(0, boom_y + 0.65, boom_mid), Vec3(2.95, 0.12, boom_len), steel);
    for (double s : {-1.0, 1.0})
        for (int b = 0; b < 8; ++b) {
            const double z0 = tail - boom_len * b / 8.0, z1 = tail - boom_len * (b + 1) / 8.0;
            VehicleGeometry::bar(crane, Vec3(s * 1.4, boom_y - 0.55, z0), Vec3(s * 1.4, boom_y + 0.55, z1), 0.16, steel);
        }
    const Vec3 apex(0, tower + 11.0, 0.7);
    for (double s : {-1.0, 1.0}) VehicleGeometry::bar(crane, Vec3(s * 2.5, tower, 2.28), apex, 0.45, steel);
    VehicleGeometry::bar(crane, apex, Vec3(0, boom_y + 0.6, -jib), 0.14, wires);
    VehicleGeometry::bar(crane, apex, Vec3(0, boom_y + 0.6, tail), 0.14, wires);
    box(crane, Vec3(0, boom_y - 0.9, trolley), Vec3(2.6, 0.8, 2.2), machinery);
    box(crane, Vec3(0, hang + 1.6, trolley), Vec3(2.7, 0.3, 6.3), machinery);
    // The wires run from the trolley's underside to the top face of the spreader, so they lengthen
    // or shorten with `hang`.
    for (double s : {-1.0, 1.0})
        VehicleGeometry::bar(crane, Vec3(s * 0.9, boom_y - 1.3, trolley), Vec3(s * 0.9, hang + 1.75, trolley), 0.06,
                             wires);
    for (double z : {4.3, -1.0, -jib + 2.8}) box(crane, Vec3(0, boom_y - 0.75, z), Vec3(0.6, 0.3, 0.6), lamp);
    box(crane, Vec3(0, boom_y - 1.6, tail - 2.6), Vec3(2.4, 2.0, 2.4), machinery);
    box(crane, Vec3(0, boom_y - 1.6, tail - 3.82), Vec3(2.1, 1.5, 0.08), glass);
    box(crane, apex + Vec3(0, 0.35, 0), Vec3(0.5, 0.5, 0.5), warning);
    // The hanging container and the light are added after the merge and stay nodes of their own.
    VehicleGeometry::merge_solids(crane);
    Props::cargo_container(crane, Vec3(0, hang, trolley), hex(n == 0 ? "af422f" : "cea43b"));
    _light(crane, Vec3(-5.6, 16.2, -5.7), "ffc981", 4.2, 33.0);
}

void HarborCourse::_piers(Node3D* harbor, std::vector<Vec3>& blocked) {
    auto* quay = harbor->create_child<Node3D>("Kai und Poller");
    auto wall = WorldTextures::wall_material(hex("665c62"), 0.0, true);
    auto concrete = WorldTextures::textured_material(WorldTextures::CONCRETE, hex("656777"), 0.21, 0.53, 0.63);
    auto iron = VehicleGeometry::material(hex("333644"), 0.62);
    auto collar = VehicleGeometry::material(hex("bd7744"), 0.51);
    auto cap = _glow("ffcb79", 3.0);

    // The wall's top lies at y = 0.035 and the jetty decks' at 0.005. They overlap in plan, and
    // the 3 cm step keeps the surfaces from coinciding.
    box(quay, Vec3(49.6, -0.83, -159.95), Vec3(188, 1.73, 2), wall);
    for (int i = 0; i < BOLLARDS; ++i) {
        const Vec3 at(-18.0 + 12.7 * i, 0.0, -159.14);
        FleetParts::cylinder(quay, at, at + Vec3(0, 0.75, 0), 0.4, iron);
        FleetParts::cylinder(quay, at + Vec3(0, 0.66, 0), at + Vec3(0, 0.9, 0), 0.52, collar);
        if (i % 2 == 0) FleetParts::cylinder(quay, at + Vec3(0, 0.9, 0), at + Vec3(0, 1.12, 0), 0.34, cap);
        blocked.push_back(at);
    }
    for (int n = 0; n < 2; ++n) {
        const Vec3 b = CRANES[n];
        box(quay, b + Vec3(0, -0.86, -0.3), Vec3(20, 1.73, 25), concrete);
        for (double s : {-1.0, 1.0})
            for (int j = 0; j < 3; ++j) box(quay, b + Vec3(s * 8.7, -1.8, 3.0 - 7.7 * j), Vec3(0.95, 3.0, 0.94), iron);
        // The crane goes under `harbor`, not `quay`, because it merges its own parts and the
        // quay's merge below must not take it in.
        _crane(harbor, b, n);
    }
    VehicleGeometry::merge_solids(quay);

    const char* COLORS[4] = {"ae4531", "db9b3b", "38678d", "874953"};
    for (int i = 0; i < CONTAINERS; ++i) {
        const Vec3 at(51.0 + 7.4 * i, 1.29, -156.9 + 0.75 * std::sin(2.1 * i));
        const Basis yaw = basis_from_axis_angle(Vec3(0, 1, 0), PI / 2.0 + 0.04 * std::sin(2.7 * i));
        Props::cargo_container(harbor, at, hex(COLORS[i % 4]))->set_basis(yaw);
        blocked.push_back(at);
        // The upper container reuses `at` and `yaw` to sit square on the lower one. It adds no
        // blocked point, as the ground beneath is already listed.
        if (i == 1 || i == 4 || i == 10)
            Props::cargo_container(harbor, at + Vec3(0, 2.6, 0), hex("b35437"))->set_basis(yaw);
    }
}

void HarborCourse::_ship_lights(Node3D* ship) {
    auto lamp = _glow("ffdb9c", 4.7);
    auto* lamps = ship->create_child<Node3D>("Decklampen");
    for (double s : {-1.0, 1.0})
        for (double z : {-31.0, -19.0, -7.0, 5.0, 18.0, 31.0}) {
            // Positions are in the ship's own space and follow its pose. The z tests compare
            // exactly with the loop's literals, so a value changed in the list must be changed in
            // them as well. Every second or third lamp gets a real light, 1.4 m further outboard:
            // six lights for twelve lamps.
            const double x = s * (z == -31.0 ? 6.0 : 7.65);
            box(lamps, Vec3(x, 7.6, z), Vec3(0.52, 0.38, 0.68), lamp);
            if (z == -19.0 || z == 5.0 || z == 31.0) _light(lamps, Vec3(x + s * 1.4, 8.45, z), "ffd297", 2.5, 14.5);
        }
    VehicleGeometry::merge_solids(lamps);
}

// --- Glints

const std::vector<Vec4>& HarborCourse::sea_glints() {
    // Entries are x, z, reach and strength. The five at z = -191 lie along the freighter's quay
    // side, whose lamps stand at about z = -191.35, so moving the ship means moving them.
    static const std::vector<Vec4> g = {{33, -191, 23, 1.0},   {47, -191, 27, 0.78}, {63, -191, 24, 0.66},
                                        {81, -191, 26, 0.87},  {94, -191, 29, 1.0},  {107, -193, 31, 0.83},
                                        {40, -181, 17, 0.85},  {110, -181, 19, 0.83}};
    return g;
}

std::vector<Vec4> HarborCourse::road_glints(const RaceTrack& track, double shore) {
    std::vector<Vec4> out;
    const double q = glint_spacing(track.length());
    for (double o : {20.0, 40.0, 68.0, 85.0}) {
        // Snaps to the nearest multiple of the spacing, counted from the curve's start. With q =
        // 16 and shore = 300, the offsets become 320, 336, 368 and 384. They are at least 17 m
        // apart before rounding and q never exceeds 16, so no two fall on the same multiple.
        const double at = std::round((shore + o) / q) * q;
        for (double side : {-1.0, 1.0}) {
            const Vec3 p = track.transform_at(at, 1.0, side * 10.05).origin;
            out.push_back(Vec4(p.x, p.z, 39.0, side < 0 ? 1.0 : 0.83));
        }
    }
    return out;
}

void HarborCourse::_set_glints(ShaderMaterial& material, const std::vector<Vec4>& lights) {
    // The list is converted to the vector type the parameter takes. List and count must be set
    // together, and the count is read from `lights` because `list` has been moved from.
    std::vector<glm::vec4> list(lights.begin(), lights.end());
    material.set_shader_parameter("wet_lights", ShaderParam(std::move(list)));
    material.set_shader_parameter("wet_light_count", int(lights.size()));
}

std::shared_ptr<ShaderMaterial> HarborCourse::_copy(const std::shared_ptr<Material>& material) {
    // A null material also ends here, since the cast of a null pointer yields null. Callers can
    // pass whatever a getter returns and just test the result.
    auto* from = dynamic_cast<ShaderMaterial*>(material.get());
    if (!from) return nullptr;
    auto copy = from->duplicate();
    copy->set_name(from->get_name());
    return copy;
}

void HarborCourse::_reflections(RaceTrack& track, double shore) {
    if (auto* sea = dynamic_cast<MeshInstance3D*>(track.get_node_or_null("Sea"))) {
        // Slot 0 is preferred and the node's override is the fallback. Glints are written to a
        // copy so that other users of the material keep theirs; if it is no shader material, the
        // sea stays as it was.
        std::shared_ptr<Material> own = sea->get_surface_override_material(0);
        if (!own) own = sea->get_material_override();
        if (auto copy = _copy(own)) {
            _set_glints(*copy, sea_glints());
            sea->set_surface_override_material(0, copy);
            // The node's override would draw over the surface's.
            sea->set_material_override(nullptr);
        }
    }
    // The road's mesh carries the material; "Road" itself is the body.
    auto* road = dynamic_cast<MeshInstance3D*>(track.get_node_or_null("Road"));
    if (!road) road = dynamic_cast<MeshInstance3D*>(track.get_node_or_null("Road/RoadMesh"));
    if (!road) return;
    if (auto copy = _copy(road->get_material_override())) {
        _set_glints(*copy, road_glints(track, shore));
        road->set_material_override(copy);
    }
}

// --- Build

std::vector<Vec3> HarborCourse::build(RaceTrack* track) {
    if (!track) return {};
    // Removal comes before the curve check, so a track without a usable curve ends up with an
    // empty holder and no scenery from an earlier build.
    track->_remove(HOLDER);
    auto* harbor = track->create_child<Node3D>(HOLDER);
    if (!track->path || !track->path->get_curve() || track->length() <= 0.0) return {};
    const double shore = shore_offset(*track);
    std::vector<Vec3> blocked = _warehouses(*track, harbor, shore);
    _piers(harbor, blocked);

    auto ship = Props::landmark("ship", 1.0);
    if (ship) {
        ship->set_name("Frachter am Nordkai");
        ship->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), -PI / 2.0), Vec3(64, -1.24, -199)));
        // Name and pose are set before ownership moves to the holder; afterwards `ship` is empty
        // and only the pointer returned by add_child reaches the node.
        _ship_lights(harbor->add_child(std::move(ship)));
    }
    auto* sea = dynamic_cast<Node3D*>(track->get_node_or_null("Sea"));
    // Warehouses, quay and ship already stand here, so their points are still returned; just the
    // tug and the glints are left out. If both nodes are absent, the message names Sea.
    if (!sea || !track->get_node_or_null("Road")) {
        std::fprintf(stderr, "Hafen: Szene ohne \"%s\", Hafen unvollständig\n", sea ? "Road" : "Sea");
        return blocked;
    }
    HarborTug::build(harbor, sea->get_position().y);
    _reflections(*track, shore);
    return blocked;
}
