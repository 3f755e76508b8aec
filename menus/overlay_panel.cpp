/*
 * Builds the nested controls that the menu overlays fill with their own rows. build works from the
 * full-screen root down to the panel and returns the innermost box, so whatever a caller adds
 * there is stacked vertically inside the margins. heading starts from centred and changes only the
 * colour and, if there is one, the font.
 */
#include "menus/overlay_panel.h"

#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "hud/fit_to_screen.h"
#include "menus/menu_theme.h"

VBoxContainer* OverlayPanel::build(Node* layer, double dim, double margin, double min_width) {
    auto* root = layer->create_child<Control>("Root");
    root->set_anchors_preset(Control::PRESET_FULL_RECT);
    if (auto theme = MenuTheme::get()) root->set_theme(theme);
    auto* shade = root->create_child<ColorRect>("Dim", Color(0, 0, 0, float(dim)));
    shade->set_anchors_preset(Control::PRESET_FULL_RECT);
    auto* center = root->create_child<CenterContainer>("Center");
    center->set_anchors_preset(Control::PRESET_FULL_RECT);
    auto* panel = center->create_child<PanelContainer>("Panel");
    // Only the width has a floor; height 0 leaves the height to the content.
    panel->set_custom_minimum_size(Vec2(min_width, 0));
    FitToScreen::watch(panel);
    auto* margins = panel->create_child<MarginContainer>("Margin");
    margins->set_margin_all(margin);
    auto* box = margins->create_child<VBoxContainer>("Box");
    box->add_theme_constant_override("separation", 10);
    return box;
}

Label* OverlayPanel::centred(Node* parent, const char* name, const std::string& text, int size, double opacity) {
    auto* l = parent->create_child<Label>(name, text);
    l->set_font_size(size);
    l->set_horizontal_alignment(Label::ALIGN_CENTER);
    l->set_vertical_alignment(Label::VALIGN_CENTER);
    // Fades the label through its modulate, leaving the font colour free for the caller to set.
    if (opacity < 1.0) l->set_modulate(Color(1, 1, 1, float(opacity)));
    return l;
}

Label* OverlayPanel::heading(Node* parent, const std::string& text, int size) {
    Label* l = centred(parent, "Title", text, size);
    l->set_font_color(GOLD);
    if (auto f = MenuTheme::title_font()) l->set_font(f);
    return l;
}
