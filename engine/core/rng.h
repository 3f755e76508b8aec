#pragma once
// Seeded random numbers that are the same on every machine: client and server build identical worlds
// from the same seed. PCG32 (O'Neill), written out here because the standard distributions differ
// between library implementations.
#include <cstdint>

class Rng {
public:
    Rng() { set_seed(0); }
    explicit Rng(uint64_t seed) { set_seed(seed); }
    // A second number picks an independent stream; the one-number form uses a fixed stream.
    Rng(uint64_t seed, uint64_t stream) { _init(seed, stream); }

    void set_seed(uint64_t seed) { _init(seed, DEFAULT_STREAM); }
    uint64_t get_seed() const { return _seed; }
    // Seeds from the clock and the system's entropy: for chances that need not repeat.
    void randomize();

    // Non-negative 32-bit integer: 0 .. 4294967295.
    uint32_t randi();
    // Real in [0, 1).
    double randf();
    // Real in [from, to) (or (to, from] when to < from).
    double randf_range(double from, double to);
    // Integer in [from, to], both ends included; the ends may come in either order.
    int64_t randi_range(int64_t from, int64_t to);

    // The program-wide generator: seeded (0 until someone seeds it) so worlds built from it repeat.
    static Rng& global();
    // A generator seeded at random on first use, for gameplay chances that should not repeat;
    // one per thread, so a track built on a loading thread never races the game's draws.
    static Rng& chance();

private:
    static constexpr uint64_t DEFAULT_STREAM = 0x5175696d6f56736bULL;
    void _init(uint64_t seed, uint64_t stream);
    uint64_t _bounded(uint64_t range);  // uniform in [0, range), range > 0
    uint64_t _wide();                   // two draws as one 64-bit number

    uint64_t _state = 0;
    uint64_t _inc = 1;
    uint64_t _seed = 0;
};
