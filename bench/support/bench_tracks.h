#pragma once
// What the track benchmarks share: the tracks to run (QUIMO_BENCH_TRACKS, comma-separated, or
// the benchmark's own default) and one hidden offscreen window for the GL ones.
#include "engine/render/window.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> bench_tracks(const char* fallback) {
    const char* env = std::getenv("QUIMO_BENCH_TRACKS");
    std::stringstream in(env && *env ? env : fallback);
    std::vector<std::string> out;
    for (std::string t; std::getline(in, t, ',');)
        if (!t.empty()) out.push_back(t);
    return out;
}

inline Window* bench_window(int width, int height) {
    static std::unique_ptr<Window> window = [width, height] {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Window::Options o;
        o.width = width;
        o.height = height;
        o.hidden = true;
        o.vsync = false;
        return Window::create(o);
    }();
    return window.get();
}
