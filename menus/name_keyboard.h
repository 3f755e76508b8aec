#pragma once
// The on-screen keyboard for a player on a game pad or the touch screen: four rows of a German
// layout, case switch, blank, erase and "Fertig", worked with the pad (focus moves over links
// that wrap around; A types, B erases, X switches case, + finishes) or by touch. It edits its
// target field directly and works while the game is paused. Other pads cannot type on it, and
// when its own pad goes away it finishes with what was typed so far.
#include "engine/scene/node_ref.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"

#include <string>
#include <vector>

class NameKeyboard : public CanvasLayer {
public:
    static constexpr int LAYER = 70;
    static constexpr int MAX_LENGTH = 16;
    static const std::vector<std::string> ROWS;
    static inline const Color YELLOW{1.0f, 0.76f, 0.18f, 1.0f};
    static constexpr const char* CARET = "\u258F";
    static constexpr const char* SHIFT_TO_LOWER = "\u21E7 klein";
    static constexpr const char* SHIFT_TO_UPPER = "\u21E7 GROSS";
    static constexpr const char* HINT = "A = tippen   \u00B7   B = löschen   \u00B7   X = groß/klein   \u00B7   + = fertig";

    NameKeyboard();

    // The field it edits; the keyboard does nothing once the field is gone.
    NodeRef<LineEdit> target;
    std::string device;
    std::string title = "Dein Name für die Bestenliste";

    Signal<const std::string&> done;

    // Editing, as the keys do it.
    void insert(const std::string& text);
    void erase();
    void switch_case();
    void finish();

    bool is_upper() const { return _upper; }
    // Five rows: the four character rows and the bottom row.
    const std::vector<std::vector<Button*>>& rows() const { return _rows; }
    const std::vector<Button*>& letters() const { return _letters; }
    Button* key(const std::string& label) const;
    Button* shift_key() const { return _shift; }
    Button* done_key() const { return _done; }
    Label* display() const { return _display; }
    Label* title_label() const { return _title; }
    // Sets the wrap-around focus links from the keys' current positions.
    void link_focus();

    // The dark, yellow-edged panel of the name entry, with `margin` inside.
    static std::shared_ptr<StyleBoxFlat> panel_style(double margin);

    // Upper and lower case of one letter key label (ASCII letters and Ä Ö Ü; others unchanged).
    static std::string to_upper(const std::string& ch);
    static std::string to_lower(const std::string& ch);

protected:
    void _ready() override;
    void _process(double delta) override;
    void _input(const InputEvent& event) override;

private:
    void _build();
    void _handled();
    void _show_text();
    std::vector<std::vector<Button*>> _rows;
    std::vector<Button*> _letters;
    Button* _shift = nullptr;
    Button* _done = nullptr;
    Label* _display = nullptr;
    Label* _title = nullptr;
    bool _upper = true;
    bool _links_pending = true;
    bool _finished = false;
    double _clock = 0.0;
};
