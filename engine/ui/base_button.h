#pragma once
// What every button shares: pressed by a click (press and release on it) or by the menus' accept
// action while focused; a toggle mode with an optional group; disabled; states for drawing.
#include "engine/ui/button_group.h"
#include "engine/ui/control.h"

#include <memory>

class BaseButton : public Control {
public:
    enum DrawMode { DRAW_NORMAL, DRAW_PRESSED, DRAW_HOVER, DRAW_DISABLED, DRAW_HOVER_PRESSED };

    explicit BaseButton(std::string name = "BaseButton");
    ~BaseButton() override;

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

    void set_toggle_mode(bool on) { _toggle_mode = on; }
    bool is_toggle_mode() const { return _toggle_mode; }
    // Toggle state; set_pressed emits toggled when it changes, set_pressed_no_signal never does.
    void set_pressed(bool on);
    void set_pressed_no_signal(bool on);
    bool is_pressed() const { return _pressed_state; }
    void set_disabled(bool on);
    bool is_disabled() const { return _disabled; }
    void set_button_group(std::shared_ptr<ButtonGroup> g);
    const std::shared_ptr<ButtonGroup>& get_button_group() const { return _group; }
    // Held down right now (mouse or key), for drawing.
    bool is_pressing() const { return _pressing && _pointer_inside; }
    DrawMode get_draw_mode() const;

protected:
    void _gui_input(const InputEvent& e) override;
    void _enter_tree() override;
    void _capture_lost() override;
    void _mouse_hover_changed(bool) override { queue_redraw(); }
    void _focus_changed(bool) override { queue_redraw(); }
    // What a press does (toggle, group, signals).
    void _activate();
    void _copy_into(BaseButton& b) const;

private:
    void _set_state(bool on, bool emit);
    bool _toggle_mode = false;
    bool _pressed_state = false;
    bool _disabled = false;
    bool _pressing = false;
    bool _pointer_inside = false;
    std::shared_ptr<ButtonGroup> _group;
};
