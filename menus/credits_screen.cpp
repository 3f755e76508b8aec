/*
 * Builds a full-screen page of labels from the constant tables below and moves its scroll
 * container once per frame. _ready creates the node tree and fills _scroll and _back, which are
 * null until then. _process turns the up and down actions into one axis value for scroll_step,
 * which either follows the player or rolls on by itself. The two modes share _auto, which player
 * scrolling or a mouse press clears, and _scroll_rest, which carries a fraction of a pixel between
 * frames. The back button and the back input both end in _go_back.
 */
#include "menus/credits_screen.h"

#include "core/input/controls.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/input/input_map.h"
#include "engine/io/assets.h"
#include "engine/io/files.h"
#include "engine/render/font.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "menus/menu_theme.h"

#include <cmath>

namespace {
using Rows = std::vector<std::pair<std::string, std::string>>;
}

// Shown from top to bottom in this order, so a new section or row needs no change in _ready. The
// first string of a row becomes an unwrapped label and the second a smaller wrapped one, so long
// text belongs in the second.
const std::vector<CreditsScreen::Section> CreditsScreen::SECTIONS = {
    {"Quimo Vesk Racing Team",
     Rows{{"Spielidee und Regeln", "Fahrphysik, Rennregeln, Gegenstände und Sonderfähigkeiten"},
          {"Strecken und Welten", "16 Strecken in vier Welten, Arenen für die Schlacht"},
          {"Fahrzeuge", "16 Fahrzeuge, im Code gebaut, mit Lackierungen und Tuningteilen"},
          {"Menüs und Oberfläche", "Menüs, Anzeigen, Bestenliste, Siegerehrung"},
          {"Klang und Effekte", "Synthesizer für Motoren und Geräusche, Partikel und Feuerwerk"}}},
    {"Gewidmet", Rows{{"Allen, die gern im Kreis fahren", "und dabei lachen"}}},
    {"Umsetzung",
     Rows{{"Quimo Vesk Racing Team", "Programmierung in C++20"},
          {"Eigene Spiel-Engine", "Szenenbaum, Darstellung mit OpenGL 3.3, Physik, Klang, Netz"}}},
    {"3D-Modelle",
     Rows{{"Asset-Generator des Teams", "Bausätze für Strecke, Stadt, Natur und Burg, im Code erzeugt"},
          {"Fahrzeugbauer des Teams", "Karosserien, Räder, Lampen und Fahrer aus Grundformen"},
          {"Tiere und Figuren", "Kuh, Zuschauer und Streckenposten aus dem Asset-Generator"}}},
    {"Texturen",
     Rows{{"Asset-Generator des Teams", "Asphalt, Beton, Gras und Erde als prozedurale Bilder"},
          {"Lackierungen", "Muster und Beschriftungen, beim Start gemalt"},
          {"Symbole", "Gegenstände, Tastenbilder und Menüsymbole als Vektorgrafik"}}},
    {"Effekte", Rows{{"Partikelsystem der Engine", "Funken, Rauch, Konfetti, Wetter und Feuerwerk"}}},
    {"Geräusche",
     Rows{{"Motoren", "im Spiel synthetisiert, je Fahrzeug abgestimmt"},
          {"Schwebemotor", "synthetisiert"},
          {"Aufprall", "synthetisierte Metallschläge"},
          {"Explosionen", "synthetisiert"},
          {"Raketen und Bomben", "synthetisiert"},
          {"Countdown und Start", "synthetisierte Signaltöne"},
          {"Runde und Ziel", "synthetisierte Signaltöne"},
          {"Siegermelodie", "im Spiel komponiert und synthetisiert"},
          {"Gegenstände", "Aufnehmen, Schild, Turbo: synthetisiert"},
          {"Tiere", "Muhen der Kuh, synthetisiert"},
          {"Feuerwerk", "Pfeifen, Knall und Knistern, synthetisiert"},
          {"Menü", "Klicks und Fokus-Ticks, synthetisiert"}}},
    {"Schriften",
     Rows{{"Lato (Łukasz Dziedzic)", "Überschriften; SIL Open Font License 1.1; Debian-Paket fonts-lato"},
          {"Open Sans (Steve Matteson)", "Fließtext; Apache License 2.0; Debian-Paket fonts-open-sans"}}},
    {"Spiel-Engine",
     Rows{{"Eigene Engine des Teams", "mit SDL2, libepoxy, GLM, Bullet, ENet, FreeType, stb und tinygltf"}}},
};

