#pragma once
// What one fuzz input may cost before it counts as a finding, and how the tools measure it.
#include <chrono>
#include <cstdio>
#include <exception>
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

class Stopwatch {
public:
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count(); }

private:
    std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
};

// Tries one input: an exception, more time than allowed or a peak over the memory bound counts as a
// finding. False when the run must stop (the peak stays, later inputs could not be told apart).
template <class F>
bool try_input(const RunLimits& limits, long run, long& findings, F&& input) {
    Stopwatch one;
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
