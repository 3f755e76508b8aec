#pragma once
// One frame of the game's loop over a tree, with a null renderer for pictures: the frame's
// callbacks, one fixed physics step, the pictures of every view, then the UI over them (the
// renderer's overlay), each part's heap allocations counted apart. Needs quimo_test_alloc.
#include "tests/support/alloc_counter.h"
#include "engine/render/null_renderer.h"
#include "engine/render/shader_library.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"

#include <filesystem>
#include <string>

// Reads every shader program once, as a renderer does when it first meets a material of it: a
// program first seen inside the counted frames (a car coming into view) would count its reading.
inline void read_every_program() {
    for (const auto& e : std::filesystem::directory_iterator(std::string(QUIMO_SOURCE_DIR) + "/materials"))
        if (e.path().extension() == ".glsl") ShaderLibrary::get().program(e.path().stem().string());
}

// Rasterises the characters a HUD's changing texts show (clock, speed, scores) in every font and
// size its controls drew so far: a digit first shown inside the counted frames would count its
// glyph's rasterising, once.
inline void prepare_hud_glyphs(Node* node) {
    if (auto* c = dynamic_cast<Control*>(node))
        if (auto font = c->get_theme_font()) font->prepare_glyphs("0123456789:.,/-+ %");
    for (Node* child : node->children()) prepare_hud_glyphs(child);
}

struct WholeFrame {
    long frames = 0;  // the frame's callbacks and its end
    long steps = 0;   // the fixed physics step
    long pictures = 0;
    long ui = 0;      // the UI drawn over the pictures (layout, the controls' redraws, the canvas)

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
