/*
 * Synthesises the game's named sounds from sines and seeded noise. make finds the recipe for a
 * kind, runs its generator to fill a mono buffer of doubles, and passes it to finish, which blends
 * the ends if the kind loops, scales to 16 bits and wraps the samples in a clip. Generators need
 * not care about absolute level, since the scaling evens it out; only the proportions within a
 * buffer count. Their seeds are constants, so a kind comes out the same each time.
 */
#include "core/audio/sound_synth.h"

#include "core/audio/svf.h"
#include "engine/core/math.h"
#include "engine/core/rng.h"

#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr double R = SoundSynth::RATE;

// Sine of a phase counted in whole turns, so s2(f * t) is a tone of f Hz.
double s2(double cycles) { return std::sin(TAU * cycles); }

std::vector<double> buffer(double seconds) { return std::vector<double>(size_t(SoundSynth::samples(seconds)), 0.0); }
// A loop is computed FADE samples longer than its nominal length.
std::vector<double> loop_buffer(double seconds) {
    return std::vector<double>(size_t(SoundSynth::samples(seconds) + SoundSynth::FADE), 0.0);
}

// Uniform random numbers between a and b from a generator of its own. The order of draws is part
// of the sound: an extra call in a loop changes the samples after it.
struct Noise {
    Rng rng;
    explicit Noise(uint64_t seed) : rng(seed) {}
    double operator()(double a, double b) { return rng.randf_range(a, b); }
};

// ---- tonal kinds ----

std::vector<double> tone(double f, double d) {
    auto b = buffer(d);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // Rises in 5 ms and falls to zero over the last 30 ms, so neither end clicks.
        double env = std::min(t / 0.005, 1.0) * std::min((d - t) / 0.03, 1.0);
        b[i] = (s2(f * t) + 0.25 * s2(3 * f * t) + 0.1 * s2(5 * f * t)) * env;
    }
    return b;
}

// Struck notes, one every `step` seconds into `b`, each a sum of harmonics {weight, multiple}
// with a 3 ms attack, dying away over `decay` seconds.
struct Harmonic {
    double weight, multiple;
};
// The buffer is taken by value, filled and returned, so callers can pass a fresh one. A struck
// note rings on to the buffer's end beneath the later ones; the buffer's length therefore decides
// how much of the last decay is heard.
std::vector<double> struck(std::vector<double> b, const std::vector<double>& notes, double step,
                           std::initializer_list<Harmonic> harmonics, double decay) {
    for (size_t n = 0; n < notes.size(); ++n) {
        double f = notes[n];
        size_t start = size_t(int(double(n) * step * R));
        for (size_t i = start; i < b.size(); ++i) {
            double t = double(i - start) / R;
            double v = 0.0;
            for (const Harmonic& h : harmonics) v += h.weight * s2(h.multiple * f * t);
            b[i] += v * std::min(t / 0.003, 1.0) * std::exp(-t / decay);
        }
    }
    return b;
}

std::vector<double> blips(const std::vector<double>& notes, double step) {
    // Three notes at a step of 0.06 give 0.43 s; the last one starts at 0.12 s and has died down
    // to about 2 percent by the end.
    return struck(buffer(step * double(notes.size()) + 0.25), notes, step, {{1.0, 1.0}, {0.3, 2.0}}, 0.08);
}

std::vector<double> bells(const std::vector<double>& notes) {
    return struck(buffer(1.0), notes, 0.12, {{1.0, 1.0}, {0.5, 2.0}, {0.2, 3.0}}, 0.3);
}

// Adds one brass-like note of six harmonics to the buffer, clipped at the buffer's end. It settles
// from full level to 70 percent within 0.2 s and is released over 0.08 s after its duration.
void fanfare_note(std::vector<double>& b, double s, double d, double f, double a, bool vibrato) {
    static const double H[6] = {1.0, 0.6, 0.45, 0.3, 0.2, 0.12};
    int start = int(s * R);
    int count = int((d + 0.08) * R);
    double phase = 0.0;
    for (int k = 0; k < count && size_t(start + k) < b.size(); ++k) {
        double t = k / R;
        // The vibrato bends the pitch by 0.4 percent either way, 5.5 times a second, and swells in
        // over 0.3 s.
        double w = vibrato ? 1.0 + 0.004 * s2(5.5 * t) * std::min(t / 0.3, 1.0) : 1.0;
        // Phase is summed step by step because the frequency changes; multiplying the current
        // frequency by t would make the pitch drift wrongly.
        phase += f * w / R;
        double env = std::min(t / 0.02, 1.0) * (1.0 - 0.3 * std::min(t / 0.2, 1.0));
        if (t > d) env *= std::max(1.0 - (t - d) / 0.08, 0.0);
        double v = 0.0;
        for (int h = 1; h <= 6; ++h) v += H[h - 1] * s2(h * phase);
        b[size_t(start + k)] += v * env * a * 0.35;
    }
}

