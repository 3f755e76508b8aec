/*
 * Shows the race and lap times of one board at a time, a board being a track index paired with a
 * driving direction. The constructor builds the fixed layout; _ready relies on it, lists the
 * boards, picks the starting one and connects the buttons. Paging by button or pad shoulder goes
 * through flip, which moves _current and calls show_board, and that refills both grids from
 * Highscores through _fill.
 */
#include "menus/leaderboard_screen.h"

#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "engine/input/input_event.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"
#include "hud/fit_to_screen.h"
#include "menus/menu_theme.h"

#include <algorithm>
#include <tuple>

namespace {
Label* cell(GridContainer* grid, const std::string& text, const Color& color) {
    auto* l = grid->create_child<Label>("Zelle");
    l->set_text(text);
    l->set_font_size(20);
    l->set_font_color(color);
    return l;
}
}  // namespace

LeaderboardScreen::LeaderboardScreen() : Control("LeaderboardScreen") {
    set_anchors_preset(PRESET_FULL_RECT);
    if (auto theme = MenuTheme::get()) set_theme(theme);
    auto* bg = create_child<ColorRect>("Hintergrund");
    bg->set_color(Color(0.05f, 0.08f, 0.07f));
    bg->set_anchors_preset(PRESET_FULL_RECT);
    auto* center = create_child<CenterContainer>("Center");
    center->set_anchors_preset(PRESET_FULL_RECT);
    auto* box = center->create_child<VBoxContainer>("Box");
    box->add_theme_constant_override("separation", 14);
    title = box->create_child<Label>("Title");
    title->set_horizontal_alignment(Label::ALIGN_CENTER);
    title->set_font_size(40);
    if (auto font = MenuTheme::title_font()) title->set_font(font);
    title->set_font_color(HIGHLIGHT);
    auto* lists = box->create_child<HBoxContainer>("Listen");
    lists->add_theme_constant_override("separation", 48);
    // One pass per list. The kinds "race" and "lap" are the keys under which show_board finds the
    // grids again, so the strings must match there. The 4 given to the grid is its number of
    // columns: rank, name, time and date.
    for (const auto& [kind, heading, name] : {std::tuple{"race", "Rennzeiten", "RaceList"}, std::tuple{"lap", "Rundenzeiten", "LapList"}}) {
        auto* col = lists->create_child<VBoxContainer>(std::string(name) + "Spalte");
        auto* h = col->create_child<Label>("Ueberschrift");
        h->set_text(heading);
        h->set_font_size(26);
        h->set_font_color(HIGHLIGHT);
        auto* grid = col->create_child<GridContainer>(name, 4);
        grid->add_theme_constant_override("h_separation", 18);
        grid->set_custom_minimum_size(Vec2(440, 0));
        columns[kind] = grid;
    }
    auto* buttons = box->create_child<HBoxContainer>("Buttons");
    buttons->set_alignment(HBoxContainer::ALIGNMENT_CENTER);
    buttons->add_theme_constant_override("separation", 12);
    auto button = [buttons](const char* name, const char* text) {
        auto* b = buttons->create_child<Button>(name);
        b->set_text(text);
        b->set_custom_minimum_size(Vec2(190, 52));
        b->add_theme_font_size_override("font_size", 20);
        return b;
    };
    prev = button("Prev", "\u25c0  Vorherige");
    again = button("Again", "Nochmal fahren");
    menu = button("Menu", "Hauptmenü");
    next = button("Next", "Nächste  \u25b6");
}

void LeaderboardScreen::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::unique_ptr<Node>(std::make_unique<LeaderboardScreen>()); });
}

void LeaderboardScreen::_ready() {
    if (auto* box = get_node_as<Control>("Center/Box")) FitToScreen::watch(box);
    const Highscores& hs = Highscores::instance();
    _boards.clear();
    // Each track gives two neighbouring entries, forwards then backwards: (0, false), (0, true),
    // (1, false) and so on.
    for (int i = 0; i < int(Game::TRACKS.size()); ++i)
        for (bool backwards : {false, true}) _boards.emplace_back(i, backwards);
    // The first board is the fallback when no id equals hs.board_track.
    _current = 0;
    for (size_t k = 0; k < _boards.size(); ++k)
        if (Game::board_id(_boards[k].first, _boards[k].second) == hs.board_track) {
            _current = int(k);
            break;
        }
    // Driving again is offered only when from_race is set. The same flag decides the focus at the
    // end of this method, so a hidden button doesn't receive it.
    again->set_visible(hs.from_race);
    again->pressed.connect(this, [this] { _go(RACE_SCENE); });
    menu->pressed.connect(this, [this] { _go(MENU_SCENE); });
    prev->pressed.connect(this, [this] { flip(-1); });
    next->pressed.connect(this, [this] { flip(1); });
    show_board();
    (hs.from_race ? again : menu)->grab_focus();
}

void LeaderboardScreen::flip(int step) {
    // Also keeps n from being 0, which the % below couldn't take.
    if (_boards.empty()) return;
    const int n = int(_boards.size());
    // In C++ the remainder keeps the sign of the left side, hence the added n. With n = 32, going
    // back from 0 gives -1 % 32 = -1, then 31 % 32 = 31; going on from 31 gives 0.
    _current = ((_current + step) % n + n) % n;
    show_board();
}

void LeaderboardScreen::show_board() {
    if (_boards.empty()) return;
    const auto [track, backwards] = _boards[size_t(_current)];
    title->set_text("BESTENLISTE  \u00b7  " + Game::board_name(track, backwards));
    const std::string board = Game::board_id(track, backwards);
    _fill(columns["race"], board, "race");
    _fill(columns["lap"], board, "lap");
}

// The old cells must all go first, since the grid places labels by their order alone, four to a
// row.
void LeaderboardScreen::_fill(GridContainer* grid, const std::string& board, const std::string& kind) {
    while (grid->get_child_count() > 0) grid->remove_child(grid->get_child(0));
    const Highscores& hs = Highscores::instance();
    const std::vector<TimeEntry> entries = hs.entries(board, kind);
    const Color white(1, 1, 1, 1);
    if (entries.empty()) {
        // Four cells here too, so that the message stands in the name column.
        cell(grid, "", white);
        cell(grid, "Noch keine Zeiten", MUTED);
        cell(grid, "", white);
        cell(grid, "", white);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const TimeEntry& e = entries[i];
        // Matched by id, so another entry with the same name and time isn't highlighted unless its
        // id is listed too. The date stays MUTED either way.
        const bool recent = std::find(hs.recent_ids.begin(), hs.recent_ids.end(), e.id) != hs.recent_ids.end();
        const Color color = recent ? HIGHLIGHT : white;
        cell(grid, std::to_string(i + 1) + ".", color);
        cell(grid, e.name, color);
        cell(grid, Highscores::format_time(e.time), color);
        cell(grid, e.date, MUTED);
    }
}

void LeaderboardScreen::_unhandled_input(const InputEvent& event) {
    if (Controls::is_back(event)) {
        if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
        _go(MENU_SCENE);
        return;
    }
    // Shoulder buttons act on the press only, so letting go doesn't flip a second time.
    if (event.is_pad_button() && event.pressed) {
        if (event.button == PAD_BUTTON_LEFT_SHOULDER) flip(-1);
        else if (event.button == PAD_BUTTON_RIGHT_SHOULDER) flip(1);
    }
}

void LeaderboardScreen::_go(const char* scene) {
    if (SceneTree* tree = get_tree()) tree->change_scene_to(scene);
}
