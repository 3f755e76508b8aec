/*
 * Lays a five-point lane curve from track positions and tests points against such a curve. A
 * missing or zero-length track gives an empty curve, which counts as near nothing.
 */
#include "worlds/orchard_shortcut.h"

#include "engine/scene/curve_3d.h"
#include "track/race_track.h"

std::shared_ptr<Curve3D> OrchardShortcut::route_for(const RaceTrack* track) {
    auto c = Curve3D::create();
    if (!track || !(track->length() > 0.0)) return c;
    const double F = track->finish_offset();
    c->add_point(track->transform_at(F + 295.0, 1.0, -3.5).origin);
    // The field points swing out to the left of the road and back.
    for (auto [d, side] : {std::pair{321.0, -24.0}, std::pair{347.0, -32.0}, std::pair{372.0, -24.0}}) {
        Vec3 p = track->transform_at(F + d, 1.0, side).origin;
        c->add_point(Vec3(p.x, 0.1, p.z));
    }
    c->add_point(track->transform_at(F + 398.0).origin);
    return c;
}

bool OrchardShortcut::is_near_lane(const Curve3D& lane, const Vec3& point) {
    if (lane.get_point_count() < 2) return false;
    // The limit is 5.1 m, measured in three dimensions, so a difference in height counts too.
    return glm::length(lane.get_closest_point(point) - point) < HALF_WIDTH + 1.5;
}