std::vector<double> fanfare(const std::vector<double>& run, const std::vector<double>& chord, double hold) {
    const double step = 0.13;
    // The chord enters one step after the last run note begins. Three run notes put it at 0.39 s;
    // held for 1.3 s plus its 0.08 s release it ends at 1.77 s, within the 1.79 s buffer.
    double chord_start = double(run.size()) * step;
    auto b = buffer(chord_start + hold + 0.1);
    for (size_t n = 0; n < run.size(); ++n) fanfare_note(b, double(n) * step, step * 0.95, run[n], 0.8, false);
    for (double f : chord) fanfare_note(b, chord_start, hold, f, 0.55, true);
    return b;
}

// Glides linearly between two frequencies while mixing tone and filtered noise: a noise share of 0
// leaves the pure tone, 1 only the noise. A tremolo of 18 Hz moves the level between half and
// full.
std::vector<double> sweep(double from, double to, double d, double noise) {
    Noise u(71);
    Svf svf(900.0, 0.6);
    auto b = buffer(d);
    double phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        double f = from + (to - from) * t / d;
        phase += f / R;
        double env = std::min(t / 0.02, 1.0) * std::min((d - t) / 0.15, 1.0);
        double shimmer = 0.75 + 0.25 * s2(18 * t);
        double tn = s2(phase) + 0.4 * s2(2 * phase) + 0.2 * s2(3.01 * phase);
        // The filter follows at three times the current pitch, so the noise rises or falls along
        // with the tone; a glide from 120 to 500 Hz moves it from 360 to 1500 Hz.
        svf.set_cutoff(3 * f);
        double filtered = svf.process(u(-1, 1));
        b[i] = (tn * (1 - noise) + filtered * noise * 3) * env * shimmer;
    }
    return b;
}

std::vector<double> horn() {
    const double d = 0.7;
    auto b = buffer(d);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        double env = std::min(t / 0.02, 1.0) * std::min((d - t) / 0.08, 1.0);
        double sum = 0.0;
        // Two notes sound together, each with two weaker overtones.
        for (double f : {392.0, 494.0}) sum += s2(f * t) + 0.5 * s2(2 * f * t) + 0.25 * s2(3 * f * t);
        b[i] = sum * 0.2 * env;
    }
    return b;
}

std::vector<double> moo() {
    auto b = buffer(1.0);
    double phi = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // The pitch arches from 105 up to 150 Hz at about 0.43 s and is back at 105 by 0.87 s,
        // where the min holds it.
        double f = 105 + 45 * std::sin(PI * std::min(1.15 * t, 1.0));
        phi += TAU * f / R;
        double env = std::min(t / 0.12, 1.0) * std::min((1.0 - t) / 0.25, 1.0);
        double tn = 0.7 * std::sin(phi) + 0.5 * std::sin(2 * phi) + 0.35 * std::sin(3 * phi) + 0.2 * std::sin(4 * phi) +
                    0.1 * std::sin(5 * phi);
        b[i] = tn * 0.45 * env;
    }
    return b;
}

// A voice gliding through `glide` (time 0..1 of the note -> frequency) with a bright, nasal
// spectrum, added into `b` from `start` for `length` seconds at `level`.
void voiced(std::vector<double>& b, double start, double length, double level,
            const std::function<double(double)>& glide, int harmonics) {
    // Phase accumulates over the note, so the glide may take any shape without jumps in the wave.
    // The note is cut off at the buffer's end.
    double phi = 0.0;
    const size_t from = size_t(start * R), n = size_t(length * R);
    for (size_t k = 0; k < n && from + k < b.size(); ++k) {
        const double u = double(k) / double(n);
        phi += TAU * glide(u) / R;
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h) v += std::sin(h * phi) / (h * 0.8 + 0.2);
        // Attack and release are shares of the note, not fixed times: a note of 0.24 s rises in
        // about 19 ms and fades over its last 60 ms.
        const double env = std::min(u / 0.08, 1.0) * std::min((1.0 - u) / 0.25, 1.0);
        b[from + k] += level * v * env;
    }
}

