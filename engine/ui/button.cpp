/*
 * Measures and paints a button's icon and text inside the theme's style box. The draw mode
 * computed by the base class selects both the style and the font colour. _icon_size and the font's
 * string size feed the minimum size as well as the drawing, so both agree on how wide the content
 * is. Icon and text form one block that is aligned as a whole, and the focus style goes on last.
 */
#include "engine/ui/button.h"

#include <cmath>

Button::Button(std::string name, std::string text) : BaseButton(std::move(name)), _text(std::move(text)) {}

Vec2 Button::_icon_size() const {
    if (!_icon || _icon->get_width() <= 0 || _icon->get_height() <= 0) return Vec2(0.0);
    Vec2 s(_icon->get_width(), _icon->get_height());
    // Both sides scale by the same factor: a 64 by 32 icon with a maximum width of 16 becomes 16
    // by 8.
    if (_icon_max_width > 0 && s.x > _icon_max_width) s *= _icon_max_width / s.x;
    return s;
}

std::shared_ptr<StyleBoxFlat> Button::_style() const {
    switch (get_draw_mode()) {
        case DRAW_DISABLED: return get_theme_stylebox("disabled");
        case DRAW_PRESSED:
        case DRAW_HOVER_PRESSED: return get_theme_stylebox("pressed");
        case DRAW_HOVER: return get_theme_stylebox("hover");
        default: return get_theme_stylebox("normal");
    }
}

Vec2 Button::_get_minimum_size() const {
    Vec2 content(0.0);
    auto font = get_theme_font();
    int size = get_theme_font_size();
    if (font && !_text.empty()) content = font->get_string_size(_text, size);
    Vec2 icon = _icon_size();
    if (icon.x > 0) {
        content.x += icon.x + (_text.empty() ? 0.0 : get_theme_constant("h_separation"));
        content.y = std::max(content.y, icon.y);
    }
    // Measured with the normal style whatever the state, so hovering or pressing does not change
    // the minimum size.
    if (auto s = get_theme_stylebox("normal")) content += s->get_minimum_size();
    return glm::ceil(content);
}

void Button::_draw() {
    Rect2 r(Vec2(0.0), get_size());
    auto style = _style();
    if (!_flat && style) draw_style_box(*style, r);
    // A flat button still takes its content rectangle from the style, so its text stays where a
    // framed one would have it.
    Rect2 content = style ? style->content_rect(r) : r;

    DrawMode mode = get_draw_mode();
    Color color = get_theme_color("font_color");
    if (mode == DRAW_DISABLED)
        color = get_theme_color("font_disabled_color");
    else if (mode == DRAW_PRESSED || mode == DRAW_HOVER_PRESSED)
        color = get_theme_color("font_pressed_color");
    else if (mode == DRAW_HOVER)
        color = get_theme_color("font_hover_color");
    else if (has_focus())
        color = get_theme_color("font_focus_color");

    auto font = get_theme_font();
    int size = get_theme_font_size();
    Vec2 text_size = (font && !_text.empty()) ? font->get_string_size(_text, size) : Vec2(0.0);
    Vec2 icon = _icon_size();
    double sep = (icon.x > 0 && !_text.empty()) ? get_theme_constant("h_separation") : 0.0;
    double total = icon.x + sep + text_size.x;
    double x = content.position.x;
    // In a content width of 100, a 16 wide icon, a separation of 4 and 40 of text total 60, so
    // centring moves x by 20.
    if (_align == ALIGN_CENTER)
        x += std::floor((content.size.x - total) * 0.5);
    else if (_align == ALIGN_RIGHT)
        x += content.size.x - total;
    if (icon.x > 0) {
        Color tint = mode == DRAW_DISABLED ? Color(1, 1, 1, 0.5f) : Color(1, 1, 1, 1);
        draw_texture_rect(_icon, Rect2(Vec2(x, std::floor(content.center().y - icon.y * 0.5)), icon), tint);
        x += icon.x + sep;
    }
    if (font && !_text.empty()) {
        // Text is placed by its baseline, so the font's ascent is added to the top of the centred
        // line.
        double baseline = std::floor(content.center().y - text_size.y * 0.5 + font->get_ascent(size));
        draw_string(font, Vec2(x, baseline), _text, size, color, int(get_theme_constant("outline_size")),
                    get_theme_color("font_outline_color"));
    }
    if (has_focus())
        if (auto f = get_theme_stylebox("focus")) draw_style_box(*f, r);
}

std::unique_ptr<Node> Button::_copy_self() const {
    auto c = std::make_unique<Button>(get_name(), _text);
    BaseButton::_copy_into(*c);
    c->_icon = _icon;
    c->_icon_max_width = _icon_max_width;
    c->_flat = _flat;
    c->_align = _align;
    return c;
}
