/*
 * Builds a dimmed full-screen panel in its constructor, so the child nodes exist before the layer
 * enters a scene. The button and the back input both lead to close, which reports through closed
 * and then queues the layer to be freed.
 */
#include "menus/dev_tools.h"

#include "core/input/controls.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"
#include "menus/menu_theme.h"

DevTools::DevTools() : CanvasLayer("DevTools", 70) {
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_process_input(true);
    auto* root = create_child<Control>("Root");
    root->set_anchors_preset(Control::PRESET_FULL_RECT);
    if (auto theme = MenuTheme::get()) root->set_theme(theme);
    root->create_child<ColorRect>("Dim", Color(0, 0, 0, 0.7f))->set_anchors_preset(Control::PRESET_FULL_RECT);
    auto* center = root->create_child<CenterContainer>("Center");
    center->set_anchors_preset(Control::PRESET_FULL_RECT);
    auto* box = center->create_child<VBoxContainer>("Box");
    box->add_theme_constant_override("separation", 16);
    auto* title = box->create_child<Label>("Titel", "Entwickler-Build");
    title->set_font_size(30);
    auto* close_button = box->create_child<Button>("Schließen", "Schließen");
    close_button->set_custom_minimum_size(Vec2(240, 48));
    close_button->set_focus_mode(Control::FOCUS_ALL);
    close_button->pressed.connect(this, [this] { close(); });
}

void DevTools::close() {
    if (_closing) return;
    // Set before the signal goes out, so a listener that calls close again returns at once and
    // closed isn't emitted twice. The flag also makes _input ignore back presses until the queued
    // free takes effect.
    _closing = true;
    closed.emit();
    queue_free();
}

void DevTools::_input(const InputEvent& event) {
    if (_closing || !Controls::is_back(event)) return;
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
    close();
}
