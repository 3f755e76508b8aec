/*
 * Builds a lorry trailer with a ramp at the gate and runs a looping scene in which a forklift
 * backs out of it, sets a pallet down and drives in again. build() merges the fixed parts first,
 * then adds the forklift, the pallet on its forks and a second pallet at the drop point. _rig()
 * collects the moving nodes by name, and _unload() poses them from the clock's time alone, keeping
 * no state between calls. The ramp's mesh and the forklift's height come from the same bed, floor,
 * sill and ramp-end constants, so the wheels follow the visible surface.
 */
#include "worlds/warehouse/warehouse_receiving_dock.h"

#include "engine/render/omni_light_3d.h"
#include "engine/render/spot_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "worlds/common/loop_clock.h"
#include "worlds/warehouse/warehouse.h"

#include <algorithm>
#include <cmath>

struct ReceivingDock::Looks {
    std::shared_ptr<StandardMaterial> blue, white, dark, yellow, glass, red;
    std::shared_ptr<Material> corrugated;
};

namespace {

void box(Node3D* dock, const Vec3& c, const Vec3& s, const std::shared_ptr<Material>& m) { Warehouse::_solid(dock, c, s, m); }

// A thin strip turned about x by `pitch`, centred at c.
void pitched(Node3D* dock, const Vec3& c, const Vec3& s, double pitch, const std::shared_ptr<Material>& m) {
    // Made at the origin and placed afterwards, so the pitch turns the strip about its own centre.
    auto* part = VehicleGeometry::solid(dock, Vec3(0.0), s, m, std::min({s.x, s.y, s.z}) * 0.3);
    part->set_transform(Transform3D(basis_from_axis_angle(Vec3(1, 0, 0), pitch), c));
}

}  // namespace

// Gives the bed's height up to SILL, the floor's from RAMP_END on and a straight line between
// them; halfway along it is their mean. SILL and RAMP_END must differ, or this divides by zero.
double ReceivingDock::_deck_height(double z) {
    return BED + (FLOOR - BED) * std::clamp((z - SILL) / (RAMP_END - SILL), 0.0, 1.0);
}

void ReceivingDock::_trailer(Node3D* dock, const Looks& l) {
    // The walls are 3.65 high and stand on the bed, whose upper face is exactly BED.
    const double wall_y = BED + 3.65 / 2;
    box(dock, Vec3(0, BED - 0.12, -6.9), Vec3(5.05, 0.24, 13.1), l.dark);
    box(dock, Vec3(0, 4.88, -6.9), Vec3(5.12, 0.21, 13.1), l.white);
    box(dock, Vec3(0, wall_y, -13.37), Vec3(5.05, 3.65, 0.12), l.corrugated);
    for (double s : {-1.0, 1.0}) {
        box(dock, Vec3(2.48 * s, wall_y, -6.9), Vec3(0.1, 3.65, 13.1), l.corrugated);
        box(dock, Vec3(2.49 * s, wall_y, SILL), Vec3(0.16, 3.65, 0.16), l.blue);
        box(dock, Vec3(2.6 * s, wall_y, -1.61), Vec3(0.14, 3.58, 2.48), l.white);
        box(dock, Vec3(2.44 * s, 0.96, SILL), Vec3(0.36, 0.24, 0.15), l.red);
    }
    box(dock, Vec3(0, 4.81, SILL), Vec3(5.14, 0.2, 0.16), l.blue);

    box(dock, Vec3(0, 1.5, -14.7), Vec3(4.23, 0.62, 4.19), l.dark);
    box(dock, Vec3(0, 2.92, -15.6), Vec3(4.3, 2.53, 2.76), l.blue);
    box(dock, Vec3(0, 3.48, -16.99), Vec3(3.58, 0.92, 0.04), l.glass);
    for (double s : {-1.0, 1.0}) box(dock, Vec3(2.15 * s, 3.48, -15.9), Vec3(0.04, 0.92, 1.3), l.glass);

    for (double s : {-1.0, 1.0})
        for (double z : {-2.7, -4.14, -5.58, -11.9, -15.75})
            FleetParts::wheel(dock, Vec3(1.84 * s, 0.67, z), "Lkw-Rad", 0.67, 0.49, Color::html("a8b8c4"), 1);
    auto* inside = dock->create_child<OmniLight3D>("Laderaumlicht");
    inside->set_position(Vec3(0, 4.35, -2.15));
    inside->light_color = Color::html("ffdab1");
    inside->omni_range = 7.5;
    inside->light_energy = 1.85;
}

