#pragma once
// What one fuzz input may cost before it counts as a finding, and how the tools measure it.
#include <chrono>
#include <cstdio>
#include <exception>
#include <ctime>
#include <sys/resource.h>

struct RunLimits {
    double seconds = 5.0;  // one input, loading and building
    long megabytes = 2048; // peak resident size of the whole run (sanitizer builds need more than plain ones)

    static long peak_megabytes() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_maxrss / 1024;
    }
};

// Wall time: for the length of a run (--seconds), never for what one input costs.
class Stopwatch {
public:
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count(); }

private:
    std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
};

// CPU time of the calling thread: what one input costs. Time the thread spent waiting for a core
// on a busy machine does not count, so the bound stays meaningful under load.
class CpuStopwatch {
public:
    double seconds() const { return now() - _start; }

private:
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    double _start = now();
};

// Tries one input: an exception, more time than allowed or a peak over the memory bound counts as a
// finding. False when the run must stop (the peak stays, later inputs could not be told apart).
template <class F>
bool try_input(const RunLimits& limits, long run, long& findings, F&& input) {
    CpuStopwatch one;
    try {
        input();
    } catch (const std::exception& e) {
        ++findings;
        std::printf("FUND Lauf %ld: Ausnahme %s\n", run, e.what());
    }
    double took = one.seconds();
    if (took > limits.seconds) {
        ++findings;
        std::printf("FUND Lauf %ld: %.1f s für eine Eingabe\n", run, took);
    }
    long peak = RunLimits::peak_megabytes();
    if (peak > limits.megabytes) {
        ++findings;
        std::printf("FUND Lauf %ld: Spitze %ld MB\n", run, peak);
        return false;
    }
    return true;
}
