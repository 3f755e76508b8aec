#pragma once
// The game's own input layer over the engine's: three kinds of device (the keyboard, the touch
// controls, game pads by number) and eight rebindable game actions. A player's car asks it for
// throttle, steering and action states of that player's device; the join screen and the menus
// ask which device an event came from. Bindings and the rumble strength live in "settings.cfg"
// (sections "bindings" and "controls"); every change writes them at once, start-up only reads.
#include "engine/input/input.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TouchInput;

class Controls {
public:
    static constexpr const char* KEYBOARD = "keyboard";
    static constexpr const char* TOUCH = "touch";
    static constexpr const char* SETTINGS_FILE = "settings.cfg";
    static constexpr int PAD_CONFIRM = PAD_BUTTON_B;  // right face button
    static constexpr int PAD_BACK = PAD_BUTTON_A;     // bottom face button
    static constexpr double DEADZONE = 0.2;
    static constexpr double DEFAULT_RUMBLE = 0.8;
    // Value above which an action counts as pressed, and the axis travel that makes an axis event an action.
    static constexpr double PRESS_THRESHOLD = 0.5;
    static constexpr double EVENT_AXIS_THRESHOLD = 0.6;
    static constexpr double AIM_BACK_STICK = 0.6;

    struct AxisBinding {
        int axis = 0;
        double direction = 1.0;  // +1.0 or -1.0
        bool operator==(const AxisBinding&) const = default;
    };
    using KeyTable = std::map<std::string, std::vector<int>>;  // action -> key codes

    // The game actions in the order the bindings overlay lists them, with their labels.
    static const std::vector<std::string> ACTION_NAMES;
    static const std::map<std::string, std::string> ACTION_LABELS;
    static const KeyTable DEFAULT_KEYS;
    static const std::map<std::string, std::vector<int>> DEFAULT_PAD_BUTTONS;
    static const std::map<std::string, AxisBinding> DEFAULT_PAD_AXES;

    // Current bindings. KEYS: keyboard device -> action -> keys; a device with an entry here is
    // a keyboard device. PAD_BUTTONS and PAD_AXES hold one set for all pads; an action missing
    // from PAD_AXES has no axis.
    std::map<std::string, KeyTable> KEYS;
    std::map<std::string, std::vector<int>> PAD_BUTTONS;
    std::map<std::string, AxisBinding> PAD_AXES;

    // Devices of the joined local players in slot order; empty means one player on "keyboard".
    std::vector<std::string> players;
    double rumble_strength = DEFAULT_RUMBLE;
    // The settings file every read and write uses.
    std::string path;

    // The one service object of the run (on the engine's input and the touch values).
    static Controls& instance();
    Controls(Input& input, TouchInput& touch);
    ~Controls();
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

    // Once at program start: the pad's confirm and back buttons become the menus' accept and
    // cancel buttons, then the rumble strength and the bindings are read. Nothing is written.
    void start();

    // Driving queries.
    double strength(const std::string& device, const std::string& action) const;  // 0..1
    double throttle(const std::string& device) const;  // accelerate - brake
    double steer(const std::string& device) const;     // left - right; positive steers left
    bool is_pressed(const std::string& device, const std::string& action) const;
    bool aims_back(const std::string& device) const;
    // How often the action went down on the device since start, counted from the input events:
    // a tap that comes and goes between two frames counts too. A reader keeps the count it saw.
    uint32_t press_count(const std::string& device, const std::string& action) const;

    // Devices.
    std::vector<std::string> available_devices() const;
    std::string device_name(const std::string& device) const;
    bool is_keyboard(const std::string& device) const;
    static int pad_id(const std::string& device);  // -1 when the id is no "pad:%d"
    static std::string pad_device(int pad);
    static std::string help_text() { return "Menü: Esc / +"; }

    // Events.
    std::string event_device(const InputEvent& event) const;
    bool event_is_action(const InputEvent& event, const std::string& action) const;
    static bool is_back(const InputEvent& event);

    // Bindings; each change is saved at once. Unknown actions and unusable inputs change nothing.
    void bind_key(const std::string& action, int key);
    void bind_pad(const std::string& action, const InputEvent& event);
    void reset_bindings();
    std::string key_label(const std::string& action) const;
    std::string pad_label(const std::string& action) const;
    static std::string key_name(int key);
    static std::string button_name(int button);
    static std::string axis_name(int axis, double direction);

    // Rumble: weak and strong motors 0..1, scaled by rumble_strength.
    void rumble(const std::string& device, double weak, double strong, double seconds);
    void stop_all_rumble();
    // `save` false: in force at once, written later (a slider saves at the end of its drag).
    void set_rumble_strength(double value, bool save = true);

private:
    bool is_known_action(const std::string& action) const;
    void load_settings();
    void save_bindings();
    void save_rumble();

    void count_presses(const InputEvent& event);
    void note_presses(const std::string& device);

    struct Press {
        uint32_t count = 0;
        bool down = false;
    };
    Input& _input;
    TouchInput& _touch;
    // Device -> one entry per action of ACTION_NAMES.
    std::map<std::string, std::vector<Press>> _presses;
    int _watcher = 0;
};
