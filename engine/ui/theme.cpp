/*
 * Looks up theme entries and builds the fallback theme. The find methods each search one map and
 * report a miss as an empty optional or null, so a caller can go on to another theme. The fallback
 * lives in one static slot, which get_default fills through make_default and set_default replaces.
 * make_default registers the entries widget by widget, and some widgets share one style box
 * object.
 */
#include "engine/ui/theme.h"

namespace {
// The static inside the function is constructed on the first call, so it works whichever source
// file's globals are initialised first. Returning a reference lets get_default and set_default
// write the same pointer.
std::shared_ptr<Theme>& default_slot() {
    static std::shared_ptr<Theme> theme;
    return theme;
}

// Callers pass name, then type, but the maps are keyed type first; the order is turned round here
// and must match the setters. The result points into the map, so the find methods copy the value
// out at once.
template <class M>
auto find_in(const M& m, const std::string& name, const std::string& type) -> const typename M::mapped_type* {
    auto it = m.find({type, name});
    return it == m.end() ? nullptr : &it->second;
}
}  // namespace

std::shared_ptr<Theme> Theme::get_default() {
    auto& t = default_slot();
    // An empty slot also follows set_default(nullptr), so the next call builds a new default
    // theme.
    if (!t) t = make_default();
    return t;
}

void Theme::set_default(std::shared_ptr<Theme> theme) { default_slot() = std::move(theme); }

std::optional<Color> Theme::find_color(const std::string& name, const std::string& type) const {
    if (auto* c = find_in(_colors, name, type)) return *c;
    return std::nullopt;
}
std::optional<double> Theme::find_constant(const std::string& name, const std::string& type) const {
    if (auto* c = find_in(_constants, name, type)) return *c;
    return std::nullopt;
}
std::optional<int> Theme::find_font_size(const std::string& name, const std::string& type) const {
    if (auto* c = find_in(_font_sizes, name, type)) return *c;
    return std::nullopt;
}
// A font stored as null looks the same as a missing entry here; only find_stylebox can tell the
// two apart.
std::shared_ptr<Font> Theme::find_font(const std::string& name, const std::string& type) const {
    if (auto* c = find_in(_fonts, name, type)) return *c;
    return nullptr;
}
std::shared_ptr<StyleBoxFlat> Theme::find_stylebox(const std::string& name, const std::string& type, bool* found) const {
    auto* c = find_in(_styles, name, type);
    if (found) *found = c != nullptr;
    return c ? *c : nullptr;
}

std::shared_ptr<Theme> Theme::make_default() {
    auto t = std::make_shared<Theme>();
    t->default_font = Font::load(DEFAULT_FONT);
    t->default_font_size = DEFAULT_FONT_SIZE;
    const Color text(0.95f, 0.96f, 0.98f, 1.0f);
    const Color accent(1.0f, 0.78f, 0.25f, 1.0f);
    t->set_color("font_color", "Control", text);
    t->set_color("font_outline_color", "Control", Color(0, 0, 0, 1));
    t->set_color("font_color", "Label", text);
    t->set_color("font_disabled_color", "Button", Color(0.6f, 0.62f, 0.66f, 0.8f));
    t->set_color("font_hover_color", "Button", Color(1, 1, 1, 1));
    t->set_color("font_pressed_color", "Button", accent);
    t->set_color("font_focus_color", "Button", Color(1, 1, 1, 1));
    t->set_color("font_placeholder_color", "LineEdit", Color(0.75f, 0.77f, 0.82f, 0.55f));
    t->set_color("caret_color", "LineEdit", accent);
    t->set_color("selection_color", "LineEdit", Color(0.3f, 0.5f, 0.95f, 0.55f));
    t->set_constant("separation", "BoxContainer", 8);
    t->set_constant("h_separation", "GridContainer", 8);
    t->set_constant("v_separation", "GridContainer", 8);
    for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        t->set_constant(side, "MarginContainer", 0);
    t->set_constant("outline_size", "Label", 0);
    t->set_constant("h_separation", "Button", 8);
    t->set_constant("grabber_radius", "HSlider", 11);
    t->set_constant("track_height", "HSlider", 8);

    auto panel = StyleBoxFlat::create(Color(0.1f, 0.12f, 0.18f, 0.88f), 14, 14);
    panel->set_border_width_all(2);
    panel->border_color = Color(1, 1, 1, 0.18f);
    panel->shadow_size = 8;
    panel->shadow_color = Color(0, 0, 0, 0.35f);
    panel->shadow_offset = Vec2(0, 3);
    t->set_stylebox("panel", "Panel", panel);
    // Both types hold the same object, so changing the box through one changes it for the other.
    t->set_stylebox("panel", "PanelContainer", panel);

    auto normal = StyleBoxFlat::create(Color(0.2f, 0.24f, 0.34f, 1.0f), 10, 10);
    // Replaces the margin of 10 from create, which makes the minimum size 36 x 16.
    normal->content_margin[0] = normal->content_margin[2] = 18;
    normal->content_margin[1] = normal->content_margin[3] = 8;
    // Copied after the margins are set, so the button states share them. The 2-pixel border of the
    // pressed box does not shift the content, because get_margin uses a content margin of zero or
    // more before the border width.
    auto hover = normal->duplicate();
    hover->bg_color = Color(0.28f, 0.33f, 0.46f, 1.0f);
    auto pressed = normal->duplicate();
    pressed->bg_color = Color(0.14f, 0.17f, 0.25f, 1.0f);
    pressed->set_border_width_all(2);
    pressed->border_color = accent;
    auto disabled = normal->duplicate();
    disabled->bg_color = Color(0.2f, 0.22f, 0.26f, 0.6f);
    // Only an outline: no centre and a transparent background. The margin of -1 makes get_margin
    // return the border width of 3. Button, LineEdit and HSlider share this one object.
    auto focus = StyleBoxFlat::create(Color(0, 0, 0, 0), 12, -1);
    focus->draw_center = false;
    focus->set_border_width_all(3);
    focus->border_color = accent;
    t->set_stylebox("normal", "Button", normal);
    t->set_stylebox("hover", "Button", hover);
    t->set_stylebox("pressed", "Button", pressed);
    t->set_stylebox("disabled", "Button", disabled);
    t->set_stylebox("focus", "Button", focus);

    auto edit = StyleBoxFlat::create(Color(0.06f, 0.07f, 0.1f, 0.9f), 8, 10);
    edit->set_border_width_all(2);
    edit->border_color = Color(1, 1, 1, 0.25f);
    t->set_stylebox("normal", "LineEdit", edit);
    t->set_stylebox("focus", "LineEdit", focus);

    // Zero is a real margin, unlike -1, so the track and fill have a minimum size of 0 x 0.
    auto track = StyleBoxFlat::create(Color(0.05f, 0.06f, 0.09f, 0.9f), 4, 0);
    auto fill = StyleBoxFlat::create(accent, 4, 0);
    t->set_stylebox("slider", "HSlider", track);
    t->set_stylebox("grabber_area", "HSlider", fill);
    t->set_stylebox("focus", "HSlider", focus);
    t->set_color("grabber_color", "HSlider", Color(1, 1, 1, 1));

    auto tip = StyleBoxFlat::create(Color(0.03f, 0.03f, 0.05f, 0.92f), 6, 8);
    tip->set_border_width_all(1);
    tip->border_color = Color(1, 1, 1, 0.3f);
    t->set_stylebox("panel", "TooltipPanel", tip);
    t->set_font_size("font_size", "TooltipLabel", 16);
    return t;
}
