#pragma once
// A value between a minimum and a maximum, snapped to a step, changed by dragging its grabber
// (mouse or finger), by clicking the track, and while focused by the menus' left and right
// actions (one step, or a twentieth of the range when the step is 0).
#include "engine/ui/control.h"

class Slider : public Control {
public:
    explicit Slider(std::string name = "Slider");

    Signal<double> value_changed;
    Signal<> drag_started;
    // At the end of a drag: whether the value changed during it.
    Signal<bool> drag_ended;

    void set_range(double min, double max);
    double get_min() const { return _min; }
    double get_max() const { return _max; }
    void set_step(double step) { _step = std::max(0.0, step); set_value_no_signal(_value); }
    double get_step() const { return _step; }
    // Clamped and snapped; emits value_changed when it changes.
    void set_value(double v);
    void set_value_no_signal(double v);
    double get_value() const { return _value; }
    // 0..1 along the range.
    double get_ratio() const;
    void set_editable(bool on) { _editable = on; queue_redraw(); }
    bool is_dragging() const { return _dragging; }

protected:
    void _enter_tree() override;
    void _capture_lost() override;
    void _focus_changed(bool) override { queue_redraw(); }
    void _mouse_hover_changed(bool) override { queue_redraw(); }
    double _snapped(double v) const;
    // Value for a local x position on the track.
    virtual double _value_at(Vec2 local) const = 0;
    void _slider_input(const InputEvent& e);
    void _copy_into(Slider& s) const;

    double _min = 0.0, _max = 100.0, _step = 1.0, _value = 0.0;
    bool _editable = true;
    bool _dragging = false;
    bool _drag_changed = false;
};
