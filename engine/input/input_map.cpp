/*
 * Keeps a list of named actions with their bindings and decides what an incoming event means for
 * one of them. The event questions all go through match, which tries the action's bindings with
 * match_binding and keeps the strongest result. The editing calls look the action up by name first
 * and, apart from add_action, change nothing when it does not exist. Two comparisons must not be
 * confused: same_binding tells whether two patterns are equal, device included, while
 * match_binding lets a pad pattern with a negative device stand for all pads.
 */
#include "engine/input/input_map.h"

#include "engine/input/key_codes.h"

#include <algorithm>
#include <cmath>

namespace {

InputEvent key_binding(int key) { return InputEvent::make_key(key, true); }
InputEvent pad_button_binding(int button) { return InputEvent::make_pad_button(-1, button, true); }
InputEvent pad_axis_binding(int axis, double direction) { return InputEvent::make_pad_axis(-1, axis, direction); }

}  // namespace

// Can be called on a map that already has these actions: their bindings stay, missing defaults are
// added again, and their dead zones go back to DEFAULT_DEADZONE, because add_action updates an
// existing action.
void InputMap::load_default_actions() {
    add_action(UI_ACCEPT);
    action_add_event(UI_ACCEPT, key_binding(KEY_ENTER));
    action_add_event(UI_ACCEPT, key_binding(KEY_KP_ENTER));
    action_add_event(UI_ACCEPT, key_binding(KEY_SPACE));
    action_add_event(UI_ACCEPT, pad_button_binding(PAD_BUTTON_A));
    add_action(UI_CANCEL);
    action_add_event(UI_CANCEL, key_binding(KEY_ESCAPE));
    action_add_event(UI_CANCEL, pad_button_binding(PAD_BUTTON_B));
    add_action(UI_LEFT);
    action_add_event(UI_LEFT, key_binding(KEY_LEFT));
    action_add_event(UI_LEFT, pad_button_binding(PAD_BUTTON_DPAD_LEFT));
    action_add_event(UI_LEFT, pad_axis_binding(PAD_AXIS_LEFT_X, -1.0));
    add_action(UI_RIGHT);
    action_add_event(UI_RIGHT, key_binding(KEY_RIGHT));
    action_add_event(UI_RIGHT, pad_button_binding(PAD_BUTTON_DPAD_RIGHT));
    action_add_event(UI_RIGHT, pad_axis_binding(PAD_AXIS_LEFT_X, 1.0));
    add_action(UI_UP);
    action_add_event(UI_UP, key_binding(KEY_UP));
    action_add_event(UI_UP, pad_button_binding(PAD_BUTTON_DPAD_UP));
    // Up is the negative direction of the stick's Y axis, as SDL reports it.
    action_add_event(UI_UP, pad_axis_binding(PAD_AXIS_LEFT_Y, -1.0));
    add_action(UI_DOWN);
    action_add_event(UI_DOWN, key_binding(KEY_DOWN));
    action_add_event(UI_DOWN, pad_button_binding(PAD_BUTTON_DPAD_DOWN));
    action_add_event(UI_DOWN, pad_axis_binding(PAD_AXIS_LEFT_Y, 1.0));
    add_action(UI_FOCUS_NEXT);
    action_add_event(UI_FOCUS_NEXT, key_binding(KEY_TAB));
}

// Adding an existing name keeps its bindings and only replaces the dead zone.
void InputMap::add_action(const std::string& action, double deadzone) {
    if (Action* a = find(action)) {
        a->deadzone = std::clamp(deadzone, 0.0, 0.99);
        return;
    }
    // The upper limit of 0.99 matters to axis_strength, which divides by 1 - deadzone.
    _actions.push_back({action, std::clamp(deadzone, 0.0, 0.99), {}});
}

void InputMap::erase_action(const std::string& action) {
    std::erase_if(_actions, [&](const Action& a) { return a.name == action; });
}

bool InputMap::has_action(const std::string& action) const { return find(action) != nullptr; }

std::vector<std::string> InputMap::actions() const {
    std::vector<std::string> out;
    for (const Action& a : _actions) out.push_back(a.name);
    return out;
}

void InputMap::action_set_deadzone(const std::string& action, double deadzone) {
    // A NaN or infinite value leaves the old dead zone in place; a finite 2.0 becomes 0.99.
    if (Action* a = find(action)) a->deadzone = std::isfinite(deadzone) ? std::clamp(deadzone, 0.0, 0.99) : a->deadzone;
}

double InputMap::action_get_deadzone(const std::string& action) const {
    const Action* a = find(action);
    // An unknown action cannot be told from one that really uses the default; has_action can tell
    // them apart.
    return a ? a->deadzone : DEFAULT_DEADZONE;
}

void InputMap::action_add_event(const std::string& action, const InputEvent& binding) {
    Action* a = find(action);
    if (!a) return;
    // Equality is that of same_binding, so a second binding for the same axis and pad with -0.3
    // instead of -1.0 counts as a duplicate.
    for (const InputEvent& e : a->events)
        if (same_binding(e, binding)) return;
    a->events.push_back(binding);
}

