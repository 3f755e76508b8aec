/*
 * Clears the track's old holder and, if it has bridges, adds an empty one.
 */
#include "worlds/farm_course.h"

#include "engine/scene/node_3d.h"
#include "track/race_track.h"

std::vector<Vec3> FarmCourse::build(RaceTrack* track) {
    if (!track) return {};
    track->_remove(HOLDER);
    if (track->bridges.empty()) return {};
    track->create_child<Node3D>(HOLDER);
    return {};
}
