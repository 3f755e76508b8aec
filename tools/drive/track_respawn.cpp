/*
 * Puts a car at the track's safe spot and works out how far along the driving direction that moved
 * it.
 */
#include "tools/drive/track_respawn.h"

#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <cmath>

double TrackRespawn::bench(ArcadeCar& car, const RaceTrack& track, double direction, double here, double* spot) {
    const double dir = direction < 0.0 ? -1.0 : 1.0;
    const double to = track.safe_offset(here, dir);
    car.bench(track.transform_at(to, dir));
    if (spot) *spot = to;
    double step = (to - here) * dir;
    const double lap = track.length();
    // On a 1000 m lap driven forwards, 10 to 990 gives 980, less one lap: -20.
    if (lap > 0.0) step -= lap * std::round(step / lap);
    return step;
}
