#include "worlds/moonbase.h"

#include "engine/scene/node_3d.h"
#include "track/race_track.h"

void Moonbase::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
    track->create_child<Node3D>(HOLDER);
}
