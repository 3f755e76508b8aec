#include "track/track_bridges.h"

#include "track/race_track.h"

void TrackBridges::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
}
