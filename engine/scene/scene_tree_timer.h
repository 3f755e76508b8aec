#pragma once
// A one-shot timer made by SceneTree::create_timer or create_physics_step_timer: `timeout` is
// emitted once, then the tree lets go of it. Holding the shared pointer keeps it readable.
#include "engine/core/signal.h"

#include <cstdint>

class SceneTreeTimer {
public:
    Signal<> timeout;

    double get_time_left() const { return _time_left; }
    void set_time_left(double seconds) { _time_left = seconds; }
    // Physics steps still to wait (step timers only).
    int get_steps_left() const { return _steps_left; }
    bool is_step_timer() const { return _step_timer; }
    bool is_process_always() const { return _process_always; }
    bool is_process_in_physics() const { return _process_in_physics; }
    bool has_fired() const { return _fired; }
    // Stops it without emitting.
    void cancel() { _cancelled = true; }

private:
    friend class SceneTree;
    double _time_left = 0.0;
    int _steps_left = 0;
    uint64_t _fire_step = 0;
    bool _step_timer = false;
    bool _process_always = true;
    bool _process_in_physics = false;
    bool _fired = false;
    bool _cancelled = false;
};
