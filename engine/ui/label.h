#pragma once
// Text in the theme's font, size and colour (or overrides), with an optional outline, horizontal
// and vertical alignment, line breaks at "\n", word wrapping to the width (autowrap), and for
// text too long for one line either clipping or an ellipsis ("…").
#include "engine/ui/control.h"

#include <string>
#include <string_view>
#include <vector>

class Label : public Control {
public:
    enum HAlign { ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT };
    enum VAlign { VALIGN_TOP, VALIGN_CENTER, VALIGN_BOTTOM };
    enum Overrun { OVERRUN_NONE, OVERRUN_CLIP, OVERRUN_ELLIPSIS };

    explicit Label(std::string name = "Label", std::string text = "");
    const char* get_theme_type() const override { return "Label"; }

    void set_text(std::string_view t);
    const std::string& get_text() const { return _text; }
    void set_horizontal_alignment(HAlign a) { _halign = a; queue_redraw(); }
    HAlign get_horizontal_alignment() const { return _halign; }
    void set_vertical_alignment(VAlign a) { _valign = a; queue_redraw(); }
    void set_autowrap(bool on) {
        _autowrap = on;
        _laid_valid = false;
        queue_redraw();
    }
    bool get_autowrap() const { return _autowrap; }
    // Text wider than the label is cut (clip) or shortened with "…" (ellipsis), and the label no
    // longer asks for the text's width.
    void set_text_overrun(Overrun o) {
        _overrun = o;
        _laid_valid = false;
        queue_redraw();
    }
    void set_clip_text(bool on) { set_text_overrun(on ? OVERRUN_CLIP : OVERRUN_NONE); }

    // Shorthands for the theme overrides.
    void set_font(std::shared_ptr<Font> f) { add_theme_font_override("font", std::move(f)); }
    void set_font_size(int s) { add_theme_font_size_override("font_size", s); }
    void set_font_color(const Color& c) { add_theme_color_override("font_color", c); }
    void set_outline(int size, const Color& c = Color(0, 0, 0, 1)) {
        add_theme_constant_override("outline_size", size);
        add_theme_color_override("font_outline_color", c);
    }

    // The lines as drawn at the current width (after wrapping and shortening).
    std::vector<std::string> get_visible_lines() const;
    double get_line_height() const;

protected:
    Vec2 _get_minimum_size() const override;
    void _draw() override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    struct Line {
        size_t offset, length;  // in _laid
        double width;
    };
    // The lines at a width, kept until the text, the wrapping, the font, its size or (when
    // wrapping or shortening) the width change: a label measured and drawn every frame
    // measures its text once. The buffers keep their storage across changes.
    void _lay_out(double width) const;
    std::string_view _line(const Line& l) const { return std::string_view(_laid).substr(l.offset, l.length); }
    std::string _text;
    mutable std::string _laid, _laid_spare, _probe;
    mutable std::vector<Line> _lines, _lines_spare;
    mutable double _laid_max_width = 0.0;
    mutable bool _laid_valid = false;
    mutable std::shared_ptr<Font> _laid_font;
    mutable int _laid_size = 0;
    mutable double _laid_width = 0.0;
    HAlign _halign = ALIGN_LEFT;
    VAlign _valign = VALIGN_TOP;
    bool _autowrap = false;
    Overrun _overrun = OVERRUN_NONE;
};
