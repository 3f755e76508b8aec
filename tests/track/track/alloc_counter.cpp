/*
 * Replaces the global new and delete with malloc and free and counts calls to new while a flag is
 * set. Flag and counter are atomic, so allocations on other threads count too.
 */
#include "tests/track/track/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void AllocCounter::start() {
    allocations = 0;
    counting = true;
}

long AllocCounter::stop() {
    counting = false;
    return allocations.load();
}

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (counting) ++allocations;
    // malloc may return null for zero bytes, which would wrongly throw here, so at least one byte
    // is requested.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