// A gull's "kee-yow": a short rise, then a long call sliding down.
std::vector<double> gull_call() {
    auto b = buffer(0.75);
    voiced(b, 0.0, 0.24, 0.7, [](double u) { return 1500.0 + 450.0 * u; }, 5);
    // Falls from 1950 to 950 Hz, slowly at first because of the square, with a 40 Hz waver on top.
    // It ends at 0.75 s, exactly the buffer's length.
    voiced(b, 0.3, 0.45, 1.0, [](double u) { return 1950.0 - 1000.0 * u * u + 40.0 * std::sin(TAU * 9.0 * u); }, 5);
    return b;
}

// A chimpanzee's pant-hoot: hoots rising in pitch and loudness, then two screams.
std::vector<double> chimp_call() {
    auto b = buffer(1.55);
    for (int n = 0; n < 7; ++n) {
        // The seven hoots start at 280 to 730 Hz, and each one glides up by a further quarter.
        const double f = 280.0 + 75.0 * n;
        voiced(b, 0.14 * n, 0.11, 0.35 + 0.09 * n, [f](double u) { return f * (1.0 + 0.25 * u); }, 3);
    }
    for (int n = 0; n < 2; ++n)
        voiced(b, 1.02 + 0.27 * n, 0.22, 1.0, [](double u) { return 980.0 + 260.0 * std::sin(PI * u); }, 7);
    return b;
}

// ---- loops ----

double wrap01(double p) { return p - std::floor(p); }

std::vector<double> squeal() {
    Noise u(11);
    Svf svf(2400.0, 0.35);
    auto b = loop_buffer(2.0);
    double drift = 0.0, amp = 0.8, target = 0.8, phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // A random walk drawn gently back to zero and clamped to 1 either way, which keeps the
        // pitch below between 772 and 1088 Hz.
        drift = clampd(drift * 0.9995 + u(-0.02, 0.02), -1.0, 1.0);
        // Every 800 samples a new loudness is drawn, and the next line creeps towards it by 0.2
        // percent per sample, so the level wanders without steps.
        if (i % 800 == 0) target = u(0.55, 1.0);
        amp += (target - amp) * 0.002;
        double f = 930 + 140 * drift + 18 * s2(6.5 * t);
        phase = wrap01(phase + f / R);
        double tn = s2(phase) + 0.35 * s2(2.01 * phase) + 0.15 * s2(3.03 * phase);
        b[i] = (0.7 * tn + 0.8 * svf.process(u(-1, 1))) * amp;
    }
    return b;
}

std::vector<double> wind() {
    Noise u(37);
    Svf svf(700.0, 0.9);
    auto b = loop_buffer(3.0);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // One swell, between 0.3 and 1.0, lasts the nominal 3 s of the loop, so the level at the
        // seam matches. A new loop length needs the same change here.
        double swell = 0.65 + 0.35 * s2(t / 3.0);
        b[i] = svf.process(u(-1, 1)) * swell;
    }
    return b;
}

std::vector<double> hover_hum() {
    Noise u(53);
    Svf svf(320.0, 0.8);
    auto b = loop_buffer(2.0);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // The 62 and 65 Hz tones beat three times a second. The five frequencies complete whole
        // cycles in 2 s, so the tones are in phase where the loop closes; a frequency such as 62.3
        // would not be.
        double tn = s2(62 * t) + 0.8 * s2(65 * t) + 0.45 * s2(124 * t) + 0.25 * s2(186.5 * t) + 0.12 * s2(248 * t);
        b[i] = 0.5 * tn + 0.6 * svf.process(u(-1, 1));
    }
    return b;
}

std::vector<double> hover_jet() {
    Noise u(59);
    Svf svf(1400.0, 0.6);
    auto b = loop_buffer(2.0);
    double phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // The whine wavers by 6 Hz around 820, four times a second, which makes eight full wavers
        // per loop.
        double f = 820 + 6 * s2(4 * t);
        phase = wrap01(phase + f / R);
        double whine = s2(phase) + 0.4 * s2(1.5 * phase) + 0.2 * s2(2 * phase);
        b[i] = 0.35 * whine + 0.9 * svf.process(u(-1, 1));
    }
    return b;
}

