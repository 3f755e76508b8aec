/*
 * Answers how strongly an action is held on a device, from 0 to 1, by polling the touch values or
 * the inputs bound to it; steering, throttle and pressed states all derive from that one number.
 * Presses are counted by a watcher that re-evaluates a device after its input events and keeps a
 * down mark per action. The binding tables start as the defaults, start() lays the settings file
 * over them, and the bind and reset methods change them and write them back. Device ids are
 * strings that select touch, keyboard or pad code.
 */
#include "core/input/controls.h"

#include "core/settings/settings_file.h"

#include "core/input/touch_input.h"
#include "engine/core/log.h"
#include "engine/input/key_codes.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/io/user_data.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Longest binding list read from the file; nobody binds more keys to one action.
constexpr size_t MAX_LIST = 16;

void update_settings(const std::string& path, const std::function<void(ConfigFile&)>& set) {
    SettingsFile::update(path, set, "Steuerung");
}

// Only logs; the caller skips its assignment, so the value already in force stays.
void ignored(const char* section, const std::string& key) {
    log_warn("Steuerung: %s [%s] %s hat einen ungültigen Wert und wird übergangen", Controls::SETTINGS_FILE, section,
             key.c_str());
}

// A list of integers within [lo, hi] (or valid key codes when `keys`), duplicates dropped;
// nullopt when the value is not such a list.
std::optional<std::vector<int>> int_list(const Variant& v, int lo, int hi, bool keys) {
    // The length is checked before duplicates are dropped: 17 entries are refused even if all are
    // the same.
    if (!v.is_array() || v.as_array().size() > MAX_LIST) return std::nullopt;
    std::vector<int> out;
    for (const Variant& item : v.as_array()) {
        // One bad entry rejects the whole list, so a binding is never taken over in part.
        if (!item.is_int()) return std::nullopt;
        int64_t n = item.as_int();
        // The range is checked on the 64-bit value, before the narrowing to int. With `keys` set,
        // lo and hi play no part.
        if (keys ? (n < 0 || n > INT32_MAX || !KeyCodes::is_valid(int(n))) : (n < lo || n > hi)) return std::nullopt;
        // The first occurrence keeps its place: [4, 4, 7] becomes {4, 7}.
        if (std::find(out.begin(), out.end(), int(n)) == out.end()) out.push_back(int(n));
    }
    return out;
}

// The counterpart of int_list for writing. An empty list becomes an empty array, not a missing
// value, and load_settings treats the two differently.
Variant to_variant(const std::vector<int>& list) {
    VariantArray out;
    for (int n : list) out.push_back(Variant(n));
    return Variant(out);
}

std::string join(const std::vector<std::string>& parts) {
    if (parts.empty()) return "—";
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += " / ";
        out += p;
    }
    return out;
}

// std::clamp would let NaN through, since its comparisons all fail. Anything not finite becomes 0,
// so infinity gives 0 as well, not 1.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

}  // namespace

// The order is also the index into the slots of _presses, and the names form the settings keys
// ("key_drift", "pad_drift", "axis_drift"). Renaming an action therefore leaves its saved bindings
// unread.
const std::vector<std::string> Controls::ACTION_NAMES = {"accelerate", "brake", "left",   "right",
                                                         "drift",      "fire",  "switch", "reset"};

const std::map<std::string, std::string> Controls::ACTION_LABELS = {
    {"accelerate", "Gas"},
    {"brake", "Bremse / rückwärts"},
    {"left", "Links"},
    {"right", "Rechts"},
    {"drift", "Drift / Hüpfer"},
    {"fire", "Item benutzen"},
    {"switch", "Item wechseln"},
    {"reset", "Zurück auf die Strecke"},
};

// Several keys on one action are alternatives, and any of them is enough. bind_key replaces the
// whole list with a single key.
const Controls::KeyTable Controls::DEFAULT_KEYS = {
    {"accelerate", {KEY_W, KEY_UP}}, {"brake", {KEY_S, KEY_DOWN}}, {"left", {KEY_A, KEY_LEFT}},
    {"right", {KEY_D, KEY_RIGHT}},   {"drift", {KEY_SHIFT}},       {"reset", {KEY_R}},
    {"fire", {KEY_SPACE}},           {"switch", {KEY_E}},
};

