#pragma once
// One input event, as the game sees it: translated from SDL or injected by tests.
// A plain value type (copyable, no SDL types) so that the scene tree and the UI can take it by
// reference without linking the input layer.
#include "engine/core/math.h"

#include <string>

// Mouse buttons keep SDL's numbering.
constexpr int MOUSE_BUTTON_LEFT = 1;
constexpr int MOUSE_BUTTON_MIDDLE = 2;
constexpr int MOUSE_BUTTON_RIGHT = 3;

// Standard pad layout (SDL GameController numbering).
constexpr int PAD_BUTTON_A = 0;  // bottom face
constexpr int PAD_BUTTON_B = 1;  // right face
constexpr int PAD_BUTTON_X = 2;  // left face
constexpr int PAD_BUTTON_Y = 3;  // top face
constexpr int PAD_BUTTON_BACK = 4;
constexpr int PAD_BUTTON_GUIDE = 5;
constexpr int PAD_BUTTON_START = 6;
constexpr int PAD_BUTTON_LEFT_STICK = 7;
constexpr int PAD_BUTTON_RIGHT_STICK = 8;
constexpr int PAD_BUTTON_LEFT_SHOULDER = 9;
constexpr int PAD_BUTTON_RIGHT_SHOULDER = 10;
constexpr int PAD_BUTTON_DPAD_UP = 11;
constexpr int PAD_BUTTON_DPAD_DOWN = 12;
constexpr int PAD_BUTTON_DPAD_LEFT = 13;
constexpr int PAD_BUTTON_DPAD_RIGHT = 14;
constexpr int PAD_BUTTON_COUNT = 21;  // SDL also reports paddles, touchpad press and a misc button
constexpr int PAD_AXIS_LEFT_X = 0;
constexpr int PAD_AXIS_LEFT_Y = 1;
constexpr int PAD_AXIS_RIGHT_X = 2;
constexpr int PAD_AXIS_RIGHT_Y = 3;
constexpr int PAD_AXIS_TRIGGER_LEFT = 4;
constexpr int PAD_AXIS_TRIGGER_RIGHT = 5;
constexpr int PAD_AXIS_COUNT = 6;

class InputEvent {
public:
    enum class Type {
        NONE,
        KEY,             // key, pressed, echo, modifiers
        TEXT,            // text typed (UTF-8), for text fields
        MOUSE_BUTTON,    // button, pressed, position
        MOUSE_MOTION,    // position, relative
        MOUSE_WHEEL,     // wheel (x right, y up), position
        TOUCH,           // index, pressed, position
        DRAG,            // index, position, relative
        PAD_BUTTON,      // device, button, pressed
        PAD_AXIS,        // device, axis, axis_value (sticks -1..1, triggers 0..1)
        PAD_CONNECTION,  // device, pressed = connected
    };

    Type type = Type::NONE;
    bool pressed = false;
    bool echo = false;      // a key repeat of a held key
    int key = 0;            // physical key code (KeyCodes)
    bool shift = false, ctrl = false, alt = false;
    std::string text;
    int button = 0;         // mouse button or pad button
    int index = 0;          // finger index: the lowest number free when the finger went down
    int device = -1;        // pad number; -1 when the event has no pad (or any pad, in a binding)
    int axis = 0;
    double axis_value = 0.0;
    Vec2 position{0.0};     // window pixels
    Vec2 relative{0.0};
    Vec2 wheel{0.0};
    bool from_touch = false;  // a mouse event the system made up from a touch

    static InputEvent make_key(int key, bool pressed, bool echo = false);
    static InputEvent make_text(const std::string& text);
    static InputEvent make_mouse_button(int button, bool pressed, Vec2 position);
    static InputEvent make_mouse_motion(Vec2 position, Vec2 relative);
    static InputEvent make_mouse_wheel(Vec2 wheel, Vec2 position);
    static InputEvent make_touch(int index, bool pressed, Vec2 position);
    static InputEvent make_drag(int index, Vec2 position, Vec2 relative);
    static InputEvent make_pad_button(int device, int button, bool pressed);
    static InputEvent make_pad_axis(int device, int axis, double value);
    static InputEvent make_pad_connection(int device, bool connected);

    bool is_key() const { return type == Type::KEY; }
    bool is_pad_button() const { return type == Type::PAD_BUTTON; }
    bool is_pad_axis() const { return type == Type::PAD_AXIS; }
    bool is_touch() const { return type == Type::TOUCH || type == Type::DRAG; }
    bool is_mouse() const {
        return type == Type::MOUSE_BUTTON || type == Type::MOUSE_MOTION || type == Type::MOUSE_WHEEL;
    }
    // A press of a key, button or finger (key repeats included; check `echo`).
    bool is_pressed() const {
        return pressed && (type == Type::KEY || type == Type::MOUSE_BUTTON || type == Type::TOUCH ||
                           type == Type::PAD_BUTTON);
    }
    bool is_released() const {
        return !pressed && (type == Type::KEY || type == Type::MOUSE_BUTTON || type == Type::TOUCH ||
                            type == Type::PAD_BUTTON);
    }
    std::string describe() const;  // for logs and test messages
};
