/*
 * Reads the list of picture times and builds a file name for each time, so that several pictures
 * from one run do not overwrite each other.
 */
#include "tools/drive/drive_options.h"

#include "tools/options/tool_options.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

bool parse_times(const std::string& text, double limit, std::vector<double>* out) {
    std::vector<double> times;
    std::stringstream all(text);
    std::string part;
    while (std::getline(all, part, ',')) {
        double t = 0.0;
        if (!ToolOptions::read_real(part, 0.0, limit, &t)) return false;
        times.push_back(t);
    }
    // getline yields no empty part after a final comma, so "2,4," is caught here. The output is
    // written only once the whole list is valid.
    if (times.empty() || text.back() == ',') return false;
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    *out = std::move(times);
    return true;
}

std::string picture_name(const std::string& base, double t) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "-%g", t);
    const size_t slash = base.find_last_of('/');
    const size_t dot = base.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/bild" at 2.5 becomes "a.b/bild-2.5".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return base + stamp;
    return base.substr(0, dot) + stamp + base.substr(dot);
}
