/*
 * Turns mouse and accept-action input into button signals and keeps the toggle state. _gui_input
 * tracks the press and hands a completed click, or the accept action, to _activate, which flips
 * the state through _set_state and then emits pressed. _set_state also serves the two pressed
 * setters and releases the other buttons of a group. Signal handlers may destroy the button, so
 * _activate and _gui_input recheck a NodeRef before going on after an emit.
 */
#include "engine/ui/base_button.h"

#include "engine/input/input_map.h"
#include "engine/ui/gui.h"

BaseButton* ButtonGroup::get_pressed_button() const {
    for (auto& b : _buttons)
        if (b && b->is_pressed()) return b.get();
    return nullptr;
}

BaseButton::BaseButton(std::string name) : Control(std::move(name)) { set_focus_mode(FOCUS_ALL); }

BaseButton::~BaseButton() {
    if (_group) _group->_remove(this);
}

void BaseButton::_enter_tree() {
    Control::_enter_tree();
    interactive_entered().emit(this);
}

void BaseButton::set_button_group(std::shared_ptr<ButtonGroup> g) {
    if (_group) _group->_remove(this);
    _group = std::move(g);
    if (_group) _group->_add(this);
}

void BaseButton::set_disabled(bool on) {
    if (_disabled == on) return;
    _disabled = on;
    // Drops a press in progress, so re-enabling before the mouse is released does not let that
    // release count as a click.
    if (on) _pressing = false;
    queue_redraw();
}

void BaseButton::_set_state(bool on, bool emit) {
    if (_pressed_state == on) return;
    _pressed_state = on;
    queue_redraw();
    if (on && _group) {
        for (BaseButton* other : _group->get_buttons())
            if (other != this && other->_pressed_state) other->_set_state(false, emit);
    }
    // Emitted after the others in the group have been released, so their toggled(false) comes
    // before this toggled(true).
    if (emit) toggled.emit(on);
}

void BaseButton::set_pressed(bool on) {
    if (!_toggle_mode) return;
    _set_state(on, true);
}

void BaseButton::set_pressed_no_signal(bool on) {
    if (!_toggle_mode) return;
    _set_state(on, false);
}

void BaseButton::_activate() {
    if (_disabled) return;
    NodeRef<BaseButton> self(this);
    if (_toggle_mode) {
        // A click cannot release a group's pressed button unless allow_unpress is set, and pressed
        // is not emitted either; set_pressed(false) skips this check.
        if (_group && _pressed_state && !_group->allow_unpress) return;
        _set_state(!_pressed_state, true);
        if (!self) return;
        if (_pressed_state && _group) _group->pressed.emit(this);
        if (!self) return;
    }
    pressed.emit();
}

void BaseButton::_capture_lost() {
    _pressing = false;
    _pointer_inside = false;
    queue_redraw();
}

void BaseButton::_gui_input(const InputEvent& e) {
    if (_disabled) {
        if (e.type == InputEvent::Type::MOUSE_BUTTON) accept_event();
        return;
    }
    if (e.type == InputEvent::Type::MOUSE_BUTTON && e.button == MOUSE_BUTTON_LEFT) {
        accept_event();
        if (e.pressed) {
            _pressing = true;
            _pointer_inside = true;
            queue_redraw();
            button_down.emit();
        } else if (_pressing) {
            bool inside = has_point(e.position);
            _pressing = false;
            _pointer_inside = false;
            queue_redraw();
            NodeRef<BaseButton> self(this);
            button_up.emit();
            if (self && inside) _activate();
        }
        return;
    }
    if (e.type == InputEvent::Type::MOUSE_MOTION && _pressing) {
        bool inside = has_point(e.position);
        if (inside != _pointer_inside) {
            _pointer_inside = inside;
            queue_redraw();
        }
        accept_event();
        return;
    }
    Gui* g = get_gui();
    if (g && has_focus() && g->is_action_pressed(e, InputMap::UI_ACCEPT, false)) {
        accept_event();
        _activate();
    }
}

BaseButton::DrawMode BaseButton::get_draw_mode() const {
    if (_disabled) return DRAW_DISABLED;
    bool down = is_pressing() || (_toggle_mode && _pressed_state);
    // A held button does not count as hovered. Dragging off it while held gives DRAW_NORMAL, or
    // DRAW_PRESSED if it is toggled on.
    bool hover = is_hovered() && !_pressing;
    if (down) return hover ? DRAW_HOVER_PRESSED : DRAW_PRESSED;
    return hover ? DRAW_HOVER : DRAW_NORMAL;
}

void BaseButton::_copy_into(BaseButton& b) const {
    Control::_copy_into(b);
    b._toggle_mode = _toggle_mode;
    b._pressed_state = _pressed_state;
    b._disabled = _disabled;
    // Goes through the setter so that the copy registers itself with the shared group.
    b.set_button_group(_group);
}