const std::map<std::string, std::vector<int>> Controls::DEFAULT_PAD_BUTTONS = {
    {"accelerate", {PAD_CONFIRM}},
    {"brake", {PAD_BACK}},
    {"left", {PAD_BUTTON_DPAD_LEFT}},
    {"right", {PAD_BUTTON_DPAD_RIGHT}},
    {"drift", {PAD_BUTTON_RIGHT_SHOULDER}},
    {"reset", {PAD_BUTTON_BACK}},
    {"fire", {PAD_BUTTON_LEFT_SHOULDER}},
    {"switch", {PAD_BUTTON_Y}},
};

// Left and right share one axis with opposite directions, so at most one of them is above 0 from
// the stick. Accelerate and brake have no axis here, which makes them 0 or 1 on a pad until they
// are rebound.
const std::map<std::string, Controls::AxisBinding> Controls::DEFAULT_PAD_AXES = {
    {"left", {PAD_AXIS_LEFT_X, -1.0}},
    {"right", {PAD_AXIS_LEFT_X, 1.0}},
    {"drift", {PAD_AXIS_TRIGGER_RIGHT, 1.0}},
    {"fire", {PAD_AXIS_TRIGGER_LEFT, 1.0}},
};

// The constructor copies the default tables above, which are filled during static initialisation,
// so the first call must come after that, not from another file's static initialiser.
Controls& Controls::instance() {
    static Controls service(Input::singleton(), TouchInput::instance());
    return service;
}

Controls::Controls(Input& input, TouchInput& touch)
    : KEYS{{KEYBOARD, DEFAULT_KEYS}},
      PAD_BUTTONS(DEFAULT_PAD_BUTTONS),
      PAD_AXES(DEFAULT_PAD_AXES),
      path(UserData::path(std::string("user://") + SETTINGS_FILE)),
      _input(input),
      _touch(touch) {
    // The lambda holds `this`, so the object must stay at its address and must unregister the
    // watcher before it goes; the destructor does the latter.
    _watcher = _input.add_event_watcher([this](const InputEvent& event) { count_presses(event); });
}

Controls::~Controls() { _input.remove_event_watcher(_watcher); }

// Pad buttons already on the two menu actions are removed before the new ones go in. A leftover
// PAD_BACK on accept would make one button both accept and cancel. Other event types, such as
// keys, are kept.
void Controls::start() {
    InputMap& map = _input.input_map();
    for (const char* action : {InputMap::UI_ACCEPT, InputMap::UI_CANCEL}) {
        if (!map.has_action(action)) map.add_action(action);
        for (const InputEvent& e : map.action_get_events(action))
            if (e.type == InputEvent::Type::PAD_BUTTON) map.action_erase_event(action, e);
    }
    map.action_add_event(InputMap::UI_ACCEPT, InputEvent::make_pad_button(-1, PAD_CONFIRM, true));
    map.action_add_event(InputMap::UI_CANCEL, InputEvent::make_pad_button(-1, PAD_BACK, true));
    _input.refresh_actions();
    load_settings();
}

// Overlays the file on the tables as they stand: a missing key or a refused value leaves the
// current entry alone, and one bad entry does not stop the rest from loading.
void Controls::load_settings() {
    ConfigFile cfg;
    if (SettingsFile::read(path, cfg) != ConfigFile::LoadResult::OK) return;  // missing or unreadable: defaults

    if (cfg.has_section_key("controls", "rumble")) {
        Variant v = cfg.get_value("controls", "rumble");
        double r = v.as_real(-1.0);
        // Out of range is refused here, not clamped: 1.5 in the file leaves the strength as it
        // was, while set_rumble_strength would turn it into 1.0.
        if (v.is_number() && std::isfinite(r) && r >= 0.0 && r <= 1.0) rumble_strength = r;
        else ignored("controls", "rumble");
    }

    KeyTable& keys = KEYS[KEYBOARD];
    for (const std::string& action : ACTION_NAMES) {
        std::string key = "key_" + action;
        if (cfg.has_section_key("bindings", key)) {
            auto list = int_list(cfg.get_value("bindings", key), 0, 0, true);
            if (!list) ignored("bindings", key);
            else if (!list->empty()) keys[action] = *list;  // an empty list keeps the default keys
        }
        key = "pad_" + action;
        if (cfg.has_section_key("bindings", key)) {
            // An empty list is accepted here, unlike for keys: bind_pad stores one when an axis
            // takes over the action, and the default button must not return on the next start.
            auto list = int_list(cfg.get_value("bindings", key), 0, PAD_BUTTON_COUNT - 1, false);
            if (list) PAD_BUTTONS[action] = *list;
            else ignored("bindings", key);
        }
        key = "axis_" + action;
        if (cfg.has_section_key("bindings", key)) {
            Variant v = cfg.get_value("bindings", key);
            const VariantArray& a = v.as_array();
            // An empty array stands for "no axis". The entry has to be erased because the table
            // still holds the default: with fire bound to a button, the trigger would otherwise
            // fire too after a restart.
            if (v.is_array() && a.empty()) {
                PAD_AXES.erase(action);
            } else if (v.is_array() && a.size() == 2 && a[0].is_int() && a[0].as_int() >= 0 &&
                       a[0].as_int() < PAD_AXIS_COUNT && a[1].is_number() && std::isfinite(a[1].as_real()) &&
                       a[1].as_real() != 0.0) {
                // Only the sign of the direction is kept, so [4, -0.3] becomes axis 4 with -1.0.
                // strength() multiplies by it and relies on a magnitude of 1.
                PAD_AXES[action] = {int(a[0].as_int()), a[1].as_real() < 0.0 ? -1.0 : 1.0};
            } else {
                ignored("bindings", key);
            }
        }
    }
}

