/*
 * Builds the visible and solid parts of each bridge span under one holder node, which is thrown
 * away and made anew on every build. Spans are pairs of distances from the finish line, so the
 * finish offset is added before the track is asked for a frame. For each valid span it lays the
 * deck and the railing, then adds supports, side colliders and river water depending on the
 * track's settings. The deck and water are only drawn; the colliders made here are the boxes along
 * the sides.
 */
#include "track/track_bridges.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/edges.h"
#include "track/race_track.h"

#include <cmath>

namespace {

Vec3 deck_point(const Transform3D& f, double x) { return f.origin + f.basis[0] * x + f.basis[1] * 0.05; }

// Castle tracks get two thick stone piers per span, at 25 % and 71 % of its length; other tracks
// get three slimmer timber ones. Places are picked by fraction, so a longer span spreads them
// further apart without adding more.
void supports(RaceTrack* track, Node3D* holder, const Vec2& span, std::shared_ptr<Material> wood) {
    const bool castle = track->castle_rect.size() == 4;
    const double F = track->finish_offset();
    std::shared_ptr<Material> stone = WorldTextures::wall_material(Color::html("#887661"), 0.0, castle);
    std::shared_ptr<Material> beam_mat = castle ? stone : wood;
    const double p = castle ? 1.72 : 0.76;
    std::vector<double> at = castle ? std::vector<double>{0.25, 0.71} : std::vector<double>{0.15, 0.5, 0.85};
    for (double fr : at) {
        Transform3D f = track->transform_at(F + span.x + (span.y - span.x) * fr);
        double road = f.origin.y;
        // Where the road lies this low there is no room for a beam and columns beneath it.
        if (road < 0.55) continue;
        Vec3 x = normalized(flat(f.basis[0]));
        // Built from the flattened X axis, the support stands upright even where the road climbs.
        Vec3 z = glm::cross(x, Vec3(0, 1, 0));
        auto* node = holder->create_child<Node3D>("Brückenauflager");
        node->set_transform(Transform3D(Basis(x, Vec3(0, 1, 0), z), f.origin));
        VehicleGeometry::solid(node, Vec3(0, -0.21, 0), Vec3(21.15, 0.51, 0.76), beam_mat, 0.065);
        for (double side : {-1.0, 1.0}) {
            double lx = side * 8.55;
            // Ground at world height 0, measured from the support's origin at road height.
            double g = -road;
            VehicleGeometry::solid(node, Vec3(lx, g + 0.05, 0), Vec3(p + 0.43, 0.39, p + 0.42), stone, 0.04);
            // Both ends are sunk into their neighbours so no gap shows: the foot block reaches up
            // to g + 0.245 and the beam down to -0.465. With the road at 3 m the column runs from
            // -2.85 to -0.37.
            double bottom = g + 0.15, top = -0.37;
            if (top - bottom > 0.01)
                VehicleGeometry::solid(node, Vec3(lx, (top + bottom) * 0.5, 0), Vec3(p, top - bottom, p), beam_mat, 0.04);
            // Slanted braces from the column's foot to the beam, for tall timber supports only.
            if (!castle && road > 2.0)
                FleetParts::cylinder(node, Vec3(lx, g + 0.55, 0), Vec3(side * 5.75, -0.32, 0), 0.21, wood);
        }
        // Needs the finished set of solids, so it follows the loop over both sides.
        VehicleGeometry::merge_solids(node);
        VehicleGeometry::fold_flat_colours(node);
    }
}

void rail_colliders(RaceTrack* track, Node3D* holder, const Vec2& span) {
    const double F = track->finish_offset();
    // Pieces are at most 5 m long so that the straight boxes follow a bend: a 12 m span gets three
    // of 4 m. A short span still gets one.
    int count = std::max(1, int(std::ceil((span.y - span.x) / 5.0)));
    for (double side : {-1.0, 1.0})
        for (int i = 0; i < count; ++i) {
            Transform3D a = track->transform_at(F + span.x + (span.y - span.x) * i / count);
            Transform3D b = track->transform_at(F + span.x + (span.y - span.x) * (i + 1) / count);
            Vec3 pa = a.origin + a.basis[0] * (side * 10.3), pb = b.origin + b.basis[0] * (side * 10.3);
            Vec3 chord = pb - pa;
            double len = glm::length(chord);
            auto* body = holder->create_child<StaticBody3D>("Brückenschutz");
            auto* shape = body->create_child<CollisionShape3D>("Schutzform");
            // The extra 0.15 m makes neighbouring boxes overlap, which closes the joints between
            // them.
            shape->set_shape(Shape3D::box(Vec3(0.3, 3.0, len + 0.15)));
            // A chord of almost no length has no direction to look along, so the road's own frame
            // is used.
            Basis turn = len > 1e-6 ? basis_looking_at(chord, Vec3(0, 1, 0)) : a.basis;
            // Lifted by 1.2 m, the 3 m tall box reaches from 0.3 m below the road to 2.7 m above
            // it.
            body->set_transform(Transform3D(turn, (pa + pb) * 0.5 + Vec3(0, 1.2, 0)));
        }
}

}  // namespace

