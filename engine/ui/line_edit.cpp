/*
 * Holds one line of text with a caret and a selection, all counted in characters, and turns input
 * events into edits of it. _gui_input passes typed text and keys to the same public methods that
 * code can call; player edits end in _changed, which redraws and emits the new text. An empty
 * selection has both ends at the caret, so methods that move the caret move the ends with it.
 * _text_x is the shared measure for drawing and for clicks, and _draw stores the scroll offset
 * that _column_at reads for the next click.
 */
#include "engine/ui/line_edit.h"

#include "engine/input/key_codes.h"
#include "engine/ui/utf8_text.h"

#include <algorithm>
#include <cmath>

LineEdit::LineEdit(std::string name) : Control(std::move(name)) { set_focus_mode(FOCUS_ALL); }

size_t LineEdit::length() const { return Utf8Text::length(_text); }

void LineEdit::set_text(const std::string& t) {
    // Cleaned before it is cut, so dropped characters do not use up the limit.
    _text = Utf8Text::sanitize(t);
    if (_max_length > 0) _text = Utf8Text::left(_text, size_t(_max_length));
    int n = int(length());
    // The caret keeps its column unless the new text is shorter: a caret at 7 with a text of four
    // characters goes to 4.
    _caret = std::min(_caret, n);
    _sel_from = _sel_to = _caret;
    queue_redraw();
}

void LineEdit::set_max_length(int chars) {
    _max_length = std::max(0, chars);
    // Setting the field's own text again runs it through the cut in set_text, which also brings
    // the caret and selection back into range.
    if (_max_length > 0 && length() > size_t(_max_length)) set_text(_text);
}

void LineEdit::set_caret_column(int column) {
    // Out-of-range columns are welcome: the arrow keys pass -1 at the start and length + 1 at the
    // end and rely on this clamp.
    _caret = std::clamp(column, 0, int(length()));
    _sel_from = _sel_to = _caret;
    queue_redraw();
}

void LineEdit::select_all() {
    _sel_from = 0;
    _sel_to = int(length());
    _caret = _sel_to;
    queue_redraw();
}

std::string LineEdit::get_selected_text() const {
    int a = std::min(_sel_from, _sel_to), b = std::max(_sel_from, _sel_to);
    return Utf8Text::mid(_text, size_t(a), size_t(b - a));
}

// Emits nothing itself, so that a replacement is reported once, by the caller. Selecting 1 to 3 in
// "Jörg" leaves "Jg" with the caret at 1.
void LineEdit::_delete_selection() {
    if (!has_selection()) return;
    int a = std::min(_sel_from, _sel_to), b = std::max(_sel_from, _sel_to);
    _text = Utf8Text::left(_text, size_t(a)) + Utf8Text::mid(_text, size_t(b));
    _caret = a;
    _sel_from = _sel_to = a;
}

void LineEdit::_changed() {
    queue_redraw();
    text_changed.emit(_text);
}

void LineEdit::insert_text_at_caret(const std::string& t) {
    std::string add = Utf8Text::sanitize(t);
    // Remembered now because _delete_selection clears it. An empty insert over a selection still
    // counts as an edit; without a selection it ends silently.
    bool had_selection = has_selection();
    if (add.empty() && !had_selection) return;
    _delete_selection();
    if (_max_length > 0) {
        // Measured after the selection is gone, so replaced characters free their places: limit 5,
        // five characters, two selected gives room for 2. The comparison comes first because the
        // unsigned subtraction would wrap below zero.
        size_t room = size_t(_max_length) > length() ? size_t(_max_length) - length() : 0;
        add = Utf8Text::left(add, room);
    }
    if (add.empty() && !had_selection) return;
    _text = Utf8Text::left(_text, size_t(_caret)) + add + Utf8Text::mid(_text, size_t(_caret));
    // Advances by characters, not bytes: "ö" moves the caret by 1 though it takes two bytes.
    _caret += int(Utf8Text::length(add));
    _sel_from = _sel_to = _caret;
    _changed();
}

void LineEdit::delete_char_before() {
    if (has_selection()) {
        _delete_selection();
        _changed();
        return;
    }
    if (_caret <= 0) return;
    // With the caret at 2 in "Jörg", one character before it and those from 2 on remain: "Jrg",
    // caret at 1.
    _text = Utf8Text::left(_text, size_t(_caret - 1)) + Utf8Text::mid(_text, size_t(_caret));
    --_caret;
    _sel_from = _sel_to = _caret;
    _changed();
}

