/*
 * Goes through the players in `devices` and stores one cleaned name for each in the records.
 * _ask() sets up the input for the player at _index; submit() stores the answer, moves _index on
 * and calls _ask() again, until the list is used up and `finished` goes out. Answers come from the
 * text field, from a NameKeyboard's done signal, or from _ask() itself when the player's pad is
 * gone. Once _over is set, _ask() and submit() do nothing and Esc no longer cancels.
 */
#include "menus/name_dialog.h"

#include "core/input/controls.h"
#include "core/game/highscores.h"
#include "core/text/utf8.h"
#include "engine/input/key_codes.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/v_box_container.h"
#include "menus/menu_theme.h"

#include <cstdio>

namespace {

// Byte length of a well-formed UTF-8 character at `i` and its code point; 0 when broken.
size_t decode(const std::string& s, size_t i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length; a stray continuation byte gives 0. Example:
    // "ü" is C3 BC. 0xC3 >> 5 is 6, so n is 2, the payload bits start as 3, and (3 << 6) | 0x3C
    // gives 0xFC.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A character cut off by the end of the string counts as broken, which also keeps the loop
    // below inside s.
    if (n == 0 || i + n > s.size()) return 0;
    cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d >> 6) != 2) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Smallest code point allowed for each length, indexed by n. It refuses overlong forms: C0 80
    // decodes to 0, which is below 0x80. Surrogates and values past 0x10FFFF are refused as well.
    static const char32_t min_of[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min_of[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool is_blank(char c) { return c == ' '; }

// A string of nothing but spaces comes back empty, which clean_name() turns into the default name.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && is_blank(s[a])) ++a;
    while (b > a && is_blank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

}  // namespace

std::string NameDialog::default_name(int number) { return "Spieler " + std::to_string(number); }

std::string NameDialog::clean_name(const std::string& text, int number) {
    std::string kept;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t n = decode(text, i, cp);
        if (n == 0) {
            ++i;  // a broken byte
            continue;
        }
        // Also the invisible marks that reorder or hide text (direction overrides, zero widths).
        bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) ||
                       (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
        // A tab is also in the control range but becomes a space, so "a\tb" gives "a b" and not
        // "ab".
        if (cp == '\t') kept += ' ';
        else if (!control) kept.append(text, i, n);
        i += n;
    }
    // Trimmed before the cut so that leading blanks do not use up the length, and again after it
    // because the cut can end on a blank: 15 letters, a space and more text leave just the 15
    // letters.
    std::string name = trim(Utf8::cut(trim(kept), NameKeyboard::MAX_LENGTH));
    return name.empty() ? default_name(number) : name;
}

NameDialog::NameDialog() : CanvasLayer("NameDialog", LAYER) { set_process_input(true); }

Highscores& NameDialog::_records() const { return records ? *records : Highscores::instance(); }

void NameDialog::_ready() {
    // Must come before _ask(), which fills the widgets made here.
    _build();
    if (devices.empty()) devices = {"keyboard"};
    _ask();
}

void NameDialog::_build() {
    auto* root = create_child<Control>("Wurzel");
    root->set_anchors_preset(Control::PRESET_FULL_RECT);
    if (auto theme = MenuTheme::get()) root->set_theme(theme);
    auto* shade = root->create_child<ColorRect>("Abdunkeln", Color(0, 0, 0, 0.6f));
    shade->set_anchors_preset(Control::PRESET_FULL_RECT);
    auto* centre = root->create_child<CenterContainer>("Mitte");
    centre->set_anchors_preset(Control::PRESET_FULL_RECT);
    centre->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);

    _panel = centre->create_child<PanelContainer>("Dialog");
    _panel->set_custom_minimum_size(Vec2(560, 0));
    _panel->add_theme_stylebox_override("panel", NameKeyboard::panel_style(22));
    auto* col = _panel->create_child<VBoxContainer>("Spalte");
    col->add_theme_constant_override("separation", 12);
    _heading = col->create_child<Label>("Titel", heading);
    if (auto title = MenuTheme::title_font()) _heading->set_font(title);
    _heading->set_font_size(30);
    _heading->set_font_color(YELLOW);
    _heading->set_horizontal_alignment(Label::ALIGN_CENTER);
    _prompt = col->create_child<Label>("Frage");
    _prompt->set_font_size(20);
    _prompt->set_horizontal_alignment(Label::ALIGN_CENTER);
    _edit = col->create_child<LineEdit>("Name");
    _edit->set_custom_minimum_size(Vec2(0, 52));
    _edit->add_theme_font_size_override("font_size", 26);
    _edit->set_alignment(LineEdit::ALIGN_CENTER);
    _edit->set_max_length(NameKeyboard::MAX_LENGTH);
    _edit->set_focus_mode(Control::FOCUS_ALL);
    _edit->text_submitted.connect([this](const std::string& t) { submit(t); });
}

