/*
 * Passes each sample through two chained integrators, where the low state is updated before the
 * band state it feeds from.
 */
#include "core/audio/svf.h"

#include "core/audio/sound_synth.h"
#include "engine/core/math.h"

Svf::Svf(double cutoff, double damping) : _q(damping) { set_cutoff(cutoff); }

void Svf::set_cutoff(double cutoff) {
    // The upper bound works out at 4410 Hz, which keeps _f below about 1.18.
    double c = clampd(cutoff, 20.0, SoundSynth::RATE / 5.0);
    _f = 2.0 * std::sin(PI * c / SoundSynth::RATE);
}

double Svf::process(double x) {
    _low += _f * _band;
    double high = x - _low - _q * _band;
    _band += _f * high;
    return _band;
}
