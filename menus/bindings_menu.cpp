/*
 * Shows each action with a key button and a pad button, and turns the next fitting input into a
 * binding. A press on such a button calls `start_capture`, which stores the action; a non-empty
 * `_capture_action` is the state that `_input` branches on. `_end_capture` clears it, reloads the
 * labels from Controls and returns the focus. Outside a capture, a back input or the Done button
 * closes the overlay.
 */
#include "menus/bindings_menu.h"

#include "core/input/controls.h"
#include "engine/input/key_codes.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/v_box_container.h"
#include "menus/overlay_panel.h"

#include <cmath>

namespace {

Button* button(Node* parent, const std::string& name, const std::string& text, Vec2 min, int font) {
    auto* b = parent->create_child<Button>(name, text);
    b->set_custom_minimum_size(min);
    b->add_theme_font_size_override("font_size", font);
    b->set_focus_mode(Control::FOCUS_ALL);
    return b;
}

}  // namespace

BindingsMenu::BindingsMenu() : CanvasLayer("BindingsMenu", LAYER) {
    // In a paused tree the overlay would otherwise get no input.
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_process_input(true);
    _build();
}

void BindingsMenu::_build() {
    VBoxContainer* box = OverlayPanel::build(this, 0.75, 22);
    OverlayPanel::heading(box, "STEUERUNG", 36);

    auto* grid = box->create_child<GridContainer>("Grid");
    grid->set_columns(3);
    grid->add_theme_constant_override("h_separation", 14);
    grid->add_theme_constant_override("v_separation", 6);
    OverlayPanel::centred(grid, "Header", "", 18, 0.7);
    OverlayPanel::centred(grid, "Header", "Tastatur", 18, 0.7);
    OverlayPanel::centred(grid, "Header", "Controller", 18, 0.7);
    for (const std::string& action : Controls::ACTION_NAMES) {
        auto* label = grid->create_child<Label>("Action", Controls::ACTION_LABELS.at(action));
        label->set_font_size(20);
        label->set_vertical_alignment(Label::VALIGN_CENTER);
        Button* key = button(grid, "Key_" + action, "", Vec2(260, 40), 18);
        Button* pad = button(grid, "Pad_" + action, "", Vec2(260, 40), 18);
        key->pressed.connect(this, [this, action] { start_capture(action, false); });
        pad->pressed.connect(this, [this, action] { start_capture(action, true); });
        _buttons[action] = {key, pad};
        // The first key button is remembered so that `_ready` can give it the focus.
        if (!_first) _first = key;
    }

    _hint = OverlayPanel::centred(box, "Hint", "", 16, 0.75);
    auto* row = box->create_child<HBoxContainer>("Buttons");
    row->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    row->add_theme_constant_override("separation", 14);
    Button* reset = button(row, "Reset", "Zurücksetzen", Vec2(220, 48), 20);
    reset->pressed.connect(this, [this] {
        Controls::instance().reset_bindings();
        refresh();
    });
    Button* done = button(row, "Done", "Fertig", Vec2(220, 48), 20);
    done->pressed.connect(this, [this] { close(); });
    // The buttons and the hint were created without text, so this comes after all of them exist.
    refresh();
}

void BindingsMenu::_ready() {
    if (_first) _first->grab_focus();
}

Button* BindingsMenu::key_button(const std::string& action) const {
    auto it = _buttons.find(action);
    return it == _buttons.end() ? nullptr : it->second.first;
}

Button* BindingsMenu::pad_button(const std::string& action) const {
    auto it = _buttons.find(action);
    return it == _buttons.end() ? nullptr : it->second.second;
}

void BindingsMenu::refresh() {
    const Controls& controls = Controls::instance();
    for (auto& [action, pair] : _buttons) {
        pair.first->set_text(controls.key_label(action));
        pair.second->set_text(controls.pad_label(action));
    }
    if (_hint) _hint->set_text(RESTING_HINT);
}

void BindingsMenu::start_capture(const std::string& action, bool pad) {
    // An unknown action leaves a running capture as it is.
    if (!_buttons.count(action)) return;
    _capture_action = action;
    _capture_pad = pad;
    // Started at 10 000 ms, a capture swallows input until 10 250 ms.
    _capture_from = clock_ms() + GUARD_MS;
    (pad ? _buttons[action].second : _buttons[action].first)->set_text(pad ? "… Knopf drücken" : "… Taste drücken");
    _hint->set_text(std::string("Jetzt die neue ") + (pad ? "Controller-Eingabe" : "Taste") + " drücken  ·  Esc = abbrechen");
}

// Ends a capture after a binding and after a cancel alike. Action and side are copied first,
// because clearing the state would lose which button gets the focus back.
void BindingsMenu::_end_capture() {
    const std::string action = _capture_action;
    const bool pad = _capture_pad;
    _capture_action.clear();
    refresh();
    if (Button* b = pad ? pad_button(action) : key_button(action)) b->grab_focus();
}

void BindingsMenu::close() {
    if (_closing) return;
    // Set before the signal, so a handler that calls close() again returns at once and `closed`
    // goes out a single time.
    _closing = true;
    closed.emit();
    queue_free();
}

void BindingsMenu::_input(const InputEvent& event) {
    if (_closing) return;
    SceneTree* tree = get_tree();
    if (!is_capturing()) {
        if (Controls::is_back(event)) {
            if (tree) tree->set_input_as_handled();
            close();
        }
        // Other input is not marked as handled, so the buttons can still react to it.
        return;
    }
    // While a capture runs nothing else reacts.
    if (tree) tree->set_input_as_handled();
    if (clock_ms() < _capture_from) return;
    // Releases and the repeats of a held key do not count as a new press.
    const bool key_press = event.is_key() && event.pressed && !event.echo;
    // Tested before the split into key and pad, so Escape also cancels a pad capture and can't be
    // bound here.
    if (key_press && event.key == KEY_ESCAPE) {
        _end_capture();
        return;
    }
    Controls& controls = Controls::instance();
    if (!_capture_pad) {
        if (key_press) {
            controls.bind_key(_capture_action, event.key);
            _end_capture();
        }
        return;
    }
    const bool pad_press = event.is_pad_button() && event.pressed;
    // A stick counts in either direction once it is past 0.7: -0.8 binds, 0.5 does not. The whole
    // event goes to bind_pad, so the sign is not lost.
    const bool axis_move = event.is_pad_axis() && std::abs(event.axis_value) > AXIS_CAPTURE;
    if (pad_press || axis_move) {
        controls.bind_pad(_capture_action, event);
        _end_capture();
    }
}
