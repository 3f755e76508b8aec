#include "worlds/alpine_course.h"

#include "engine/scene/node_3d.h"
#include "track/race_track.h"

std::vector<Vec3> AlpineCourse::build(RaceTrack* track) {
    if (!track) return {};
    track->_remove(HOLDER);
    track->create_child<Node3D>(HOLDER);
    return {};
}

Vec2 AlpineCourse::driveway_opening(const RaceTrack* track) {
    if (!track || track->scene_name != "bergpass" || track->tunnels.empty()) return Vec2(0.0);
    // The chalet stands 37 m before the tunnel; its driveway meets the road 28 m before that.
    double centre = track->finish_offset() + track->tunnels[0].x - 37.0 - 28.0;
    return Vec2(centre - 2.9, centre + 2.9);
}
