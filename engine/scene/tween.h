#pragma once
// Short animations over time. A tween is a sequence of steps; each step is one or more tweeners
// that run side by side (parallel), and the next step starts when the longest of them ends (time
// left over in a frame carries on into the next step). A property tweener calls a setter with
// values from a start to an end value and ends on exactly the end value.
//
//   auto tw = node->create_tween();
//   tw->tween_property(this, [this](double v) { set_alpha(v); }, 0.0, 1.0, 0.3).set_trans(Tween::TRANS_SINE);
//   tw->parallel().tween_property(this, [this](const Vec3& s) { set_scale(s); }, Vec3(1), Vec3(2), 0.3);
//   tw->tween_interval(0.5);
//   tw->tween_callback([this] { queue_free(); });
//
// Tweens are made by SceneTree::create_tween / Node::create_tween and start stepping on the next
// tree pass. A tween bound to a node stops for good when the node is freed (no `finished`).
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class Node;
class SceneTree;

class Tweener;

class Tween {
public:
    enum TransitionType { TRANS_LINEAR, TRANS_SINE, TRANS_QUAD, TRANS_CUBIC, TRANS_EXPO, TRANS_BACK, TRANS_ELASTIC };
    enum EaseType { EASE_IN, EASE_OUT, EASE_IN_OUT, EASE_OUT_IN };
    // BOUND: runs when the bound node can process (unbound: as STOP). STOP: stops while the
    // tree is paused. PROCESS: runs paused or not.
    enum TweenPauseMode { TWEEN_PAUSE_BOUND, TWEEN_PAUSE_STOP, TWEEN_PAUSE_PROCESS };
    enum TweenProcessMode { TWEEN_PROCESS_IDLE, TWEEN_PROCESS_PHYSICS };

    Tween();
    ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Signal<> finished;
    Signal<int> step_finished;
    Signal<int> loop_finished;

    // Calls `setter` with values from `from` to `to` over `duration` seconds. T is double,
    // Vec2, Vec3 or Color.
    template <class T>
    Tweener& tween_property(std::type_identity_t<std::function<void(const T&)>> setter, const T& from, const T& to,
                            double duration) {
        return _add_value<T>(ObjectId{}, std::move(setter), nullptr, from, to, duration);
    }
    // As above, ending quietly (the rest of the tween goes on) once `target` is freed.
    template <class T>
    Tweener& tween_property(const Object* target, std::type_identity_t<std::function<void(const T&)>> setter,
                            const T& from, const T& to, double duration) {
        return _add_value<T>(_id_of(target), std::move(setter), nullptr, from, to, duration);
    }
    // The start value is read with `getter` when the step begins (after its delay).
    template <class T>
    Tweener& tween_property(const Object* target, std::type_identity_t<std::function<T()>> getter,
                            std::type_identity_t<std::function<void(const T&)>> setter, const T& to, double duration) {
        return _add_value<T>(_id_of(target), std::move(setter), std::move(getter), to, to, duration);
    }
    template <class T>
    Tweener& tween_method(std::type_identity_t<std::function<void(const T&)>> setter, const T& from, const T& to,
                          double duration) {
        return tween_property<T>(std::move(setter), from, to, duration);
    }
    // A pause of `seconds`.
    Tweener& tween_interval(double seconds);
    Tweener& tween_callback(std::function<void()> callback);
    // As above, skipped once `target` is freed.
    Tweener& tween_callback(const Object* target, std::function<void()> callback);

    // All tweeners added from now on run side by side (one step), or again in sequence.
    Tween& set_parallel(bool parallel = true);
    // The next tweener joins the previous one's step.
    Tween& parallel();
    // The next tweener starts a new step (after set_parallel).
    Tween& chain();
    // Defaults for the tweeners added from now on.
    Tween& set_trans(TransitionType trans);
    Tween& set_ease(EaseType ease);
    // Runs the whole sequence this many times; 0 repeats forever.
    Tween& set_loops(int loops = 0);
    Tween& set_speed_scale(double scale);
    Tween& set_pause_mode(TweenPauseMode mode);
    Tween& set_process_mode(TweenProcessMode mode);
    Tween& bind_node(Node* node);

    // Stops for good, without `finished`.
    void kill();
    void pause();
    void play();
    // Back to the start, paused.
    void stop();
    bool is_running() const { return _valid && _running; }
    // False once finished or killed.
    bool is_valid() const { return _valid; }
    double get_total_elapsed_time() const { return _elapsed; }
    int get_loops_left() const;
    // Advances by `delta` now (the tree does this every pass). True while the tween goes on.
    bool custom_step(double delta);