std::vector<double> hover_slide() {
    Noise u(61);
    Svf svf(2600.0, 0.4);
    auto b = loop_buffer(2.0);
    double amp = 0.7, target = 0.7;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // Redrawn every 300 samples and followed at 1 percent per sample, far quicker than in
        // squeal, so the level flutters.
        if (i % 300 == 0) target = u(0.35, 1.0);
        amp += (target - amp) * 0.01;
        // A 1250 Hz tone whose phase is swung nine times a second for a glassy shimmer.
        double shimmer = 0.25 * std::sin(TAU * 1250 * t + 2 * s2(9 * t));
        b[i] = (svf.process(u(-1, 1)) + shimmer) * amp;
    }
    return b;
}

std::vector<double> temple_rain() {
    Noise u(73977);
    // This one loops but uses the plain buffer, so the blend in seamless takes its FADE samples
    // out of the 3.2 s.
    auto b = buffer(3.2);
    const size_t n = b.size();
    double smoothed = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double nz = u(-1, 1);
        // Splits the noise into a slow part and the remaining hiss, which the next line mixes at
        // 0.55 and 0.12.
        smoothed += (nz - smoothed) * 0.15;
        b[i] = 0.12 * (nz - smoothed) + 0.55 * smoothed;
    }
    for (int drop = 0; drop < 168; ++drop) {
        size_t start = size_t(u.rng.randi_range(0, int64_t(n) - 1));
        double pitch = u(470, 1510);
        double strength = u(0.025, 0.13);
        for (int k = 0; k < 520; ++k) {
            double tau = k / R;
            // The factor 1 - 4 * tau lets each drop fall in pitch while it rings.
            double ring = std::sin(TAU * pitch * tau * (1 - 4 * tau));
            double decay = std::exp(-205 * tau) * std::min(1800 * tau, 1.0);
            // The index wraps round, so a drop starting near the end continues at the beginning
            // instead of writing past the buffer.
            b[(start + size_t(k)) % n] += (ring + u(-0.7, 0.7)) * decay * strength;
        }
    }
    return b;
}

// ---- noise effects ----

std::vector<double> whoosh() {
    Noise u(41);
    Svf svf(500.0, 0.45);
    auto b = buffer(0.9);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // The filter opens from 500 Hz to 3100 Hz at about 0.56 s, then closes to about 2030 Hz by
        // the end.
        svf.set_cutoff(500 + 2600 * std::sin(0.8 * PI * std::min(t / 0.9, 1.0)));
        double env = t < 0.04 ? t / 0.04 : std::exp(-(t - 0.04) / 0.3);
        // With t squared in the phase the pitch falls at twice the written rate: 90 - 240 * t,
        // about 76 Hz after 0.06 s. Other effects here use the same form.
        double thump = s2((90 - 120 * t) * t) * std::exp(-t / 0.06);
        b[i] = 1.4 * svf.process(u(-1, 1)) * env + 0.8 * thump;
    }
    return b;
}

std::vector<double> boom() {
    Noise u(53);
    auto b = buffer(1.6);
    double low = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        double cutoff = 120 + 900 * std::exp(-t / 0.15);
        // One-pole low-pass; the factor derived from the cutoff is how far low moves towards each
        // new noise sample. The cutoff drops from 1020 towards 120 Hz, so the blast grows duller.
        low += (u(-1, 1) - low) * (1 - std::exp(-TAU * cutoff / R));
        double rumble = 3 * low * std::min(t / 0.005, 1.0) * std::exp(-t / 0.45);
        double sub = 0.8 * s2((52 - 12 * t) * t) * std::exp(-t / 0.35);
        double crack = 0.6 * u(-1, 1) * std::exp(-t / 0.02);
        b[i] = rumble + sub + crack;
    }
    return b;
}

std::vector<double> thud() {
    Noise u(67);
    auto b = buffer(0.35);
    double low = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        low += (u(-1, 1) - low) * 0.1;
        // The body drops from 85 Hz and outlasts the burst of dull noise, which decays over 0.03
        // s.
        b[i] = s2((85 - 110 * t) * t) * std::exp(-t / 0.08) + 2 * low * std::exp(-t / 0.03);
    }
    return b;
}