void InputMap::action_erase_event(const std::string& action, const InputEvent& binding) {
    // The device has to agree exactly: erasing a button for pad 0 leaves a binding of that button
    // for device -1 alone.
    if (Action* a = find(action)) std::erase_if(a->events, [&](const InputEvent& e) { return same_binding(e, binding); });
}

void InputMap::action_erase_events(const std::string& action) {
    if (Action* a = find(action)) a->events.clear();
}

std::vector<InputEvent> InputMap::action_get_events(const std::string& action) const {
    const Action* a = find(action);
    return a ? a->events : std::vector<InputEvent>{};
}

bool InputMap::same_binding(const InputEvent& a, const InputEvent& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case InputEvent::Type::KEY: return a.key == b.key;
    case InputEvent::Type::MOUSE_BUTTON: return a.button == b.button;
    case InputEvent::Type::PAD_BUTTON: return a.button == b.button && a.device == b.device;
    case InputEvent::Type::PAD_AXIS:
        // Only the sign of axis_value names the direction; 0 counts as positive.
        return a.axis == b.axis && a.device == b.device && (a.axis_value < 0) == (b.axis_value < 0);
    default: return false;
    }
}

// Rescales the travel beyond the dead zone to 0..1, so strength starts at 0 at its edge instead of
// jumping. With a dead zone of 0.5, t = 0.5 gives 0, 0.75 gives 0.5 and 1.0 gives 1.
double InputMap::axis_strength(double t, double deadzone) {
    if (!(t > deadzone)) return 0.0;  // also NaN
    return std::clamp((t - deadzone) / (1.0 - deadzone), 0.0, 1.0);
}

InputMap::Match InputMap::match_binding(const InputEvent& binding, const InputEvent& event, double deadzone) {
    Match m;
    if (binding.type != event.type) return m;
    switch (event.type) {
    case InputEvent::Type::KEY:
        // KEY_NONE is ruled out so that an event without a key code cannot match a binding that
        // has none either.
        m.matches = binding.key == event.key && event.key != KEY_NONE;
        break;
    case InputEvent::Type::MOUSE_BUTTON: m.matches = binding.button == event.button; break;
    case InputEvent::Type::PAD_BUTTON:
        m.matches = binding.button == event.button && (binding.device < 0 || binding.device == event.device);
        break;
    case InputEvent::Type::PAD_AXIS:
        if (binding.axis != event.axis || (binding.device >= 0 && binding.device != event.device)) return m;
        // Set even when the strength turns out to be 0. A stick that returns to rest or swings the
        // other way must still count as this input, or event_is_action_released would never report
        // it.
        m.matches = true;
        // Multiplying by the direction makes travel towards the binding positive: for a binding of
        // -1.0, an event value of -0.8 becomes 0.8, which a dead zone of 0.5 turns into 0.6.
        m.strength = axis_strength(event.axis_value * (binding.axis_value < 0 ? -1.0 : 1.0), deadzone);
        m.pressed = m.strength > 0.0;
        return m;
    default: return m;
    }
    // Keys and buttons have no travel, so their strength is simply 1 or 0.
    m.pressed = m.matches && event.pressed;
    m.strength = m.pressed ? 1.0 : 0.0;
    return m;
}

InputMap::Match InputMap::match(const InputEvent& event, const std::string& action) const {
    Match best;
    const Action* a = find(action);
    if (!a) return best;
    for (const InputEvent& b : a->events) {
        Match m = match_binding(b, event, a->deadzone);
        if (!m.matches) continue;
        // The first match is kept even at strength 0, so a release is still seen as a match. After
        // that only a stronger one replaces it: with both directions of an axis bound to one
        // action, the side being pushed wins over the side that yields 0.
        if (!best.matches || m.strength > best.strength) best = m;
    }
    return best;
}

bool InputMap::event_is_action(const InputEvent& event, const std::string& action) const {
    return match(event, action).matches;
}

bool InputMap::event_is_action_pressed(const InputEvent& event, const std::string& action, bool allow_echo) const {
    if (event.echo && !allow_echo) return false;
    return match(event, action).pressed;
}

bool InputMap::event_is_action_released(const InputEvent& event, const std::string& action) const {
    Match m = match(event, action);
    // Judged from this event alone, without remembering a press: each axis event inside the dead
    // zone counts as a release, not just the first one.
    return m.matches && !m.pressed;
}

// The pointer leads into _actions and is valid only until an action is added or erased.
const InputMap::Action* InputMap::find(const std::string& action) const {
    for (const Action& a : _actions)
        if (a.name == action) return &a;
    return nullptr;
}

InputMap::Action* InputMap::find(const std::string& action) {
    for (Action& a : _actions)
        if (a.name == action) return &a;
    return nullptr;
}
