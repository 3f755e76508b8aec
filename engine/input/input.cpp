/*
 * Turns SDL events and injected events into changes of device state, action state and routed
 * events. SDL input goes through handle_sdl_event and translate, which makes an InputEvent; inject
 * enters with one ready-made, and both meet in dispatch. From there apply writes the key, mouse,
 * touch and pad state, update_actions derives the named actions from that state, the watchers run,
 * and the router comes last. Action edges are stamped with the frame counter, so begin_frame
 * (called by poll) decides how long a just-pressed answer holds. Pads are known to callers by
 * small numbers, while the open SDL handles are kept by joystick instance id.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"
#include "engine/input/key_codes.h"

#include <algorithm>
#include <cmath>

namespace {

// Sint16 reaches one step further down than up: -32768 / 32767 is about -1.00003, so the clamp
// keeps full left at exactly -1.
double axis_from_sdl(Sint16 v) { return std::clamp(double(v) / 32767.0, -1.0, 1.0); }

Uint16 motor_from(double v) {
    // A NaN would pass through the clamp and have no meaningful integer value, so anything not
    // finite means motor off. Otherwise 0.5 becomes 32767.5 and rounds to 32768.
    if (!std::isfinite(v)) return 0;
    return Uint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
}

// A minute is far longer than any effect the game plays; it keeps a broken value from
// leaving a pad buzzing for days.
constexpr double MAX_RUMBLE_SECONDS = 60.0;

}  // namespace

Input& Input::singleton() {
    static Input input;
    return input;
}

Input::Input() { _map.load_default_actions(); }

Input::~Input() { close(); }

bool Input::open() {
    if (_open) return true;
    // Pads keep working while another window has the focus (and in headless runs).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL counts subsystem starts, so each successful open is matched by one SDL_QuitSubSystem in
    // close. After a failure _open stays false, and a later call tries again.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        log_warn("Input: Controller-Unterstützung nicht verfügbar: %s", SDL_GetError());
        return false;
    }
    _open = true;
    return true;
}

void Input::close() {
    // Makes a second close harmless, including the one from the destructor after an explicit
    // close.
    if (!_open) return;
    _open = false;
    // After SDL_Quit (the program's end, static destruction) the handles are gone already.
    bool alive = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
    if (alive)
        for (auto& [instance, controller] : _controllers) SDL_GameControllerClose(controller);
    _controllers.clear();
    _pads.clear();
    _pad_states.clear();
    if (alive) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

// The frame counter, watchers, handlers, router, window and set screen size are kept. A finger
// still on the glass loses its index here, so its later motion and lift are dropped until it goes
// down again.
void Input::reset() {
    _keys.clear();
    _mouse_buttons = 0;
    _mouse_position = Vec2(0.0);
    _touches.clear();
    _finger_indices.clear();
    _pad_states.clear();
    _actions.clear();
    _vibration_count = 0;
    _last_vibration = {};
    _touch_override.reset();
    _safe_area_override.reset();
    // Starting from an empty map drops bindings added at run time; loading the defaults into the
    // old map could leave them behind.
    _map = InputMap();
    _map.load_default_actions();
}

void Input::poll() {
    // The frame must advance before the queue is drained, so that edges from these events carry
    // the new number. It advances even when SDL is not running, which lets injected input work
    // frame by frame. An edge injected before poll no longer counts as just pressed after it.
    begin_frame();
    // Events are still drained without a successful open, as long as someone else has started
    // SDL's event subsystem.
    if (!_open && !SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (!handle_sdl_event(ev) && _other) _other(ev);
    }
}

bool Input::handle_sdl_event(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys released while another window has the focus never reach us: let go of them now.
        release_everything();
        return false;  // the window owner may want it too
    }
    // Caught ahead of translate. Press, repeat and release are all swallowed, whether or not a
    // handler is set, but only the first press calls it.
    if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        if (is_back_request(event) && _back) _back();
        return true;  // the back key is the request, never a key of its own
    }
    std::optional<InputEvent> e = translate(event);
    if (!e) return false;
    // The router's answer is ignored here: true means the event was an input event, not that a
    // handler consumed it.
    dispatch(*e);
    return true;
}

bool Input::is_back_request(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN && event.key.repeat == 0 && event.key.keysym.scancode == SDL_SCANCODE_AC_BACK;
}

bool Input::inject(const InputEvent& event) { return dispatch(event); }

int Input::add_event_watcher(std::function<void(const InputEvent&)> watcher) {
    _watchers.emplace_back(_next_watcher, std::move(watcher));
    // Ids start at 1 and are not handed out again after a removal, so an old id cannot remove a
    // newer watcher.
    return _next_watcher++;
}

void Input::remove_event_watcher(int id) {
    std::erase_if(_watchers, [id](const auto& w) { return w.first == id; });
}

// The order matters: state first, then actions, then watchers, then routing, so a watcher or
// handler that queries this object already sees the effect of the event it is given. An event that
// apply rejects reaches none of the later steps.
bool Input::dispatch(const InputEvent& event) {
    if (!apply(event)) return false;
    update_actions(event);
    for (const auto& [id, watch] : _watchers) watch(event);
    return _router.route(event);
}

// Sends real release events through dispatch instead of clearing the sets, so actions get their
// release edge and handlers see the key go up. Fingers and pads are left as they are.
void Input::release_everything() {
    // Iterates over a copy because each dispatch erases its key from _keys, which would invalidate
    // the iterator of a loop over the set itself.
    for (int key : std::vector<int>(_keys.begin(), _keys.end())) dispatch(InputEvent::make_key(key, false));
    for (int b = 1; b <= 32; ++b)
        if (_mouse_buttons & (1u << (b - 1))) dispatch(InputEvent::make_mouse_button(b, false, _mouse_position));
}

// Mostly a plain conversion, but finger and controller events also change the index table, the
// open handles and the pad registry here. Each SDL event must therefore be translated just once.
// An empty result means the event is not passed on as input.
std::optional<InputEvent> Input::translate(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int code = KeyCodes::from_scancode(ev.key.keysym.scancode);
        if (code == KEY_NONE) return std::nullopt;
        InputEvent e = InputEvent::make_key(code, ev.type == SDL_KEYDOWN, ev.key.repeat != 0);
        e.shift = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
        e.ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
        e.alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
        return e;
    }
    // SDL's text is a fixed-size array; the bounded length keeps the read inside it even without a
    // terminator.
    case SDL_TEXTINPUT: return InputEvent::make_text(std::string(ev.text.text, strnlen(ev.text.text, sizeof ev.text.text)));
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        InputEvent e = InputEvent::make_mouse_button(ev.button.button, ev.type == SDL_MOUSEBUTTONDOWN,
                                                     Vec2(ev.button.x, ev.button.y));
        e.from_touch = ev.button.which == SDL_TOUCH_MOUSEID;
        return e;
    }
    case SDL_MOUSEMOTION: {
        InputEvent e = InputEvent::make_mouse_motion(Vec2(ev.motion.x, ev.motion.y), Vec2(ev.motion.xrel, ev.motion.yrel));
        e.from_touch = ev.motion.which == SDL_TOUCH_MOUSEID;
        return e;
    }
    case SDL_MOUSEWHEEL: {
        // With flipped scrolling SDL reports both directions negated; multiplying by -1 restores x
        // right and y up. The position is the last one apply stored.
        double flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
        InputEvent e = InputEvent::make_mouse_wheel(Vec2(ev.wheel.preciseX, ev.wheel.preciseY) * flip, _mouse_position);
        e.from_touch = ev.wheel.which == SDL_TOUCH_MOUSEID;
        return e;
    }
    case SDL_FINGERDOWN: {
        int index = finger_index(ev.tfinger.touchId, ev.tfinger.fingerId, true);
        return InputEvent::make_touch(index, true, finger_position(ev.tfinger));
    }
    case SDL_FINGERUP: {
        // The index is looked up before the entry is erased, because the release must carry the
        // number the finger had. Erasing then frees it for the next finger. A lift whose press was
        // not recorded is dropped.
        int index = finger_index(ev.tfinger.touchId, ev.tfinger.fingerId, false);
        if (index < 0) return std::nullopt;
        _finger_indices.erase({ev.tfinger.touchId, ev.tfinger.fingerId});
        return InputEvent::make_touch(index, false, finger_position(ev.tfinger));
    }
    case SDL_FINGERMOTION: {
        int index = finger_index(ev.tfinger.touchId, ev.tfinger.fingerId, false);
        if (index < 0) return std::nullopt;
        Vec2 size = screen_size();
        // SDL gives finger movement as a fraction of the window, so dx = 0.1 on a 1280 wide window
        // is 128 pixels.
        return InputEvent::make_drag(index, finger_position(ev.tfinger),
                                     Vec2(ev.tfinger.dx * size.x, ev.tfinger.dy * size.y));
    }
    case SDL_CONTROLLERDEVICEADDED: {
        // In this event `which` is a device index, valid only for opening. The removal, button and
        // axis events carry the joystick instance id instead, which is why the handle is stored
        // under that.
        SDL_GameController* gc = SDL_GameControllerOpen(ev.cdevice.which);
        if (!gc) {
            log_warn("Input: Controller %d lässt sich nicht öffnen: %s", ev.cdevice.which, SDL_GetError());
            return std::nullopt;
        }
        SDL_Joystick* joy = SDL_GameControllerGetJoystick(gc);
        SDL_JoystickID instance = SDL_JoystickInstanceID(joy);
        if (_controllers.count(instance)) {
            SDL_GameControllerClose(gc);  // opening again only raised its reference count
            return std::nullopt;
        }
        _controllers[instance] = gc;
        char guid[64] = {0};
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joy), guid, sizeof guid);
        // SDL may have no name for a controller and returns null then; the registry gets an empty
        // string.
        const char* name = SDL_GameControllerName(gc);
        int number = _pads.connect(instance, guid, name ? name : "");
        return InputEvent::make_pad_connection(number, true);
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = _controllers.find(ev.cdevice.which);
        if (it == _controllers.end()) return std::nullopt;
        SDL_GameControllerClose(it->second);
        _controllers.erase(it);
        int number = _pads.disconnect(ev.cdevice.which);
        if (number < 0) return std::nullopt;
        return InputEvent::make_pad_connection(number, false);
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        int number = _pads.number_of(ev.cbutton.which);
        if (number < 0) return std::nullopt;
        return InputEvent::make_pad_button(number, ev.cbutton.button, ev.type == SDL_CONTROLLERBUTTONDOWN);
    }
    case SDL_CONTROLLERAXISMOTION: {
        int number = _pads.number_of(ev.caxis.which);
        if (number < 0) return std::nullopt;
        return InputEvent::make_pad_axis(number, ev.caxis.axis, axis_from_sdl(ev.caxis.value));
    }
    default: return std::nullopt;
    }
}

// The gate for translated and injected events alike: whatever has an index outside its range is
// refused before it can touch the state.
bool Input::apply(const InputEvent& e) {
    switch (e.type) {
    case InputEvent::Type::KEY:
        if (e.key == KEY_NONE) return false;
        if (e.pressed) _keys.insert(e.key);
        else _keys.erase(e.key);
        return true;
    case InputEvent::Type::TEXT: return !e.text.empty();
    case InputEvent::Type::MOUSE_BUTTON:
        // The buttons share one 32-bit mask, button n at bit n - 1: button 3 is 1 << 2 = 4. A
        // number outside 1..32 would make the shift undefined.
        if (e.button < 1 || e.button > 32) return false;
        if (e.pressed) _mouse_buttons |= 1u << (e.button - 1);
        else _mouse_buttons &= ~(1u << (e.button - 1));
        _mouse_position = e.position;
        return true;
    case InputEvent::Type::MOUSE_MOTION: _mouse_position = e.position; return true;
    case InputEvent::Type::MOUSE_WHEEL: return true;
    case InputEvent::Type::TOUCH:
        if (e.index < 0) return false;
        if (e.pressed) _touches[e.index] = e.position;
        else _touches.erase(e.index);
        return true;
    case InputEvent::Type::DRAG:
        if (e.index < 0) return false;
        // A drag moves a finger that is down but does not put one down. For an unknown finger the
        // state stays as it is and the event is still routed.
        if (auto it = _touches.find(e.index); it != _touches.end()) it->second = e.position;
        return true;
    case InputEvent::Type::PAD_BUTTON:
        if (e.device < 0 || e.button < 0 || e.button >= PAD_BUTTON_COUNT) return false;
        _pad_states[e.device].buttons[size_t(e.button)] = e.pressed;
        return true;
    case InputEvent::Type::PAD_AXIS: {
        // Not-finite values are refused because a NaN would survive the clamp below and stay in
        // the pad state.
        if (e.device < 0 || e.axis < 0 || e.axis >= PAD_AXIS_COUNT || !std::isfinite(e.axis_value)) return false;
        // The two triggers have the highest axis numbers and rest at 0, so -0.2 on a trigger is
        // stored as 0, while on a stick it stays -0.2.
        double lo = e.axis >= PAD_AXIS_TRIGGER_LEFT ? 0.0 : -1.0;
        _pad_states[e.device].axes[size_t(e.axis)] = std::clamp(e.axis_value, lo, 1.0);
        return true;
    }
    case InputEvent::Type::PAD_CONNECTION:
        if (e.device < 0) return false;
        // A pad that comes or goes starts from rest, so nothing it held stays pressed.
        _pad_states.erase(e.device);
        return true;
    default: return false;
    }
}

void Input::update_actions(const InputEvent& event) {
    // apply has just wiped this pad's readings, and a connection event matches no single button or
    // axis. Recomputing every action releases those the pad alone was holding.
    if (event.type == InputEvent::Type::PAD_CONNECTION) {
        refresh_actions();
        return;
    }
    // A key repeat changes nothing that is held, so it can cause no edge.
    if (event.echo) return;
    for (const std::string& action : _map.actions())
        if (_map.event_is_action(event, action)) recompute_action(action);
}

void Input::refresh_actions() {
    for (const std::string& action : _map.actions()) recompute_action(action);
    // States of actions no longer in the map are dropped, so a removed action cannot go on reading
    // as pressed.
    std::erase_if(_actions, [&](const auto& kv) { return !_map.has_action(kv.first); });
}

// Reads the stored device state, not the event that triggered the update, so one binding's release
// does not hide another that is still held. A binding with a negative device matches every pad.
double Input::current_strength(const InputEvent& b, double deadzone) const {
    switch (b.type) {
    case InputEvent::Type::KEY: return is_key_pressed(b.key) ? 1.0 : 0.0;
    case InputEvent::Type::MOUSE_BUTTON: return is_mouse_button_pressed(b.button) ? 1.0 : 0.0;
    case InputEvent::Type::PAD_BUTTON: {
        for (const auto& [pad, state] : _pad_states)
            if ((b.device < 0 || b.device == pad) && is_pad_button_pressed(pad, b.button)) return 1.0;
        return 0.0;
    }
    case InputEvent::Type::PAD_AXIS: {
        double best = 0.0;
        // The sign of the binding's axis_value picks the half of the axis. For a binding of -1, a
        // stick at -0.8 is passed on as 0.8, and a stick at 0.8 as -0.8. With several pads the
        // strongest wins.
        double dir = b.axis_value < 0 ? -1.0 : 1.0;
        for (const auto& [pad, state] : _pad_states)
            if (b.device < 0 || b.device == pad)
                best = std::max(best, InputMap::axis_strength(pad_axis(pad, b.axis) * dir, deadzone));
        return best;
    }
    default: return 0.0;
    }
}

// An action is as strong as its strongest binding. With two bound keys held, letting go of one
// leaves the strength at 1.0 and stamps no release; only the change to or from zero is an edge.
void Input::recompute_action(const std::string& action) {
    double deadzone = _map.action_get_deadzone(action);
    double strength = 0.0;
    for (const InputEvent& b : _map.action_get_events(action)) strength = std::max(strength, current_strength(b, deadzone));
    ActionState& s = _actions[action];
    bool pressed = strength > 0.0;
    // Frames count from 1 while fresh stamps are 0, so a new action does not read as just pressed
    // or just released. A press and release within one frame set both stamps, and both queries
    // answer true although the action is no longer held.
    if (pressed && !s.pressed) s.pressed_frame = _frame;
    if (!pressed && s.pressed) s.released_frame = _frame;
    s.pressed = pressed;
    s.strength = strength;
}

bool Input::is_action_pressed(const std::string& action) const {
    auto it = _actions.find(action);
    return it != _actions.end() && it->second.pressed;
}

bool Input::is_action_just_pressed(const std::string& action) const {
    auto it = _actions.find(action);
    return it != _actions.end() && it->second.pressed_frame == _frame;
}

bool Input::is_action_just_released(const std::string& action) const {
    auto it = _actions.find(action);
    return it != _actions.end() && it->second.released_frame == _frame;
}

double Input::action_strength(const std::string& action) const {
    auto it = _actions.find(action);
    return it != _actions.end() ? it->second.strength : 0.0;
}

bool Input::is_mouse_button_pressed(int button) const {
    if (button < 1 || button > 32) return false;
    return (_mouse_buttons & (1u << (button - 1))) != 0;
}

// Returns (0, 0) for a finger that is not down, which is also a real corner of the window;
// is_touch_pressed tells the two apart.
Vec2 Input::touch_position(int index) const {
    auto it = _touches.find(index);
    return it != _touches.end() ? it->second : Vec2(0.0);
}

std::vector<int> Input::touch_indices() const {
    std::vector<int> out;
    for (const auto& [index, pos] : _touches) out.push_back(index);
    return out;
}

bool Input::is_pad_button_pressed(int pad, int button) const {
    if (button < 0 || button >= PAD_BUTTON_COUNT) return false;
    // Looks up with find so that a mere query does not create a state for an absent pad.
    auto it = _pad_states.find(pad);
    return it != _pad_states.end() && it->second.buttons[size_t(button)];
}

double Input::pad_axis(int pad, int axis) const {
    if (axis < 0 || axis >= PAD_AXIS_COUNT) return 0.0;
    auto it = _pad_states.find(pad);
    return it != _pad_states.end() ? it->second.axes[size_t(axis)] : 0.0;
}

void Input::rumble_pad(int pad, double weak, double strong, double seconds) {
    auto it = _controllers.find(_pads.instance_of(pad));
    if (it == _controllers.end()) return;
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    // The cap is applied before the conversion, so the result is at most 60000 ms and fits the
    // integer; 0.25 seconds gives 250.
    Uint32 ms = Uint32(std::lround(std::min(seconds, MAX_RUMBLE_SECONDS) * 1000.0));
    // SDL takes the low-frequency motor first, hence strong before weak.
    SDL_GameControllerRumble(it->second, motor_from(strong), motor_from(weak), ms);
}

void Input::stop_rumble(int pad) {
    auto it = _controllers.find(_pads.instance_of(pad));
    if (it != _controllers.end()) SDL_GameControllerRumble(it->second, 0, 0, 0);
}

void Input::stop_all_rumble() {
    for (auto& [instance, controller] : _controllers) SDL_GameControllerRumble(controller, 0, 0, 0);
}

bool Input::has_touch_screen() const {
    if (_touch_override) return *_touch_override;
    // Touch devices are asked for only once the video subsystem is up; before that the answer is
    // no.
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumTouchDevices() > 0;
}

void Input::vibrate_handheld(int milliseconds, double amplitude) {
    // Requests without a positive duration are not counted. One with a broken amplitude is,
    // recorded with amplitude 0.
    if (milliseconds <= 0) return;
    ++_vibration_count;
    _last_vibration = {milliseconds, std::isfinite(amplitude) ? std::clamp(amplitude, 0.0, 1.0) : 0.0};
}

Vec2 Input::screen_size() const {
    if (_window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(_window, &w, &h);
        // A zero size, also what remains if SDL leaves the variables untouched, falls back to the
        // set screen size, so finger positions do not all collapse to the corner.
        if (w > 0 && h > 0) return Vec2(w, h);
    }
    return _screen_size;
}

Input::ScreenRect Input::safe_area() const {
    if (_safe_area_override) return *_safe_area_override;
    return {Vec2(0.0), screen_size()};
}

// Gives a finger the lowest number no other finger holds: with 0, 1 and 2 down, lifting 1 makes
// the next finger 1 again. Without `create` an unknown finger yields -1, so motion or a lift
// cannot invent one.
int Input::finger_index(SDL_TouchID touch, SDL_FingerID finger, bool create) {
    // The device is part of the key because finger ids are only distinct within one touch device.
    auto key = std::make_pair(touch, finger);
    if (auto it = _finger_indices.find(key); it != _finger_indices.end()) return it->second;
    if (!create) return -1;
    auto taken = [this](int i) {
        for (const auto& [k, held] : _finger_indices)
            if (held == i) return true;
        return false;
    };
    int index = 0;
    while (taken(index)) ++index;
    _finger_indices[key] = index;
    return index;
}

Vec2 Input::finger_position(const SDL_TouchFingerEvent& f) const {
    Vec2 size = screen_size();
    // SDL's finger coordinates run from 0 to 1 across the window: (0.5, 0.25) at 1280 x 720
    // becomes (640, 180).
    return Vec2(f.x * size.x, f.y * size.y);
}
