#pragma once
// Named actions: each action has a dead zone and a list of bound events. A binding is an
// InputEvent used as a pattern: a key (by physical code), a mouse button, a pad button or a pad
// axis with a direction (the sign of its axis_value). A pad binding with device -1 matches every pad.
#include "engine/input/input_event.h"

#include <string>
#include <vector>

class InputMap {
public:
    // Menu actions every screen understands; the UI's focus navigation reads them.
    static constexpr const char* UI_ACCEPT = "ui_accept";
    static constexpr const char* UI_CANCEL = "ui_cancel";
    static constexpr const char* UI_LEFT = "ui_left";
    static constexpr const char* UI_RIGHT = "ui_right";
    static constexpr const char* UI_UP = "ui_up";
    static constexpr const char* UI_DOWN = "ui_down";
    static constexpr const char* UI_FOCUS_NEXT = "ui_focus_next";
    static constexpr double DEFAULT_DEADZONE = 0.5;

    // What one event means for one action.
    struct Match {
        bool matches = false;   // the event is of a bound input (pressed or not)
        bool pressed = false;   // ... and holds the action down
        double strength = 0.0;  // 0..1
    };

    // The menu actions with their keyboard and pad defaults.
    void load_default_actions();

    void add_action(const std::string& action, double deadzone = DEFAULT_DEADZONE);
    void erase_action(const std::string& action);
    bool has_action(const std::string& action) const;
    std::vector<std::string> actions() const;
    void action_set_deadzone(const std::string& action, double deadzone);  // clamped to 0..0.99
    double action_get_deadzone(const std::string& action) const;
    // Adds a binding; an equal binding is not added twice. Unknown actions are ignored.
    void action_add_event(const std::string& action, const InputEvent& binding);
    void action_erase_event(const std::string& action, const InputEvent& binding);
    void action_erase_events(const std::string& action);
    std::vector<InputEvent> action_get_events(const std::string& action) const;

    Match match(const InputEvent& event, const std::string& action) const;
    // The event is of an input bound to the action.
    bool event_is_action(const InputEvent& event, const std::string& action) const;
    // The event presses the action (a key repeat only with allow_echo).
    bool event_is_action_pressed(const InputEvent& event, const std::string& action, bool allow_echo = false) const;
    bool event_is_action_released(const InputEvent& event, const std::string& action) const;

    // Whether two bindings name the same input.
    static bool same_binding(const InputEvent& a, const InputEvent& b);
    // Strength of an axis travel `t` (already times the direction) through a dead zone.
    static double axis_strength(double t, double deadzone);
    // Matching of one binding against one event with a dead zone.
    static Match match_binding(const InputEvent& binding, const InputEvent& event, double deadzone);

private:
    struct Action {
        std::string name;
        double deadzone = DEFAULT_DEADZONE;
        std::vector<InputEvent> events;
    };
    const Action* find(const std::string& action) const;
    Action* find(const std::string& action);
    std::vector<Action> _actions;
};
