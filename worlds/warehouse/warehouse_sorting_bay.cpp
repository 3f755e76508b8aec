/*
 * Places the station beside the track, builds its fixed parts and cartons once, then animates it
 * from a single number, the belt phase p in metres. The builders hang nodes under the bay, and
 * build gathers the cartons and the scanner light into a Belt that the loop clock's callback
 * keeps. On each call _advance derives every carton position and the light energy afresh from p,
 * so nothing accumulates between calls. Light and cartons stay in step only because both formulas
 * use the same pitch.
 */
#include "worlds/warehouse/warehouse_sorting_bay.h"

#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "track/race_track.h"
#include "worlds/common/loop_clock.h"
#include "worlds/warehouse/warehouse.h"

#include <algorithm>
#include <cmath>
#include <string>

struct SortingBay::Looks {
    std::shared_ptr<StandardMaterial> steel, yellow, rubber, rollers;
};

double SortingBay::_carton_z(int i, double p) { return fposmod(p + CARTON_PITCH * i, RUN) - RUN / 2; }

double SortingBay::_scan_energy(double p) {
    // A carton is at z = 0 when p + 4i equals 14 modulo 28, which means p modulo 4 is 2, so d is
    // the distance from the gate to the nearest carton. This relies on an odd CARTON_COUNT; with
    // an even one the peak would fall midway between cartons.
    const double d = std::abs(fposmod(p, CARTON_PITCH) - CARTON_PITCH / 2);
    // Peaks at 2.3 with a carton under the gate and rests at 0.25 once the nearest is 0.85 or more
    // away.
    return 0.25 + 2.05 * (1.0 - smoothstep(0.0, 0.85, d));
}

void SortingBay::_advance(const Belt& belt, double p) {
    for (size_t i = 0; i < belt.cartons.size(); ++i) {
        Node3D* c = belt.cartons[i];
        const Vec3 at = c->get_position();
        // Only z is driven; x and y keep the sideways offset and belt height set in _carton.
        c->set_position(Vec3(at.x, at.y, _carton_z(int(i), p)));
    }
    if (belt.light) belt.light->light_energy = _scan_energy(p);
}

Node3D* SortingBay::build(const RaceTrack& track, Node3D* holder, double start, double front) {
    if (!holder) return nullptr;
    Transform3D frame = track.transform_at(start + (SPAN.x + SPAN.y) / 2);
    // Starts from the middle of SPAN, 85 past the finish line, and shifts sideways along the
    // frame's x axis, beyond the street front.
    frame.origin += normalized(frame.basis[0]) * SIDE * (front + 5.6);
    auto* bay = holder->create_child<Node3D>(NAME);
    bay->set_transform(frame);
    Looks l;
    l.steel = VehicleGeometry::material(Color::html("385378"));
    l.yellow = VehicleGeometry::material(Color::html("e9a82a"), 0.56);
    l.rubber = VehicleGeometry::material(Color::html("343e4c"), 0.88);
    l.rollers = VehicleGeometry::material(Color::html("8ca1b1"), 0.43);
    l.rollers->metallic = 0.45;
    _build_line(bay, l);
    Belt belt;
    belt.light = _build_scanner(bay, l);
    for (int i = 0; i < CARTON_COUNT; ++i) belt.cartons.push_back(_carton(bay, i));

    // All cartons are created at z = 0, so this spreads them out even if there is no clock.
    _advance(belt, START_PHASE);
    // The sweep covers exactly one RUN in 28 / 3.2 = 8.75 s, and phases 0.88 and 28.88 give the
    // same pose, so the restart doesn't show. The lambda copies belt because the local is gone
    // once build returns.
    if (LoopClock* clock = LoopClock::of(bay))
        clock->add([belt](double p) { _advance(belt, p); }, START_PHASE, START_PHASE + RUN, RUN / SPEED);
    return bay;
}

