#include "worlds/moonbase.h"

#include "engine/scene/node_3d.h"
#include "track/boost_pad.h"
#include "track/race_track.h"

void Moonbase::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    // Inside each glass tube a 7 m boost pad every 20 m.
    for (const Vec2& tube : track->tubes)
        for (double d = tube.x; d + 7.0 <= tube.y + 1e-9; d += 20.0) BoostPad::create(track, holder, d, d + 7.0);
}
