#include "engine/ui/label.h"

#include "engine/ui/utf8_text.h"

#include <cmath>

namespace {
std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '\n')
            out.emplace_back();
        else if (c != '\r')
            out.back() += c;
    }
    return out;
}

// Words of a line with the spaces that follow them kept apart.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == ' ') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}
}  // namespace

Label::Label(std::string name, std::string text) : Control(std::move(name)), _text(std::move(text)) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void Label::set_text(const std::string& t) {
    if (t == _text) return;
    _text = t;
    queue_redraw();
}

double Label::get_line_height() const {
    auto f = get_theme_font();
    return f ? f->get_height(get_theme_font_size()) : 0.0;
}

std::vector<std::string> Label::_lines_for(double width) const {
    auto font = get_theme_font();
    int size = get_theme_font_size();
    std::vector<std::string> lines = split_lines(_text);
    if (!font) return lines;
    auto w = [&](const std::string& s) { return font->get_string_size(s, size).x; };
    if (_autowrap && width > 0) {
        std::vector<std::string> wrapped;
        for (const std::string& line : lines) {
            std::string cur;
            for (const std::string& word : split_words(line)) {
                std::string test = cur.empty() ? word : cur + " " + word;
                if (!cur.empty() && w(test) > width) {
                    wrapped.push_back(cur);
                    cur = word;
                } else {
                    cur = test;
                }
            }
            wrapped.push_back(cur);
        }
        lines = wrapped;
    }
    if (_overrun != OVERRUN_NONE && width > 0) {
        for (std::string& line : lines) {
            if (w(line) <= width) continue;
            const std::string dots = _overrun == OVERRUN_ELLIPSIS ? "…" : "";
            size_t n = Utf8Text::length(line);
            while (n > 0 && w(Utf8Text::left(line, n) + dots) > width) --n;
            std::string kept = Utf8Text::left(line, n);
            while (!kept.empty() && kept.back() == ' ' && !dots.empty()) kept.pop_back();
            line = kept + dots;
        }
    }
    return lines;
}

std::vector<std::string> Label::get_visible_lines() const { return _lines_for(get_size().x); }

Vec2 Label::_get_minimum_size() const {
    auto font = get_theme_font();
    if (!font) return Vec2(0.0);
    int size = get_theme_font_size();
    double lh = font->get_height(size);
    if (_autowrap) return Vec2(0.0, lh * double(_lines_for(get_size().x).size()));
    std::vector<std::string> lines = split_lines(_text);
    double width = 0;
    if (_overrun == OVERRUN_NONE)
        for (auto& l : lines) width = std::max(width, font->get_string_size(l, size).x);
    return Vec2(std::ceil(width), std::ceil(lh * double(lines.size())));
}

void Label::_draw() {
    auto font = get_theme_font();
    if (!font || _text.empty()) return;
    int size = get_theme_font_size();
    Color color = get_theme_color("font_color");
    int outline = int(get_theme_constant("outline_size"));
    Color outline_color = get_theme_color("font_outline_color");
    auto lines = get_visible_lines();
    double lh = font->get_height(size);
    double ascent = font->get_ascent(size);
    double total = lh * double(lines.size());
    Vec2 s = get_size();
    double y = 0;
    if (_valign == VALIGN_CENTER)
        y = std::floor((s.y - total) * 0.5);
    else if (_valign == VALIGN_BOTTOM)
        y = s.y - total;
    for (const std::string& line : lines) {
        double w = font->get_string_size(line, size).x;
        double x = 0;
        if (_halign == ALIGN_CENTER)
            x = std::floor((s.x - w) * 0.5);
        else if (_halign == ALIGN_RIGHT)
            x = s.x - w;
        draw_string(font, Vec2(x, y + ascent), line, size, color, outline, outline_color);
        y += lh;
    }
}

std::unique_ptr<Node> Label::_copy_self() const {
    auto c = std::make_unique<Label>(get_name(), _text);
    Control::_copy_into(*c);
    c->_halign = _halign;
    c->_valign = _valign;
    c->_autowrap = _autowrap;
    c->_overrun = _overrun;
    return c;
}
