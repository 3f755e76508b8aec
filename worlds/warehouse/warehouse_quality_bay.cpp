/*
 * Builds a glass-fronted cabin beside the road from bevelled boxes and cylinders and keeps one
 * open box in it turning. build() places a frame next to the track, makes the shared materials and
 * hands both to three builders, which each fill a group node of their own. They all work in the
 * cabin's axes: z runs along the road, +x points towards it and y = 0 is the ground. Fixed solids
 * are merged first; glass, signs, the light and the turning box are added after their group's
 * merge. From then on the loop clock's callback does the moving.
 */
#include "worlds/warehouse/warehouse_quality_bay.h"

#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/spot_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "track/race_track.h"
#include "worlds/common/loop_clock.h"
#include "worlds/warehouse/warehouse.h"

#include <algorithm>
#include <cmath>

struct QualityBay::Looks {
    std::shared_ptr<StandardMaterial> steel, cream, lamp;
};

// Wraps the time into one period first, so the yaw stays within one turn and negative times work
// too: 11.25 s wraps to 2.25 s, a quarter of the period, which gives PI / 2.
double QualityBay::_box_yaw(double seconds) { return fposmod(seconds, TURN_PERIOD) / TURN_PERIOD * TAU; }

// Centres the cabin on its stretch, at start + 393, and moves it sideways by front + 4.95; the
// roof reaches 4.09 m from the centre, so its edge stays 0.86 m behind the street front. The frame
// is shifted but not turned: the glass faces the road because SIDE is -1, and with +1 the back
// wall would.
Node3D* QualityBay::build(const RaceTrack& track, Node3D* holder, double start, double front) {
    if (!holder) return nullptr;
    Transform3D frame = track.transform_at(start + (SPAN.x + SPAN.y) / 2);
    frame.origin += normalized(frame.basis[0]) * SIDE * (front + 4.95);
    auto* bay = holder->create_child<Node3D>(NAME);
    bay->set_transform(frame);
    Looks l;
    l.steel = VehicleGeometry::material(Color::html("314969"), 0.56);
    l.cream = VehicleGeometry::material(Color::html("dce7eb"), 0.72);
    // The ceiling strips, the bench's lit panel and the disc under the camera head share this one
    // object, so a change to its emission shows in all three.
    l.lamp = Warehouse::_emissive(Color::html("f0ffc9"), 1.8, 0.45);
    l.lamp->emission = Color::html("e4fff2");
    _build_shell(bay, l);
    _build_workstation(bay, l);
    _build_inspection(bay, l);
    return bay;
}

void QualityBay::_build_shell(Node3D* bay, const Looks& l) {
    auto* shell = bay->create_child<Node3D>("Glaskabine");
    auto door = VehicleGeometry::material(Color::html("7699ab"), 0.55);
    Warehouse::_solid(shell, Vec3(0, 0.065, 0), Vec3(8.08, 0.13, 14.3), l.steel);
    Warehouse::_solid(shell, Vec3(0, 4.59, 0), Vec3(8.18, 0.37, 14.36), l.steel);
    Warehouse::_solid(shell, Vec3(-3.95, 2.2, 0), Vec3(0.18, 4.4, 14.0), l.cream);
    Warehouse::_solid(shell, Vec3(3.95, 0.335, 0), Vec3(0.18, 0.67, 14.0), l.steel);
    for (double z : {-7.0, -3.52, 0.0, 3.52, 7.0}) Warehouse::_solid(shell, Vec3(3.95, 2.52, z), Vec3(0.14, 3.7, 0.14), l.steel);
    for (double s : {-1.0, 1.0}) {
        // Each end wall is opaque from the back wall to the column at x = 0.48 and glazed from
        // there to the road-side corner. This sill covers x 0.51 to 3.92 and ends at y = 0.67,
        // where the pane above it begins.
        Warehouse::_solid(shell, Vec3(2.215, 0.335, 7.0 * s), Vec3(3.41, 0.67, 0.14), l.steel);
        Warehouse::_solid(shell, Vec3(0.48, 2.2, 7.0 * s), Vec3(0.14, 4.4, 0.14), l.steel);
        Warehouse::_solid(shell, Vec3(-1.75, 2.2, 7.0 * s), Vec3(4.36, 4.4, 0.1), door);
    }
    for (double z : {-4.5, 0.0, 4.5}) Warehouse::_solid(shell, Vec3(0.55, 4.345, z), Vec3(3.8, 0.12, 0.34), l.lamp);
    // Merged before the panes exist, so the transparent glass keeps its own nodes, names and
    // material.
    VehicleGeometry::merge_solids(shell);

    auto glass = VehicleGeometry::material(Color(0.72f, 0.87f, 0.94f, 0.1f), 0.19);
    glass->transparency = StandardMaterial::Transparency::ALPHA;
    auto* front = VehicleGeometry::solid(shell, Vec3(3.95, 2.62, 0), Vec3(0.036, 3.7, 13.94), glass, 0.005);
    front->set_name("Glasfront");
    for (double s : {-1.0, 1.0}) {
        auto* pane = VehicleGeometry::solid(shell, Vec3(2.215, 2.52, 7.0 * s), Vec3(3.41, 3.7, 0.036), glass, 0.005);
        pane->set_name("Glastür");
    }
    // The signs sit just outside the roof slab, whose faces lie at z = ±7.18 and x = 4.09; a
    // larger roof would swallow them.
    Warehouse::_bright_sign(shell, "QUALITÄTSKONTROLLE", Vec3(1.8, 4.61, 7.2), 0.43, 0.0);
    Warehouse::_bright_sign(shell, "QUALITÄTSKONTROLLE", Vec3(1.8, 4.61, -7.2), 0.43, PI);
    Warehouse::_bright_sign(shell, "QUALITÄTSKONTROLLE", Vec3(4.13, 4.61, 0.0), 0.43, PI / 2);
}

