/*
 * Shows an on-screen keyboard that edits the text field in `target` and hands the final text over
 * once through `done`. _ready() builds the keys; _process() later links their focus neighbours,
 * which needs finished positions. On-screen keys and pad buttons lead to the same methods:
 * insert(), erase(), switch_case() and finish(). The text itself lives in the target, and _display
 * shows a copy with a blinking caret.
 */
#include "menus/name_keyboard.h"

#include "core/input/controls.h"
#include "core/text/utf8.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/v_box_container.h"
#include "menus/menu_theme.h"

#include <cmath>
#include <limits>

// Letters stand here as capitals, matching the shift key's first label. Some characters take two
// bytes in UTF-8, so the rows must be split with split_chars() and not by index.
const std::vector<std::string> NameKeyboard::ROWS = {"1234567890", "QWERTZUIOPÜ", "ASDFGHJKLÖÄ", "YXCVBNMß-."};

namespace {

// Takes one whole character off the front per round: "QÜ" gives two entries, the second two bytes
// long. The loop ends only because each cut removes at least one byte.
std::vector<std::string> split_chars(const std::string& text) {
    std::vector<std::string> out;
    std::string rest = text;
    while (!rest.empty()) {
        std::string one = Utf8::cut(rest, 1);
        out.push_back(one);
        rest = rest.substr(one.size());
    }
    return out;
}

const std::pair<const char*, const char*> UMLAUTS[] = {{"Ä", "ä"}, {"Ö", "ö"}, {"Ü", "ü"}};

// A letter is whatever changes with its case. Digits, "-", "." and "ß" (which has no entry in
// UMLAUTS) do not, so their keys keep their label when the case is switched.
bool is_letter(const std::string& ch) { return NameKeyboard::to_upper(ch) != NameKeyboard::to_lower(ch); }

Button* make_key(Node* row, const std::string& name, const std::string& label, double width) {
    auto* b = row->create_child<Button>(name, label);
    b->set_custom_minimum_size(Vec2(width, 50));
    b->add_theme_font_size_override("font_size", 22);
    b->set_focus_mode(Control::FOCUS_ALL);
    return b;
}

}  // namespace

// Expects a single character. Anything but a to z and the three umlauts, longer strings included,
// comes back unchanged.
std::string NameKeyboard::to_upper(const std::string& ch) {
    if (ch.size() == 1 && ch[0] >= 'a' && ch[0] <= 'z') return std::string(1, char(ch[0] - 'a' + 'A'));
    for (auto [up, low] : UMLAUTS)
        if (ch == low) return up;
    return ch;
}

