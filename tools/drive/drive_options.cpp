#include "tools/drive/drive_options.h"

#include <cstdio>
#include <cstdlib>

bool parse_int(const std::string& text, int lo, int hi, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || v < lo || v > hi) return false;
    *out = int(v);
    return true;
}

std::string picture_name(const std::string& base, double t) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "-%g", t);
    const size_t slash = base.find_last_of('/');
    const size_t dot = base.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return base + stamp;
    return base.substr(0, dot) + stamp + base.substr(dot);
}