// Writes three entries for every action, empty ones included, because load_settings takes a
// missing entry as "keep the default". Without the empty arrays, a removed axis or button would
// come back.
void Controls::save_bindings() {
    update_settings(path, [this](ConfigFile& cfg) {
        const KeyTable& keys = KEYS[KEYBOARD];
        for (const std::string& action : ACTION_NAMES) {
            auto k = keys.find(action);
            cfg.set_value("bindings", "key_" + action, to_variant(k != keys.end() ? k->second : std::vector<int>{}));
            auto p = PAD_BUTTONS.find(action);
            cfg.set_value("bindings", "pad_" + action,
                          to_variant(p != PAD_BUTTONS.end() ? p->second : std::vector<int>{}));
            VariantArray axis;
            if (auto a = PAD_AXES.find(action); a != PAD_AXES.end()) {
                axis.push_back(Variant(a->second.axis));
                axis.push_back(Variant(a->second.direction));
            }
            cfg.set_value("bindings", "axis_" + action, Variant(axis));
        }
    });
}

void Controls::save_rumble() {
    update_settings(path, [this](ConfigFile& cfg) { cfg.set_value("controls", "rumble", Variant(rumble_strength)); });
}

// Keeps the bind methods from adding table entries that save_bindings, which walks ACTION_NAMES,
// would never write.
bool Controls::is_known_action(const std::string& action) const {
    return std::find(ACTION_NAMES.begin(), ACTION_NAMES.end(), action) != ACTION_NAMES.end();
}

// The id is tried as touch, then as a keyboard device, then as a pad. An unknown id or an action
// without a binding gives 0.
double Controls::strength(const std::string& device, const std::string& action) const {
    if (device == TOUCH) return clamp01(_touch.strength(action));
    if (auto kb = KEYS.find(device); kb != KEYS.end()) {
        auto keys = kb->second.find(action);
        if (keys == kb->second.end()) return 0.0;
        for (int key : keys->second)
            if (_input.is_key_pressed(key)) return 1.0;
        return 0.0;
    }
    int pad = pad_id(device);
    if (pad < 0) return 0.0;
    double value = 0.0;
    if (auto buttons = PAD_BUTTONS.find(action); buttons != PAD_BUTTONS.end())
        for (int b : buttons->second)
            if (_input.is_pad_button_pressed(pad, b)) value = 1.0;
    if (auto axis = PAD_AXES.find(action); axis != PAD_AXES.end()) {
        // The direction turns travel towards the bound side positive, and the dead zone is then
        // stretched back to 0..1. Stick at -0.6 with direction -1: t = 0.6, (0.6 - 0.2) / 0.8 =
        // 0.5. For the opposite action t = -0.6, which clamps to 0.
        double t = _input.pad_axis(pad, axis->second.axis) * axis->second.direction;
        // The stronger of button and axis wins; they do not add up, so the result stays within 1.
        value = std::max(value, std::clamp((t - DEADZONE) / (1.0 - DEADZONE), 0.0, 1.0));
    }
    return value;
}

