/*
 * Shows a full-screen message with a single button, and registers such a screen under scene paths
 * that are still free. The button and the back input both end in _leave(), which switches the tree
 * to "scenes/menu". _ready() relies on the button the constructor made.
 */
#include "menus/menu_stand_in.h"

#include "core/input/controls.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"
#include "menus/menu_theme.h"

MenuStandIn::MenuStandIn(std::string path, std::string message) : Control("MenuStandIn"), _path(std::move(path)) {
    set_anchors_preset(PRESET_FULL_RECT);
    if (auto theme = MenuTheme::get()) set_theme(theme);
    set_process_input(true);
    auto* bg = create_child<ColorRect>("Hintergrund", Color(0.05f, 0.09f, 0.12f, 1.0f));
    bg->set_anchors_preset(PRESET_FULL_RECT);
    auto* center = create_child<CenterContainer>("Center");
    center->set_anchors_preset(PRESET_FULL_RECT);
    auto* box = center->create_child<VBoxContainer>("Box");
    box->add_theme_constant_override("separation", 24);
    auto* text = box->create_child<Label>("Text", message);
    text->set_font_size(30);
    text->set_horizontal_alignment(Label::ALIGN_CENTER);
    _back = box->create_child<Button>("Zurück", "Zurück");
    _back->set_custom_minimum_size(Vec2(260, 52));
    _back->add_theme_font_size_override("font_size", 22);
    _back->set_focus_mode(FOCUS_ALL);
    _back->pressed.connect(this, [this] { _leave(); });
}

void MenuStandIn::register_missing(const std::string& path, const std::string& message) {
    // A registered path keeps its scene, so a second call for the same path leaves the first
    // message in place.
    if (SceneRegistry::has_scene(path)) return;
    // Captures copies of both strings: the factory runs later, when the caller's references may be
    // gone.
    SceneRegistry::register_scene(path, [path, message] { return std::make_unique<MenuStandIn>(path, message); });
}

void MenuStandIn::_ready() { _back->grab_focus(); }

void MenuStandIn::_input(const InputEvent& event) {
    if (!Controls::is_back(event)) return;
    // Marked before the scene change, while the tree is still at hand.
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
    _leave();
}

void MenuStandIn::_leave() {
    if (SceneTree* tree = get_tree()) tree->change_scene_to("scenes/menu");
}
