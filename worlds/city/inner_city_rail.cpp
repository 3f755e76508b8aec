/*
 * Builds the monorail from boxes and bars, paves the strip beside the road and puts two trains on
 * the viaduct. `build` makes one rail node under the parent and hands it to the viaduct, the strip
 * and the trains in turn; the pier feet it returns come from the viaduct step. The viaduct keeps
 * fixed world coordinates, while the strip follows the track's own poses, measured from the finish
 * line. Both trains hang on the clock held by the rail node, which moves them through
 * `_train_position`.
 */
#include "worlds/city/inner_city_rail.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/node_3d.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "worlds/common/loop_clock.h"

#include <cmath>

namespace {

constexpr double BEVEL = 0.03;

void box(Node* parent, const Vec3& center, const Vec3& size, const std::shared_ptr<Material>& m) {
    VehicleGeometry::solid(parent, center, size, m, BEVEL);
}

// A point of a track pose `lateral` metres to the right, lifted by `up`.
Vec3 _side(const Transform3D& t, double lateral, double up) {
    // The right axis is flattened and normalised again, so `lateral` stays a true plan distance on
    // a banked road.
    return t.origin + normalized(flat(t.basis[0])) * lateral + Vec3(0, up, 0);
}

// Every mesh node at and below `node`.
void collect_meshes(Node* node, std::vector<MeshInstance3D*>& out) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(node)) out.push_back(mi);
    for (Node* c : node->get_children()) collect_meshes(c, out);
}

}  // namespace

std::vector<Vec3> ElevatedRail::build(RaceTrack* track, Node* parent) {
    if (!track || !parent) return {};
    auto* rail = parent->create_child<Node3D>(NAME);
    auto concrete = WorldTextures::textured_material(WorldTextures::CONCRETE, Color::html("9ca7ae"), 0.41, 0.5);
    auto steel = VehicleGeometry::material(Color::html("3c596e"), 0.53);
    auto silver = VehicleGeometry::material(Color::html("a3b5bf"), 0.37);
    silver->metallic = 0.46;
    std::vector<Vec3> piers = _viaduct(*track, rail, concrete, steel, silver);
    _plaza(*track, rail);
    for (const TrainRow& row : TRAINS) _train(rail, row);
    return piers;
}

std::vector<Vec3> ElevatedRail::pier_feet(const RaceTrack& track) {
    std::vector<Vec3> out;
    const Curve3D* curve = track.path ? track.path->get_curve().get() : nullptr;
    for (double x : PIER_XS) {
        const Vec3 foot(x, 0.0, RAIL_Z);
        // Without a curve of at least two points there is no road to keep clear of, and all eight
        // piers stand. The nearest point is sought in the path's own frame, hence the way there
        // and back.
        if (curve && curve->get_point_count() > 1) {
            const Vec3 near = track.path->to_global(curve->get_closest_point(track.path->to_local(foot)));
            if (std::hypot(near.x - foot.x, near.z - foot.z) < PIER_ROAD_CLEARANCE) continue;
        }
        out.push_back(foot);
    }
    return out;
}

