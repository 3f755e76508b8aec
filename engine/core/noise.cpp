/*
 * Maps a point to a skewed integer lattice, hashes each nearby lattice point into one of twelve
 * gradients, and adds up the gradients' contributions, which fade with distance. No permutation
 * table or other stored state is involved, so the static kernels depend on their arguments alone.
 * The get_noise functions call a kernel once per octave with a shifted seed and scaled
 * coordinates, then divide by the sum of the amplitudes. The smooth setting affects the 2D path
 * only; the 3D path has a single kernel.
 */
#include "engine/core/noise.h"

#include <algorithm>
#include <cmath>

namespace {

// Twelve unit directions around the circle, written out so no platform's sin/cos enters.
constexpr double GRAD2[12][2] = {
    {1.0, 0.0}, {0.8660254037844386, 0.5}, {0.5, 0.8660254037844386}, {0.0, 1.0},
    {-0.5, 0.8660254037844386}, {-0.8660254037844386, 0.5}, {-1.0, 0.0}, {-0.8660254037844386, -0.5},
    {-0.5, -0.8660254037844386}, {0.0, -1.0}, {0.5, -0.8660254037844386}, {0.8660254037844386, -0.5},
};

// The twelve cube edge midpoints.
constexpr double GRAD3[12][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
    {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
};

// Xor-shifts and odd multiplications can each be undone, so two different inputs never give the
// same output. Zero maps to zero.
uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

uint32_t hash2(uint32_t seed, int64_t i, int64_t j) {
    uint32_t h = seed;
    // The cast keeps the low 32 bits, negative indices included, so gradients repeat every 2^32
    // cells. Mixing before j enters keeps i and j from being interchangeable.
    h = mix(h ^ uint32_t(i) * 0x9e3779b1U);
    h = mix(h ^ uint32_t(j) * 0x85ebca77U);
    return h;
}

uint32_t hash3(uint32_t seed, int64_t i, int64_t j, int64_t k) {
    uint32_t h = hash2(seed, i, j);
    return mix(h ^ uint32_t(k) * 0xc2b2ae3dU);
}

// Largest magnitudes of a single octave with these kernels, found by sampling; the sums are scaled
// by them and clamped so no rare corner leaves -1..1.
constexpr double SCALE2 = 99.0;
constexpr double SCALE3 = 76.0;
// Smaller than SCALE2 because the wider kernel gives larger sums: its peak weight is (2/3)^4,
// about 0.198, against 0.5^4 = 0.0625.
constexpr double SCALE2S = 18.0;

// A bare cast would round towards zero and put -0.5 in cell 0 instead of -1.
int64_t fast_floor(double v) { return int64_t(std::floor(v)); }

bool finite_range(double v) { return std::isfinite(v) && std::abs(v) < 1e15; }

}  // namespace

Noise::Noise(int64_t seed, double frequency, int octaves) : _seed(seed), _frequency(frequency), _octaves(1) {
    set_octaves(octaves);
}

// At least one octave always runs, so the amplitude total starts from 1.
void Noise::set_octaves(int n) { _octaves = std::clamp(n, 1, 16); }

double Noise::simplex_2d(uint32_t seed, double x, double y) {
    constexpr double F2 = 0.36602540378443864676;  // (sqrt(3) - 1) / 2
    constexpr double G2 = 0.21132486540518711775;  // (3 - sqrt(3)) / 6
    // Skewing turns the triangle grid into unit squares, where floor finds the cell; G2 undoes it.
    // For x = y = 1, s is 0.732, the cell is (1, 1), t is 0.423 and x0 = y0 = 0.423.
    double s = (x + y) * F2;
    int64_t i = fast_floor(x + s), j = fast_floor(y + s);
    double t = double(i + j) * G2;
    double x0 = x - (double(i) - t), y0 = y - (double(j) - t);
    // The cell's diagonal splits it into two triangles; the larger offset decides the middle
    // corner. Offsets (0.4, 0.1) pick (1, 0), and a tie picks (0, 1).
    int64_t i1 = x0 > y0 ? 1 : 0, j1 = 1 - i1;
    // One lattice step along an axis moves the real point by 1 - G2 on that axis and by -G2 on the
    // other, hence the G2 added back per step.
    double xs[3] = {x0, x0 - double(i1) + G2, x0 - 1.0 + 2.0 * G2};
    double ys[3] = {y0, y0 - double(j1) + G2, y0 - 1.0 + 2.0 * G2};
    int64_t is[3] = {i, i + i1, i + 1}, js[3] = {j, j + j1, j + 1};
    double sum = 0.0;
    for (int c = 0; c < 3; ++c) {
        double a = 0.5 - xs[c] * xs[c] - ys[c] * ys[c];
        if (a <= 0.0) continue;
        const double* g = GRAD2[hash2(seed, is[c], js[c]) % 12];
        // The fourth power makes value and slope reach zero at the kernel's rim, so skipping
        // corners beyond it leaves no jump.
        a *= a;
        sum += a * a * (g[0] * xs[c] + g[1] * ys[c]);
    }
    return std::clamp(sum * SCALE2, -1.0, 1.0);
}

double Noise::simplex2s_2d(uint32_t seed, double x, double y) {
    constexpr double F2 = 0.36602540378443864676;
    constexpr double G2 = 0.21132486540518711775;
    double s = (x + y) * F2;
    int64_t i = fast_floor(x + s), j = fast_floor(y + s);
    double sum = 0.0;
    // The wider kernel (radius squared 2/3 instead of 1/2) reaches past the point's own triangle:
    // every lattice point within it lies one step round the skewed cell, so no seam shows where
    // the triangles meet.
    for (int64_t di = -1; di <= 2; ++di)
        for (int64_t dj = -1; dj <= 2; ++dj) {
            // All sixteen candidates are tested, so no triangle has to be chosen; the radius test
            // drops those out of reach.
            const int64_t vi = i + di, vj = j + dj;
            const double t = double(vi + vj) * G2;
            const double dx = x - (double(vi) - t), dy = y - (double(vj) - t);
            double a = 2.0 / 3.0 - dx * dx - dy * dy;
            if (a <= 0.0) continue;
            const double* g = GRAD2[hash2(seed, vi, vj) % 12];
            a *= a;
            sum += a * a * (g[0] * dx + g[1] * dy);
        }
    return std::clamp(sum * SCALE2S, -1.0, 1.0);
}

double Noise::simplex_3d(uint32_t seed, double x, double y, double z) {
    constexpr double F3 = 1.0 / 3.0;
    constexpr double G3 = 1.0 / 6.0;
    double s = (x + y + z) * F3;
    int64_t i = fast_floor(x + s), j = fast_floor(y + s), k = fast_floor(z + s);
    double t = double(i + j + k) * G3;
    double x0 = x - (double(i) - t), y0 = y - (double(j) - t), z0 = z - (double(k) - t);
    int i1, j1, k1, i2, j2, k2;
    // Ranks the offsets to choose one of six tetrahedra: the first step follows the largest
    // offset, the second adds the next largest. Offsets (0.5, 0.1, 0.3) give (1, 0, 0), then (1,
    // 0, 1).
    if (x0 >= y0) {
        if (y0 >= z0) { i1 = 1; j1 = 0; k1 = 0; i2 = 1; j2 = 1; k2 = 0; }
        else if (x0 >= z0) { i1 = 1; j1 = 0; k1 = 0; i2 = 1; j2 = 0; k2 = 1; }
        else { i1 = 0; j1 = 0; k1 = 1; i2 = 1; j2 = 0; k2 = 1; }
    } else {
        if (y0 < z0) { i1 = 0; j1 = 0; k1 = 1; i2 = 0; j2 = 1; k2 = 1; }
        else if (x0 < z0) { i1 = 0; j1 = 1; k1 = 0; i2 = 0; j2 = 1; k2 = 1; }
        else { i1 = 0; j1 = 1; k1 = 0; i2 = 1; j2 = 1; k2 = 0; }
    }
    const int off[4][3] = {{0, 0, 0}, {i1, j1, k1}, {i2, j2, k2}, {1, 1, 1}};
    double sum = 0.0;
    for (int c = 0; c < 4; ++c) {
        // Corner c is c lattice steps from the base, and each step adds G3 to every axis.
        double dx = x0 - off[c][0] + c * G3, dy = y0 - off[c][1] + c * G3, dz = z0 - off[c][2] + c * G3;
        double a = 0.5 - dx * dx - dy * dy - dz * dz;
        if (a <= 0.0) continue;
        const double* g = GRAD3[hash3(seed, i + off[c][0], j + off[c][1], k + off[c][2]) % 12];
        a *= a;
        sum += a * a * (g[0] * dx + g[1] * dy + g[2] * dz);
    }
    return std::clamp(sum * SCALE3, -1.0, 1.0);
}

double Noise::get_noise_2d(double x, double y) const {
    double fx = x * _frequency, fy = y * _frequency;
    // Tested after scaling, so x = 1e16 at frequency 0.01 still passes as 1e14. Larger results
    // return 0 just as non-finite ones do.
    if (!finite_range(fx) || !finite_range(fy)) return 0.0;
    double sum = 0.0, amp = 1.0, total = 0.0;
    // Folds both halves of the seed together so the upper 32 bits count too.
    uint32_t seed = uint32_t(uint64_t(_seed)) ^ uint32_t(uint64_t(_seed) >> 32);
    for (int o = 0; o < _octaves; ++o) {
        // A different seed per octave keeps the layers from sharing one gradient pattern around
        // the origin.
        sum += amp * (_smooth ? simplex2s_2d(seed + uint32_t(o), fx, fy) : simplex_2d(seed + uint32_t(o), fx, fy));
        total += amp;
        amp *= _gain;
        fx *= _lacunarity;
        fy *= _lacunarity;
    }
    // A negative gain can cancel the total: gain -1 with two octaves gives 0, which must not
    // become a divisor.
    return total > 0.0 ? std::clamp(sum / total, -1.0, 1.0) : 0.0;
}

double Noise::get_noise_3d(double x, double y, double z) const {
    double fx = x * _frequency, fy = y * _frequency, fz = z * _frequency;
    if (!finite_range(fx) || !finite_range(fy) || !finite_range(fz)) return 0.0;
    double sum = 0.0, amp = 1.0, total = 0.0;
    uint32_t seed = uint32_t(uint64_t(_seed)) ^ uint32_t(uint64_t(_seed) >> 32);
    for (int o = 0; o < _octaves; ++o) {
        sum += amp * simplex_3d(seed + uint32_t(o), fx, fy, fz);
        total += amp;
        amp *= _gain;
        fx *= _lacunarity;
        fy *= _lacunarity;
        fz *= _lacunarity;
    }
    return total > 0.0 ? std::clamp(sum / total, -1.0, 1.0) : 0.0;
}
