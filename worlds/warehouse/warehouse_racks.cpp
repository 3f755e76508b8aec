// The warehouse's aisle furniture: pallet racks (collected into the batch), barrier blocks and the
// forklift model.
#include "engine/core/rng.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "models/wheel_look.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "track/race_track.h"
#include "worlds/city/city_streets.h"
#include "worlds/warehouse/warehouse.h"

#include <algorithm>
#include <cmath>

namespace {

// The barrier's cross-section, counter-clockwise seen from +z.
const Vec2 PROFILE[] = {{-0.48, 0.0}, {0.48, 0.0}, {0.48, 0.23}, {0.3, 0.5},
                        {0.25, 1.02}, {-0.25, 1.02}, {-0.3, 0.5}, {-0.48, 0.23}};

// A placement in a rack's own axes; frame * at(p, b) carries it into the world.
Transform3D at(const Vec3& p, const Basis& b = Basis(1.0)) { return Transform3D(b, p); }

Basis yaw_basis(double a) { return basis_from_axis_angle(Vec3(0, 1, 0), a); }

}  // namespace

// --- Racks

double Warehouse::rack(const RaceTrack& track, double d, double side, double front, Rng& rng) {
    // Samples the curve at the rack's middle, so the rack covers d to d + 12.
    const Transform3D spot = track.transform_at(d + 6.0);
    // Both directions are flattened and the centre is put at y = 0, so the rack stands upright on
    // the hall floor whatever the road's slope or height.
    const Vec3 out = normalized(flat(spot.basis[0])) * side;
    const Vec3 along = normalized(flat(spot.basis[2]));
    const Vec3 o = spot.origin + out * (front + RACK_DEPTH / 2);
    const Vec3 center(o.x, 0.0, o.z);
    // This test has to stay ahead of the first random draw and the first push into _parts: a
    // refused rack then leaves neither stray parts nor a shifted random sequence for the racks
    // after it.
    if (!CityStreets::_footprint_clear(center, along, out, RACK_WIDTH, RACK_DEPTH)) return 0.0;

    // Local +z points back at the road on either side of it, so box fronts and logos placed
    // towards +z face the driver. x comes from the cross product, which keeps the frame
    // right-handed and free of mirroring.
    const Vec3 z = -out, y(0, 1, 0);
    const Transform3D frame(Basis(glm::cross(y, z), y, z), center);
    const double hx = RACK_WIDTH / 2, hz = RACK_DEPTH / 2;
    for (double x : {-hx, hx})
        for (double zz : {-hz, hz}) {
            _parts["post"].push_back(frame * at(Vec3(x, RACK_LEVELS * LEVEL_HEIGHT / 2, zz)));
            _parts["foot"].push_back(frame * at(Vec3(x, 0.17, zz)));
        }
    // A brace spans 3.28 m of depth and 2.28 m of height, so it is about 3.99 m long and leans
    // about 55 degrees from the vertical.
    const double tilt = std::atan2(3.28, 2.28), brace = std::hypot(3.28, 2.28);
    for (double x : {-hx, hx})
        for (int k = 0; k < RACK_LEVELS; ++k) {
            // The scale stands on the right, so the part is first stretched along its own y and
            // then tilted. Even levels lean away from the road at the top and odd ones towards it,
            // which gives the zigzag.
            const Basis b = basis_from_axis_angle(Vec3(1, 0, 0), k % 2 == 0 ? -tilt : tilt) *
                            basis_from_scale(Vec3(1, brace, 1));
            _parts["brace"].push_back(frame * at(Vec3(x, LEVEL_HEIGHT * k + 1.4, 0), b));
        }
    // 12 / 1.95 truncates to 6 slots, centred at x = -5, -3, -1, 1, 3 and 5. The 2.0 and 5.0 below
    // are fixed numbers, so another RACK_WIDTH needs them adapted too.
    const int slots = int(RACK_WIDTH / 1.95);
    for (int k = 0; k < RACK_LEVELS; ++k) {
        const double h = 0.31 + LEVEL_HEIGHT * k;
        _parts["shelf"].push_back(frame * at(Vec3(0, h, 0)));
        for (int n = 0; n < slots; ++n) {
            const double x = 2.0 * n - 5.0;
            // An empty slot uses one random call and a filled one seven. Adding, dropping or
            // reordering a call changes the contents of all later slots for the same seed.
            if (rng.randf() < BOX_MISSING) continue;
            const bool carton = rng.randf() < BOX_CARTON;
            const double sx = carton ? rng.randf_range(0.77, 1.04) : rng.randf_range(0.94, 1.04);
            const double sy = carton ? rng.randf_range(0.61, 1.09) : rng.randf_range(0.89, 1.09);
            const double sz = rng.randf_range(0.82, 1.23);
            // The widest box is 1.66 m and the deepest 1.97 m; turned by 0.07 such a box takes up
            // about 1.80 m of the 2.0 m slot, so neighbours don't touch.
            const double yaw = rng.randf_range(-0.07, 0.07);
            const double zb = rng.randf_range(0.11, 0.49);
            // 0.8 * sy is half the scaled height, so the underside stays 0.12 above h for any sy.
            // With sy = 0.89 on the lowest level the centre is at 1.142 and the underside at 0.43.
            const Vec3 c(x, h + 0.8 * sy + 0.12, zb);
            const Basis yawed = yaw_basis(yaw);
            const Transform3D place = frame * at(c, yawed * basis_from_scale(Vec3(sx, sy, sz)));
            if (carton) {
                _parts["carton"].push_back(place);
                // The shift is made in the carton's scaled axes, so 0.806 lands just above the lid
                // at any height: for sy = 0.61 it becomes 0.492 over a lid at 0.488.
                _parts["tape"].push_back(place.translated_local(Vec3(0, 0.806, 0)));
            } else {
                _add_sample_box(frame, c, yawed, Vec3(sx, sy, sz));
            }
        }
    }
    // The extra 0.3 is the gap to the next rack when the caller advances d by this result.
    return RACK_WIDTH + 0.3;
}