void LineEdit::delete_char_after() {
    if (has_selection()) {
        _delete_selection();
        _changed();
        return;
    }
    if (_caret >= int(length())) return;
    // The caret keeps its column, since the text behind it moves up to it.
    _text = Utf8Text::left(_text, size_t(_caret)) + Utf8Text::mid(_text, size_t(_caret + 1));
    _changed();
}

void LineEdit::_focus_changed(bool on) {
    if (on && _select_all_on_focus) select_all();
    // Protects the fresh select-all from the click that brought the focus; _gui_input drops the
    // flag at that press. Losing focus clears it together with the selection.
    _keep_selection = on && _select_all_on_focus;
    if (!on) deselect();
    queue_redraw();
}

void LineEdit::_gui_input(const InputEvent& e) {
    if (e.type == InputEvent::Type::MOUSE_BUTTON && e.button == MOUSE_BUTTON_LEFT) {
        // The click that gave focus keeps the select-all; later clicks place the caret.
        if (e.pressed && !_keep_selection) set_caret_column(_column_at(e.position.x));
        if (e.pressed) _keep_selection = false;
        accept_event();
        return;
    }
    if (!has_focus()) return;
    // When focus came without a click, the next key or text event ends the protection, so a later
    // click places the caret. Mouse motion alone leaves it on.
    if (e.type != InputEvent::Type::MOUSE_MOTION) _keep_selection = false;
    if (e.type == InputEvent::Type::TEXT) {
        // A field that is not editable still accepts the event, it just inserts nothing.
        if (_editable) insert_text_at_caret(e.text);
        accept_event();
        return;
    }
    if (e.type != InputEvent::Type::KEY) return;
    const int k = e.key;
    if (!e.pressed) {
        // Releases of the keys it uses stay here too.
        if (k < 256 || k == KEY_BACKSPACE || k == KEY_DELETE || k == KEY_HOME || k == KEY_END || k == KEY_LEFT ||
            k == KEY_RIGHT || k == KEY_ENTER || k == KEY_KP_ENTER)
            accept_event();
        return;
    }
    switch (k) {
        case KEY_BACKSPACE:
            if (_editable) delete_char_before();
            break;
        case KEY_DELETE:
            if (_editable) delete_char_after();
            break;
        case KEY_LEFT:
            // With a selection the arrow only collapses it to its near edge: 1 to 3 becomes 1 on
            // Left and 3 on Right.
            if (has_selection())
                set_caret_column(std::min(_sel_from, _sel_to));
            else
                set_caret_column(_caret - 1);
            break;
        case KEY_RIGHT:
            if (has_selection())
                set_caret_column(std::max(_sel_from, _sel_to));
            else
                set_caret_column(_caret + 1);
            break;
        case KEY_HOME: set_caret_column(0); break;
        case KEY_END: caret_to_end(); break;
        case KEY_ENTER:
        case KEY_KP_ENTER: text_submitted.emit(_text); break;
        default:
            if (e.ctrl && k == 'A') {
                select_all();
                break;
            }
            // Character keys type text (their text event follows); they are no menu moves here.
            if (k < 256) break;
            // Leaves without accept_event, so keys the field has no use for stay unaccepted.
            return;
    }
    accept_event();
}

void LineEdit::set_minimum_chars(int chars) {
    _minimum_chars = std::max(chars, 0);
    queue_redraw();
}

Vec2 LineEdit::_get_minimum_size() const {
    auto font = get_theme_font();
    int size = get_theme_font_size();
    // 40 pixels is the least content width, and the style box's own minimum comes on top. Without
    // a font the height is the style box's alone.
    Vec2 m(40.0, font ? font->get_height(size) : 0.0);
    if (font && _minimum_chars > 0)
        m.x = std::max(m.x, font->get_string_size(std::string(size_t(_minimum_chars), 'W'), size).x);
    if (auto s = get_theme_stylebox("normal")) m += s->get_minimum_size();
    return glm::ceil(m);
}

// Width of the text before a column, measured as one string from the start. Column 0 and a missing
// font both give 0.
double LineEdit::_text_x(int column) const {
    auto font = get_theme_font();
    if (!font) return 0.0;
    return font->get_string_size(Utf8Text::left(_text, size_t(std::max(column, 0))), get_theme_font_size()).x;
}

