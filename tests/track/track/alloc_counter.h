#pragma once
// Counts heap allocations of the test binary between start and stop (the binary replaces the
// global operator new).
struct AllocCounter {
    static void start();
    // The number of allocations since start.
    static long stop();
};
