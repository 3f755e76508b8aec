#include "worlds/city_streets.h"

#include "engine/scene/node_3d.h"
#include "track/race_track.h"

std::vector<Vec3> CityStreets::build(RaceTrack* track) {
    if (!track) return {};
    track->_remove(HOLDER);
    if (track->street_sections.empty() && !track->city_walls) return {};
    track->create_child<Node3D>(HOLDER);
    return {};
}