// Ranges from -1 to 1; accelerate and brake fully held together cancel out to 0.
double Controls::throttle(const std::string& device) const {
    return strength(device, "accelerate") - strength(device, "brake");
}

double Controls::steer(const std::string& device) const { return strength(device, "left") - strength(device, "right"); }

// On an axis, a strength of 0.5 is a travel of 0.2 + 0.5 * 0.8 = 0.6, the same as
// EVENT_AXIS_THRESHOLD. Changing DEADZONE or either threshold alone makes this and event_is_action
// disagree about the same stick position.
bool Controls::is_pressed(const std::string& device, const std::string& action) const {
    return strength(device, action) > PRESS_THRESHOLD;
}

// Pads use the left stick's Y axis or the D-pad whatever the bindings say, so aiming back there
// needs no braking. Keyboard and touch have no such input and use the brake action.
bool Controls::aims_back(const std::string& device) const {
    int pad = pad_id(device);
    if (pad >= 0)
        return _input.pad_axis(pad, PAD_AXIS_LEFT_Y) > AIM_BACK_STICK ||
               _input.is_pad_button_pressed(pad, PAD_BUTTON_DPAD_DOWN);
    return is_pressed(device, "brake");
}

// The touch values keep their own count. A device that has sent no event yet has no slots and
// reports 0, as does an unknown action.
uint32_t Controls::press_count(const std::string& device, const std::string& action) const {
    if (device == TOUCH) return _touch.presses(action);
    auto slots = _presses.find(device);
    if (slots == _presses.end()) return 0;
    for (size_t i = 0; i < ACTION_NAMES.size(); ++i)
        if (ACTION_NAMES[i] == action) return slots->second[i].count;
    return 0;
}

// The event only says which device to look at; the new state is polled through is_pressed. This
// needs the engine's input to have taken the event in before the watchers run.
void Controls::count_presses(const InputEvent& event) {
    switch (event.type) {
    case InputEvent::Type::KEY:
        if (event.echo) return;
        for (const auto& [device, table] : KEYS) note_presses(device);
        return;
    case InputEvent::Type::PAD_BUTTON:
    case InputEvent::Type::PAD_AXIS:
    // Connection changes are included so that an action which no longer reads as pressed also
    // loses its down mark.
    case InputEvent::Type::PAD_CONNECTION:
        if (event.device >= 0) note_presses(pad_device(event.device));
        return;
    default: return;
    }
}

// After an event of the device: every action that is down now and was not counts a press.
void Controls::note_presses(const std::string& device) {
    std::vector<Press>& slots = _presses[device];
    // Fills the slots with count 0 and not down at the device's first event and changes nothing
    // later. Slots are never removed, so counts go on when a pad returns under the same number.
    slots.resize(ACTION_NAMES.size());
    for (size_t i = 0; i < ACTION_NAMES.size(); ++i) {
        const bool down = is_pressed(device, ACTION_NAMES[i]);
        // Counts per action, not per key: with W held, pressing the up arrow as well adds no
        // second press of accelerate.
        if (down && !slots[i].down) ++slots[i].count;
        slots[i].down = down;
    }
}

std::vector<std::string> Controls::available_devices() const {
    std::vector<std::string> out{KEYBOARD};
    if (_touch.available()) out.push_back(TOUCH);
    for (int pad : _input.connected_pads()) out.push_back(pad_device(pad));
    return out;
}

// Pads are numbered from 1 for the player, so "pad:0" reads "Controller 1". An id of no known kind
// comes back unchanged.
std::string Controls::device_name(const std::string& device) const {
    if (is_keyboard(device)) return "Tastatur";
    if (device == TOUCH) return "Touchscreen";
    int pad = pad_id(device);
    if (pad < 0) return device;
    char buf[256];
    // A pad without a name (or a name of blanks) shows its number alone.
    const std::string name = _input.pad_name(pad);
    // snprintf cuts a long pad name to what fits in the buffer.
    if (name.find_first_not_of(" \t") == std::string::npos)
        std::snprintf(buf, sizeof buf, "Controller %d", pad + 1);
    else
        std::snprintf(buf, sizeof buf, "Controller %d (%s)", pad + 1, name.c_str());
    return buf;
}

bool Controls::is_keyboard(const std::string& device) const { return KEYS.count(device) > 0; }