// Stores a box and its logo as two separate parts. The box takes the uneven scale, while the logo
// gets one factor for all axes so that the image isn't distorted.
void Warehouse::_add_sample_box(const Transform3D& frame, const Vec3& center, const Basis& yawed, const Vec3& scale) {
    _parts["box"].push_back(frame * at(center, yawed * basis_from_scale(scale)));
    // Follows the box's own yaw to its road-side face and 1 cm beyond, so the print doesn't
    // flicker against the surface.
    const Vec3 front = center + yawed[2] * (0.8 * scale.z + 0.01);
    // The largest factor that fits both width and height: with an aspect of 1 and a box scaled 1.0
    // by 0.9 it is 0.9, with an aspect of 0.5 it is 1.0.
    const double s = std::min(scale.x, scale.y / logo_aspect());
    _parts["logo"].push_back(frame * at(front, yawed * Basis(s)));
}

// --- Barriers

void Warehouse::barrier(Node3D* holder, const Transform3D& placement, double length) {
    if (!holder) return;
    // A reference into the cache, so the commit below fills the entry and later barriers of this
    // length reuse the mesh. Keys are compared exactly: lengths that differ by a rounding error
    // get a mesh each.
    auto& mesh = _barrier_models[length];
    if (!mesh) {
        const double h = length / 2;
        const int n = int(std::size(PROFILE));
        SurfaceBuilder sb;
        sb.begin();
        auto p3 = [](const Vec2& p, double z) { return Vec3(p.x, p.y, z); };
        // The profile is dented at y = 0.5, so the end caps are fanned from this inner point,
        // which sees all the corners; a fan from a corner could cross the dents.
        const Vec2 mid(0.0, 0.5);
        for (int i = 0; i < n; ++i) {
            const Vec2 a = PROFILE[i], b = PROFILE[(i + 1) % n];
            VehicleGeometry::face(sb, p3(a, h), p3(a, -h), p3(b, -h), p3(b, h));
            VehicleGeometry::triangle(sb, p3(mid, h), p3(a, h), p3(b, h));
            // a and b swap places against the cap at +h, so that this one faces -z.
            VehicleGeometry::triangle(sb, p3(mid, -h), p3(b, -h), p3(a, -h));
        }
        sb.generate_normals();
        sb.set_material(ShaderMaterial::create(BARRIER_SHADER));
        mesh = sb.commit();
    }
    // No material is passed because the shader already sits on the mesh's surface.
    auto* block = VehicleGeometry::mesh_instance(holder, mesh, nullptr, "Gelb-schwarze Betonblockade");
    block->set_transform(placement);
}

