#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex& log_mutex() {
    static std::mutex m;
    return m;
}

// Whole lines under one lock so lines of the audio or loader thread never interleave.
void write_line(FILE* out, const char* format, va_list args) {
    std::lock_guard<std::mutex> lock(log_mutex());
    std::vfprintf(out, format, args);
    std::fputc('\n', out);
    std::fflush(out);  // a piped server log should show each line at once
}

}  // namespace

void log_info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_line(stdout, format, args);
    va_end(args);
}

void log_warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_line(stderr, format, args);
    va_end(args);
}

void log_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_line(stderr, format, args);
    va_end(args);
}
