#pragma once
// The overlay that rebinds the eight game actions: one key for the keyboard, one button or stick
// direction for the pads, or all back to the defaults. Lies above the pause overlay and works
// while the game is paused. The bindings themselves live in Controls; this only shows and captures.
#include "engine/core/clock.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

class BindingsMenu : public CanvasLayer {
public:
    static constexpr int LAYER = 60;
    static constexpr int GUARD_MS = 250;  // the press that opened a capture is not the new binding
    static constexpr double AXIS_CAPTURE = 0.7;
    static constexpr const char* RESTING_HINT =
        "Feld wählen, dann die neue Taste bzw. den Knopf drücken  ·  Esc = abbrechen  ·  B = fertig";
    // Milliseconds since start (a test may replace it).
    static inline std::function<uint64_t()> clock_ms = [] { return Clock::ms(); };

    BindingsMenu();

    Signal<> closed;
    // Emits `closed`, then frees the overlay.
    void close();

    void start_capture(const std::string& action, bool pad);
    bool is_capturing() const { return !_capture_action.empty(); }
    Button* key_button(const std::string& action) const;
    Button* pad_button(const std::string& action) const;
    Button* first() const { return _first; }
    Label* hint() const { return _hint; }
    void refresh();

protected:
    void _ready() override;
    void _input(const InputEvent& event) override;

private:
    void _build();
    void _end_capture();
    std::string _capture_action;
    bool _capture_pad = false;
    uint64_t _capture_from = 0;
    std::map<std::string, std::pair<Button*, Button*>> _buttons;
    Button* _first = nullptr;
    Label* _hint = nullptr;
    bool _closing = false;
};