// --- Forklift

std::unique_ptr<Node3D> Warehouse::forklift(bool with_load) {
    auto root = std::make_unique<Node3D>();
    Node3D* forks = with_load ? root.get() : root->create_child<Node3D>("Gabelträger");
    auto yellow = VehicleGeometry::material(Color::html("edab21"), 0.5);
    auto dark = VehicleGeometry::material(Color::html("262e36"));
    auto steel = VehicleGeometry::material(Color::html("657682"), 0.42);
    steel->metallic = 0.6;
    auto tail = VehicleGeometry::material(Color::html("c94335"));
    auto beacon = _emissive(Color::html("ff9c35"), 1.25, 0.4);
    Node3D* r = root.get();
    auto box = [](Node* parent, const Vec3& c, const Vec3& s, const std::shared_ptr<StandardMaterial>& m) {
        VehicleGeometry::solid(parent, c, s, m, std::min({s.x, s.y, s.z}) * 0.2);
    };

    box(r, Vec3(0, 0.65, -0.29), Vec3(1.36, 0.55, 2.29), dark);
    box(r, Vec3(0, 1.04, -1.13), Vec3(1.61, 0.91, 0.94), yellow);
    box(r, Vec3(0, 0.93, 0.48), Vec3(1.53, 0.49, 0.6), yellow);
    box(r, Vec3(0, 1.32, -0.54), Vec3(0.62, 0.17, 0.54), dark);
    box(r, Vec3(0, 1.55, -0.77), Vec3(0.58, 0.41, 0.16), dark);
    FleetParts::cylinder(r, Vec3(0.24, 1.12, 0.46), Vec3(0.24, 1.48, 0.27), 0.055, steel);
    FleetParts::ring(r, Vec3(0.24, 1.49, 0.27), normalized(Vec3(0, 1, -0.5)), 0.15, 0.185, dark);
    for (double s : {-1.0, 1.0}) {
        for (double z : {-1.11, 0.42}) box(r, Vec3(0.66 * s, 1.64, z), Vec3(0.105, 1.48, 0.12), dark);
        box(r, Vec3(0.66 * s, 2.4, -0.34), Vec3(0.13, 0.12, 1.78), dark);
        box(r, Vec3(0.66 * s, 0.64, -0.21), Vec3(0.22, 0.12, 0.48), steel);
        box(r, Vec3(0.42 * s, 1.6, 0.9), Vec3(0.16, 2.44, 0.23), dark);
        box(r, Vec3(0.42 * s, 1.73, 1.02), Vec3(0.063, 2.05, 0.05), steel);
        FleetParts::cylinder(r, Vec3(0.3 * s, 0.89, 0.37), Vec3(0.3 * s, 1.6, 0.81), 0.059, steel);
        box(forks, Vec3(0.42 * s, 0.83, 1.09), Vec3(0.15, 0.52, 0.1), steel);
        box(forks, Vec3(0.42 * s, 0.56, 1.7), Vec3(0.15, 0.12, 1.35), steel);
        box(r, Vec3(0.66 * s, 1.28, -1.61), Vec3(0.16, 0.09, 0.065), tail);
    }
    for (double z : {-1.13, -0.75, -0.37, 0.01, 0.39}) box(r, Vec3(0, 2.4, z), Vec3(1.35, 0.09, 0.1), dark);
    box(r, Vec3(0, 2.78, 0.9), Vec3(1.01, 0.13, 0.23), dark);
    box(r, Vec3(0, 0.95, 1.07), Vec3(1.09, 0.22, 0.13), dark);
    FleetParts::cylinder(r, Vec3(-0.64, 2.43, -1.09), Vec3(-0.64, 2.59, -1.09), 0.118, beacon);

    const Color rim = Color::html("b3a282");
    for (int s : {-1, 1}) {
        // Each wheel's centre height equals its radius, which puts it on y = 0. ReceivingDock
        // finds the wheels by the "wheel_" prefix and reads the radius back from that height, so
        // keep both.
        FleetParts::wheel(r, Vec3(0.74 * s, 0.43, 0.53), "wheel_front_" + std::to_string(s), 0.43, 0.32, rim, 1);
        FleetParts::wheel(r, Vec3(0.74 * s, 0.36, -1.03), "wheel_rear_" + std::to_string(s), 0.36, 0.27, rim, 1);
    }
    if (with_load) _forklift_pallet(r);
    else VehicleGeometry::merge_solids(forks);
    WheelLook::apply(r);
    VehicleGeometry::merge_solids(r);
    return root;
}

