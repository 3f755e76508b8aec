/*
 * Turns pointer and menu input into a value between _min and _max. New values pass through
 * _snapped, whether they come from a press, a drag, a menu action or a range change; set_value
 * then emits on a change, while set_value_no_signal stays silent. A press sets _dragging, which
 * lets motion events through until release or capture loss ends the drag.
 */
#include "engine/ui/slider.h"

#include "engine/input/input_map.h"
#include "engine/ui/gui.h"

#include <cmath>

Slider::Slider(std::string name) : Control(std::move(name)) { set_focus_mode(FOCUS_ALL); }

void Slider::_enter_tree() {
    Control::_enter_tree();
    interactive_entered().emit(this);
}

void Slider::set_range(double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    _min = min;
    _max = std::max(min, max);
    set_value_no_signal(_value);
}

double Slider::_snapped(double v) const {
    if (!std::isfinite(v)) v = _min;
    // Steps count from _min, not from zero: with _min 5 and _step 10, 12 becomes 15. Rounding can
    // pass the maximum (0..100 with step 40 turns 100 into 120), so the clamp has to come last.
    if (_step > 0) v = _min + std::round((v - _min) / _step) * _step;
    return std::clamp(v, _min, _max);
}

void Slider::set_value(double v) {
    double s = _snapped(v);
    if (s == _value) return;
    _value = s;
    queue_redraw();
    if (_dragging) _drag_changed = true;
    value_changed.emit(_value);
}

void Slider::set_value_no_signal(double v) {
    _value = _snapped(v);
    queue_redraw();
}

double Slider::get_ratio() const { return _max > _min ? (_value - _min) / (_max - _min) : 0.0; }

void Slider::_capture_lost() {
    if (!_dragging) return;
    _dragging = false;
    drag_ended.emit(_drag_changed);
}

void Slider::_slider_input(const InputEvent& e) {
    if (!_editable) return;
    if (e.type == InputEvent::Type::MOUSE_BUTTON && e.button == MOUSE_BUTTON_LEFT) {
        accept_event();
        if (e.pressed) {
            _dragging = true;
            // Reset before set_value runs, so a jump caused by the press itself already counts as
            // a change.
            _drag_changed = false;
            drag_started.emit();
            set_value(_value_at(e.position));
        } else if (_dragging) {
            // Cleared before the signal, so a _capture_lost that follows finds no drag and
            // drag_ended is not emitted twice.
            _dragging = false;
            drag_ended.emit(_drag_changed);
        }
        return;
    }
    if (e.type == InputEvent::Type::MOUSE_MOTION && _dragging) {
        set_value(_value_at(e.position));
        accept_event();
        return;
    }
    Gui* g = get_gui();
    if (!g || !has_focus()) return;
    double step = _step > 0 ? _step : (_max - _min) / 20.0;
    if (g->is_action_pressed(e, InputMap::UI_LEFT, true)) {
        set_value(_value - step);
        accept_event();
    } else if (g->is_action_pressed(e, InputMap::UI_RIGHT, true)) {
        set_value(_value + step);
        accept_event();
    }
}

void Slider::_copy_into(Slider& s) const {
    Control::_copy_into(s);
    s._min = _min;
    s._max = _max;
    s._step = _step;
    s._value = _value;
    s._editable = _editable;
}