void QualityBay::_build_workstation(Node3D* bay, const Looks& l) {
    auto* bench = bay->create_child<Node3D>("Packtisch");
    auto kraft = VehicleGeometry::material(Color::html("b08c65"), 0.82);
    Warehouse::_solid(bench, Vec3(-2.56, 1.21, 0), Vec3(1.53, 0.22, 11.9), l.cream);
    for (double z : {-5.18, -1.8, 1.8, 5.18}) Warehouse::_solid(bench, Vec3(-2.56, 0.62, z), Vec3(0.5, 0.98, 0.5), l.steel);
    for (double z : {-4.4, -3.2, 3.55, 4.86}) {
        // 1.32 is the bench's upper face (1.21 + 0.11) and 0.395 half the carton's height, so the
        // carton stands on the bench and its lid ends at 2.11, where the tape strip lies.
        Warehouse::_solid(bench, Vec3(-2.56, 1.32 + 0.395, z), Vec3(1.18, 0.79, 1.03), kraft);
        Warehouse::_solid(bench, Vec3(-2.56, 2.115, z), Vec3(0.12, 0.012, 0.98), l.cream);
    }
    Warehouse::_solid(bench, Vec3(-3.0, 1.345, -0.4), Vec3(0.3, 0.05, 0.34), l.steel);
    Warehouse::_solid(bench, Vec3(-3.0, 1.55, -0.4), Vec3(0.06, 0.4, 0.06), l.steel);
    Warehouse::_solid(bench, Vec3(-3.0, 2.0, -0.4), Vec3(0.08, 0.62, 1.1), l.steel);
    Warehouse::_solid(bench, Vec3(-2.955, 2.0, -0.4), Vec3(0.02, 0.51, 1.01), l.lamp);
    VehicleGeometry::merge_solids(bench);
}

