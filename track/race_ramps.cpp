#include "track/race_ramps.h"

#include "track/race_track.h"

Node3D* RaceRamps::build(RaceTrack* track, Node* holder, double distance) {
    (void)track;
    (void)holder;
    (void)distance;
    return nullptr;
}
