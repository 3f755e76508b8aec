#include "track/tunnels.h"

#include "track/race_track.h"

void Tunnels::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
}
