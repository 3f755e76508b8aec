// Entry point of one network fuzz target for clang's libFuzzer (built with QUIMO_FUZZ_LIBFUZZER,
// README developer notes). QUIMO_FUZZ_ZIEL names the target. A thrown promise, a sanitizer report or
// an input taking more than QUIMO_FUZZ_MS milliseconds of CPU time (measured again before it counts) aborts, so
// libFuzzer keeps the input. The sanitizers make this code ten to twenty times slower, so the bound
// here is 25 ms unless set; the plain build's netz_fuzz holds the kept corpus to 1 ms on replay.
#include "tools/fuzz/netz_ziele.h"
#include "tools/fuzz/run_limits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

const NetzZiele::Ziel& ziel() {
    static const NetzZiele::Ziel* z = [] {
        const NetzZiele::Ziel* f = NetzZiele::finden(QUIMO_FUZZ_ZIEL);
        if (!f) std::abort();
        return f;
    }();
    return *z;
}

double grenze_s() {
    static const double s = [] {
        const char* e = std::getenv("QUIMO_FUZZ_MS");
        return (e ? std::atof(e) : 25.0) / 1000.0;
    }();
    return s;
}

double einmal(const uint8_t* d, size_t n) {
    CpuStopwatch uhr;
    try {
        ziel().pruefen(d, n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FUND %s: %s\n", ziel().name, e.what());
        std::abort();
    }
    return uhr.seconds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    double t = einmal(d, n);
    for (int i = 0; i < 3 && t > grenze_s(); ++i) t = std::min(t, einmal(d, n));
    if (t > grenze_s()) {
        std::fprintf(stderr, "FUND %s: %.3f ms für %zu Bytes\n", ziel().name, t * 1000.0, n);
        std::abort();
    }
    return 0;
}
