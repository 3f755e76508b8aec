/*
 * Builds input events of each kind and formats them as short text. Each factory starts from a
 * default event and fills in only the fields its type uses, so the rest keep neutral values, such
 * as device -1 for an event without a pad. Nothing is checked or clamped here; Input::apply does
 * that when the event is dispatched.
 */
#include "engine/input/input_event.h"

#include <cstdio>

// The modifier flags stay false; a caller that knows them, as Input::translate does, sets them
// afterwards.
InputEvent InputEvent::make_key(int key, bool pressed, bool echo) {
    InputEvent e;
    e.type = Type::KEY;
    e.key = key;
    e.pressed = pressed;
    // A release is never an echo, even if the caller says so. Input::update_actions skips echoes,
    // so a release marked as one would leave its action held.
    e.echo = pressed && echo;
    return e;
}

InputEvent InputEvent::make_text(const std::string& text) {
    InputEvent e;
    e.type = Type::TEXT;
    e.text = text;
    return e;
}

InputEvent InputEvent::make_mouse_button(int button, bool pressed, Vec2 position) {
    InputEvent e;
    e.type = Type::MOUSE_BUTTON;
    e.button = button;
    e.pressed = pressed;
    e.position = position;
    return e;
}

InputEvent InputEvent::make_mouse_motion(Vec2 position, Vec2 relative) {
    InputEvent e;
    e.type = Type::MOUSE_MOTION;
    e.position = position;
    e.relative = relative;
    return e;
}

InputEvent InputEvent::make_mouse_wheel(Vec2 wheel, Vec2 position) {
    InputEvent e;
    e.type = Type::MOUSE_WHEEL;
    e.wheel = wheel;
    e.position = position;
    return e;
}

InputEvent InputEvent::make_touch(int index, bool pressed, Vec2 position) {
    InputEvent e;
    e.type = Type::TOUCH;
    e.index = index;
    e.pressed = pressed;
    e.position = position;
    return e;
}

InputEvent InputEvent::make_drag(int index, Vec2 position, Vec2 relative) {
    InputEvent e;
    e.type = Type::DRAG;
    e.index = index;
    e.position = position;
    e.relative = relative;
    return e;
}

InputEvent InputEvent::make_pad_button(int device, int button, bool pressed) {
    InputEvent e;
    e.type = Type::PAD_BUTTON;
    e.device = device;
    e.button = button;
    e.pressed = pressed;
    return e;
}

// The value is stored as given. In a binding its sign alone selects the direction of the axis.
InputEvent InputEvent::make_pad_axis(int device, int axis, double value) {
    InputEvent e;
    e.type = Type::PAD_AXIS;
    e.device = device;
    e.axis = axis;
    e.axis_value = value;
    return e;
}

InputEvent InputEvent::make_pad_connection(int device, bool connected) {
    InputEvent e;
    e.type = Type::PAD_CONNECTION;
    e.device = device;
    // Connecting reuses `pressed`, but is_pressed and is_released check the type and answer false
    // for this event.
    e.pressed = connected;
    return e;
}

std::string InputEvent::describe() const {
    char buf[160];
    switch (type) {
    case Type::KEY:
        std::snprintf(buf, sizeof buf, "key %d %s%s", key, pressed ? "down" : "up", echo ? " (echo)" : "");
        break;
    // Returned directly because typed text can have any length and the fixed buffer would cut it
    // off.
    case Type::TEXT: return "text '" + text + "'";
    case Type::MOUSE_BUTTON:
        std::snprintf(buf, sizeof buf, "mouse button %d %s at (%g, %g)", button, pressed ? "down" : "up", position.x,
                      position.y);
        break;
    case Type::MOUSE_MOTION: std::snprintf(buf, sizeof buf, "mouse motion to (%g, %g)", position.x, position.y); break;
    case Type::MOUSE_WHEEL: std::snprintf(buf, sizeof buf, "mouse wheel (%g, %g)", wheel.x, wheel.y); break;
    case Type::TOUCH:
        std::snprintf(buf, sizeof buf, "touch %d %s at (%g, %g)", index, pressed ? "down" : "up", position.x,
                      position.y);
        break;
    case Type::DRAG: std::snprintf(buf, sizeof buf, "drag %d to (%g, %g)", index, position.x, position.y); break;
    case Type::PAD_BUTTON:
        std::snprintf(buf, sizeof buf, "pad %d button %d %s", device, button, pressed ? "down" : "up");
        break;
    // For example, pad 0 with axis 1 at -0.5 gives "pad 0 axis 1 = -0.5".
    case Type::PAD_AXIS: std::snprintf(buf, sizeof buf, "pad %d axis %d = %g", device, axis, axis_value); break;
    case Type::PAD_CONNECTION:
        std::snprintf(buf, sizeof buf, "pad %d %s", device, pressed ? "connected" : "disconnected");
        break;
    default: return "none";
    }
    // The buffer is copied into the returned string, so nothing refers to the local array
    // afterwards.
    return buf;
}
