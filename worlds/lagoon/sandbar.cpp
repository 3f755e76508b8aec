/*
 * Shapes a sand bank along one stretch of the road and decides which points there count as under
 * water. build() samples _profile_point() into a grid, turns it into one mesh and a matching
 * collision shape, then hangs a coverage callback on the road, the ground and the bank. The
 * callback runs _water_covers() with the rectangle from _zone() after build() has returned, so it
 * carries its own captures. Distances are metres after the finish line, which pose_at() converts
 * to track offsets.
 */
#include "worlds/lagoon/sandbar.h"

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_ref.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "worlds/lagoon/lagoon.h"

#include <algorithm>
#include <cmath>

namespace {

Transform3D pose_at(const RaceTrack& track, double d) { return track.transform_at(track.finish_offset() + d); }

Vec3 level_right(const Transform3D& pose) { return normalized(flat(pose.basis[0])); }

}  // namespace

std::vector<Vec2> Sandbar::underpass(const RaceTrack& track) {
    std::vector<Vec2> points;
    if (!(track.length() > 0.0)) return points;
    // The 1e-9 keeps the end point in should the summed steps land a hair above it; 132 to 230 by
    // 2 gives 50 points.
    for (double d = SPAN.x; d <= SPAN.y + 1e-9; d += UNDERPASS_STEP) {
        const Vec3 p = pose_at(track, d).origin;
        points.push_back(Vec2(p.x, p.z));
    }
    return points;
}

Vec3 Sandbar::_profile_point(const RaceTrack& track, double d, int c, const Seabed& seabed) {
    const Transform3D pose = pose_at(track, d);
    const double t = (d - SPAN.x) / (SPAN.y - SPAN.x);
    // The bank swells from 0 to 1 over d = 132 to about 161.4 and sinks back from about 204.5 to
    // 230. As it swells, its middle line drifts from 3.6 m to 7 m right of the centre line.
    const double peel = smoothstep(0.0, 0.3, t) * (1.0 - smoothstep(0.74, 1.0, t));
    const double middle = 3.6 + 3.4 * peel;
    const double wobble = 1.0 + 0.09 * std::sin(0.21 * d) + 0.055 * std::sin(0.61 * d + 0.38 * c);
    // Column 6 has a = 0, the middle line; columns lie 0.725 m apart before the wobble.
    const double a = (-WIDTH + 2.0 * WIDTH * c / (COLUMNS - 1)) * wobble;
    const double lateral = middle + a;
    Vec3 p = pose.origin + level_right(pose) * lateral;
    double base = seabed ? seabed(p.x, p.z) : Lagoon::FLOOR_Y;
    if (lateral <= ROAD_EDGE) base = std::max(base, pose.origin.y + 0.02);
    const double brim = 1.0 - smoothstep(2.25, WIDTH, std::abs(a));
    const double crest = Lagoon::WATER_Y + 0.15 + 0.024 * std::sin(0.73 * d + 0.68 * a);
    // With no swell or at the brim the surface lies 4.5 cm under its base, so the bank's edges run
    // out below the ground instead of ending in a visible step. At full swell it reaches the
    // crest, but stays at least 2.8 cm above the base.
    p.y = lerp(base - 0.045, std::max(base + 0.028, crest), peel * brim);
    return p;
}

Vec4 Sandbar::_zone(const RaceTrack& track, const Seabed& seabed) {
    const Vec3 first = _profile_point(track, SPAN.x, 0, seabed);
    Vec2 lo(first.x, first.z), hi = lo;
    for (double d = SPAN.x + 1.0; d <= SPAN.y + 1e-9; d += 1.0) {
        const Vec3 p = pose_at(track, d).origin;
        lo = glm::min(lo, Vec2(p.x, p.z));
        hi = glm::max(hi, Vec2(p.x, p.z));
    }
    return Vec4(lo.x - ZONE_MARGIN, lo.y - ZONE_MARGIN, hi.x + ZONE_MARGIN, hi.y + ZONE_MARGIN);
}

bool Sandbar::_water_covers(const RaceTrack& track, const Vec4& zone, const Vec3& point) {
    // The cheap height and rectangle tests come first, so that the track is searched only for
    // points near the stretch.
    if (!(point.y < Lagoon::WATER_Y - WET_DEPTH)) return false;
    if (point.x < zone.x || point.x > zone.z || point.z < zone.y || point.z > zone.w) return false;
    const double L = track.length();
    if (!(L > 0.0)) return false;
    // The wrap handles a finish line late in the lap: with L = 1000, finish 950 and closest offset
    // 100, -850 becomes 150, which is inside.
    const double d = fposmod(track.closest_offset(point) - track.finish_offset(), L);
    return d >= SPAN.x && d <= SPAN.y;
}

void Sandbar::build(RaceTrack* track, Node3D* holder, const Seabed& seabed) {
    if (!track || !holder || track->length() < SPAN.y) return;
    // Rows every whole metre, two triangles per pair of neighbouring columns.
    std::vector<std::vector<Vec3>> rows;
    for (double d = SPAN.x; d <= SPAN.y + 1e-9; d += 1.0) {
        std::vector<Vec3> row;
        for (int c = 0; c < COLUMNS; ++c) row.push_back(_profile_point(*track, d, c, seabed));
        rows.push_back(std::move(row));
    }
    SurfaceBuilder sb;
    sb.begin();
    std::vector<Vec3> faces;
    // Collision gets the same corners as the mesh, so wheels meet the surface that is drawn.
    auto triangle = [&](const Vec3& a, const Vec3& b, const Vec3& c) {
        VehicleGeometry::triangle(sb, a, b, c);
        faces.insert(faces.end(), {a, b, c});
    };
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (size_t c = 0; c + 1 < size_t(COLUMNS); ++c) {
            const Vec3 &a = rows[r][c], &b = rows[r][c + 1], &e = rows[r + 1][c], &f = rows[r + 1][c + 1];
            triangle(a, b, e);
            triangle(b, f, e);
        }
    sb.generate_normals();

    auto* body = holder->create_child<StaticBody3D>(BODY);
    body->add_to_group("sand");
    VehicleGeometry::mesh_instance(body, sb.commit(),
                                   WorldTextures::textured_material(WorldTextures::SAND, Color::html("eed6a5"), 0.35, 0.42, 0.42),
                                   MESH);
    body->create_child<CollisionShape3D>()->set_shape(Shape3D::concave(std::move(faces)));

    const Vec4 zone = _zone(*track, seabed);
    // A node reference instead of the raw pointer lets the callback answer false once the track is
    // gone.
    const NodeRef<RaceTrack> ref(track);
    const Callable covers = [ref, zone](const VariantArray& args) -> Variant {
        const RaceTrack* t = ref.get();
        if (!t || args.empty()) return Variant(false);
        return Variant(_water_covers(*t, zone, args[0].as_vec3()));
    };
    // The nodes are looked up now, so "Road" and "Sand" must already exist to be tagged.
    for (Node* wet : {track->get_node_or_null("Road"), holder->get_node_or_null("Sand"), static_cast<Node*>(body)}) {
        if (!wet) continue;
        wet->add_to_group("shallow_water");
        wet->set_meta("water_coverage", Variant(covers));
    }
}