void ReceivingDock::_apron(Node3D* dock, const Looks& l) {
    const double run = RAMP_END - SILL, drop = BED - FLOOR;
    const double slope = std::atan2(drop, run), along = std::hypot(run, drop);
    // The ramp's upward normal. Shifts along it, not along y, set the slab's upper face on the
    // line _deck_height() describes and lay the stripes on top of it.
    const Vec3 n(0, std::cos(slope), std::sin(slope));
    const Vec3 top(0, (BED + FLOOR) / 2, (SILL + RAMP_END) / 2);
    pitched(dock, top - n * 0.075, Vec3(4.71, 0.15, along), slope, l.dark);
    for (double s : {-1.0, 1.0}) pitched(dock, top + n * 0.006 + Vec3(2.23 * s, 0, 0), Vec3(0.17, 0.012, along), slope, l.yellow);
    for (double s : {-1.0, 1.0}) {
        // Written from the line's two ends: 6.325 to 14.975 gives a centre at 10.65 and a length
        // of 8.65.
        box(dock, Vec3(2.23 * s, 0.026, (6.325 + 14.975) / 2), Vec3(0.13, 0.01, 14.975 - 6.325), l.yellow);
        box(dock, Vec3(3.45 * s, 0.026, (10.65 + 17.55) / 2), Vec3(0.1, 0.01, 17.55 - 10.65), l.blue);
    }
    box(dock, Vec3(0, 0.026, 16.98), Vec3(6.8, 0.01, 0.13), l.yellow);
}

Node3D* ReceivingDock::build(Node3D* gate, std::unique_ptr<Node3D> forklift, std::unique_ptr<Node3D> load) {
    // Leaves before anything is added to the gate; the forklift and load passed in are then freed
    // with their pointers.
    if (!gate || !forklift || !load) return nullptr;
    auto* dock = gate->create_child<Node3D>(DOCK);
    Looks l;
    l.blue = VehicleGeometry::material(Color::html("354f70"), 0.53);
    l.white = VehicleGeometry::material(Color::html("dbe3e7"), 0.46);
    l.dark = VehicleGeometry::material(Color::html("293543"), 0.78);
    l.yellow = VehicleGeometry::material(Color::html("e1a330"), 0.69);
    l.glass = VehicleGeometry::material(Color::html("283f56"), 0.24);
    l.red = Warehouse::_emissive(Color::html("cf4631"), 0.55, 0.4);
    l.corrugated = WorldTextures::textured_material("CorrugatedSteel001", Color::html("cfdce6"), 0.32, 0.7, 0.72);
    _trailer(dock, l);
    _apron(dock, l);
    // Has to run before the forklift and pallets are added, so that they stay separate nodes that
    // can move and hide.
    VehicleGeometry::merge_solids(dock);

    forklift->set_name("Entladestapler");
    auto* lift = static_cast<Node3D*>(dock->add_child(std::move(forklift)));
    auto* carrier = lift->get_node_as<Node3D>("Gabelträger");
    // Copied while the load is still owned here; the next lines hand the original to the carrier.
    auto copy = load->duplicate();
    load->set_name("Palette auf den Gabeln");
    if (carrier) carrier->add_child(std::move(load));
    if (auto* dropped = dynamic_cast<Node3D*>(copy.get())) {
        // Ownership is given up only once the cast has succeeded, and add_child below takes it
        // over again; a failed cast leaves the copy to be freed.
        copy.release();
        dropped->set_name("Abgesetzte Palette");
        // Matches the carried pallet's pose at the moment of the swap: forklift at DROP on level
        // floor, turned to PI / 2, forks down by LOWER_BY. Change one side alone and the pallet
        // jumps.
        dropped->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), PI / 2), Vec3(0, FLOOR - LOWER_BY, DROP)));
        dock->add_child(std::unique_ptr<Node3D>(dropped));
    }

    const Rig rig = _rig(dock);
    // Poses the scene once at once, so it is also right without a clock.
    _unload(rig, START);
    if (LoopClock* clock = LoopClock::of(dock))
        clock->add([rig](double e) { _unload(rig, e); }, START, START + CYCLE, CYCLE);

    auto* day = dock->create_child<SpotLight3D>("Tageslicht am Wareneingang");
    const Vec3 from(0, 6.05, -4.8);
    day->set_transform(Transform3D(basis_looking_at(Vec3(0, 0, 20) - from), from));
    day->light_color = Color::html("a9dcff");
    day->light_energy = 4.0;
    day->spot_range = 44.0;
    day->spot_angle = 24.0;
    return dock;
}

