/*
 * Plays a list of steps, each a group of tweeners that run side by side, as time is fed in. The
 * builder calls wrap pauses and callbacks as tweeners and hand them to _append, which decides
 * whether one joins the last step or opens a new one. custom_step gives the time to the current
 * step's tweeners, passes what they leave over to the next step and counts the loops. User
 * callbacks run inside that walk and may kill, pause or extend the tween, so it checks its state
 * again after each tweener.
 */
#include "engine/scene/tween.h"

#include "engine/core/log.h"
#include "engine/scene/node.h"

#include <cmath>

namespace {

class IntervalTweener : public Tweener {
public:
    // A negative or NaN length fails the comparison and becomes 0, which ends on the first step
    // and uses no time.
    explicit IntervalTweener(double seconds) : _time(seconds > 0.0 ? seconds : 0.0) {}

protected:
    bool _step(double& delta) override {
        if (_done) return false;
        _elapsed += delta;
        if (_elapsed < _time) {
            delta = 0.0;
            return true;
        }
        // With _time 0.5 and 0.4 already elapsed, a delta of 0.25 leaves 0.15 for the next step.
        delta = _elapsed - _time;
        _done = true;
        return false;
    }

private:
    double _time;
};

class CallbackTweener : public Tweener {
public:
    CallbackTweener(ObjectId target, std::function<void()> fn) : _target(target), _fn(std::move(fn)) {}

protected:
    bool _step(double& delta) override {
        if (_done) return false;
        _elapsed += delta;
        if (_elapsed < _delay) {
            delta = 0.0;
            return true;
        }
        delta = _elapsed - _delay;
        _done = true;
        // A null id means no target was given, so the callback runs unconditionally. With a freed
        // target the call is skipped, but the tweener still ends and the sequence goes on.
        if (_fn && (_target.is_null() || Object::is_valid(_target))) _fn();
        return false;
    }

private:
    ObjectId _target;
    std::function<void()> _fn;
};

// Ease-in curves; the other easings are built from them.
double ease_in(Tween::TransitionType trans, double t) {
    switch (trans) {
        case Tween::TRANS_LINEAR: return t;
        case Tween::TRANS_SINE: return 1.0 - std::cos(t * PI * 0.5);
        case Tween::TRANS_QUAD: return t * t;
        case Tween::TRANS_CUBIC: return t * t * t;
        // The formula gives about 0.001 at 0, so 0 is pinned; otherwise EASE_OUT_IN would jump
        // where its halves meet.
        case Tween::TRANS_EXPO: return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * t - 10.0);
        case Tween::TRANS_BACK: {
            const double c1 = 1.70158, c3 = c1 + 1.0;
            // Dips below 0 before rising: t = 0.5 gives about -0.088. Since c3 - c1 is 1, it still
            // ends on 1.
            return c3 * t * t * t - c1 * t * t;
        }
        case Tween::TRANS_ELASTIC: {
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            const double c4 = TAU / 3.0;
            return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((t * 10.0 - 10.75) * c4);
        }
    }
    return t;
}

// The ease-in curve turned by half a turn: for TRANS_QUAD, t = 0.25 gives 1 - 0.75 * 0.75 =
// 0.4375.
double ease_out(Tween::TransitionType trans, double t) { return 1.0 - ease_in(trans, 1.0 - t); }

}  // namespace

Tween::Tween() = default;
Tween::~Tween() = default;

double Tween::interpolate(TransitionType trans, EaseType ease, double t) {
    // Written as a negation so that NaN also returns 0.
    if (!(t > 0.0)) return 0.0;
    if (t >= 1.0) return 1.0;
    switch (ease) {
        case EASE_IN: return ease_in(trans, t);
        case EASE_OUT: return ease_out(trans, t);
        case EASE_IN_OUT:
            // Each half runs a full curve at half height, and both meet at 0.5. With TRANS_QUAD,
            // 0.25 gives 0.125 and 0.75 gives 0.875.
            return t < 0.5 ? ease_in(trans, 2.0 * t) * 0.5 : 1.0 - ease_in(trans, 2.0 - 2.0 * t) * 0.5;
        case EASE_OUT_IN:
            return t < 0.5 ? ease_out(trans, 2.0 * t) * 0.5 : 0.5 + ease_in(trans, 2.0 * t - 1.0) * 0.5;
    }
    return t;
}

// The defaults are copied here, so a later set_trans or set_ease on the tween leaves this tweener
// alone. The returned reference survives growth of the lists because the tweener itself lives on
// the heap.
Tweener& Tween::_append(std::unique_ptr<Tweener> t) {
    t->_trans = _default_trans;
    t->_ease = _default_ease;
    Tweener& ref = *t;
    // chain() overrides set_parallel for one tweener; the first tweener opens a step whatever the
    // flags say.
    bool join = !_steps.empty() && !_chain_next && (_parallel_all || _parallel_next);
    if (!join) _steps.emplace_back();
    _steps.back().push_back(std::move(t));
    _parallel_next = false;
    _chain_next = false;
    return ref;
}

Tweener& Tween::tween_interval(double seconds) { return _append(std::make_unique<IntervalTweener>(seconds)); }

Tweener& Tween::tween_callback(std::function<void()> callback) {
    return _append(std::make_unique<CallbackTweener>(ObjectId{}, std::move(callback)));
}

Tweener& Tween::tween_callback(const Object* target, std::function<void()> callback) {
    return _append(std::make_unique<CallbackTweener>(_id_of(target), std::move(callback)));
}

