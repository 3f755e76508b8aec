#pragma once
// The benchmarks' hidden window (see bench_window) with the GL renderer for the ones that draw;
// `renderer` stays null when no window can be made.
#include "bench/support/bench_tracks.h"
#include "engine/render/gl_renderer.h"

#include <memory>

struct OffscreenGl {
    Window* window = nullptr;
    std::unique_ptr<GlRenderer> renderer;
    OffscreenGl(int width, int height) : window(bench_window(width, height)) {
        if (window) renderer = GlRenderer::create();
    }
};