void TrackBridges::build(RaceTrack* track) {
    if (!track) return;
    // Comes before the early exit, so a track that no longer has bridges loses the old ones.
    track->_remove(HOLDER);
    if (track->bridges.empty() || !(track->length() > 0.0)) return;
    auto* holder = track->create_child<Node3D>(HOLDER);
    const double F = track->finish_offset();
    auto wood = WorldTextures::textured_material(WorldTextures::PLANKS, Color(0.45f, 0.3f, 0.17f), 0.8, 0.5, 0.6);
    auto planks = WorldTextures::textured_material(WorldTextures::PLANKS, Color(1, 1, 1), 0.6, 0.55, 0.7, true);
    auto water = ShaderMaterial::create("materials/water");
    // Side colliders are left out when the track already has its walls. The walls must therefore
    // exist before this runs, or both would be built.
    const bool walls = track->get_node_or_null("WallLeft") != nullptr;
    for (const Vec2& span : track->bridges) {
        if (!(span.y > span.x)) continue;
        // Deck: planks of 0.97 m with 3 cm gaps, three shades in turn. Drawn only: the road carries.
        SurfaceBuilder sb;
        sb.begin();
        int n = 0;
        for (double d = span.x; d < span.y; d += 1.0, ++n) {
            // The last plank is cut at the span's end: a span of 2.5 m gets two full planks and
            // one of 0.5 m.
            Transform3D a = track->transform_at(F + d), b = track->transform_at(F + std::min(d + 0.97, span.y));
            double shade = 0.85 + 0.15 * ((7 * n) % 3);
            sb.set_color(Color(float(0.5 * shade), float(0.34 * shade), float(0.2 * shade)));
            sb.set_normal(a.basis[1]);
            const double w = Edges::TIMBER_DECK_HALF_WIDTH;
            Vec3 a0 = deck_point(a, -w), a1 = deck_point(a, w), b0 = deck_point(b, -w), b1 = deck_point(b, w);
            VehicleGeometry::face(sb, a0, a1, b1, b0);
        }
        VehicleGeometry::mesh_instance(holder, sb.commit(), planks, "Brückendeck");
        Edges::timber_bridge(track, holder, span, wood);
        if (!track->lagoon) supports(track, holder, span, wood);
        if (!walls) rail_colliders(track, holder, span);
        // The river crosses under the middle of the span: its length runs across the road and its
        // width along it. The sheet lies level at height 0.03 whatever the road's height or slope.
        if (track->river_width > 0.0) {
            Transform3D mid = track->transform_at(F + (span.x + span.y) * 0.5);
            Vec3 along = normalized(flat(-mid.basis[2]));
            Vec3 across = glm::cross(along, Vec3(0, 1, 0));
            Vec3 c(mid.origin.x, 0.03, mid.origin.z);
            double hx = track->river_length * 0.5, hz = track->river_width * 0.5;
            SurfaceBuilder ws;
            ws.begin();
            ws.set_normal(Vec3(0, 1, 0));
            Vec3 p0 = c - across * hx - along * hz, p1 = c + across * hx - along * hz;
            Vec3 p2 = c + across * hx + along * hz, p3 = c - across * hx + along * hz;
            // Counter-clockwise from above whichever way the axes run.
            if (glm::cross(p1 - p0, p3 - p0).y > 0) VehicleGeometry::face(ws, p0, p1, p2, p3);
            else VehicleGeometry::face(ws, p0, p3, p2, p1);
            VehicleGeometry::mesh_instance(holder, ws.commit(), water, "Flusswasser")->set_cast_shadow(false);
        }
    }
}
