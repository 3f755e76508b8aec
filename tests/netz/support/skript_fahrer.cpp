/*
 * Drives a car by arithmetic alone, with no physics: the constructor turns a grid place into
 * metres since the finish line, and ein adds to that distance and packs the matching pose as a
 * message.
 */
#include "skript_fahrer.h"

#include "netz/nachrichten.h"
#include "netz/strecken.h"
#include "race/race_rules.h"
#include "track/race_track.h"
#include "vehicle/car_constants.h"

SkriptFahrer::SkriptFahrer(const RaceTrack& track, int startplatz, double richtung, double tempo)
    : _track(track), _richtung(richtung), _tempo(tempo), _laenge(track.length()), _ziel(track.finish_offset()) {
    _start = Strecken::startplatz(track, startplatz, richtung, 0.0).origin - CarConstants::SPHERE_OFFSET;
    _seit = RaceRules::since_line(track.closest_offset(_start), _ziel, richtung, _laenge);
}

VariantArray SkriptFahrer::ein(int64_t start_tick, bool fahren, int64_t bestaetigt) {
    ++_sequenz;
    if (fahren) {
        _losgefahren = true;
        // One call stands for a tick of 1/60 s, so 30 m/s adds 0.5 m.
        _seit += _tempo / 60.0;
        if (_seit >= _laenge) _seit -= _laenge;
    }
    const Transform3D t = _track.transform_at(RaceRules::curve_offset(_seit, _ziel, _richtung, _laenge), _richtung);
    Nachrichten::Ein e;
    e.eingaben.push_back({_sequenz, fahren ? 1.0 : 0.0, 0.0, 0});
    Nachrichten::Pose& p = e.pose;
    p.sequenz = _sequenz;
    // Before the first driving call the exact grid spot is reported, which need not lie on the
    // centre line; afterwards a halted car stays on the line.
    p.position = _losgefahren ? t.origin - CarConstants::SPHERE_OFFSET : _start;
    p.geschwindigkeit = fahren ? -t.basis[2] * _tempo : Vec3(0.0);
    p.drehung = quat_from_basis(t.basis);
    p.blick = {0.0, fahren ? 1.0 : 0.0, 0.0};
    p.ping = 20.0;
    p.start_tick = start_tick;
    e.bestaetigt = bestaetigt;
    return Nachrichten::ein(e);
}