    // The eased value at t in [0, 1] (0 and 1 map to 0 and 1).
    static double interpolate(TransitionType trans, EaseType ease, double t);

private:
    friend class SceneTree;
    template <class T>
    Tweener& _add_value(ObjectId target, std::function<void(const T&)> setter, std::function<T()> getter, const T& from,
                        const T& to, double duration);
    static ObjectId _id_of(const Object* o) { return o ? o->get_instance_id() : ObjectId{}; }
    Tweener& _append(std::unique_ptr<Tweener> t);
    bool _should_process(bool tree_paused) const;
    void _start_step(size_t index);
    bool _bound_alive() const;

    std::vector<std::vector<std::unique_ptr<Tweener>>> _steps;
    ObjectId _bound;
    Node* _bound_node = nullptr;
    TransitionType _default_trans = TRANS_LINEAR;
    EaseType _default_ease = EASE_IN_OUT;
    TweenPauseMode _pause_mode = TWEEN_PAUSE_BOUND;
    TweenProcessMode _process_mode = TWEEN_PROCESS_IDLE;
    double _speed_scale = 1.0;
    double _elapsed = 0.0;
    int _loops = 1;
    int _loops_done = 0;
    size_t _current = 0;
    bool _parallel_all = false;
    bool _parallel_next = false;
    bool _chain_next = false;
    bool _started = false;
    bool _running = true;
    bool _valid = true;
    bool _in_step = false;
};

// One element of a tween. Setters return the tweener for chaining.
class Tweener {
public:
    virtual ~Tweener() = default;
    Tweener& set_trans(Tween::TransitionType trans) {
        _trans = trans;
        return *this;
    }
    Tweener& set_ease(Tween::EaseType ease) {
        _ease = ease;
        return *this;
    }
    // Waits this long before it starts (counts as part of its time).
    Tweener& set_delay(double seconds) {
        _delay = seconds > 0.0 ? seconds : 0.0;
        return *this;
    }

protected:
    friend class Tween;
    // Restarts (at the start of each loop).
    virtual void _start() { _elapsed = 0.0; _done = false; }
    // Advances by `delta`; on return `delta` holds the time left over once the tweener ended.
    // True while it still runs.
    virtual bool _step(double& delta) = 0;

    Tween::TransitionType _trans = Tween::TRANS_LINEAR;
    Tween::EaseType _ease = Tween::EASE_IN_OUT;
    double _delay = 0.0;
    double _elapsed = 0.0;
    bool _done = false;
};

namespace tween_detail {
inline double mix(double a, double b, double t) { return a + (b - a) * t; }
inline Vec2 mix(const Vec2& a, const Vec2& b, double t) { return a + (b - a) * t; }
inline Vec3 mix(const Vec3& a, const Vec3& b, double t) { return a + (b - a) * t; }
inline Color mix(const Color& a, const Color& b, double t) { return a.lerp(b, t); }

template <class T>
class ValueTweener : public Tweener {
public:
    ValueTweener(ObjectId target, std::function<void(const T&)> setter, std::function<T()> getter, const T& from,
                 const T& to, double duration)
        : _target(target), _setter(std::move(setter)), _getter(std::move(getter)), _from(from), _to(to),
          _duration(duration > 0.0 ? duration : 0.0) {}

protected:
    void _start() override {
        Tweener::_start();
        _began = false;
    }
    bool _step(double& delta) override {
        if (_done) return false;
        if (!_target.is_null() && !Object::is_valid(_target)) {
            _done = true;
            return false;
        }
        _elapsed += delta;
        if (_elapsed < _delay) {
            delta = 0.0;
            return true;
        }
        if (!_began) {
            _began = true;
            if (_getter) _from = _getter();
        }
        double t = _elapsed - _delay;
        if (t >= _duration) {
            if (_setter) _setter(_to);
            delta = t - _duration;
            _done = true;
            return false;
        }
        if (_setter) _setter(mix(_from, _to, Tween::interpolate(_trans, _ease, t / _duration)));
        delta = 0.0;
        return true;
    }

private:
    ObjectId _target;
    std::function<void(const T&)> _setter;
    std::function<T()> _getter;
    T _from;
    T _to;
    double _duration;
    bool _began = false;
};
}  // namespace tween_detail

template <class T>
Tweener& Tween::_add_value(ObjectId target, std::function<void(const T&)> setter, std::function<T()> getter,
                           const T& from, const T& to, double duration) {
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                      std::is_same_v<T, Color>,
                  "tweens animate double, Vec2, Vec3 or Color");
    return _append(std::make_unique<tween_detail::ValueTweener<T>>(target, std::move(setter), std::move(getter), from,
                                                                   to, duration));
}