int LineEdit::_column_at(double x) const {
    auto s = get_theme_stylebox("normal");
    Rect2 content = s ? s->content_rect(Rect2(Vec2(0.0), get_size())) : Rect2(Vec2(0.0), get_size());
    // Takes off the content box's left edge and adds back what the last _draw scrolled away.
    double local = x - content.position.x + _scroll_x;
    int n = int(length());
    double total = _text_x(n);
    if (_align == ALIGN_CENTER) local -= std::floor((content.size.x - total) * 0.5);
    if (_align == ALIGN_RIGHT) local -= content.size.x - total;
    for (int i = 0; i < n; ++i) {
        // The caret goes to the nearer side of a character. With two characters 10 pixels wide the
        // midpoints are 5 and 15: a click at 4 gives column 0, at 6 column 1, at 16 column 2.
        double mid = (_text_x(i) + _text_x(i + 1)) * 0.5;
        if (local < mid) return i;
    }
    return n;
}

void LineEdit::_draw() {
    Rect2 r(Vec2(0.0), get_size());
    auto style = get_theme_stylebox("normal");
    if (style) draw_style_box(*style, r);
    Rect2 content = style ? style->content_rect(r) : r;
    auto font = get_theme_font();
    int size = get_theme_font_size();
    if (!font) return;
    double ascent = font->get_ascent(size), lh = font->get_height(size);
    // Centres the line's height in the content box, then goes down by the ascent: centre 20,
    // height 16, ascent 12 gives 24. Floored to a whole pixel.
    double baseline = std::floor(content.center().y - lh * 0.5 + ascent);
    bool empty = _text.empty();
    const std::string& shown = empty ? _placeholder : _text;
    double total = font->get_string_size(shown, size).x;
    double x0 = content.position.x;
    if (_align == ALIGN_CENTER)
        x0 += std::floor((content.size.x - total) * 0.5);
    else if (_align == ALIGN_RIGHT)
        x0 += content.size.x - total;
    // Keep the caret in view when the text is wider than the field.
    _scroll_x = 0.0;
    if (!empty && total > content.size.x) {
        x0 = content.position.x;
        double cx = _text_x(_caret);
        // Worked out afresh from the caret at each draw. Content 100 wide, text 120, caret at the
        // end: the scroll is 22 and the caret sits at 98, its 2 pixels just inside. A caret within
        // the first 98 pixels gives 0.
        _scroll_x = std::clamp(cx - content.size.x + 2.0, 0.0, total - content.size.x + 2.0);
    }
    double x = x0 - _scroll_x;
    if (has_focus() && has_selection() && !empty) {
        int a = std::min(_sel_from, _sel_to), b = std::max(_sel_from, _sel_to);
        // Cut to the content box on both sides; a selection wholly outside gives xb <= xa and
        // draws nothing.
        double xa = std::max(x + _text_x(a), content.position.x), xb = std::min(x + _text_x(b), content.end().x);
        if (xb > xa) draw_rect(Rect2(xa, baseline - ascent, xb - xa, lh), get_theme_color("selection_color"));
    }
    if (empty) {
        if (!_placeholder.empty()) draw_string(font, Vec2(x, baseline), _placeholder, size, get_theme_color("font_placeholder_color"));
    } else {
        // Only the characters inside the field.
        int n = int(length());
        // Skips characters that end left of the content box, then stops before the first one that
        // would cross its right edge, with half a pixel of tolerance. Twelve characters of 10
        // pixels scrolled by 22 in a box of 100 draw from 2 up to 12.
        int first = 0;
        while (first < n && x + _text_x(first + 1) < content.position.x) ++first;
        int last = first;
        while (last < n && x + _text_x(last + 1) <= content.end().x + 0.5) ++last;
        std::string part = Utf8Text::mid(_text, size_t(first), size_t(last - first));
        draw_string(font, Vec2(x + _text_x(first), baseline), part, size, get_theme_color("font_color"),
                    int(get_theme_constant("outline_size")), get_theme_color("font_outline_color"));
    }
    // Comes last so that the caret lies over the text. A focused field that is not editable shows
    // neither caret nor focus box.
    if (has_focus() && _editable) {
        double cx = empty ? x0 : x + _text_x(_caret);
        cx = std::clamp(cx, content.position.x, content.end().x - 2.0);
        draw_rect(Rect2(std::floor(cx), baseline - ascent, 2.0, lh), get_theme_color("caret_color"));
        if (auto f = get_theme_stylebox("focus")) draw_style_box(*f, r);
    }
}

// Copies text and settings; caret, selection and scroll offset keep a new field's starting values.
std::unique_ptr<Node> LineEdit::_copy_self() const {
    auto c = std::make_unique<LineEdit>(get_name());
    Control::_copy_into(*c);
    c->_text = _text;
    c->_placeholder = _placeholder;
    c->_max_length = _max_length;
    c->_minimum_chars = _minimum_chars;
    c->_align = _align;
    c->_select_all_on_focus = _select_all_on_focus;
    c->_editable = _editable;
    return c;
}