std::vector<Vec3> ElevatedRail::_viaduct(const RaceTrack& track, Node3D* rail, const std::shared_ptr<Material>& concrete,
                                         const std::shared_ptr<Material>& steel,
                                         const std::shared_ptr<Material>& silver) {
    auto* s = rail->create_child<Node3D>(STRUCTURE);
    // The parts overlap in height so that no gap shows: columns end at 11.61, the deck runs from
    // 11.53 to 12.75, the girders begin at 12.62 and the silver rails end at 13.08. Moving the
    // deck means moving them all, and `RAIL_HEIGHT` with them.
    const double mid = (RAIL_WEST + RAIL_EAST) / 2.0, len = RAIL_EAST - RAIL_WEST;
    box(s, Vec3(mid, 12.14, RAIL_Z), Vec3(len, 1.22, 9.5), concrete);
    for (double side : {-1.0, 1.0}) {
        box(s, Vec3(mid, 12.5, RAIL_Z + side * 4.65), Vec3(len, 0.43, 0.27), steel);
        box(s, Vec3(mid, 12.8, RAIL_Z + side * 2.38), Vec3(len, 0.36, 0.72), steel);
        box(s, Vec3(mid, 12.99, RAIL_Z + side * 2.38), Vec3(len, 0.18, 0.29), silver);
        // The 51 posts stand 4 m apart from x = -141 to 59, inside the ends at -144 and 61. The
        // count does not follow the rail's length.
        for (int k = 0; k < 51; ++k)
            box(s, Vec3(-141.0 + 4.0 * k, 12.93, RAIL_Z + side * 4.37), Vec3(0.18, 0.54, 0.16), steel);
        box(s, Vec3(mid, 13.19, RAIL_Z + side * 4.41), Vec3(len, 0.12, 0.14), steel);
    }
    std::vector<Vec3> feet = pier_feet(track);
    for (const Vec3& f : feet) {
        box(s, f + Vec3(0, 0.27, 0), Vec3(3.8, 0.54, 3.7), concrete);
        box(s, f + Vec3(0, 5.87, 0), Vec3(2.36, 11.48, 2.12), concrete);
        box(s, f + Vec3(0, 10.83, 0), Vec3(3.15, 1.55, 5.9), concrete);
        // The braces start inside the column, whose half depth is 1.06, and end at 11.55, just
        // inside the deck.
        for (double side : {-1.0, 1.0})
            VehicleGeometry::bar(s, f + Vec3(0, 9.3, side * 0.76), f + Vec3(0, 11.55, side * 3.85), 0.4, steel);
    }
    VehicleGeometry::merge_solids(s);
    return feet;
}

// Lays the strip twice: a drawn surface with faded borders over the whole span, and a collision
// surface one centimetre lower that leaves out the faintest parts.
void ElevatedRail::_plaza(const RaceTrack& track, Node3D* rail) {
    const double f = track.finish_offset();
    const double lo = PLAZA_SPAN.x, hi = PLAZA_SPAN.y;
    SurfaceBuilder sb;
    sb.begin();
    const double edges[4] = {5.42, 6.28, 8.97, 9.72};
    // The outer edges are fully transparent; the inner two fade over 8 m at either end of the
    // span. At k = 399, 4 m in, alpha is 0.5; at 395 and 445 it is 0.
    auto alpha = [&](double k, int edge) {
        if (edge == 0 || edge == 3) return 0.0;
        return smoothstep(0.0, 8.0, std::min(k - lo, hi - k));
    };
    auto vertex = [&](const Transform3D& t, double k, int edge) {
        sb.set_normal(Vec3(0, 1, 0));
        sb.set_color(Color(1, 1, 1, float(alpha(k, edge))));
        sb.add_vertex(_side(t, edges[edge], 0.041));
    };
    for (int k = int(lo); k < int(hi); ++k) {
        const Transform3D a = track.transform_at(f + k), b = track.transform_at(f + k + 1);
        for (int band = 0; band < 3; ++band) {
            // Two triangles facing up, listed clockwise from above as the renderer takes them.
            vertex(a, k, band);
            vertex(b, k + 1, band);
            vertex(b, k + 1, band + 1);
            vertex(a, k, band);
            vertex(b, k + 1, band + 1);
            vertex(a, k, band + 1);
        }
    }
    std::vector<Vec3> faces;
    // Collision stays 5 m inside the drawn ends and, from 5.8 to 9.55 m sideways, within the drawn
    // 5.42 to 9.72. These numbers do not follow `PLAZA_SPAN`, so change them together.
    for (int k = 400; k < 440; ++k) {
        const Transform3D a = track.transform_at(f + k), b = track.transform_at(f + k + 1);
        const Vec3 a0 = _side(a, 5.8, 0.031), a1 = _side(a, 9.55, 0.031);
        const Vec3 b0 = _side(b, 5.8, 0.031), b1 = _side(b, 9.55, 0.031);
        faces.insert(faces.end(), {a0, b0, b1, a0, b1, a1});
    }
    auto* body = rail->create_child<StaticBody3D>(PLAZA);
    auto* paving = VehicleGeometry::mesh_instance(
        body, sb.commit(), WorldTextures::fade_material(WorldTextures::OVERGROWN, Color::html("bbbfc1"), 0.2, 0.46),
        "Platzpflaster");
    paving->set_cast_shadow(false);
    body->create_child<CollisionShape3D>("CollisionShape3D")->set_shape(Shape3D::concave(std::move(faces)));
}

