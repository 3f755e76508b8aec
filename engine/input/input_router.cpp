/*
 * Keeps all handlers in one sorted list, so route only has to walk it from front to back until a
 * handler returns true.
 */
#include "engine/input/input_router.h"

#include <algorithm>

int InputRouter::add_handler(Stage stage, Handler handler, int priority) {
    int id = _next_id++;
    Entry e{id, stage, priority, std::move(handler)};
    auto pos = std::upper_bound(_entries.begin(), _entries.end(), e, [](const Entry& a, const Entry& b) {
        if (a.stage != b.stage) return int(a.stage) < int(b.stage);
        if (a.priority != b.priority) return a.priority > b.priority;
        // Ids only grow, so a new handler lands behind earlier ones of equal stage and priority.
        return a.id < b.id;
    });
    _entries.insert(pos, std::move(e));
    return id;
}

void InputRouter::remove_handler(int id) {
    std::erase_if(_entries, [id](const Entry& e) { return e.id == id; });
}

void InputRouter::clear() { _entries.clear(); }

bool InputRouter::route(const InputEvent& event) {
    // A copy, so that handlers can register or leave while the event travels.
    std::vector<Entry> entries = _entries;
    for (const Entry& e : entries) {
        // Asks the live list: a handler removed earlier during this event is skipped at once,
        // while one added meanwhile is not in the copy.
        bool still_registered = std::any_of(_entries.begin(), _entries.end(), [&](const Entry& x) { return x.id == e.id; });
        if (!still_registered) continue;
        if (e.handler && e.handler(event)) return true;
    }
    return false;
}
