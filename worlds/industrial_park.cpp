#include "worlds/industrial_park.h"

#include "engine/scene/node_3d.h"
#include "track/race_track.h"

std::vector<Vec3> IndustrialPark::build_viaduct(RaceTrack* track) {
    if (!track) return {};
    track->_remove(HOLDER);
    track->create_child<Node3D>(HOLDER);
    return {};
}
