/*
 * Clears the old holder before adding an empty one; ignores a null track.
 */
#include "worlds/castle_grounds.h"

#include "engine/scene/node_3d.h"
#include "track/race_track.h"

std::vector<Vec3> CastleGrounds::build(RaceTrack* track) {
    if (!track) return {};
    track->_remove(HOLDER);
    track->create_child<Node3D>(HOLDER);
    return {};
}