// Looks the parts up by the names build() and the forklift gave them. Whatever is missing stays
// null or empty, and _unload() skips it.
ReceivingDock::Rig ReceivingDock::_rig(Node3D* dock) {
    Rig rig;
    if (!dock) return rig;
    rig.forklift = dock->get_node_as<Node3D>("Entladestapler");
    rig.dropped = dock->get_node_as<Node3D>("Abgesetzte Palette");
    if (!rig.forklift) return rig;
    rig.carrier = rig.forklift->get_node_as<Node3D>("Gabelträger");
    if (rig.carrier) rig.load = rig.carrier->get_node_as<Node3D>("Palette auf den Gabeln");
    for (Node* c : rig.forklift->get_children())
        if (c->get_name().rfind("wheel_", 0) == 0)
            if (auto* w = dynamic_cast<Node3D*>(c)) rig.wheels.push_back(w);
    return rig;
}

void ReceivingDock::_unload(const Rig& rig, double e) {
    const double t = fposmod(e, CYCLE);
    // 0 is the pickup and 1 the drop: it waits until 3 s, is halfway at 7 s, stands at the drop
    // from 11 to 14 s and is back at 22 s. CYCLE must not be shorter than that, or the forklift
    // jumps when t wraps.
    const double trip = smoothstep(3.0, 11.0, t) * (1.0 - smoothstep(14.0, 22.0, t));
    const double z = PICKUP + (DROP - PICKUP) * trip;
    // Samples the deck 0.8 m to either side of the centre, roughly under the axles. The mean gives
    // the height and the difference over 1.6 m the pitch, so the forklift tips gradually over the
    // ramp's edges.
    const double front = _deck_height(z - 0.8), back = _deck_height(z + 0.8);
    const double turn = smoothstep(9.6, 11.0, t) * (1.0 - smoothstep(13.1, 14.0, t));
    if (rig.forklift) {
        // Yaw PI faces the trailer, so the way out is driven in reverse. The pitch stands on the
        // right and acts in the forklift's own axes before the yaw.
        const Basis b = basis_from_axis_angle(Vec3(0, 1, 0), PI - turn * PI / 2) *
                        basis_from_axis_angle(Vec3(1, 0, 0), std::atan2(back - front, 1.6));
        rig.forklift->set_transform(Transform3D(b, Vec3(0, (front + back) / 2, z)));
    }
    for (Node3D* w : rig.wheels) {
        // The centre's height serves as the radius, so the roll is distance over radius: a 0.43 m
        // wheel turns once in about 2.70 m. The minus sign fits reversing, and the test avoids
        // dividing by zero.
        const double h = w->get_position().y;
        if (h > 1e-6) w->set_basis(basis_from_axis_angle(Vec3(1, 0, 0), -(z - PICKUP) / h));
    }
    if (rig.carrier)
        rig.carrier->set_position(Vec3(0, -LOWER_BY * smoothstep(11.0, 12.3, t) * (1.0 - smoothstep(15.0, 17.0, t)), 0));
    // The swap comes exactly when the forks reach the bottom. Both tests use the same 12.3, so one
    // pallet shows at a time.
    if (rig.load) rig.load->set_visible(t < 12.3);
    if (rig.dropped) rig.dropped->set_visible(t >= 12.3);
}
