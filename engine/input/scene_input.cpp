/*
 * Hooks the main loop's polling and the scene tree into the input layer; the callbacks hold a bare
 * reference and pointer, so input and tree must live until detach.
 */
#include "engine/input/scene_input.h"

#include "engine/input/input.h"
#include "engine/scene/main_loop.h"

int SceneInput::attach(Input& input, MainLoop& loop) {
    loop.poll_input = [&input] { input.poll(); };
    SceneTree* tree = &loop.tree();
    return input.router().add_handler(InputRouter::Stage::INPUT, [tree](const InputEvent& event) {
        tree->push_input(event);
        return tree->is_input_handled();
    });
}

void SceneInput::detach(Input& input, MainLoop& loop, int handler_id) {
    loop.poll_input = nullptr;
    input.router().remove_handler(handler_id);
}
