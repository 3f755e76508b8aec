/*
 * Works with two fences: a short time in which new presses are swallowed, and sets of the keys and
 * buttons held when armed, which stay fenced until released.
 */
#include "engine/ui/press_guard.h"

#include "engine/input/input.h"

void PressGuard::arm(const Input& input, double now) {
    _armed = true;
    _open_from = now + GUARD_SECONDS;
    // Arming again starts afresh and forgets earlier fences.
    _keys.clear();
    _buttons.clear();
    for (int key : input.pressed_keys()) _keys.insert(key);
    for (int pad : input.connected_pads())
        for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
            if (input.is_pad_button_pressed(pad, b)) _buttons.insert({pad, b});
}

bool PressGuard::swallows(const InputEvent& e, double now) {
    if (!_armed) return false;
    if (e.type == InputEvent::Type::KEY) {
        // The key that was down: its repeats and its release belong to the play.
        if (_keys.count(e.key)) {
            if (!e.pressed) _keys.erase(e.key);
            return true;
        }
        // Armed at 10.0, a new press at 10.3 is swallowed and one at 10.4 passes. Releases of keys
        // that were not held pass at any time.
        return e.pressed && now < _open_from;
    }
    if (e.type == InputEvent::Type::PAD_BUTTON) {
        const std::pair<int, int> held(e.device, e.button);
        if (_buttons.count(held)) {
            if (!e.pressed) _buttons.erase(held);
            return true;
        }
        return e.pressed && now < _open_from;
    }
    return false;
}