void NameDialog::_ask() {
    if (_over) return;
    if (_index >= int(devices.size())) {
        // Set before the signal goes out, so a handler that calls submit() finds the dialog
        // closed.
        _over = true;
        queue_free();
        finished.emit();
        return;
    }
    const int n = _index + 1;
    const std::string& device = devices[size_t(_index)];
    // The records file is not ours to trust: the field drops what does not belong in a name.
    _edit->set_text(clean_name(_records().last_name(n), n));
    if (_gone.count(Controls::pad_id(device))) {
        // Nobody is left to type on that pad; waiting for it would stall everyone else.
        submit(_edit->get_text());
        // submit() has already gone on to the next player or ended the dialog, so nothing more may
        // happen here.
        return;
    }
    if (device.rfind("pad:", 0) == 0 || device == "touch") {
        _panel->hide();
        auto kb = std::make_unique<NameKeyboard>();
        // Everything is set before add_child(), because the keyboard reads its title and target
        // while it builds itself in _ready().
        kb->target = _edit;
        kb->device = device;
        char title[256];
        std::snprintf(title, sizeof title, "%s  \u00B7  Spieler %d, wie heißt du?", heading.c_str(), n);
        kb->title = title;
        kb->done.connect([this](const std::string& t) { submit(t); });
        _keyboard = NodeRef<NameKeyboard>(add_child(std::move(kb)));
        return;
    }
    _panel->show();
    char text[128];
    if (devices.size() > 1)
        std::snprintf(text, sizeof text, "Spieler %d, wie heißt du? Enter übernimmt den Namen", n);
    else
        std::snprintf(text, sizeof text, "Wie heißt du? Enter übernimmt den Namen");
    _prompt->set_text(text);
    // The suggested name is selected, so typing replaces it and Enter keeps it. select_all() is
    // called as well because the field may already have the focus from the previous keyboard
    // player.
    _edit->set_select_all_on_focus(true);
    _edit->grab_focus();
    _edit->select_all();
}

void NameDialog::submit(const std::string& text) {
    if (_over) return;
    const int n = _index + 1;
    _records().remember_name(n, clean_name(text, n));
    // Cleared before _ask(), which may store the next player's keyboard here.
    _keyboard = nullptr;
    ++_index;
    _ask();
}

void NameDialog::_input(const InputEvent& e) {
    // Comes before the _over and keyboard checks, so _gone stays up to date while an on-screen
    // keyboard is open. A pad that returns before its player's turn is asked normally.
    if (e.type == InputEvent::Type::PAD_CONNECTION) {
        if (e.device < 0)
            return;
        if (e.pressed)
            _gone.erase(e.device);
        else
            _gone.insert(e.device);
        return;
    }
    // While an on-screen keyboard is open, Esc does not cancel the dialog.
    if (_over || _keyboard.get()) return;
    if (e.type == InputEvent::Type::KEY && e.pressed && !e.echo && e.key == KEY_ESCAPE) {
        if (get_tree()) get_tree()->set_input_as_handled();
        _over = true;
        queue_free();
        cancelled.emit();
    }
}
