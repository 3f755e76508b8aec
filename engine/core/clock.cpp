/*
 * Subtracts a starting point, taken once during static initialisation, from the steady clock's
 * reading. Fractions are cut off, so 1999 microseconds read as 1 ms.
 */
#include "engine/core/clock.h"

#include <chrono>

namespace {
const std::chrono::steady_clock::time_point START = std::chrono::steady_clock::now();
}

uint64_t Clock::ms() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - START).count());
}

uint64_t Clock::us() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - START).count());
}
