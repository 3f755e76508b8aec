#include "track/grass_tufts.h"

#include "track/race_track.h"

void GrassTufts::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
}
