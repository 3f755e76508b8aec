#pragma once
// The harness's answer to a car's respawn request on a track: the tow drone benches the car at the
// track's safe spot behind where it stands. Both the single-car and the watch mode use it.
class ArcadeCar;
class RaceTrack;

class TrackRespawn {
public:
    // Benches `car`, which stands at track offset `here`, at the safe spot for the driving
    // direction. Returns the metres along the line in the driving direction between where the car
    // was and the spot (negative: driven distance the respawn costs), wrapped across the finish
    // line; `spot` (if given) receives the spot's offset.
    static double bench(ArcadeCar& car, const RaceTrack& track, double direction, double here,
                        double* spot = nullptr);
};