// Takes "pad:" plus one to six digits, so n stays at or below 999999 and cannot overflow. "pad:12"
// gives 12; "pad:", "pad:-1" and "pad:1x" give -1.
int Controls::pad_id(const std::string& device) {
    constexpr const char* PREFIX = "pad:";
    if (device.size() <= 4 || device.size() > 4 + 6 || device.compare(0, 4, PREFIX) != 0) return -1;
    int n = 0;
    for (size_t i = 4; i < device.size(); ++i) {
        if (device[i] < '0' || device[i] > '9') return -1;
        n = n * 10 + (device[i] - '0');
    }
    return n;
}

std::string Controls::pad_device(int pad) { return "pad:" + std::to_string(pad); }

// Key releases count as well as presses, and any pad axis event names its pad, however small the
// travel. A caller that wants a deliberate press also has to ask event_is_action.
std::string Controls::event_device(const InputEvent& event) const {
    switch (event.type) {
    case InputEvent::Type::KEY:
        for (const auto& [device, table] : KEYS)
            for (const auto& [action, keys] : table)
                if (std::find(keys.begin(), keys.end(), event.key) != keys.end()) return device;
        return "";  // unbound keys claim no device
    case InputEvent::Type::PAD_BUTTON:
    case InputEvent::Type::PAD_AXIS: return event.device >= 0 ? pad_device(event.device) : "";
    default: return "";
    }
}

// Keeps no state. Keys and buttons match on the press alone, but an axis matches on every event
// beyond the threshold: a stick moving from 0.7 to 0.8 answers true twice.
bool Controls::event_is_action(const InputEvent& event, const std::string& action) const {
    switch (event.type) {
    case InputEvent::Type::KEY: {
        if (!event.pressed || event.echo) return false;
        for (const auto& [device, table] : KEYS)
            if (auto keys = table.find(action); keys != table.end())
                if (std::find(keys->second.begin(), keys->second.end(), event.key) != keys->second.end()) return true;
        return false;
    }
    case InputEvent::Type::PAD_BUTTON: {
        if (!event.pressed) return false;
        auto buttons = PAD_BUTTONS.find(action);
        return buttons != PAD_BUTTONS.end() &&
               std::find(buttons->second.begin(), buttons->second.end(), event.button) != buttons->second.end();
    }
    case InputEvent::Type::PAD_AXIS: {
        auto axis = PAD_AXES.find(action);
        return axis != PAD_AXES.end() && event.axis == axis->second.axis &&
               event.axis_value * axis->second.direction > EVENT_AXIS_THRESHOLD;
    }
    default: return false;
    }
}

// Tests fixed inputs, not the bindings, so it works however the actions are rebound. PAD_BACK is
// also the default brake button, so the same event can match both.
bool Controls::is_back(const InputEvent& event) {
    if (event.type == InputEvent::Type::KEY) return event.pressed && !event.echo && event.key == KEY_ESCAPE;
    if (event.type == InputEvent::Type::PAD_BUTTON) return event.pressed && event.button == PAD_BACK;
    return false;
}

// The new key replaces all earlier keys of the action; other actions keep theirs, even if it is
// the same key.
void Controls::bind_key(const std::string& action, int key) {
    if (!is_known_action(action) || !KeyCodes::is_valid(key)) return;
    KEYS[KEYBOARD][action] = {key};
    save_bindings();
}

// An action ends up with either a button or an axis, never both: each branch clears the other
// table, or the old input would go on working beside the new one.
void Controls::bind_pad(const std::string& action, const InputEvent& event) {
    if (!is_known_action(action)) return;
    if (event.type == InputEvent::Type::PAD_BUTTON) {
        if (event.button < 0 || event.button >= PAD_BUTTON_COUNT) return;
        PAD_BUTTONS[action] = {event.button};
        PAD_AXES.erase(action);
    } else if (event.type == InputEvent::Type::PAD_AXIS) {
        // A stick at rest has no direction to bind.
        if (event.axis < 0 || event.axis >= PAD_AXIS_COUNT || !std::isfinite(event.axis_value) ||
            event.axis_value == 0.0)
            return;
        // Any travel other than 0 is taken and reduced to its sign, so -0.35 binds direction -1.0.
        // Which events are strong enough to bind is up to the caller.
        PAD_AXES[action] = {event.axis, event.axis_value < 0.0 ? -1.0 : 1.0};
        PAD_BUTTONS[action] = {};
    } else {
        return;
    }
    save_bindings();
}

