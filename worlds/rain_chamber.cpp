/*
 * Adds the chamber node under the given parent and lays a stone floor along the span, following
 * the track's frames.
 */
#include "worlds/rain_chamber.h"

#include "engine/render/surface_builder.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"

Node* RainChamber::build(RaceTrack* track, Node* parent, double from, double to) {
    if (!track || !parent) return nullptr;
    auto* chamber = parent->create_child<Node3D>("Regenkammer");
    SurfaceBuilder sb;
    sb.begin();
    for (double d = from; d < to; d += 2.0) {
        // The last piece is cut at `to`: a 5 m span gives pieces of 2, 2 and 1.
        Transform3D a = track->transform_at(d), b = track->transform_at(std::min(d + 2.0, to));
        auto p = [](const Transform3D& f, double x) { return f.origin + f.basis[0] * x + f.basis[1] * 0.02; };
        // Normal and 0.02 lift follow the frame's up axis, so the floor banks with the road.
        sb.set_normal(a.basis[1]);
        VehicleGeometry::face(sb, p(a, -10.2), p(a, 10.2), p(b, 10.2), p(b, -10.2));
    }
    auto stone = WorldTextures::textured_material(WorldTextures::CASTLE_ROAD, Color::html("#8d8a76"), 0.3);
    VehicleGeometry::mesh_instance(chamber, sb.commit(), stone, "Steinboden")->set_cast_shadow(false);
    return chamber;
}
