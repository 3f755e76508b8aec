#include "track/track_hazards.h"

#include "track/race_track.h"

void TrackHazards::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
}