// Phase 0 is the west stop at x = -132, phase 1 the east stop at 49. Phases 1 apart mirror each
// other about the middle: 0.1 gives about -126.9 and 1.1 about 43.9.
double ElevatedRail::_train_position(double phase, Node3D* train) {
    // Folds the phase into 0 to 2; the next line makes a rise and fall between 0 and 1 of it, so
    // 1.1 becomes 0.9.
    const double q = fposmod(phase, 2.0);
    const double f = 1.0 - std::abs(q - 1.0);
    const double x = (RAIL_WEST + 12.0) + (RAIL_EAST - RAIL_WEST - 24.0) * smoothstep(0.0, 1.0, f);
    if (train) {
        Vec3 p = train->get_position();
        train->set_position(Vec3(x, p.y, p.z));
    }
    return x;
}

Node3D* ElevatedRail::_train(Node3D* rail, const TrainRow& row) {
    auto* train = rail->create_child<Node3D>(TRAIN);
    // The quarter turn lays the train's local z along world x, so the cars are spaced in z and the
    // window sides lie in x.
    train->set_transform(
        Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), PI / 2.0), Vec3(0, RAIL_HEIGHT, RAIL_Z + row.lane)));
    auto paint = VehicleGeometry::material(Color::html(row.paint), 0.45);
    const double along[3] = {-6.67, 0.0, 6.67};
    for (int i = 0; i < 3; ++i) {
        auto car = Kit::spawn_fitted(asset_path(TRAIN_KIT, i == 1 ? "Passenger" : "Front"), 6.45);
        Vec3 scale = car->get_scale();
        car->set_scale(Vec3(scale.x, scale.y * 0.68, scale.z));
        car->set_position(Vec3(0, 0, along[i]));
        // Both ends use the front model; the first is turned round so that the two face opposite
        // ways.
        if (i == 0) car->set_rotation(Vec3(0, PI, 0));
        std::vector<MeshInstance3D*> meshes;
        collect_meshes(car.get(), meshes);
        for (MeshInstance3D* mi : meshes) {
            const auto& mesh = mi->get_mesh();
            if (!mesh) continue;
            for (int s = 0; s < mesh->get_surface_count(); ++s) {
                auto m = mesh->surface_get_material(s);
                // The paint is set on the instance, not on the mesh, so the model keeps its own
                // material and each train its own colour.
                if (m && m->get_name() == "metalRed") mi->set_surface_override_material(s, paint);
            }
        }
        train->add_child(std::move(car));
    }
    auto glass = VehicleGeometry::material(Color::html("d6ecee"), 0.4);
    glass->emission_enabled = true;
    glass->emission = Color::html("bce7ee");
    glass->emission_energy = 0.56;
    // The panes get their own parent so that the merge takes in only them and not the cars. All
    // six sit at the middle car.
    auto* panes = train->create_child<Node3D>("Fenster");
    for (double side : {-1.0, 1.0})
        for (double z : {-1.72, 0.0, 1.72}) box(panes, Vec3(side * 1.62, 2.12, z), Vec3(0.073, 0.68, 1.24), glass);
    VehicleGeometry::merge_solids(panes);

    // Poses the train before the clock is asked for: inside the editor there is no clock, and the
    // train stays here.
    _train_position(row.phase, train);
    // The loop covers two phase units, one round trip, so its end and its start give the same x
    // and no jump shows. The setter holds a plain pointer: the train must stay as long as the
    // clock runs.
    if (LoopClock* clock = LoopClock::of(rail))
        clock->add([train](double phase) { _train_position(phase, train); }, row.phase, row.phase + 2.0, TRAIN_PERIOD);
    return train;
}
