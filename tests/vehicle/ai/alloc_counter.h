#pragma once
// Counts heap allocations while switched on (the replaced global operator new lives in
// alloc_counter.cpp, apart from the code it watches).
#include <atomic>

namespace alloc_counter {
extern std::atomic<bool> counting;
extern std::atomic<long> allocations;
}  // namespace alloc_counter