std::vector<double> pop() {
    Noise u(97);
    Svf svf(2500.0, 0.5);
    auto b = buffer(0.18);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // Decaying over 25 ms, the sound is below a thousandth of its level when the buffer ends,
        // so it needs no fade-out.
        b[i] = (2 * svf.process(u(-1, 1)) + 0.4 * s2(180 * t)) * std::exp(-t / 0.025);
    }
    return b;
}

std::vector<double> zap() {
    Noise u(83);
    auto b = buffer(0.25);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // The noise swells and vanishes 60 times a second, which gives the electric buzz.
        double buzz = u(-1, 1) * (0.5 + 0.5 * s2(60 * t));
        b[i] = (0.6 * s2((1600 - 2400 * t) * t) + 0.5 * buzz) * std::exp(-t / 0.07);
    }
    return b;
}

std::vector<double> rocket_whistle() {
    Noise u(131);
    Svf svf(3200.0, 0.7);
    auto b = buffer(1.2);
    double phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        // Rises steadily from 1500 to 2400 Hz; here phase is in radians, hence the plain sine
        // below.
        phase += TAU * (1500 + 900 * t / 1.2) / R;
        double env = std::min(t / 0.06, 1.0) * std::min((1.2 - t) / 0.25, 1.0);
        b[i] = (0.9 * svf.process(u(-1, 1)) + 0.22 * std::sin(phase)) * env;
    }
    return b;
}

std::vector<double> crackle() {
    Noise u(137);
    auto b = buffer(1.4);
    const size_t n = b.size();
    size_t p = 0;
    while (p < n) {
        double t = double(p) / R;
        double loudness = u(0.3, 1.0) * std::exp(-t / 0.8);
        int len = int(R * u(0.004, 0.012));
        // Each burst lasts 4 to 12 ms and fades within its own length, stopping at the buffer's
        // end.
        for (int k = 0; k < len && p + size_t(k) < n; ++k) b[p + size_t(k)] += u(-1, 1) * loudness * std::exp(-k / (0.3 * len));
        // Gaps of 6 to 50 ms stretch by 1 + t, so after one second they are twice as long and the
        // crackle thins out. The step must come to at least one sample, or the loop would not end.
        p += size_t(int(R * u(0.006, 0.05) * (1 + t)));
    }
    return b;
}

std::vector<double> firework_boom() {
    Noise u(139);
    auto b = buffer(2.4);
    double low = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / R;
        double cutoff = 180 + 2200 * std::exp(-t / 0.05);
        low += (u(-1, 1) - low) * (1 - std::exp(-TAU * cutoff / R));
        double crack = u(-1, 1) * std::exp(-t / 0.012);
        double body = 3.2 * low * std::min(t / 0.003, 1.0) * std::exp(-t / 0.35);
        // A bell curve centred on 0.55 s brings the same rumble up a second time, like an echo
        // from afar.
        double echo = 1.4 * low * std::exp(-std::pow((t - 0.55) / 0.5, 2.0));
        double sub = 0.7 * s2((60 - 18 * t) * t) * std::exp(-t / 0.25);
        b[i] = crack + body + echo + sub;
    }
    return b;
}

// The loop flag must match the generator, because finish shortens the buffer by FADE samples for a
// looping kind.
struct Recipe {
    bool loop;
    std::function<std::vector<double>()> make;
};

