#pragma once
// A scripted room client's car: it reports poses along the track's centre line at a steady
// speed, the way a real client reports its own car's pose every physics tick.
#include "engine/core/math.h"
#include "engine/core/variant.h"

#include <cstdint>

class RaceTrack;

class SkriptFahrer {
public:
    // Starts on grid place `startplatz`; `tempo` in m/s.
    SkriptFahrer(const RaceTrack& track, int startplatz, double richtung, double tempo);

    // The next "ein" message of the race that starts at `start_tick`; the car moves on only
    // while `fahren`.
    VariantArray ein(int64_t start_tick, bool fahren, int64_t bestaetigt = -1);
    // Metres since the finish line now.
    double seit_linie() const { return _seit; }
    int64_t sequenz() const { return _sequenz; }

private:
    const RaceTrack& _track;
    double _richtung;
    double _tempo;
    double _laenge;
    double _ziel;
    double _seit;
    Vec3 _start;
    bool _losgefahren = false;
    int64_t _sequenz = 0;
};
