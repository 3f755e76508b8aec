/*
 * Computes replacement clips for the sample names of the sound table. The requested name selects a
 * generator and its parameters; the generator fills a mono buffer of doubles sample by sample, and
 * SoundSynth turns that buffer into a one-shot clip. Numbered variants share one generator and
 * differ in seed, and for the metal hits also in pitch, so each name gives the same sound on each
 * run.
 */
#include "core/audio/sfx_stand_ins.h"

#include "core/audio/sound_synth.h"
#include "core/audio/svf.h"
#include "engine/core/math.h"
#include "engine/core/rng.h"

#include <cstdlib>
#include <vector>

namespace {

// A double, so that dividing a sample index by it gives seconds with fractions.
constexpr double R = SoundSynth::RATE;

std::vector<double> buffer(double seconds) { return std::vector<double>(size_t(SoundSynth::samples(seconds)), 0.0); }

// Struck metal: a noise knock and a few inharmonic partials ringing out.
std::vector<double> metal(double seconds, const std::vector<double>& partials, double ring, double knock, uint64_t seed) {
    Rng rng(seed);
    Svf svf(2500.0, 0.7);
    auto b = buffer(seconds);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        double v = 2.0 * svf.process(rng.randf_range(-1, 1)) * std::exp(-t / knock);
        // Higher partials start weaker and fade sooner: with a ring of 0.22 s, the third one (k =
        // 2) begins at a third of the level and decays over 0.11 s.
        for (size_t k = 0; k < partials.size(); ++k)
            v += std::sin(TAU * partials[k] * t) * std::exp(-t / (ring / (1.0 + 0.5 * double(k)))) / (1.0 + double(k));
        // One millisecond of rise from zero avoids a click at the start.
        b[i] = v * std::min(t / 0.001, 1.0);
    }
    return b;
}

// A crunchy blast: grains of noise over a low rumble.
std::vector<double> crunch(uint64_t seed) {
    Rng rng(seed);
    auto b = buffer(1.3);
    double low = 0.0, grain = 1.0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // A new random loudness every 160 samples chops the noise into audible grains.
        if (i % 160 == 0) grain = rng.randf_range(0.2, 1.0);
        double n = rng.randf_range(-1, 1);
        // One-pole low-pass whose cutoff falls from 1650 Hz towards 150 Hz, so the rumble darkens
        // as it fades.
        low += (n - low) * (1 - std::exp(-TAU * (150 + 1500 * std::exp(-t / 0.1)) / R));
        b[i] = (2.5 * low * std::exp(-t / 0.4) + 0.8 * n * grain * std::exp(-t / 0.12)) * std::min(t / 0.003, 1.0);
    }
    return b;
}

// Adds a note to what the buffer already holds, so notes may overlap and form chords. After its
// length it fades out over 0.06 s; samples past the buffer's end are dropped.
void note(std::vector<double>& b, double start, double length, double f, double amp) {
    int s = int(start * R);
    int n = int((length + 0.06) * R);
    for (int k = 0; k < n && size_t(s + k) < b.size(); ++k) {
        double t = k / R;
        double env = std::min(t / 0.01, 1.0) * std::exp(-t / (length + 0.2));
        if (t > length) env *= std::max(1.0 - (t - length) / 0.06, 0.0);
        double v = std::sin(TAU * f * t) + 0.4 * std::sin(TAU * 2 * f * t) + 0.15 * std::sin(TAU * 3 * f * t);
        b[size_t(s + k)] += v * env * amp;
    }
}

std::vector<double> blips(const std::vector<double>& notes, double step, double length) {
    // Leaves room for the last fade: two notes with step 0.08 and length 0.12 give 0.36 s, while
    // the second one ends at 0.26 s.
    auto b = buffer(step * double(notes.size()) + length + 0.08);
    for (size_t i = 0; i < notes.size(); ++i) note(b, double(i) * step, length, notes[i], 1.0);
    return b;
}

std::vector<double> victory() {
    // G4 C5 E5 G5, a short E5 G5, then a held C major chord.
    auto b = buffer(3.2);
    const double run[] = {392.0, 523.25, 659.25, 783.99};
    for (int i = 0; i < 4; ++i) note(b, i * 0.16, 0.14, run[i], 0.8);
    note(b, 0.72, 0.1, 659.25, 0.7);
    note(b, 0.86, 0.2, 783.99, 0.8);
    // The four notes share one start and a lower level, since they add up; they end at 3.01 s,
    // inside the 3.2 s buffer.
    for (double f : {523.25, 659.25, 783.99, 1046.5}) note(b, 1.15, 1.8, f, 0.45);
    return b;
}

}  // namespace

std::shared_ptr<AudioClip> SfxStandIns::make(const std::string& name) {
    std::vector<double> b;
    // Reads the number after the prefix, which must be followed by exactly three characters;
    // otherwise it gives -1 and the next branch is tried.
    auto variant = [&](const std::string& prefix) -> int {
        return name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 3 ? std::atoi(name.c_str() + prefix.size()) : -1;
    };
    int v;
    if ((v = variant("impactMetal_heavy_")) >= 0) {
        // Variant 2 gives k = 1.12, which moves the lowest partial from 170 to 190.4 Hz.
        double k = 1.0 + 0.06 * v;
        b = metal(0.6, {170 * k, 423 * k, 697 * k, 1130 * k, 1720 * k}, 0.22, 0.03, 200 + uint64_t(v));
    } else if ((v = variant("impactMetal_light_")) >= 0) {
        double k = 1.0 + 0.08 * v;
        b = metal(0.3, {520 * k, 1240 * k, 2010 * k}, 0.07, 0.01, 210 + uint64_t(v));
    } else if ((v = variant("explosionCrunch_")) >= 0) {
        b = crunch(220 + uint64_t(v));
    } else if (name == "select_002") {
        b = metal(0.06, {1800, 3100}, 0.012, 0.004, 230);
    } else if (name == "tone1") {
        b = blips({1174.66}, 0.0, 0.05);
    } else if (name == "confirmation_001") {
        b = blips({880.0, 1318.5}, 0.08, 0.12);
    } else if (name == "back_001") {
        b = blips({659.25, 440.0}, 0.08, 0.1);
    } else if (name == "victory_fanfare") {
        b = victory();
    } else {
        return nullptr;
    }
    return SoundSynth::finish(b, false);
}
