#pragma once
// A screen that appears during play (results over a race or a battle) must not take the press of
// a key the player was still using to play: for its first moments it takes no press at all, and a
// key or pad button that was already down when it appeared counts only once it has been let go.
// The owner arms the guard when the screen appears and hands it every input event first, with
// the time of its own clock in seconds (a scene's clock, so a test's frames count as time).
#include "engine/input/input_event.h"

#include <set>
#include <utility>

class Input;

class PressGuard {
public:
    static constexpr double GUARD_SECONDS = 0.4;

    // From `now` on: the keys and pad buttons that `input` holds are fenced off.
    void arm(const Input& input, double now);
    // Whether `event` at `now` is a press (or its repeat or release) the screen must not take; a
    // release of a fenced key or button lifts its fence.
    bool swallows(const InputEvent& event, double now);
    bool armed() const { return _armed; }

private:
    bool _armed = false;
    double _open_from = 0.0;
    std::set<int> _keys;
    std::set<std::pair<int, int>> _buttons;  // pad, button
};