// Built on first use and kept for the rest of the run, so pointers into it stay valid. Its order
// is also the order of kinds().
const std::vector<std::pair<std::string, Recipe>>& table() {
    static const std::vector<std::pair<std::string, Recipe>> T = {
        {"squeal", {true, squeal}},
        {"wind", {true, wind}},
        {"hover_hum", {true, hover_hum}},
        {"hover_jet", {true, hover_jet}},
        {"hover_slide", {true, hover_slide}},
        {"temple_rain", {true, temple_rain}},
        {"whoosh", {false, whoosh}},
        {"boom", {false, boom}},
        {"thud", {false, thud}},
        {"beep", {false, [] { return tone(523.25, 0.22); }}},
        {"go", {false, [] { return tone(1046.5, 0.75); }}},
        {"pickup", {false, [] { return blips({1318.5, 1568.0, 2093.0}, 0.06); }}},
        {"shield_on", {false, [] { return sweep(300, 1200, 0.55, 0.0); }}},
        {"flames_on", {false, [] { return sweep(120, 500, 0.7, 0.8); }}},
        {"power_off", {false, [] { return sweep(900, 220, 0.45, 0.0); }}},
        {"pop", {false, pop}},
        {"rocket_whistle", {false, rocket_whistle}},
        {"crackle", {false, crackle}},
        {"firework_boom", {false, firework_boom}},
        {"zap", {false, zap}},
        {"horn", {false, horn}},
        {"moo", {false, moo}},
        {"gull_call", {false, gull_call}},
        {"chimp_call", {false, chimp_call}},
        {"spray", {false, [] { return sweep(700, 500, 4.0, 1.0); }}},
        {"lap", {false, [] { return bells({1318.5, 1568.0}); }}},
        {"win", {false, [] { return fanfare({523.25, 659.25, 783.99}, {523.25, 659.25, 783.99, 1046.5}, 1.3); }}},
        {"finish", {false, [] { return fanfare({659.25, 587.33}, {523.25, 659.25, 783.99}, 0.9); }}},
    };
    return T;
}

// Gives null for an unknown kind; the caller does not own the result.
const Recipe* find_recipe(const std::string& kind) {
    for (const auto& [name, r] : table())
        if (name == kind) return &r;
    return nullptr;
}

}  // namespace

// Fractions of a sample are cut off, and a zero or negative length gives 0 instead of a huge size
// after conversion.
int SoundSynth::samples(double seconds) { return seconds > 0.0 ? int(seconds * RATE) : 0; }

// Blends the last FADE samples into the first and cuts them off. At i = 0 the weight is 0, so the
// loop starts with b[len], the very sample that followed the last one kept, and playback runs
// across the seam without a jump. A buffer no longer than FADE is left as it is.
void SoundSynth::seamless(std::vector<double>& b) {
    if (b.size() <= size_t(FADE)) return;
    size_t len = b.size() - size_t(FADE);
    for (size_t i = 0; i < size_t(FADE); ++i) {
        double w = double(i) / FADE;
        b[i] = b[i] * w + b[len + i] * (1.0 - w);
    }
    b.resize(len);
}

std::vector<int16_t> SoundSynth::normalise(const std::vector<double>& b) {
    // The floor keeps a silent buffer from dividing by zero; it stays silent.
    double peak = 0.001;
    for (double s : b) peak = std::max(peak, std::abs(s));
    // The loudest sample lands at 90 percent of full scale: with a peak of 2.0, a sample of 1.0
    // becomes 14745 and the peak 29490.
    double scale = 0.9 * 32767.0 / peak;
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i) out[i] = int16_t(clampd(std::trunc(b[i] * scale), -32767.0, 32767.0));
    return out;
}

std::shared_ptr<AudioClip> SoundSynth::finish(std::vector<double>& b, bool loop) {
    // Blending comes first because it changes both the length and possibly the peak; the loop end
    // below relies on the shortened frame count. The caller's buffer is altered.
    if (loop) seamless(b);
    auto clip = AudioClip::from_samples(normalise(b), RATE, 1);
    if (loop) {
        clip->set_loop_mode(AudioClip::LoopMode::FORWARD);
        clip->set_loop_begin(0);
        clip->set_loop_end(clip->get_frame_count());
    }
    return clip;
}

// Computes the sound anew on each call, so callers that need it often should keep the clip. An
// unknown kind is reported on stderr and gives null.
std::shared_ptr<AudioClip> SoundSynth::make(const std::string& kind) {
    const Recipe* r = find_recipe(kind);
    if (!r) {
        std::fprintf(stderr, "SoundSynth: unbekanntes Geräusch '%s'\n", kind.c_str());
        return nullptr;
    }
    std::vector<double> b = r->make();
    return finish(b, r->loop);
}

const std::vector<std::string>& SoundSynth::kinds() {
    static const std::vector<std::string> K = [] {
        std::vector<std::string> k;
        for (const auto& [name, r] : table()) k.push_back(name);
        return k;
    }();
    return K;
}

bool SoundSynth::is_loop(const std::string& kind) {
    const Recipe* r = find_recipe(kind);
    // An unknown kind counts as not looping and, unlike in make, is not reported.
    return r && r->loop;
}
