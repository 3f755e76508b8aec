/*
 * Stores the latest strength of each touch action and counts its presses, beside two options that
 * live in the settings file. Widgets push values in through set_value or set_pressed, and readers
 * poll strength and presses. start loads the options from the file, and the setters of the options
 * can write them back.
 */
#include "core/input/touch_input.h"

#include "core/settings/settings_file.h"

#include "engine/core/features.h"
#include "engine/core/log.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/io/user_data.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* SECTION = "touch";
// Written by an older version; dropped whenever the section is saved.
constexpr const char* OLD_TILT_KEY = "tilt_steering";

void ignored(const char* key) {
    log_warn("Touch: %s [%s] %s hat einen ungültigen Wert und wird übergangen", TouchInput::SETTINGS_FILE, SECTION,
             key);
}

}  // namespace

TouchInput& TouchInput::instance() {
    static TouchInput service(Input::singleton());
    return service;
}

TouchInput::TouchInput(Input& input) : path(UserData::path(std::string("user://") + SETTINGS_FILE)), _input(input) {}

void TouchInput::start() {
    ConfigFile cfg;
    // Any result but OK leaves the built-in defaults in force.
    if (SettingsFile::read(path, cfg) != ConfigFile::LoadResult::OK) return;
    if (cfg.has_section_key(SECTION, "auto_gas")) {
        Variant v = cfg.get_value(SECTION, "auto_gas");
        if (v.is_bool()) _auto_gas = v.as_bool();
        else ignored("auto_gas");
    }
    if (cfg.has_section_key(SECTION, "steer_sensitivity")) {
        Variant v = cfg.get_value(SECTION, "steer_sensitivity");
        // The finite check comes first because std::clamp would let NaN through.
        if (v.is_number() && std::isfinite(v.as_real())) _steer_sensitivity = std::clamp(v.as_real(), 0.0, 1.0);
        else ignored("steer_sensitivity");
    }
}

bool TouchInput::available() const { return _input.has_touch_screen(); }

void TouchInput::set_pressed(const std::string& action, bool on) { set_value(action, on ? 1.0 : 0.0); }

void TouchInput::set_value(const std::string& action, double value) {
    double& v = _values[action];
    const double was = v;
    v = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    // Counts only the rise through the level: 0.5 to 0.6 adds one, 0.6 to 0.9 adds none, and the
    // next press needs a drop to 0.5 or below first.
    if (was <= PRESS_LEVEL && v > PRESS_LEVEL) ++_presses[action];
}

uint32_t TouchInput::presses(const std::string& action) const {
    auto it = _presses.find(action);
    return it != _presses.end() ? it->second : 0;
}

// The press counters stay as they are, so a reader comparing counts does not lose its reference.
void TouchInput::release_all() { _values.clear(); }

double TouchInput::strength(const std::string& action) const {
    auto value = [this](const std::string& a) {
        auto it = _values.find(a);
        return it != _values.end() ? it->second : 0.0;
    };
    // Any brake value above 0 cuts the automatic gas, even one below PRESS_LEVEL; the stored
    // accelerate value is not consulted.
    if (action == "accelerate" && _auto_gas) return value("brake") > 0.0 ? 0.0 : 1.0;
    return value(action);
}

void TouchInput::set_auto_gas(bool on) {
    _auto_gas = on;
    save();
}

void TouchInput::set_steer_sensitivity(double value, bool save_now) {
    if (!std::isfinite(value)) return;
    _steer_sensitivity = std::clamp(value, 0.0, 1.0);
    // Without save_now the new value lives only in memory until a later save, which writes both
    // options.
    if (save_now) save();
}

void TouchInput::save() {
    if (Features::dedicated_server()) return;  // the server has no touch player and keeps its hands off the file
    SettingsFile::update(
        path,
        [this](ConfigFile& cfg) {
            cfg.set_value(SECTION, "auto_gas", Variant(_auto_gas));
            cfg.set_value(SECTION, "steer_sensitivity", Variant(_steer_sensitivity));
            cfg.erase_section_key(SECTION, OLD_TILT_KEY);
        },
        "Touch");
}
