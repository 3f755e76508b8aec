/*
 * Breaks a text into lines, caches the result and draws it aligned in the control's rectangle.
 * _lay_out does the work for measuring, drawing and get_visible_lines alike: it fills one shared
 * buffer, _laid, and describes each line as an offset and length in it. The cache is keyed by
 * font, size and the width where that matters, while set_text has to invalidate it by hand.
 */
#include "engine/ui/label.h"

#include "engine/ui/utf8_text.h"

#include <algorithm>
#include <cmath>

// Labels let the pointer through to the controls behind them unless the filter is changed later.
Label::Label(std::string name, std::string text) : Control(std::move(name)), _text(std::move(text)) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void Label::set_text(std::string_view t) {
    // Setting an equal text keeps the cached lines and requests no redraw, so calling this every
    // frame is cheap.
    if (t == _text) return;
    _text.assign(t);
    _laid_valid = false;
    queue_redraw();
}

double Label::get_line_height() const {
    auto f = get_theme_font();
    return f ? f->get_height(get_theme_font_size()) : 0.0;
}

void Label::_lay_out(double width) const {
    std::shared_ptr<Font> font = get_theme_font();
    const int size = get_theme_font_size();
    const bool wrap = _autowrap && width > 0;
    const bool shorten = _overrun != OVERRUN_NONE && width > 0;
    // Without wrapping or shortening the lines do not depend on the width.
    const double key_width = wrap || shorten ? width : 0.0;
    if (_laid_valid && _laid_font == font && _laid_size == size && _laid_width == key_width) return;
    _laid_valid = true;
    _laid_font = font;
    _laid_size = size;
    _laid_width = key_width;
    auto w = [&](std::string_view s) { return font ? double(font->get_string_size(s, size).x) : 0.0; };
    // Lines at "\n" ("\r" dropped); with wrapping, words (split at spaces) joined by one space
    // while the line fits.
    _laid.clear();
    _lines.clear();
    size_t start = 0;
    auto end_line = [&] {
        // Offsets are stored because _laid may reallocate as it grows, which would leave string
        // views dangling.
        _lines.push_back(Line{start, _laid.size() - start, 0.0});
        start = _laid.size();
    };
    std::string_view rest(_text);
    while (true) {
        size_t nl = rest.find('\n');
        std::string_view raw = rest.substr(0, nl);
        if (!wrap || !font) {
            for (char c : raw)
                if (c != '\r') _laid.push_back(c);
            end_line();
        } else {
            // The `<=` lets the last word end at raw.size(); i then becomes size + 1 and the loop
            // stops. Runs of spaces produce empty words, which are skipped below.
            for (size_t i = 0; i <= raw.size();) {
                size_t sp = raw.find(' ', i);
                if (sp == std::string_view::npos) sp = raw.size();
                std::string_view word = raw.substr(i, sp - i);
                i = sp + 1;
                if (word.find_first_not_of('\r') == std::string_view::npos) continue;
                const size_t before = _laid.size();
                const bool first = before == start;
                if (!first) _laid.push_back(' ');
                for (char c : word)
                    if (c != '\r') _laid.push_back(c);
                // The word is added first and taken back if the line became too wide. If five
                // characters fit, "aa bb cc" gives "aa bb" and "cc". The first word of a line is
                // not tested, so a word that is too long keeps a line of its own and is not
                // broken.
                if (!first && w(std::string_view(_laid).substr(start)) > width) {
                    // The word starts the next line.
                    _laid.resize(before);
                    end_line();
                    for (char c : word)
                        if (c != '\r') _laid.push_back(c);
                }
            }
            // Runs for an empty paragraph too, so blank lines keep their height.
            end_line();
        }
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    if (shorten && font) {
        // Too wide a line is cut to fit (with "…" after it for the ellipsis).
        const std::string_view dots = _overrun == OVERRUN_ELLIPSIS ? "…" : "";
        // The cut lines go into spare buffers because `line` is a view into _laid, which must not
        // change meanwhile. Swapping afterwards keeps both allocations for reuse.
        _laid_spare.clear();
        _lines_spare.clear();
        for (const Line& l : _lines) {
            std::string_view line = _line(l);
            const size_t at = _laid_spare.size();
            if (w(line) <= width) {
                _laid_spare.append(line);
            } else {
                // Counts characters and not bytes, so a cut cannot split a UTF-8 sequence.
                // Characters are dropped from the end until text and dots fit together; at n = 0
                // the dots remain even if they are too wide themselves.
                size_t n = Utf8Text::length(line);
                auto probe = [&](size_t chars) {
                    _probe.assign(line.substr(0, Utf8Text::byte_offset(line, chars)));
                    _probe.append(dots);
                    return w(_probe);
                };
                while (n > 0 && probe(n) > width) --n;
                std::string_view kept = line.substr(0, Utf8Text::byte_offset(line, n));
                while (!kept.empty() && kept.back() == ' ' && !dots.empty()) kept.remove_suffix(1);
                _laid_spare.append(kept);
                _laid_spare.append(dots);
            }
            _lines_spare.push_back(Line{at, _laid_spare.size() - at, 0.0});
        }
        std::swap(_laid, _laid_spare);
        std::swap(_lines, _lines_spare);
    }
    _laid_max_width = 0.0;
    for (Line& l : _lines) {
        // Measured after shortening, because alignment needs the width of the text actually drawn.
        l.width = w(_line(l));
        _laid_max_width = std::max(_laid_max_width, l.width);
    }
}

std::vector<std::string> Label::get_visible_lines() const {
    _lay_out(get_size().x);
    std::vector<std::string> out;
    for (const Line& l : _lines) out.emplace_back(_line(l));
    return out;
}

Vec2 Label::_get_minimum_size() const {
    auto font = get_theme_font();
    if (!font) return Vec2(0.0);
    double lh = font->get_height(get_theme_font_size());
    _lay_out(get_size().x);
    // Asks for no width, so the parent can make the label narrower. The height follows from the
    // current width, which is why Gui::update_layout runs two rounds.
    if (_autowrap) return Vec2(0.0, lh * double(_lines.size()));
    // A label that may be cut also asks for no width; otherwise its minimum would keep it from
    // ever getting narrow enough to be shortened.
    double width = _overrun == OVERRUN_NONE ? _laid_max_width : 0.0;
    return Vec2(std::ceil(width), std::ceil(lh * double(_lines.size())));
}

void Label::_draw() {
    auto font = get_theme_font();
    if (!font || _text.empty()) return;
    int size = get_theme_font_size();
    Color color = get_theme_color("font_color");
    int outline = int(get_theme_constant("outline_size"));
    static const std::string outline_color_name = "font_outline_color";  // past the short-string size
    Color outline_color = get_theme_color(outline_color_name);
    _lay_out(get_size().x);
    double lh = font->get_height(size);
    double ascent = font->get_ascent(size);
    double total = lh * double(_lines.size());
    Vec2 s = get_size();
    double y = 0;
    if (_valign == VALIGN_CENTER)
        y = std::floor((s.y - total) * 0.5);
    else if (_valign == VALIGN_BOTTOM)
        y = s.y - total;
    for (const Line& line : _lines) {
        double x = 0;
        if (_halign == ALIGN_CENTER)
            x = std::floor((s.x - line.width) * 0.5);
        else if (_halign == ALIGN_RIGHT)
            x = s.x - line.width;
        // draw_string takes the baseline, so the ascent is added to the line's top. Text larger
        // than the rectangle gets a negative start when centred or aligned to the far edge.
        draw_string(font, Vec2(x, y + ascent), _line(line), size, color, outline, outline_color);
        y += lh;
    }
}

// The cached lines are not copied; the new label lays itself out on first use.
std::unique_ptr<Node> Label::_copy_self() const {
    auto c = std::make_unique<Label>(get_name(), _text);
    Control::_copy_into(*c);
    c->_halign = _halign;
    c->_valign = _valign;
    c->_autowrap = _autowrap;
    c->_overrun = _overrun;
    return c;
}
