#pragma once
// Monotonic time since the program started; never jumps with the wall clock.
#include <cstdint>

class Clock {
public:
    static uint64_t ms();
    static uint64_t us();
};