// Each path starts with "assets/" so that licence_text passes it through Assets::resolve. These
// texts appear without a name above them, ahead of those from LICENCE_FILES.
const std::vector<std::string> CreditsScreen::FONT_LICENCES = {"assets/fonts/OFL-LilitaOne.txt",
                                                               "assets/fonts/OFL-Saira.txt"};

// Absolute paths, which licence_text uses unchanged. On a system that lacks one of these files,
// its name is left out along with its text.
const std::vector<std::pair<std::string, std::string>> CreditsScreen::LICENCE_FILES = {
    {"Lato", "/usr/share/doc/fonts-lato/copyright"},
    {"Open Sans", "/usr/share/doc/fonts-open-sans/copyright"},
    {"DejaVu", "/usr/share/doc/fonts-dejavu-core/copyright"},
};

namespace {
// The libraries the game links: name, rights holders, licence.
const char* COMPONENTS[][3] = {
    {"SDL2", "Sam Lantinga", "zlib"},
    {"libepoxy", "Intel Corporation; Eric Anholt", "MIT"},
    {"GLM", "G-Truc Creation", "MIT"},
    {"Bullet Physics", "Erwin Coumans", "zlib"},
    {"ENet", "Lee Salzman", "MIT"},
    {"FreeType", "David Turner; Robert Wilhelm; Werner Lemberg", "FreeType License"},
    {"stb", "Sean Barrett", "MIT oder Public Domain"},
    {"tinygltf", "Syoyo Fujita; Aurélien Chatelain", "MIT"},
};

// Appends a centred label to the box and returns it, so callers can go on to set a font, an
// outline or a modulate.
Label* text(VBoxContainer* box, const std::string& t, int size, const Color& color = Color(1, 1, 1, 1),
            bool wrap = false) {
    auto* l = box->create_child<Label>("Zeile");
    l->set_text(t);
    l->set_font_size(size);
    l->set_font_color(color);
    l->set_horizontal_alignment(Label::ALIGN_CENTER);
    if (wrap) l->set_autowrap(true);
    return l;
}
// The whole text of a licence file, empty when it is missing or unreadable (then it is left out).
std::string licence_text(const std::string& path) {
    std::string body;
    const std::string real = path.rfind("assets/", 0) == 0 ? Assets::resolve(path) : path;
    // The limit passed is 1 << 20 = 1048576. Any result but OK drops the text, so whatever a
    // failed read may have left in body is not shown.
    if (Files::read_all(real, body, 1 << 20) != Files::ReadResult::OK) return "";
    return body;
}
// An empty control of width 0 serves as a spacer. The box's own separation is added around it: in
// the list, with separation 6, gap(list, 8) puts 6 + 8 + 6 = 20 between its neighbours.
void gap(VBoxContainer* box, double h) { box->create_child<Control>("Abstand")->set_custom_minimum_size(Vec2(0, h)); }
}  // namespace

std::string CreditsScreen::version() {
#ifdef QUIMO_VERSION
    return QUIMO_VERSION;
#else
    return "";
#endif
}

CreditsScreen::CreditsScreen() : Control("CreditsScreen") { set_anchors_preset(PRESET_FULL_RECT); }

void CreditsScreen::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::unique_ptr<Node>(std::make_unique<CreditsScreen>()); });
}

