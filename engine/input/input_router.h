#pragma once
// Where an event goes: first the input stage (nodes that see everything), then the UI, then the
// unhandled stage (game nodes that act on what nobody else took). A handler that returns true
// consumes the event and no later handler or stage sees it.
// The scene tree joins as one input-stage handler (SceneInput) that runs the same three stages
// over the nodes itself: _input, its UI hook (SceneTree::gui_input, where the UI plugs in), then
// _unhandled_input. The stages here serve code that lives outside the tree (tools, tests).
#include "engine/input/input_event.h"

#include <functional>
#include <vector>

class InputRouter {
public:
    enum class Stage { INPUT = 0, UI = 1, UNHANDLED = 2 };
    using Handler = std::function<bool(const InputEvent&)>;

    // Within a stage, higher priority runs first, then the earlier registration. Returns an id.
    int add_handler(Stage stage, Handler handler, int priority = 0);
    void remove_handler(int id);
    void clear();
    // Runs the stages; true when a handler consumed the event.
    // A handler may add or remove handlers while it runs; changes apply from the next event on.
    bool route(const InputEvent& event);

private:
    struct Entry {
        int id;
        Stage stage;
        int priority;
        Handler handler;
    };
    std::vector<Entry> _entries;  // kept sorted by stage, then priority (high first), then id
    int _next_id = 1;
};
