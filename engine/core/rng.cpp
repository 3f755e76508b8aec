#include "engine/core/rng.h"

#include <chrono>
#include <random>

void Rng::_init(uint64_t seed, uint64_t stream) {
    _seed = seed;
    _state = 0;
    _inc = (stream << 1u) | 1u;
    randi();
    _state += seed;
    randi();
}

void Rng::randomize() {
    uint64_t s = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    s ^= uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) * 0x9e3779b97f4a7c15ULL;
    try {
        std::random_device rd;
        s ^= (uint64_t(rd()) << 32) | rd();
    } catch (...) {
        // No entropy source: the clocks alone will do for chances.
    }
    set_seed(s);
}

uint32_t Rng::randi() {
    uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::randf() { return double(randi()) * (1.0 / 4294967296.0); }

double Rng::randf_range(double from, double to) { return from + (to - from) * randf(); }

// Rejection keeps every value equally likely; the draws used depend only on the range, so they
// repeat on every machine.
uint64_t Rng::_bounded(uint64_t range) {
    if (range <= 0xffffffffULL) {
        uint32_t r = uint32_t(range);
        uint32_t threshold = uint32_t(-r) % r;
        while (true) {
            uint32_t x = randi();
            if (x >= threshold) return x % r;
        }
    }
    uint64_t threshold = (0 - range) % range;
    while (true) {
        const uint64_t x = _wide();
        if (x >= threshold) return x % range;
    }
}

// High half first, in its own statement: an operator's operands come in no fixed order.
uint64_t Rng::_wide() {
    const uint64_t high = randi();
    const uint64_t low = randi();
    return (high << 32) | low;
}

int64_t Rng::randi_range(int64_t from, int64_t to) {
    if (from > to) std::swap(from, to);
    uint64_t span = uint64_t(to) - uint64_t(from);
    if (span == 0xffffffffffffffffULL) return int64_t(_wide());
    return int64_t(uint64_t(from) + _bounded(span + 1));
}

Rng& Rng::global() {
    static Rng rng;
    return rng;
}

Rng& Rng::chance() {
    thread_local Rng rng = [] {
        Rng r;
        r.randomize();
        return r;
    }();
    return rng;
}
