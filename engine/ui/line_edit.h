#pragma once
// A one-line text field. The maximum length counts characters, not bytes, and text is only ever
// cut between whole UTF-8 characters ("Jörg" is four). Typed text arrives as text events;
// Backspace, Delete, arrows, Home and End edit and move the caret, Enter submits. Focus can
// select everything; a placeholder shows while it is empty.
#include "engine/ui/control.h"

class LineEdit : public Control {
public:
    enum Align { ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT };

    explicit LineEdit(std::string name = "LineEdit");
    const char* get_theme_type() const override { return "LineEdit"; }

    // Edits by the player (not set_text).
    Signal<const std::string&> text_changed;
    // Enter pressed.
    Signal<const std::string&> text_submitted;

    // Cut to the maximum length; broken UTF-8 and control characters are dropped.
    void set_text(const std::string& t);
    const std::string& get_text() const { return _text; }
    // 0: no limit. A shorter limit cuts the text at once.
    void set_max_length(int chars);
    int get_max_length() const { return _max_length; }
    void set_placeholder(const std::string& t) { _placeholder = t; queue_redraw(); }
    const std::string& get_placeholder() const { return _placeholder; }
    void set_alignment(Align a) { _align = a; queue_redraw(); }
    void set_select_all_on_focus(bool on) { _select_all_on_focus = on; }
    void set_editable(bool on) { _editable = on; queue_redraw(); }
    // The field is at least this many wide characters ("W") wide in its font; 0: no such bound.
    void set_minimum_chars(int chars);
    int get_minimum_chars() const { return _minimum_chars; }
    bool is_editable() const { return _editable; }

    // Caret and selection in characters.
    void set_caret_column(int column);
    int get_caret_column() const { return _caret; }
    void caret_to_end() { set_caret_column(int(length())); }
    void select_all();
    void deselect() { _sel_from = _sel_to = _caret; queue_redraw(); }
    bool has_selection() const { return _sel_from != _sel_to; }
    std::string get_selected_text() const;
    size_t length() const;

    // As typing would: replaces the selection, then inserts what still fits at the caret.
    void insert_text_at_caret(const std::string& t);
    void delete_char_before();
    void delete_char_after();

protected:
    Vec2 _get_minimum_size() const override;
    void _draw() override;
    void _gui_input(const InputEvent& e) override;
    void _focus_changed(bool on) override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    void _delete_selection();
    void _changed();
    double _text_x(int column) const;
    int _column_at(double x) const;
    std::string _text;
    std::string _placeholder;
    int _max_length = 0;
    int _minimum_chars = 0;
    int _caret = 0;
    int _sel_from = 0, _sel_to = 0;
    Align _align = ALIGN_LEFT;
    bool _select_all_on_focus = false;
    bool _editable = true;
    double _scroll_x = 0.0;
    bool _keep_selection = false;
};