// Uses the forklift's coordinates, and the carrier has no offset of its own, so the load can be
// hung under it without a transform.
std::unique_ptr<Node3D> Warehouse::forklift_load() {
    auto root = std::make_unique<Node3D>();
    _forklift_pallet(root.get());
    return root;
}

void Warehouse::_forklift_pallet(Node3D* parent) {
    auto wood = VehicleGeometry::material(Color::html("987052"));
    auto kraft = VehicleGeometry::material(Color::html("b38b5b"));
    auto white = VehicleGeometry::material(Color::html("eee9df"), 0.92);
    auto tape = VehicleGeometry::material(Color::html("cfab75"));
    for (double z : {1.24, 1.68, 2.12}) VehicleGeometry::solid(parent, Vec3(0, 0.7, z), Vec3(1.23, 0.078, 0.28), wood, 0.01);
    for (double x : {-0.51, 0.0, 0.51}) VehicleGeometry::solid(parent, Vec3(x, 0.64, 1.68), Vec3(0.14, 0.09, 1.19), wood, 0.01);
    const double aspect = logo_aspect();
    auto print = logo_print();
    auto quad = QuadMesh::create(Vec2(0.47, 0.47 * aspect));
    const Vec3 size(0.58, 0.395, 1.13);
    for (double x : {-0.3, 0.3})
        for (double y : {0.943, 1.343}) {
            // One of the four cartons, the lower one at x = 0.3, stays brown and gets no prints.
            const bool plain = x > 0 && y < 1.0;
            VehicleGeometry::solid(parent, Vec3(x, y, 1.68), size, plain ? kraft : white, 0.02);
            VehicleGeometry::solid(parent, Vec3(x, y + size.y / 2 + 0.006, 1.68), Vec3(0.09, 0.012, 1.09), tape, 0.003);
            if (plain) continue;
            auto* front = VehicleGeometry::mesh_instance(parent, quad, print, "Boxlogo");
            // The carton ends at z = 2.245 and its outer side at x = 0.59, so both prints stand 3
            // mm off the surface.
            front->set_position(Vec3(x, y, 2.248));
            const double s = x > 0 ? 1.0 : -1.0;
            auto* side = VehicleGeometry::mesh_instance(parent, quad, print, "Seitendruck");
            side->set_transform(Transform3D(yaw_basis(s * PI / 2), Vec3(0.593 * s, y, 1.84)));
        }
}
