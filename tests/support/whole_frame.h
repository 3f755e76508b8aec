#pragma once
// One frame of the game's loop over a tree, with a null renderer for pictures: the frame's
// callbacks, one fixed physics step, the pictures of every view, then the UI over them (the
// renderer's overlay), each part's heap allocations counted apart. Needs quimo_test_alloc.
#include "tests/support/alloc_counter.h"
#include "engine/render/null_renderer.h"
#include "engine/render/shader_library.h"
#include "engine/scene/scene_tree.h"

#include <filesystem>
#include <string>

// Reads every shader program once, as a renderer does when it first meets a material of it: a
// program first seen inside the counted frames (a car coming into view) would count its reading.
inline void read_every_program() {
    for (const auto& e : std::filesystem::directory_iterator(std::string(QUIMO_SOURCE_DIR) + "/materials"))
        if (e.path().extension() == ".glsl") ShaderLibrary::get().program(e.path().stem().string());
}

struct WholeFrame {
    long frames = 0;  // the frame's callbacks and its end
    long steps = 0;   // the fixed physics step
    long pictures = 0;
    long ui = 0;      // the UI drawn over the pictures: counted, not yet free of allocations

    void run(SceneTree& tree, NullRenderer& renderer, glm::ivec2 window = {1280, 720}) {
        long at = AllocCounter::count();
        tree.process_pass(SceneTree::PHYSICS_STEP);
        frames += AllocCounter::count() - at;
        at = AllocCounter::count();
        tree.physics_pass();
        steps += AllocCounter::count() - at;
        at = AllocCounter::count();
        renderer.draw_frame(tree, window);
        pictures += AllocCounter::count() - at;
        at = AllocCounter::count();
        if (renderer.overlay) renderer.overlay(renderer, window);
        ui += AllocCounter::count() - at;
        at = AllocCounter::count();
        tree.end_of_frame();
        frames += AllocCounter::count() - at;
    }
};
