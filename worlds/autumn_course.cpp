/*
 * Swaps the track's holder node for a fresh empty one and gives neutral answers: no points, zero
 * cover, a null mesh.
 */
#include "worlds/autumn_course.h"

#include "engine/scene/node_3d.h"
#include "track/race_track.h"

std::vector<Vec3> AutumnCourse::build(RaceTrack* track) {
    if (!track) return {};
    track->_remove(HOLDER);
    track->create_child<Node3D>(HOLDER);
    return {};
}

double AutumnCourse::wet_leaf_cover_at(const Vec3&, const RaceTrack&, double) { return 0.0; }

std::shared_ptr<Mesh> AutumnCourse::wheel_leaf_mesh() { return nullptr; }
