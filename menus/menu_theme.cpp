/*
 * Turns a config file into a Theme: colours, sizes and fonts are read first, then poured into
 * style boxes for panels, buttons and text fields. build() does the work for both entries: get()
 * feeds it the file on disk and keeps the result, from_text() feeds it a string on each call. A
 * value that is absent, of the wrong type or out of range does not stop the build, since a default
 * stands in for it.
 */
#include "menus/menu_theme.h"

#include "engine/io/assets.h"
#include "engine/io/config_file.h"

#include <cstdio>
#include <filesystem>

namespace {

// Only a value stored as a colour counts; a number or string under the key gives the fallback.
Color color_of(const ConfigFile& f, const char* key, Color fallback) {
    Variant v = f.get_value("colors", key);
    return v.type() == Variant::Type::COLOR ? v.as_color(fallback) : fallback;
}

// A number outside lo..hi is replaced by the fallback, not clamped: a corner_radius of 100 with
// the range 0 to 64 gives 12, not 64. NaN fails both comparisons and so ends in the fallback too.
double number_of(const ConfigFile& f, const char* section, const char* key, double fallback, double lo, double hi) {
    Variant v = f.get_value(section, key);
    if (!v.is_number()) return fallback;
    double d = v.as_real();
    return d >= lo && d <= hi ? d : fallback;
}

std::shared_ptr<Theme> build(const ConfigFile& f) {
    auto t = Theme::make_default();
    Variant font = f.get_value("fonts", "default");
    if (font.is_string() && !font.as_string().empty())
        if (auto loaded = Font::load(font.as_string())) t->default_font = loaded;
    // The cast cuts fractions, so a size of 20.7 becomes 20.
    t->default_font_size = int(number_of(f, "fonts", "size", Theme::DEFAULT_FONT_SIZE, 8, 96));
    Variant title = f.get_value("fonts", "title");
    // Stored under the same pair, "font" and TITLE, that title_font() looks up later.
    if (title.is_string() && !title.as_string().empty())
        if (auto loaded = Font::load(title.as_string())) t->set_font("font", MenuTheme::TITLE, loaded);

    const Color text = color_of(f, "text", Color(0.95f, 0.96f, 0.98f, 1));
    const Color accent = color_of(f, "accent", Color(1.0f, 0.76f, 0.18f, 1));
    const Color panel_bg = color_of(f, "panel", Color(0.08f, 0.1f, 0.1f, 0.94f));
    const Color panel_border = color_of(f, "panel_border", Color(1, 1, 1, 0.16f));
    const Color button = color_of(f, "button", Color(0.16f, 0.22f, 0.3f, 1));
    const Color button_hover = color_of(f, "button_hover", Color(0.22f, 0.3f, 0.4f, 1));
    const Color button_pressed = color_of(f, "button_pressed", Color(0.1f, 0.14f, 0.2f, 1));
    const Color button_disabled = color_of(f, "button_disabled", Color(0.16f, 0.18f, 0.2f, 0.6f));
    const Color field = color_of(f, "field", Color(0.04f, 0.05f, 0.06f, 0.9f));
    const double radius = number_of(f, "styles", "corner_radius", 12, 0, 64);
    const double panel_radius = number_of(f, "styles", "panel_corner_radius", 16, 0, 64);
    const double border = number_of(f, "styles", "border", 2, 0, 16);
    const double focus_border = number_of(f, "styles", "focus_border", 3, 0, 16);
    const double margin_h = number_of(f, "styles", "button_margin_h", 18, 0, 64);
    const double margin_v = number_of(f, "styles", "button_margin_v", 8, 0, 64);
    const double panel_margin = number_of(f, "styles", "panel_margin", 18, 0, 96);

    for (const char* type : {"Control", "Label", "Button"}) t->set_color("font_color", type, text);
    t->set_color("font_focus_color", "Button", Color(1, 1, 1, 1));
    t->set_color("font_hover_color", "Button", Color(1, 1, 1, 1));
    t->set_color("font_pressed_color", "Button", accent);
    t->set_color("caret_color", "LineEdit", accent);

    // One box serves both Panel and PanelContainer, so the two look alike.
    auto panel = StyleBoxFlat::create(panel_bg, panel_radius, panel_margin);
    panel->set_border_width_all(border);
    panel->border_color = panel_border;
    panel->shadow_size = 10;
    panel->shadow_color = Color(0, 0, 0, 0.35f);
    panel->shadow_offset = Vec2(0, 4);
    t->set_stylebox("panel", "Panel", panel);
    t->set_stylebox("panel", "PanelContainer", panel);

    // The hover, pressed and disabled boxes are duplicates of this one. Margins and borders must
    // be complete before the first duplicate(), or the states would differ in size.
    auto normal = StyleBoxFlat::create(button, radius, 0);
    normal->content_margin[0] = normal->content_margin[2] = margin_h;
    normal->content_margin[1] = normal->content_margin[3] = margin_v;
    // A darker lip under every button: the toy-like, pressable look.
    normal->border_width[3] = border + 1;
    normal->border_color = button.darkened(0.45);
    auto hover = normal->duplicate();
    hover->bg_color = button_hover;
    auto pressed = normal->duplicate();
    pressed->bg_color = button_pressed;
    // The lip moves from the bottom edge to the top, so the button seems pushed in. With the
    // default border of 2 it is 3 wide in both places.
    pressed->border_width[3] = 0;
    pressed->border_width[1] = border + 1;
    pressed->border_color = button_pressed.darkened(0.4);
    auto disabled = normal->duplicate();
    disabled->bg_color = button_disabled;
    disabled->border_color = button_disabled.darkened(0.3);
    // Just a frame in the accent colour, without a filling. Its radius is 2 more than the
    // button's, 14 for the default 12. Text fields use the same box below.
    auto focus = StyleBoxFlat::create(Color(0, 0, 0, 0), radius + 2, -1);
    focus->draw_center = false;
    focus->set_border_width_all(focus_border);
    focus->border_color = accent;
    t->set_stylebox("normal", "Button", normal);
    t->set_stylebox("hover", "Button", hover);
    t->set_stylebox("pressed", "Button", pressed);
    t->set_stylebox("disabled", "Button", disabled);
    t->set_stylebox("focus", "Button", focus);

    auto edit = StyleBoxFlat::create(field, radius, 10);
    edit->set_border_width_all(border);
    edit->border_color = panel_border;
    t->set_stylebox("normal", "LineEdit", edit);
    t->set_stylebox("focus", "LineEdit", focus);
    return t;
}

}  // namespace

std::shared_ptr<Theme> MenuTheme::from_text(const std::string& text) {
    ConfigFile f;
    // Keys the text does not supply fall back in build(), so even an empty text gives a full
    // theme.
    f.parse(text);
    return build(f);
}

std::shared_ptr<Theme> MenuTheme::get() {
    // Runs on the first call only. A null result is kept as well: a theme file that appears later
    // has no effect until the program restarts.
    static const std::shared_ptr<Theme> theme = []() -> std::shared_ptr<Theme> {
        std::string path = Assets::resolve(PATH);
        std::error_code ec;
        // With the error_code a failing file check counts as "no file" instead of throwing.
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
        ConfigFile f;
        if (f.load(path) != ConfigFile::LoadResult::OK) {
            std::fprintf(stderr, "Menü-Thema %s unlesbar; es gilt das Standard-Aussehen\n", path.c_str());
            return nullptr;
        }
        return build(f);
    }();
    return theme;
}

std::shared_ptr<Font> MenuTheme::title_font() {
    auto theme = get();
    return theme ? theme->find_font("font", TITLE) : nullptr;
}