void QualityBay::_build_inspection(Node3D* bay, const Looks& l) {
    auto* rig = bay->create_child<Node3D>("Prüfkamera und Drehteller");
    const double cx = 1.4;
    FleetParts::cylinder(rig, Vec3(cx, 0.14, 0), Vec3(cx, 1.57, 0), 1.01, l.steel);
    FleetParts::cylinder(rig, Vec3(cx, 1.5, 0), Vec3(cx, 1.75, 0), 1.62, l.cream);
    Warehouse::_solid(rig, Vec3(-0.46, 0.13 + 1.95, 0), Vec3(0.22, 3.9, 0.22), l.steel);
    Warehouse::_solid(rig, Vec3((cx - 0.46) / 2, 3.95, 0), Vec3(cx + 0.46 + 0.3, 0.16, 0.18), l.steel);
    Warehouse::_solid(rig, Vec3(cx, 3.81, 0), Vec3(0.55, 0.4, 0.55), l.steel);
    FleetParts::cylinder(rig, Vec3(cx, 3.61, 0), Vec3(cx, 3.69, 0), 0.26, l.lamp);
    VehicleGeometry::merge_solids(rig);

    auto* spot = rig->create_child<SpotLight3D>("Prüflicht");
    // The light looks straight down, so the up hint has to be horizontal; a vertical one would be
    // parallel to the view and leave the roll undefined.
    spot->set_transform(Transform3D(basis_looking_at(Vec3(0, -1, 0), Vec3(0, 0, -1)), Vec3(cx, 3.61, 0)));
    spot->spot_range = 3.65;
    spot->spot_angle = 36.0;
    spot->light_energy = 2.5;
    spot->light_color = Color::html("cffff3");

    // Created after the rig's merge so that its parts stay out of the fixed mesh and can turn as
    // one node.
    Node3D* sample = _sample_box(rig, l);
    // Without a clock the box simply rests at yaw 0. The callback holds a bare pointer, so the
    // node has to outlive it.
    if (LoopClock* clock = LoopClock::of(sample))
        clock->add([sample](double s) { sample->set_rotation(Vec3(0, _box_yaw(s), 0)); }, 0.0, TURN_PERIOD, TURN_PERIOD);
}

Node3D* QualityBay::_sample_box(Node3D* rig, const Looks& l) {
    auto* sample = rig->create_child<Node3D>("Offene Probierbox");
    // The origin lies on the turntable's axis (cx) and on its upper face (1.75), so a plain yaw
    // spins the box in place. Change these numbers together with the table's.
    sample->set_position(Vec3(1.4, 1.75, 0));
    auto flap = VehicleGeometry::material(Color::html("b49167"), 0.91);
    Warehouse::_solid(sample, Vec3(0, 0.075, 0), Vec3(1.89, 0.15, 1.52), l.cream);
    for (double s : {-1.0, 1.0}) {
        Warehouse::_solid(sample, Vec3(0.915 * s, 0.41, 0), Vec3(0.06, 0.52, 1.52), l.cream);
        Warehouse::_solid(sample, Vec3(0, 0.41, 0.73 * s), Vec3(1.89, 0.52, 0.06), l.cream);
        auto* f = VehicleGeometry::solid(sample, Vec3(0.0), Vec3(0.56, 0.076, 1.46), flap, 0.02);
        // The flap is made at the origin and then placed, so it tilts about its own centre; the
        // sign of s makes both outer edges tip down.
        f->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 0, 1), -0.41 * s), Vec3(1.13 * s, 0.78, 0)));
    }
    const char* colors[] = {"f1a332", "b15fab", "56bb9f", "dd6960"};
    for (int i = 0; i < 4; ++i) {
        // The jars zigzag in z and step in height: i = 1 stands at x = -0.19, z = 0.29 with its
        // top at 0.96, while i = 3 is back to 0.84 because 3 % 3 is 0.
        const double x = (i - 1.5) * 0.38, z = i % 2 == 0 ? -0.28 : 0.29;
        const double top = 0.84 + 0.12 * (i % 3);
        FleetParts::cylinder(sample, Vec3(x, 0.14, z), Vec3(x, top, z), 0.153,
                             VehicleGeometry::material(Color::html(colors[i]), 0.5));
        FleetParts::cylinder(sample, Vec3(x, top, z), Vec3(x, top + 0.1, z), 0.104, l.cream);
        Warehouse::_solid(sample, Vec3(x, top - 0.21, z + 0.15), Vec3(0.19, 0.13, 0.012), l.cream);
    }
    VehicleGeometry::merge_solids(sample);
    const double aspect = Warehouse::logo_aspect();
    auto* print = VehicleGeometry::mesh_instance(sample, QuadMesh::create(Vec2(0.93, 0.93 * aspect)),
                                                 Warehouse::logo_print(Color(1, 1, 1, 1), 0.82), "Probierbox-Aufdruck");
    // The box wall's outer face is at z = 0.76, so the print floats 5 mm before it; as a child of
    // the box it turns along.
    print->set_position(Vec3(0, 0.31, 0.765));
    return sample;
}
