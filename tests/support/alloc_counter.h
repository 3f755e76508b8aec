#pragma once
// Counts heap allocations of the test binary between start and stop. Link the target
// quimo_test_alloc: it replaces the global operator new of the whole binary.
struct AllocCounter {
    static void start();
    // The number of allocations since start; counting stops.
    static long stop();
    // The number so far, counting goes on.
    static long count();
};

// Counts the allocations of one scope: `AllocScope scope; ...; EXPECT_EQ(scope.stop(), 0);`
class AllocScope {
public:
    AllocScope() { AllocCounter::start(); }
    ~AllocScope() { AllocCounter::stop(); }
    long stop() { return AllocCounter::stop(); }
};
