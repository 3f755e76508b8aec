#pragma once
// The input layer: turns SDL's events into InputEvents, keeps the state of keys, mouse, fingers
// and pads, tracks the named actions, and routes every event through the stages of its router.
// Pads carry small stable numbers (PadRegistry) and can rumble. One object serves the program
// (`singleton`); tests may make their own or call `reset`.
#include "engine/input/input_event.h"
#include "engine/input/input_map.h"
#include "engine/input/input_router.h"
#include "engine/input/pad_registry.h"

#include <SDL2/SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Input {
public:
    // A rectangle of the window in pixels.
    struct ScreenRect {
        Vec2 position{0.0};
        Vec2 size{0.0};
    };
    struct Vibration {
        int milliseconds = 0;
        double amplitude = 0.0;
    };

    static Input& singleton();

    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Starts SDL's pad and event subsystems (pads already plugged in arrive as connection events
    // on the next poll). False, with a line on stderr, when SDL refuses; keyboard, touch and
    // injected events still work then.
    bool open();
    void close();
    bool is_open() const { return _open; }

    // Once per frame: starts a new frame for the just-pressed queries, then drains SDL's queue.
    // Input events are applied and routed; every other event goes to the other-events handler.
    void poll();
    void set_other_event_handler(std::function<void(const SDL_Event&)> handler) { _other = std::move(handler); }
    // The platform's back request (a phone's back button, the back key some pads send): the
    // handler is called once per press; the press is no key event of its own.
    void set_back_request_handler(std::function<void()> handler) { _back = std::move(handler); }
    static bool is_back_request(const SDL_Event& event);
    // Applies and routes one SDL event; false when it is no input event (nothing happened).
    bool handle_sdl_event(const SDL_Event& event);
    // Applies and routes an event as if SDL had sent it; answers whether a handler consumed it.
    bool inject(const InputEvent& event);
    // A new frame for is_action_just_pressed / just_released (poll does this itself).
    void begin_frame() { ++_frame; }
    uint64_t frame() const { return _frame; }
    // Forgets every held key, button, finger and pad reading, the actions and their states (the
    // menu actions come back with their defaults) and the test overrides. Connected pads stay.
    void reset();

    // Sees every event that changed the device state, before it is routed (also those a handler
    // consumes later): for counting presses that come and go between two frames. Returns an id.
    int add_event_watcher(std::function<void(const InputEvent&)> watcher);
    void remove_event_watcher(int id);

    InputRouter& router() { return _router; }
    InputMap& input_map() { return _map; }
    const InputMap& input_map() const { return _map; }

    // Device state.
    bool is_key_pressed(int key) const { return _keys.count(key) > 0; }
    std::vector<int> pressed_keys() const { return {_keys.begin(), _keys.end()}; }
    bool is_mouse_button_pressed(int button) const;
    Vec2 mouse_position() const { return _mouse_position; }
    bool is_touch_pressed(int index) const { return _touches.count(index) > 0; }
    Vec2 touch_position(int index) const;
    std::vector<int> touch_indices() const;
    bool is_pad_button_pressed(int pad, int button) const;
    double pad_axis(int pad, int axis) const;  // sticks -1..1, triggers 0..1; 0 for an absent pad

    // Named actions: pressed by any device bound to them.
    bool is_action_pressed(const std::string& action) const;
    bool is_action_just_pressed(const std::string& action) const;
    bool is_action_just_released(const std::string& action) const;
    double action_strength(const std::string& action) const;
    // After changing the map: actions take the state of the inputs that are held now.
    void refresh_actions();

    // Pads.
    std::vector<int> connected_pads() const { return _pads.connected(); }
    bool is_pad_connected(int pad) const { return _pads.is_connected(pad); }
    std::string pad_name(int pad) const { return _pads.name_of(pad); }
    std::string pad_guid(int pad) const { return _pads.guid_of(pad); }
    const PadRegistry& pads() const { return _pads; }
    // Both motors for `seconds`, each 0..1 (strong is the low-frequency motor). Nothing for an absent pad.
    void rumble_pad(int pad, double weak, double strong, double seconds);
    void stop_rumble(int pad);
    void stop_all_rumble();

    // Handheld devices.
    bool has_touch_screen() const;
    void set_touch_screen_override(std::optional<bool> present) { _touch_override = present; }
    // Vibrates the phone; a desktop has nothing to vibrate, so only the request is remembered.
    void vibrate_handheld(int milliseconds, double amplitude);
    int vibration_count() const { return _vibration_count; }
    Vibration last_vibration() const { return _last_vibration; }

    // The window the events refer to, for finger positions and the safe area. Without one
    // the screen size set here is used (default 1280 x 720).
    void set_window(SDL_Window* window) { _window = window; }
    void set_screen_size(Vec2 size) { _screen_size = size; }
    Vec2 screen_size() const;
    // The part of the window not covered by notches and rounded corners. SDL 2 reports no cut-outs,
    // so this is the whole window unless a platform layer (or a test) sets it.
    ScreenRect safe_area() const;
    void set_safe_area_override(std::optional<ScreenRect> area) { _safe_area_override = area; }

private:
    struct PadState {
        std::bitset<PAD_BUTTON_COUNT> buttons;
        std::array<double, PAD_AXIS_COUNT> axes{};
    };
    struct ActionState {
        bool pressed = false;
        double strength = 0.0;
        uint64_t pressed_frame = 0;
        uint64_t released_frame = 0;
    };

    std::optional<InputEvent> translate(const SDL_Event& event);
    // Updates the device state; false when the event is malformed and must be dropped.
    bool apply(const InputEvent& event);
    void update_actions(const InputEvent& event);
    void recompute_action(const std::string& action);
    double current_strength(const InputEvent& binding, double deadzone) const;
    bool dispatch(const InputEvent& event);
    void release_everything();
    int finger_index(SDL_TouchID touch, SDL_FingerID finger, bool create);
    Vec2 finger_position(const SDL_TouchFingerEvent& f) const;

    bool _open = false;
    uint64_t _frame = 1;
    InputMap _map;
    InputRouter _router;
    PadRegistry _pads;
    std::map<int32_t, SDL_GameController*> _controllers;  // by joystick instance id
    std::set<int> _keys;
    uint32_t _mouse_buttons = 0;
    Vec2 _mouse_position{0.0};
    std::map<int, Vec2> _touches;  // by finger index
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> _finger_indices;
    std::map<int, PadState> _pad_states;
    std::map<std::string, ActionState> _actions;
    std::vector<std::pair<int, std::function<void(const InputEvent&)>>> _watchers;
    int _next_watcher = 1;
    std::function<void(const SDL_Event&)> _other;
    std::function<void()> _back;
    std::optional<bool> _touch_override;
    int _vibration_count = 0;
    Vibration _last_vibration;
    SDL_Window* _window = nullptr;
    Vec2 _screen_size{1280.0, 720.0};
    std::optional<ScreenRect> _safe_area_override;
};