Tween& Tween::set_parallel(bool parallel) {
    _parallel_all = parallel;
    return *this;
}

Tween& Tween::parallel() {
    _parallel_next = true;
    _chain_next = false;
    return *this;
}

Tween& Tween::chain() {
    _chain_next = true;
    _parallel_next = false;
    return *this;
}

Tween& Tween::set_trans(TransitionType trans) {
    _default_trans = trans;
    return *this;
}

Tween& Tween::set_ease(EaseType ease) {
    _default_ease = ease;
    return *this;
}

Tween& Tween::set_loops(int loops) {
    _loops = loops < 0 ? 0 : loops;
    return *this;
}

Tween& Tween::set_speed_scale(double scale) {
    // Zero, negative and non-finite scales all become 0: the tween stays valid but its time stands
    // still.
    _speed_scale = std::isfinite(scale) && scale > 0.0 ? scale : 0.0;
    return *this;
}

Tween& Tween::set_pause_mode(TweenPauseMode mode) {
    _pause_mode = mode;
    return *this;
}

Tween& Tween::set_process_mode(TweenProcessMode mode) {
    _process_mode = mode;
    return *this;
}

Tween& Tween::bind_node(Node* node) {
    _bound = node ? node->get_instance_id() : ObjectId{};
    _bound_node = node;
    return *this;
}

void Tween::kill() { _valid = false; }
void Tween::pause() { _running = false; }
void Tween::play() { _running = true; }

// Tweeners are not reset here. Clearing _started makes the next running custom_step restart step
// 0, and later steps restart as they are reached. A finished or killed tween stays invalid.
void Tween::stop() {
    _running = false;
    _started = false;
    _elapsed = 0.0;
    _loops_done = 0;
    _current = 0;
}

int Tween::get_loops_left() const { return _loops == 0 ? -1 : _loops - _loops_done; }

bool Tween::_bound_alive() const { return _bound.is_null() || Object::is_valid(_bound); }

bool Tween::_should_process(bool tree_paused) const {
    switch (_pause_mode) {
        case TWEEN_PAUSE_PROCESS: return true;
        case TWEEN_PAUSE_STOP: return !tree_paused;
        case TWEEN_PAUSE_BOUND:
            // The id is checked first because _bound_node is a raw pointer that dangles once the
            // node is freed.
            if (!_bound.is_null()) return Object::is_valid(_bound) && _bound_node->can_process();
            return !tree_paused;
    }
    return true;
}

void Tween::_start_step(size_t index) {
    for (auto& t : _steps[index]) t->_start();
}

bool Tween::custom_step(double delta) {
    if (!_valid) return false;
    if (!_bound_alive()) {
        _valid = false;
        return false;
    }
    // _in_step turns a nested call from a callback into a no-op, so the step being walked is not
    // advanced twice.
    if (!_running || _in_step) return true;
    if (_steps.empty()) {
        _valid = false;
        finished.emit();
        return false;
    }
    _in_step = true;
    if (!_started) {
        _started = true;
        _current = 0;
        _loops_done = 0;
        _start_step(0);
    }
    double rem = delta * _speed_scale;
    if (!std::isfinite(rem) || rem < 0.0) rem = 0.0;
    // Counts all scaled time fed in, including any left over after the last step.
    _elapsed += rem;
    double rem_at_loop_start = rem;
    int loops_this_call = 0;
    while (true) {
        bool active = false;
        double step_rem = rem;
        // Indexing each time: a callback may add tweeners (and reallocate the lists).
        for (size_t i = 0; i < _steps[_current].size(); ++i) {
            Tweener* tw = _steps[_current][i].get();
            if (tw->_done) continue;
            double d = rem;
            if (tw->_step(d)) {
                active = true;
                step_rem = 0.0;
            } else if (d < step_rem) {
                // The smallest leftover belongs to the tweener that ended last. With lengths 0.3
                // and 0.5 and a delta of 0.6, the leftovers are 0.3 and 0.1, so 0.1 carries on.
                step_rem = d;
            }
            // A setter or callback may have killed, paused or stopped the tween; the rest of this
            // delta is then dropped.
            if (!_valid || !_running) {
                _in_step = false;
                return _valid;
            }
        }
        if (active) break;
        int finished_step = int(_current);
        rem = step_rem;
        ++_current;
        step_finished.emit(finished_step);
        if (!_valid) {
            _in_step = false;
            return false;
        }
        if (_current >= _steps.size()) {
            ++_loops_done;
            // Only a finite count ends here; with _loops at 0 the sequence wraps round to step 0.
            if (_loops != 0 && _loops_done >= _loops) {
                _valid = false;
                _in_step = false;
                finished.emit();
                return false;
            }
            loop_finished.emit(_loops_done);
            _current = 0;
            ++loops_this_call;
            // A loop that takes no time would repeat forever within this one call.
            if (rem >= rem_at_loop_start && _loops == 0) {
                log_error("Tween: Endlosschleife ohne Dauer, Tween beendet");
                _valid = false;
                _in_step = false;
                return false;
            }
            // Caps the work of one call when loops are tiny or take no time. The remaining time is
            // dropped, and step 0 is started here because the break skips the call below.
            if (loops_this_call > 10000) {
                _start_step(0);
                break;
            }
            rem_at_loop_start = rem;
        }
        _start_step(_current);
    }
    _in_step = false;
    return true;
}