void SortingBay::_build_line(Node3D* bay, const Looks& l) {
    auto* line = bay->create_child<Node3D>("Rollenbahn und Schutzgeländer");
    Warehouse::_solid(line, Vec3(-1.0, 0.011, 0), Vec3(10.7, 0.022, 37.6), VehicleGeometry::material(Color::html("606974")));
    for (double s : {-1.0, 1.0}) {
        Warehouse::_solid(line, Vec3(-1.0, 0.03, 16.9 * s), Vec3(10.1, 0.016, 0.14), l.yellow);
        Warehouse::_solid(line, Vec3(1.31 * s, 1.65, 0), Vec3(0.19, 0.63, 29.9), l.steel);
        Warehouse::_solid(line, Vec3(1.31 * s, 1.98, 0), Vec3(0.22, 0.06, 29.9), l.yellow);
        for (double z = -12.0; z <= 12.0; z += 4.0) Warehouse::_solid(line, Vec3(1.31 * s, 0.68, z), Vec3(0.14, 1.36, 0.14), l.steel);
    }
    Warehouse::_solid(line, Vec3(0, 1.57, 0), Vec3(2.49, 0.19, 29.85), l.rubber);
    for (int i = 0; i <= 72; ++i) {
        // Counting in integers avoids the rounding drift of adding 0.4 repeatedly. The roller axis
        // height plus radius, 1.814 + 0.106, equals BELT_TOP, so change them together.
        const double z = 0.4 * (i - 36);
        FleetParts::cylinder(line, Vec3(-1.22, 1.814, z), Vec3(1.22, 1.814, z), 0.106, l.rollers);
    }
    // The end hoods hide the wrap: cartons jump between z = 14 and -14, behind the inner curtains
    // at 13.2. Even the deepest carton, 1.23, reaches back only to 13.385 at that moment.
    for (double s : {-1.0, 1.0}) {
        const double zh = 15.0 * s;
        Warehouse::_solid(line, Vec3(0, 3.11, zh), Vec3(3.23, 0.29, 4.72), l.steel);
        for (double x : {-1.48, 1.48}) Warehouse::_solid(line, Vec3(x, 1.54, zh), Vec3(0.12, 3.08, 4.72), l.steel);
        for (double dz : {-1.8, 1.8}) Warehouse::_solid(line, Vec3(0, BELT_TOP + 0.55, zh + dz), Vec3(2.79, 1.1, 0.04), l.rubber);
    }
    for (double z = -15.0; z <= 15.0; z += 3.0) Warehouse::_solid(line, Vec3(-4.25, 0.63, z), Vec3(0.12, 1.26, 0.12), l.steel);
    for (double y : {0.43, 1.14}) Warehouse::_solid(line, Vec3(-4.25, y, 0), Vec3(0.1, 0.12, 30.3), l.yellow);
    VehicleGeometry::merge_solids(line);
}

OmniLight3D* SortingBay::_build_scanner(Node3D* bay, const Looks& l) {
    auto* scanner = bay->create_child<Node3D>("Paketscanner");
    for (double s : {-1.0, 1.0}) {
        Warehouse::_solid(scanner, Vec3(1.52 * s, 1.87, 0), Vec3(0.37, 3.74, 1.84), l.steel);
        Warehouse::_solid(scanner, Vec3(2.9 * s, 2.26, 0), Vec3(0.14, 4.52, 0.14), l.steel);
    }
    Warehouse::_solid(scanner, Vec3(0, 3.58, 0), Vec3(3.18, 0.52, 1.88), l.steel);
    Warehouse::_solid(scanner, Vec3(-1.58, 3.2, 0), Vec3(0.42, 0.5, 0.6), l.rubber);
    Warehouse::_solid(scanner, Vec3(0, 3.3, 0), Vec3(2.39, 0.13, 0.29), Warehouse::_emissive(Color::html("84ffe3"), 2.2));
    Warehouse::_solid(scanner, Vec3(-1.75, 3.28, 0.32), Vec3(0.12, 0.12, 0.12), Warehouse::_emissive(Color::html("84ffe3"), 1.6));
    Warehouse::_solid(scanner, Vec3(0, 4.52, 0), Vec3(6.28, 0.85, 0.18), l.steel);
    VehicleGeometry::merge_solids(scanner);
    // The text sits 0.15 from the board's centre, clear of its 0.09 half depth, and the copy on
    // the -z side is turned by PI to face outwards.
    for (double s : {-1.0, 1.0}) Warehouse::_bright_sign(scanner, "PAKETVERSAND", Vec3(0, 4.51, 0.15 * s), 0.66, s > 0 ? 0.0 : PI);
    auto* light = scanner->create_child<OmniLight3D>("Scanlicht");
    light->set_position(Vec3(0, 3.18, 0));
    light->light_color = Color::html("5fffc0");
    light->omni_range = 3.4;
    return light;
}

Node3D* SortingBay::_carton(Node3D* bay, int i) {
    const bool branded = i % 3 != 1;
    // The differing moduli vary height, width and depth separately, so no two of the seven cartons
    // share a size. The tallest, 0.88, tops out near 2.82, below the glowing bar at about 3.24.
    const double h = 0.56 + 0.16 * (i % 3), w = 1.05 + 0.31 * (i % 2), d = 0.87 + 0.12 * (i % 4);
    auto* carton = bay->create_child<Node3D>("Paket " + std::to_string(i + 1));
    carton->set_position(Vec3(0.22 * (i % 3 - 1), BELT_TOP, 0));
    auto body = VehicleGeometry::material(Color::html(branded ? "ececea" : "b38b5b"), 0.89);
    Warehouse::_solid(carton, Vec3(0, h / 2, 0), Vec3(w, h, d), body);
    Warehouse::_solid(carton, Vec3(0, h + 0.008, 0), Vec3(0.13, 0.016, 0.94 * d), VehicleGeometry::material(Color::html("c8a77a"), 0.87));
    VehicleGeometry::merge_solids(carton);
    if (branded) {
        const double aspect = Warehouse::logo_aspect();
        auto* print = VehicleGeometry::mesh_instance(carton, QuadMesh::create(Vec2(0.68, 0.68 * aspect)),
                                                     Warehouse::logo_print(Color(1, 1, 1, 1), 0.87), "Kordal-Aufdruck");
        // Turns the quad from +z to face -x, the guard rail side, and lifts it 0.004 off the
        // carton so the two surfaces don't flicker.
        print->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), -PI / 2), Vec3(-w / 2 - 0.004, h / 2, 0)));
    }
    return carton;
}