std::string NameKeyboard::to_lower(const std::string& ch) {
    if (ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z') return std::string(1, char(ch[0] - 'A' + 'a'));
    for (auto [up, low] : UMLAUTS)
        if (ch == up) return low;
    return ch;
}

std::shared_ptr<StyleBoxFlat> NameKeyboard::panel_style(double margin) {
    auto style = StyleBoxFlat::create(Color(0.08f, 0.1f, 0.1f, 0.96f), 14, margin);
    style->set_border_width_all(2);
    style->border_color = YELLOW;
    style->set_content_margin_all(margin);
    return style;
}

NameKeyboard::NameKeyboard() : CanvasLayer("NameKeyboard", LAYER) {
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_process(true);
    set_process_input(true);
}

void NameKeyboard::_ready() {
    // Creates _done and _display, so it has to run before the two calls below. With the focus on
    // _done, one press accepts the name already in the field.
    _build();
    _done->grab_focus();
    _show_text();
}

void NameKeyboard::_build() {
    auto* root = create_child<Control>("Wurzel");
    root->set_anchors_preset(Control::PRESET_FULL_RECT);
    root->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    if (auto theme = MenuTheme::get()) root->set_theme(theme);

    auto* panel = root->create_child<PanelContainer>("Tastatur");
    // The anchors meet in one point at the bottom centre, 12 pixels above the edge. The grow
    // directions then let the panel widen to both sides and upwards as its content needs.
    panel->set_anchor(Control::SIDE_LEFT, 0.5);
    panel->set_anchor(Control::SIDE_RIGHT, 0.5);
    panel->set_anchor(Control::SIDE_TOP, 1.0);
    panel->set_anchor(Control::SIDE_BOTTOM, 1.0);
    panel->set_offset(Control::SIDE_TOP, -12);
    panel->set_offset(Control::SIDE_BOTTOM, -12);
    panel->set_grow_direction(Control::GROW_DIRECTION_BOTH, Control::GROW_DIRECTION_BEGIN);
    panel->add_theme_stylebox_override("panel", panel_style(14));

    auto* col = panel->create_child<VBoxContainer>("Spalte");
    col->add_theme_constant_override("separation", 6);
    _title = col->create_child<Label>("Titel", title);
    _title->set_font_size(18);
    _title->set_font_color(YELLOW);
    _title->set_horizontal_alignment(Label::ALIGN_CENTER);

    auto* field = col->create_child<PanelContainer>("Feld");
    auto field_style = StyleBoxFlat::create(Color(0, 0, 0, 0.5f), 8, 6);
    field->add_theme_stylebox_override("panel", field_style);
    _display = field->create_child<Label>("Anzeige");
    _display->set_font_size(34);
    _display->set_horizontal_alignment(Label::ALIGN_CENTER);

    int r = 0;
    for (const std::string& chars : ROWS) {
        auto* row = col->create_child<HBoxContainer>("Reihe" + std::to_string(++r));
        row->set_alignment(BoxContainer::ALIGNMENT_CENTER);
        row->add_theme_constant_override("separation", 6);
        std::vector<Button*> keys;
        int k = 0;
        for (const std::string& ch : split_chars(chars)) {
            Button* b = make_key(row, "Taste" + std::to_string(++k), ch, 58);
            if (is_letter(ch)) _letters.push_back(b);
            // Reads the label when the key is pressed instead of capturing `ch`, so after a case
            // switch the key types what it shows.
            b->pressed.connect([this, b] { insert(b->get_text()); });
            keys.push_back(b);
        }
        // Rows are kept from top to bottom and keys from left to right; link_focus() depends on
        // both orders.
        _rows.push_back(keys);
    }
    auto* bottom = col->create_child<HBoxContainer>("Reihe5");
    bottom->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    bottom->add_theme_constant_override("separation", 6);
    _shift = make_key(bottom, "Umschalt", SHIFT_TO_LOWER, 130);
    _shift->pressed.connect([this] { switch_case(); });
    Button* space = make_key(bottom, "Leerzeichen", "Leerzeichen", 240);
    space->pressed.connect([this] { insert(" "); });
    Button* back = make_key(bottom, "Loeschen", "\u232B", 100);
    back->pressed.connect([this] { erase(); });
    _done = make_key(bottom, "Fertig", "Fertig", 160);
    for (const char* c : {"font_color", "font_hover_color", "font_focus_color", "font_pressed_color"})
        _done->add_theme_color_override(c, YELLOW);
    _done->pressed.connect([this] { finish(); });
    // The function keys join as the last row, so the focus can reach them like the character rows.
    _rows.push_back({_shift, space, back, _done});

    auto* hint = col->create_child<Label>("Hinweis", HINT);
    hint->set_font_size(15);
    hint->set_horizontal_alignment(Label::ALIGN_CENTER);
    hint->set_modulate(Color(1, 1, 1, 0.7f));
}

// Compares the labels as they are now: after a switch to small letters "q" finds its key and "Q"
// gives null.
Button* NameKeyboard::key(const std::string& label) const {
    for (const auto& row : _rows)
        for (Button* b : row)
            if (b->get_text() == label) return b;
    return nullptr;
}

void NameKeyboard::link_focus() {
    const size_t n = _rows.size();
    for (size_t r = 0; r < n; ++r) {
        const auto& row = _rows[r];
        for (size_t i = 0; i < row.size(); ++i) {
            Button* b = row[i];
            // Adding row.size() first keeps the unsigned index from going below zero: key 0 of 10
            // gets (0 + 10 - 1) % 10 = 9, so the row wraps round.
            b->set_focus_neighbor(Control::SIDE_LEFT, row[(i + row.size() - 1) % row.size()]->get_path());
            b->set_focus_neighbor(Control::SIDE_RIGHT, row[(i + 1) % row.size()]->get_path());
            double cx = b->get_global_rect().center().x;
            // Rows wrap as well: with 5 rows, row 0 has row 4 above it and row 1 below. In each of
            // them the key whose centre is closest to cx becomes the neighbour.
            for (auto [side, other] : {std::pair{Control::SIDE_TOP, (r + n - 1) % n}, {Control::SIDE_BOTTOM, (r + 1) % n}}) {
                Button* best = nullptr;
                double best_d = std::numeric_limits<double>::max();
                // Keys run left to right, so a strict "closer" keeps the left one on a tie.
                for (Button* o : _rows[other]) {
                    double d = std::abs(o->get_global_rect().center().x - cx);
                    // The small margin makes distances that differ only by rounding count as a
                    // tie. Ties are common here: with keys 58 wide and 6 apart, a centred row of
                    // 10 sits half a step, 32, off a row of 11.
                    if (d < best_d - 1e-9) {
                        best_d = d;
                        best = o;
                    }
                }
                if (best) b->set_focus_neighbor(side, best->get_path());
            }
        }
    }
    _links_pending = false;
}

void NameKeyboard::insert(const std::string& text) {
    if (!target) return;
    std::string t = target->get_text();
    if (Utf8::length(t) >= size_t(MAX_LENGTH)) return;
    // The check above refuses input when the name is full; this cut covers added text that would
    // run past the limit.
    target->set_text(Utf8::cut(t + text, MAX_LENGTH));
    target->caret_to_end();
    _show_text();
}

void NameKeyboard::erase() {
    if (!target) return;
    std::string t = target->get_text();
    // Counts characters, not bytes: "Jü" has length 2 and is cut to "J", which removes both bytes
    // of the "ü".
    size_t n = Utf8::length(t);
    if (n == 0) return;
    target->set_text(Utf8::cut(t, n - 1));
    target->caret_to_end();
    _show_text();
}

void NameKeyboard::switch_case() {
    _upper = !_upper;
    // Converts the labels in place, and insert() gets its text from them. The shift key shows the
    // case that the next press leads to.
    for (Button* b : _letters) b->set_text(_upper ? to_upper(b->get_text()) : to_lower(b->get_text()));
    if (_shift) _shift->set_text(_upper ? SHIFT_TO_LOWER : SHIFT_TO_UPPER);
}

void NameKeyboard::finish() {
    if (_finished) return;
    // Set first, so that `done` goes out once even if its handler or a further event calls
    // finish() again.
    _finished = true;
    // Copied before the signal, because NameDialog reuses the same field for the next player while
    // handling `done`.
    std::string text = target ? target->get_text() : std::string();
    queue_free();
    done.emit(text);
}

void NameKeyboard::_show_text() {
    if (!_display) return;
    // The caret is on for half a second and off for the next: at 0.3 s floor(0.6) is 0, even, so
    // on; at 0.7 s floor(1.4) is 1, so off.
    bool caret_on = int(std::floor(_clock * 2.0)) % 2 == 0;
    _display->set_text((target ? target->get_text() : std::string()) + (caret_on ? CARET : " "));
}

void NameKeyboard::_process(double delta) {
    // link_focus() clears the flag, so this runs once. The layout is updated first because the
    // links are chosen by the keys' positions.
    if (_links_pending && get_tree()) {
        // One frame in, the keys have their final places.
        Gui::of(*get_tree()).update_layout();
        link_focus();
    }
    _clock += delta;
    _show_text();
}

void NameKeyboard::_handled() {
    if (get_tree()) get_tree()->set_input_as_handled();
}

void NameKeyboard::_input(const InputEvent& e) {
    if (_finished) return;
    const int own = Controls::pad_id(device);
    if (e.type == InputEvent::Type::PAD_CONNECTION) {
        // The player's pad went away: hand the dialog on with the name typed so far.
        if (own >= 0 && e.device == own && !e.pressed) finish();
        // Not marked as handled: NameDialog notes lost pads from the same kind of event.
        return;
    }
    const bool pad_event = e.type == InputEvent::Type::PAD_BUTTON || e.type == InputEvent::Type::PAD_AXIS;
    // Swallows other players' pads, so they cannot work this keyboard. Without a pad of its own
    // (own below 0), events from all pads go on.
    if (pad_event && own >= 0 && e.device != own) {
        _handled();
        return;
    }
    // Stick movement and buttons not named below stay unhandled, which leaves them for moving the
    // focus and pressing the focused key.
    if (e.type != InputEvent::Type::PAD_BUTTON || !e.pressed) return;
    if (e.button == PAD_BUTTON_START) {
        _handled();
        finish();
    } else if (e.button == PAD_BUTTON_Y) {
        _handled();
        switch_case();
    } else if (e.button == Controls::PAD_BACK) {
        _handled();
        erase();
    }
}
