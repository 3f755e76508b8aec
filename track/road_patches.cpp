#include "track/road_patches.h"

#include "track/race_track.h"

void RoadPatches::start(RaceTrack* track) { (void)track; }
