#include "track/edges.h"

#include "track/race_track.h"

void Edges::mountain(RaceTrack* track) { (void)track; }

void Edges::for_route(RaceTrack* track) { (void)track; }
