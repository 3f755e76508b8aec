#pragma once
// Smooth simplex gradient noise, summed over octaves (fractal Brownian motion): each octave doubles
// the frequency and halves the amplitude, and the sum is normalised so values stay within -1..1.
// Pure integer hashing and plain double arithmetic: the same seed gives the same terrain on every
// machine, which client and server rely on for identical ground colliders.
#include <cstdint>

class Noise {
public:
    explicit Noise(int64_t seed = 0, double frequency = 0.01, int octaves = 1);

    void set_seed(int64_t seed) { _seed = seed; }
    int64_t get_seed() const { return _seed; }
    void set_frequency(double f) { _frequency = f; }
    double get_frequency() const { return _frequency; }
    void set_octaves(int n);  // 1 .. 16
    int get_octaves() const { return _octaves; }
    void set_lacunarity(double l) { _lacunarity = l; }
    void set_gain(double g) { _gain = g; }
    // 2D octaves from the smooth simplex kernel (OpenSimplex2S-like: wider and softer, with no
    // creases along the triangle edges) instead of the classic one.
    void set_smooth(bool smooth) { _smooth = smooth; }
    bool is_smooth() const { return _smooth; }

    // Values in -1..1; 0 for non-finite input.
    double get_noise_1d(double x) const { return get_noise_2d(x, 0.0); }
    double get_noise_2d(double x, double y) const;
    double get_noise_3d(double x, double y, double z) const;

    // One octave at frequency 1, for callers that build their own sums.
    static double simplex_2d(uint32_t seed, double x, double y);
    static double simplex_3d(uint32_t seed, double x, double y, double z);
    static double simplex2s_2d(uint32_t seed, double x, double y);

private:
    int64_t _seed;
    double _frequency;
    int _octaves;
    double _lacunarity = 2.0;
    double _gain = 0.5;
    bool _smooth = false;
};