void CreditsScreen::_ready() {
    if (auto theme = MenuTheme::get()) set_theme(theme);
    auto* bg = create_child<ColorRect>("Hintergrund");
    bg->set_color(Color(0.05f, 0.08f, 0.07f));
    bg->set_anchors_preset(PRESET_FULL_RECT);
    auto* column = create_child<VBoxContainer>("Spalte");
    column->set_anchors_preset(PRESET_FULL_RECT);
    column->add_theme_constant_override("separation", 12);
    gap(column, 18);
    Label* title = text(column, "CREDITS", 56, TITLE_COLOR);
    if (auto font = Font::load(TITLE_FONT)) title->set_font(font);
    title->set_outline(12, Color(0.45f, 0.08f, 0.05f));
    text(column, "Version " + version(), 20)->set_modulate(Color(1, 1, 1, 0.75f));
    _scroll = column->create_child<ScrollContainer>("Liste");
    _scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _back = column->create_child<Button>("Zurueck");
    _back->set_text("Zurück");
    _back->set_custom_minimum_size(Vec2(260, 52));
    _back->set_h_size_flags(SIZE_SHRINK_CENTER);
    _back->add_theme_font_size_override("font_size", 22);
    _back->pressed.connect(this, [this] { _go_back(); });
    gap(column, 16);

    auto* list = _scroll->create_child<VBoxContainer>("Inhalt");
    // Wrapped labels need a width to break their lines at, and this minimum supplies it.
    list->set_custom_minimum_size(Vec2(760, 0));
    list->set_h_size_flags(SIZE_SHRINK_CENTER);
    list->add_theme_constant_override("separation", 6);
    gap(list, 40);
    for (const Section& s : SECTIONS) {
        text(list, s.heading, 30, TITLE_COLOR);
        for (const auto& [name, role] : s.rows) {
            text(list, name, 24);
            text(list, role, 17, Color(1, 1, 1, 1), true)->set_modulate(Color(1, 1, 1, 0.75f));
            gap(list, 8);
        }
        gap(list, 26);
    }
    text(list, "Danke fürs Spielen!", 34, TITLE_COLOR);
    auto small = [list](const std::string& t, int size) {
        text(list, t, size, Color(1, 1, 1, 1), true)->set_modulate(Color(1, 1, 1, 0.7f));
    };
    gap(list, 120);
    text(list, "Lizenzen", 30, TITLE_COLOR);
    small("Das Spiel läuft auf der eigenen Engine des Teams; sie steht unter der Lizenz des Spiels.", 17);
    small("Quimo Vesk Racing Team. Alle Rechte vorbehalten.", 13);
    gap(list, 24);
    small("Die Engine verwendet diese Bibliotheken unter ihren Lizenzen:", 17);
    std::string components;
    for (const auto& c : COMPONENTS) {
        if (!components.empty()) components += "\r\n";
        components += std::string(c[0]) + " \u2013 " + c[1] + " \u2013 " + c[2];
    }
    small(components, 12);
    for (const std::string& path : FONT_LICENCES) {
        const std::string body = licence_text(path);
        // Tested before the gap is added, so a skipped file leaves no hole in the list.
        if (body.empty()) continue;
        gap(list, 16);
        small(body, 11);
    }
    for (const auto& [name, path] : LICENCE_FILES) {
        const std::string body = licence_text(path);
        if (body.empty()) continue;
        gap(list, 16);
        small(name, 15);
        small(body, 11);
    }
    // Room below the last text, so that it can be scrolled up clear of the lower edge.
    gap(list, 300);
    _back->grab_focus();
}

// Player input wins over the automatic roll. Once the axis has passed 0.2 in either direction,
// _auto stays off, as no method here sets it again, and the early return keeps the automatic step
// out of the same frame.
void CreditsScreen::scroll_step(double axis, double delta) {
    if (!_scroll) return;
    if (std::abs(axis) > 0.2) {
        _auto = false;
        // At full tilt and 60 frames per second this is 1 * 600 / 60 = 10 pixels. trunc cuts
        // toward zero, so up and down move by equal amounts: 2.5 gives 2 and -2.5 gives -2.
        const double pixels = std::trunc(axis * 600.0 * delta);
        _scroll->set_v_scroll(_scroll->get_v_scroll() + pixels);
        return;
    }
    if (!_auto) return;
    // At 60 frames per second each frame adds 28 / 60, about 0.47. The sum runs 0.47, 0.93, 1.4;
    // the third frame moves one pixel and keeps 0.4. Without the carried rest, floor would give 0
    // every time and the list would stand still.
    _scroll_rest += SCROLL_SPEED * delta;
    const double whole = std::floor(_scroll_rest);
    _scroll_rest -= whole;
    if (whole > 0) _scroll->set_v_scroll(_scroll->get_v_scroll() + whole);
}

void CreditsScreen::_process(double delta) {
    const Input& input = Input::singleton();
    // Equal strength on both actions cancels to 0, which counts as no player input.
    const double axis = input.action_strength(InputMap::UI_DOWN) - input.action_strength(InputMap::UI_UP);
    scroll_step(axis, delta);
}

// A press of any mouse button stops the roll. The event isn't marked as handled here, so the same
// click can still reach the back button.
void CreditsScreen::_input(const InputEvent& event) {
    if (event.type == InputEvent::Type::MOUSE_BUTTON && event.pressed) _auto = false;
}

void CreditsScreen::_unhandled_input(const InputEvent& event) {
    if (!Controls::is_back(event)) return;
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
    _go_back();
}

void CreditsScreen::_go_back() {
    if (SceneTree* tree = get_tree()) tree->change_scene_to(MENU_SCENE);
}