// Covers the three binding tables only; the rumble strength stays.
void Controls::reset_bindings() {
    KEYS = {{KEYBOARD, DEFAULT_KEYS}};
    PAD_BUTTONS = DEFAULT_PAD_BUTTONS;
    PAD_AXES = DEFAULT_PAD_AXES;
    save_bindings();
}

std::string Controls::key_name(int key) {
    switch (key) {
    case KEY_UP: return "↑";
    case KEY_DOWN: return "↓";
    case KEY_LEFT: return "←";
    case KEY_RIGHT: return "→";
    case KEY_SPACE: return "Leertaste";
    case KEY_SHIFT: return "Shift";
    case KEY_CTRL: return "Strg";
    case KEY_ENTER: return "Enter";
    default: return KeyCodes::name(key);
    }
}

std::string Controls::key_label(const std::string& action) const {
    std::vector<std::string> names;
    if (auto kb = KEYS.find(KEYBOARD); kb != KEYS.end())
        if (auto keys = kb->second.find(action); keys != kb->second.end())
            for (int key : keys->second) names.push_back(key_name(key));
    return join(names);
}

// Lists the buttons first, then the axis, separated by " / "; with neither, join() returns the
// dash.
std::string Controls::pad_label(const std::string& action) const {
    std::vector<std::string> names;
    if (auto buttons = PAD_BUTTONS.find(action); buttons != PAD_BUTTONS.end())
        for (int b : buttons->second) names.push_back(button_name(b));
    if (auto axis = PAD_AXES.find(action); axis != PAD_AXES.end())
        names.push_back(axis_name(axis->second.axis, axis->second.direction));
    return join(names);
}

// Numbers without a case, such as 5 or anything above 14, read "Knopf" and the number.
std::string Controls::button_name(int button) {
    switch (button) {
    case 0: return "B";
    case 1: return "A";
    case 2: return "Y";
    case 3: return "X";
    case 4: return "−";
    case 6: return "+";
    case 7: return "Linker Stick (drücken)";
    case 8: return "Rechter Stick (drücken)";
    case 9: return "L";
    case 10: return "R";
    case 11: return "Steuerkreuz ↑";
    case 12: return "Steuerkreuz ↓";
    case 13: return "Steuerkreuz ←";
    case 14: return "Steuerkreuz →";
    default: return "Knopf " + std::to_string(button);
    }
}

// Axes 4 and 5 have one name for both directions.
std::string Controls::axis_name(int axis, double direction) {
    bool negative = direction < 0.0;
    switch (axis) {
    case 0: return negative ? "Stick ←" : "Stick →";
    case 1: return negative ? "Stick ↑" : "Stick ↓";
    case 2: return negative ? "Rechter Stick ←" : "Rechter Stick →";
    case 3: return negative ? "Rechter Stick ↑" : "Rechter Stick ↓";
    case 4: return "ZL";
    case 5: return "ZR";
    default: return "Achse " + std::to_string(axis);
    }
}

void Controls::rumble(const std::string& device, double weak, double strong, double seconds) {
    // Written as a negation so that NaN stops here too.
    if (!(rumble_strength > 0.0)) return;
    int pad = pad_id(device);
    if (pad >= 0) {
        _input.rumble_pad(pad, clamp01(weak * rumble_strength), clamp01(strong * rumble_strength), seconds);
    } else if (device == TOUCH) {
        // The threshold applies to the value before scaling, so the player's strength setting
        // changes how hard a jolt feels, not which jolts are felt. The weak motor is ignored on
        // this path.
        if (!(strong >= 0.5) || !std::isfinite(seconds) || seconds <= 0.0) return;
        // The small epsilon keeps 0.29 s from becoming 289 ms through rounding of the product.
        double ms = std::min(seconds, 60.0) * 1000.0 + 1e-6;
        // The 60 s cap above keeps the conversion to int in range: at most 60000 ms.
        _input.vibrate_handheld(int(ms), clamp01(strong * rumble_strength));
    }
}

void Controls::stop_all_rumble() { _input.stop_all_rumble(); }

// With `save` false the new value lives in memory only; save_bindings does not write it, so a
// later call with `save` true has to.
void Controls::set_rumble_strength(double value, bool save) {
    if (!std::isfinite(value)) return;
    rumble_strength = std::clamp(value, 0.0, 1.0);
    if (save) save_rumble();
}
