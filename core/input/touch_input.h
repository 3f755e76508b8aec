#pragma once
// What the touch widgets report: the value (0..1) of each game action, and the two touch
// options, automatic gas and steering sensitivity, kept in section "touch" of "settings.cfg".
// Controls answers every query of the device "touch" from here.
//
// The options are written only when the player changes them: start-up reads and never writes,
// so neither a normal start nor the dedicated server rewrites the file.
#include "engine/input/input.h"

#include <cstdint>
#include <map>
#include <string>

class TouchInput {
public:
    static constexpr const char* SETTINGS_FILE = "settings.cfg";
    static constexpr bool DEFAULT_AUTO_GAS = false;
    static constexpr double DEFAULT_STEER_SENSITIVITY = 0.5;

    // The settings file every read and write uses.
    std::string path;

    static TouchInput& instance();
    explicit TouchInput(Input& input);

    // Once at program start: reads the touch options (a sensitivity outside 0..1 is clamped).
    void start();

    // The device has a touch screen.
    bool available() const;

    // The value above which a widget's action counts as pressed.
    static constexpr double PRESS_LEVEL = 0.5;

    void set_pressed(const std::string& action, bool on);
    void set_value(const std::string& action, double value);  // clamped to 0..1
    void release_all();
    // How often the action went above PRESS_LEVEL since start: a tap between two frames counts.
    uint32_t presses(const std::string& action) const;
    // With automatic gas, "accelerate" reads 1 unless "brake" is above 0, touched or not.
    double strength(const std::string& action) const;

    bool auto_gas() const { return _auto_gas; }
    void set_auto_gas(bool on);
    double steer_sensitivity() const { return _steer_sensitivity; }  // 0 calm .. 1 direct
    // `save` false: in force at once, written later (a slider saves at the end of its drag).
    void set_steer_sensitivity(double value, bool save = true);

private:
    void save();

    Input& _input;
    std::map<std::string, double> _values;
    std::map<std::string, uint32_t> _presses;
    bool _auto_gas = DEFAULT_AUTO_GAS;
    double _steer_sensitivity = DEFAULT_STEER_SENSITIVITY;
};
