/*
 * Runs the pause overlay, which is built once on entering the tree and then shown and hidden.
 * open_on finds or makes it under a root, and install puts that call behind PauseOverlay::open.
 * Offline, open pauses the tree, and closing, restarting or changing scene each flush the sliders
 * and lift the pause. Online the tree's pause state is left alone, and a leave button replaces the
 * restart and scene buttons.
 */
#include "menus/pause_menu.h"

#include "core/input/controls.h"
#include "core/ui/pause_overlay.h"
#include "engine/input/key_codes.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/v_box_container.h"
#include "menus/bindings_menu.h"
#include "menus/overlay_panel.h"
#include "menus/settings_sliders.h"

namespace {

// The text also serves as the node name, but open_on changes only the text later, so searches must
// compare the text.
Button* big_button(Node* parent, const std::string& text) {
    auto* b = parent->create_child<Button>(text, text);
    b->set_custom_minimum_size(Vec2(240, 50));
    b->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    b->add_theme_font_size_override("font_size", 22);
    b->set_focus_mode(Control::FOCUS_ALL);
    return b;
}

// Searches depth first and stops at the first match; `out` must come in as null.
void collect_buttons(Node* n, const std::string& text, Button*& out) {
    for (Node* c : n->get_children()) {
        if (out) return;
        if (auto* b = dynamic_cast<Button*>(c); b && b->get_text() == text) out = b;
        collect_buttons(c, text, out);
    }
}

}  // namespace

PauseMenu::PauseMenu(std::string other_text) : CanvasLayer("PauseMenu", LAYER), other_label(std::move(other_text)) {
    // Keeps input coming while open has the tree paused; otherwise no key could close the menu.
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_process_input(true);
    // Visibility is the open state, so the overlay has to start hidden or open would return early.
    hide();
}

void PauseMenu::install() {
    PauseOverlay::open = [](Node* root, const std::string& other) { open_on(root, other); };
}

PauseMenu* PauseMenu::open_on(Node* root, const std::string& other_text) {
    if (!root) return nullptr;
    PauseMenu* menu = nullptr;
    // Looks only at direct children of `root`; should there be several menus, the last one is
    // used.
    for (Node* c : root->get_children())
        if (auto* p = dynamic_cast<PauseMenu*>(c)) menu = p;
    if (!menu) menu = root->add_child(std::make_unique<PauseMenu>(other_text));
    if (menu->other_label != other_text) {
        // The button is found by its old label, so this must come before other_label is
        // overwritten. Before the build there is nothing to rename, and _build takes the new
        // label.
        if (Button* b = menu->_built ? menu->find_button(menu->other_label) : nullptr) b->set_text(other_text);
        menu->other_label = other_text;
    }
    menu->open();
    return menu;
}

void PauseMenu::_enter_tree() {
    CanvasLayer::_enter_tree();
    // Built here and not in the constructor, so that `online` can still be set in between.
    if (!_built) _build();
}

void PauseMenu::_build() {
    _built = true;
    VBoxContainer* box = OverlayPanel::build(this, 0.6, 24, 520);
    OverlayPanel::heading(box, online ? "MENÜ" : "PAUSE", 40);
    if (online) OverlayPanel::centred(box, "Online", "Online läuft das Rennen weiter.", 17, 0.75);

    _resume = big_button(box, online ? "Weiterfahren" : "Fortsetzen");
    _resume->pressed.connect(this, [this] { close(); });

    auto* grid = box->create_child<GridContainer>("Grid");
    grid->set_columns(2);
    grid->add_theme_constant_override("h_separation", 10);
    grid->add_theme_constant_override("v_separation", 10);
    if (!online) {
        big_button(grid, "Neu starten")->pressed.connect(this, [this] {
            SettingsSliders::flush(_settings);
            if (SceneTree* tree = get_tree()) {
                // The pause belongs to the tree and not to the scene, so it is lifted before the
                // reload.
                tree->set_paused(false);
                tree->reload_current_scene();
            }
        });
        big_button(grid, other_label)->pressed.connect(this, [this] { _go_to(TRACK_SELECT_SCENE); });
        big_button(grid, "Anderes Auto")->pressed.connect(this, [this] { _go_to(CAR_SELECT_SCENE); });
        big_button(grid, "Hauptmenü")->pressed.connect(this, [this] { _go_to(MENU_SCENE); });
    } else {
        big_button(grid, "Raum verlassen")->pressed.connect(this, [this] {
            // Closed first, so listeners of leave_requested find the overlay already hidden.
            close();
            leave_requested.emit();
        });
    }
    _settings_button = big_button(grid, "Einstellungen");
    _settings_button->pressed.connect(this, [this] { _toggle_settings(); });
    _controls_button = big_button(grid, "Steuerung");
    _controls_button->pressed.connect(this, [this] {
        auto menu = std::make_unique<BindingsMenu>();
        // Connected before the move below, which empties `menu`. Closing the bindings gives the
        // focus back to the button that opened them.
        menu->closed.connect(this, [this] {
            if (_controls_button) _controls_button->grab_focus();
        });
        add_child(std::move(menu));
    });

    _settings = box->create_child<GridContainer>("Settings");
    _settings->add_theme_constant_override("h_separation", 16);
    _settings->add_theme_constant_override("v_separation", 8);
    SettingsSliders::build(_settings);
    _settings->hide();

    OverlayPanel::centred(box, "Hint", "Weiter: „+“, Esc oder B", 15, 0.7);
}

// Returns null when no button has this text; hidden buttons are found too.
Button* PauseMenu::find_button(const std::string& text) const {
    Button* out = nullptr;
    collect_buttons(const_cast<PauseMenu*>(this), text, out);
    return out;
}

void PauseMenu::_go_to(const std::string& scene) {
    SettingsSliders::flush(_settings);
    SceneTree* tree = get_tree();
    if (!tree) return;
    tree->set_paused(false);
    // Screens not built yet lead to the main menu.
    tree->change_scene_to(SceneRegistry::has_scene(scene) ? scene : MENU_SCENE);
}

void PauseMenu::open() {
    // A second call while open keeps the focus and the unfolded settings as they are.
    if (is_open()) return;
    show();
    if (SceneTree* tree = get_tree(); tree && !online) tree->set_paused(true);
    Controls::instance().stop_all_rumble();
    if (_settings) _settings->hide();
    if (_resume) _resume->grab_focus();
}

void PauseMenu::close() {
    SettingsSliders::flush(_settings);
    hide();
    if (SceneTree* tree = get_tree(); tree && !online) tree->set_paused(false);
}

void PauseMenu::_toggle_settings() {
    if (!_settings) return;
    _settings->set_visible(!_settings->is_visible());
    // Focus goes to the grid's second child; if there is none, or it is no Control, the focus is
    // not moved.
    if (_settings->is_visible() && _settings->get_child_count() > 1)
        if (auto* c = dynamic_cast<Control*>(_settings->get_child(1))) c->grab_focus();
}

void PauseMenu::_input(const InputEvent& event) {
    if (!is_open()) return;
    const bool pause_key = (event.is_key() && event.pressed && !event.echo && event.key == KEY_ESCAPE) ||
                           (event.is_pad_button() && event.pressed && event.button == PAD_BUTTON_START);
    if (!pause_key && !Controls::is_back(event)) return;
    // Marked as handled first, so the press that closes the menu does not go on to other nodes.
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
    // A back press folds open settings first and needs a second press to close; Esc or Start
    // closes at once.
    if (_settings && _settings->is_visible() && !pause_key) {
        _settings->hide();
        if (_settings_button) _settings_button->grab_focus();
        return;
    }
    close();
}
