/*
 * Leads the player through a chain of steps: world or track, then difficulty, then options. _go_to
 * switches the step and rebuilds what depends on it: the visible parts, the cards, the focus links
 * and the footer. Choices are written straight into the Game singleton as they are made, so the
 * scene that follows finds them there. Moving the focus is done in _input from a link table that
 * _link_focus derives from the controls on show. At the end _start either changes the scene or,
 * when `online` is set, emits a signal and leaves the rest to the listener.
 */
#include "menus/track_select.h"

#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/input/touch_input.h"
#include "engine/input/input_map.h"
#include "engine/input/key_codes.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/center_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/gui.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "hud/fit_to_screen.h"
#include "menus/menu_theme.h"
#include "menus/option_stepper.h"
#include "menus/prompts.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr Vec2 STEPPER_SIZE{340, 56};
constexpr int STEPPER_FONT = 20;

// `glow` is the size of the yellow shadow, so 0 gives a pill without a halo.
std::shared_ptr<StyleBoxFlat> pill(const Color& bg, const Color& border, double border_width, double glow) {
    auto s = StyleBoxFlat::create(bg, 27.0);
    s->set_border_width_all(border_width);
    s->border_color = border;
    s->shadow_size = glow;
    s->shadow_color = Color(TrackSelect::YELLOW.r, TrackSelect::YELLOW.g, TrackSelect::YELLOW.b, 0.45f);
    s->set_content_margin_all(10);
    return s;
}

}  // namespace

void TrackSelect::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::unique_ptr<Node>(std::make_unique<TrackSelect>()); });
}

// Creates the nodes without their final order: the card grid, info line, options and buttons start
// as direct children and are moved into the box by _build_layout once _ready runs.
TrackSelect::TrackSelect() : Control("TrackSelect") {
    set_anchors_preset(PRESET_FULL_RECT);
    set_process_input(true);
    if (auto theme = MenuTheme::get()) set_theme(theme);
    // What the scene supplies: the box, its title, the card grid, the info line, the options
    // grid with its three rows, and the two buttons.
    _backdrop = create_child<TextureRect>("Hintergrund");
    _backdrop->set_anchors_preset(PRESET_FULL_RECT);
    _backdrop->set_ignore_texture_size(true);
    _backdrop->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_COVERED);
    _backdrop->set_modulate(BACKDROP_TINT);
    _backdrop->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* center = create_child<CenterContainer>("Center");
    center->set_anchors_preset(PRESET_FULL_RECT);
    center->set_mouse_filter(MOUSE_FILTER_IGNORE);
    _box = center->create_child<VBoxContainer>("Box");
    _box->add_theme_constant_override("separation", 14);
    _title = _box->create_child<Label>("Title", "Strecke wählen");
    _grid = create_child<GridContainer>("TrackList");
    _info = create_child<Label>("TrackInfo");
    _options = create_child<GridContainer>("Options", 2);
    for (const char* label : {"OpponentsLabel", "WeaponsLabel", "SteeringLabel"}) _options->create_child<Label>(label);
    _opponents = _options->create_child<OptionStepper>("Opponents");
    _weapons = _options->create_child<OptionStepper>("Weapons");
    _steering = _options->create_child<OptionStepper>("Steering");
    _back_button = create_child<Button>("Back", "Zurück");
    _start_button = create_child<Button>("Start", START_TEXT);
}

TrackSelect::~TrackSelect() = default;

// Never below 1, even with an empty player list. `online` and `online_humans` must be set before
// _ready, because the opponents list is filled from this count.
int TrackSelect::_humans() const {
    if (online) return std::max(online_humans, 1);
    return std::max(int(Controls::instance().players.size()), 1);
}

// Computer drivers get the places the humans leave free, so more humans shorten the opponents
// list.
int TrackSelect::max_opponents() const { return Game::MAX_DRIVERS - _humans(); }

bool TrackSelect::_is_touch_player() const {
    const auto& players = Controls::instance().players;
    return std::find(players.begin(), players.end(), Controls::TOUCH) != players.end();
}

// The three builders come before _set_mode, which already uses the mode buttons, the card area,
// the option rows and the footer they set up.
void TrackSelect::_ready() {
    Game& game = Game::instance();
    game.end_grand_prix();
    _build_mode_row();
    _build_layout();
    _build_options();
    _back_button->pressed.connect([this] { _back(); });
    _start_button->pressed.connect([this] { _start(); });
    // The last track's world is the starting point. If that world is closed, both _world and the
    // track index fall back to world 0, so the two never disagree.
    _world = std::clamp(game.track().world, 0, 3);
    if (!Game::is_world_open(_world)) {
        _world = 0;
        game.track_index = Game::tracks_of_world(0).front();
    }
    // Battle takes precedence; only outside battle does the stored preference decide between grand
    // prix and single race.
    _set_mode(game.mode == "battle" ? "battle" : game.prefer_grand_prix ? "grandprix" : "race");
    FitToScreen::watch(_box);
}

// Builds three toggle buttons that share one ButtonGroup. Their order, grand prix, single race,
// battle, is the index order _update_mode_buttons relies on.
void TrackSelect::_build_mode_row() {
    auto row = std::make_unique<HBoxContainer>("Modi");
    row->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    row->add_theme_constant_override("separation", 12);
    auto group = std::make_shared<ButtonGroup>();
    static const std::array<std::pair<const char*, const char*>, 3> MODES = {
        {{"grandprix", "Grand Prix"}, {"race", "Einzelrennen"}, {"battle", "Battle"}}};
    const auto normal = pill(Color(0.05f, 0.07f, 0.1f, 0.7f), Color(1, 1, 1, 0.15f), 1, 0);
    const auto chosen = pill(YELLOW, YELLOW, 0, 12);
    const auto focus = pill(Color(0, 0, 0, 0), Color(1.0f, 0.9f, 0.55f, 1.0f), 3, 0);
    for (size_t i = 0; i < MODES.size(); ++i) {
        auto* b = row->create_child<Button>(MODES[i].first, MODES[i].second);
        b->set_toggle_mode(true);
        b->set_button_group(group);
        b->set_custom_minimum_size(Vec2(230, 54));
        b->set_focus_mode(FOCUS_ALL);
        b->add_theme_font_size_override("font_size", 24);
        b->add_theme_stylebox_override("normal", normal);
        b->add_theme_stylebox_override("hover", normal);
        b->add_theme_stylebox_override("disabled", normal);
        b->add_theme_stylebox_override("pressed", chosen);
        b->add_theme_stylebox_override("focus", focus);
        b->add_theme_color_override("font_color", Color(0.92f, 0.93f, 0.95f, 1));
        b->add_theme_color_override("font_hover_color", Color(1, 1, 1, 1));
        b->add_theme_color_override("font_focus_color", Color(1, 1, 1, 1));
        b->add_theme_color_override("font_pressed_color", Color(0.08f, 0.07f, 0.05f, 1));
        const std::string mode = MODES[i].first;
        // The mode can change only on the first step; later a press is ignored, because the
        // choices already made belong to the old mode.
        b->pressed.connect([this, mode] {
            if (_step == "world" || _step == "track") _set_mode(mode);
        });
        _mode_buttons[i] = b;
    }
    // The title stays as a hidden child and serves to mark the place where the mode row goes in.
    _title->hide();
    _mode_row = _box->add_child(std::move(row), _title->get_index() + 1);
}

// Moves the nodes made by the constructor instead of making new ones, so members such as _grid and
// _options keep pointing at the same objects. Cards, grand prix strip and info line go to the
// left, the options to the right, and the buttons and footer below both.
void TrackSelect::_build_layout() {
    auto split = std::make_unique<HBoxContainer>("Teilung");
    split->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    split->add_theme_constant_override("separation", 40);
    auto* left = split->create_child<VBoxContainer>("Links");
    left->add_theme_constant_override("separation", 12);
    left->set_h_size_flags(SIZE_SHRINK_CENTER);
    _grid->reparent(left);
    _grid->set_h_size_flags(SIZE_SHRINK_CENTER);
    _gp_strip = left->create_child<HBoxContainer>("GrandPrixStreifen");
    _gp_strip->add_theme_constant_override("separation", 8);
    _gp_strip->hide();
    _info->reparent(left);
    _info->set_font_size(20);
    _info->set_font_color(Color(0.9f, 0.91f, 0.93f, 1));
    _info->set_outline(4, Color(0, 0, 0, 0.8f));
    _right = split->create_child<VBoxContainer>("Rechts");
    _right->set_v_size_flags(SIZE_SHRINK_CENTER);
    _options->reparent(_right);
    _options->add_theme_constant_override("h_separation", 18);
    _options->add_theme_constant_override("v_separation", 10);
    _box->add_child(std::move(split));

    auto* buttons = _box->create_child<HBoxContainer>("Knoepfe");
    buttons->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    buttons->add_theme_constant_override("separation", 24);
    for (Button* b : {_back_button, _start_button}) {
        b->reparent(buttons);
        b->set_focus_mode(FOCUS_ALL);
        b->set_custom_minimum_size(Vec2(b == _start_button ? 380 : 200, 56));
        b->add_theme_font_size_override("font_size", 22);
    }
    _footer = _box->add_child(Prompts::make_footer());
}

// Adds a label and right after it its stepper, which keeps the two-column grid in pairs. An index
// of 0 puts the label at 0 and the stepper at 1; -1 appends both at the end, label first.
OptionStepper* TrackSelect::_make_stepper(const std::string& name, const std::string& label, int index_before) {
    auto text = std::make_unique<Label>(name + "Label", label);
    auto stepper = std::make_unique<OptionStepper>(name);
    Label* l = _options->add_child(std::move(text), index_before);
    OptionStepper* s = _options->add_child(std::move(stepper), index_before < 0 ? -1 : index_before + 1);
    (void)l;
    return s;
}

// Arranges the rows, fills each stepper from Game or TouchInput, and connects it to write back
// there. Each stepper is set before its handler is connected, so filling the rows runs none of the
// handlers.
void TrackSelect::_build_options() {
    Game& game = Game::instance();
    // The scene's rows become label-stepper pairs in grid order.
    Label* labels[3] = {_options->get_node_as<Label>("OpponentsLabel"), _options->get_node_as<Label>("WeaponsLabel"),
                        _options->get_node_as<Label>("SteeringLabel")};
    labels[0]->set_text("Gegner");
    labels[1]->set_text("Items");
    labels[2]->set_text("Touch-Gas");
    OptionStepper* steppers[3] = {_opponents, _weapons, _steering};
    // The children start as three labels followed by three steppers. Moving pair i to places 2i
    // and 2i + 1 gives label, stepper, label, stepper and so on; going upwards leaves the finished
    // pairs where they are.
    for (int i = 0; i < 3; ++i) {
        labels[i]->get_parent()->move_child(labels[i], 2 * i);
        steppers[i]->get_parent()->move_child(steppers[i], 2 * i + 1);
    }
    // Inserted at the front, so this row moves the three existing pairs down by one.
    _reverse = _make_stepper("Reverse", "Rückwärts fahren", 0);
    _battle_mode = _make_stepper("BattleMode", "Modus", -1);
    // The teams row exists only online or with exactly two humans, so every later use of _teams
    // has to allow for null.
    const bool teams_row = online || _humans() == 2;
    if (teams_row) _teams = _make_stepper("Teams", "Teams", -1);
    for (Node* n : _options->get_children()) {
        if (auto* l = dynamic_cast<Label*>(n)) {
            l->set_font_size(20);
            l->set_vertical_alignment(Label::VALIGN_CENTER);
            l->set_outline(4, Color(0, 0, 0, 0.8f));
        } else if (auto* s = dynamic_cast<OptionStepper*>(n)) {
            s->set_custom_minimum_size(STEPPER_SIZE);
            s->add_theme_font_size_override("font_size", STEPPER_FONT);
            s->set_focus_mode(FOCUS_ALL);
        }
    }
    // Relies on the label standing directly before its stepper in the grid.
    auto label_of = [this](OptionStepper* s) {
        return dynamic_cast<Control*>(_options->get_child(s->get_index() - 1));
    };

    _reverse->add_item("Aus");
    _reverse->add_item("An");
    _reverse->select(game.reverse ? 1 : 0);
    _reverse->item_selected.connect([this](int i) {
        Game::instance().reverse = i == 1;
        _refresh();
    });

    const int n = max_opponents();
    // The stored number may be too high for the present count of humans, so it is clamped before
    // use. The item index equals the number of opponents: 0 is "Keine", 3 is "3".
    game.opponents = std::clamp(game.opponents, 0, n);
    _opponents->add_item("Keine");
    for (int i = 1; i <= n; ++i) _opponents->add_item(std::to_string(i));
    _opponents->select(game.opponents);
    _opponents->item_selected.connect([this](int i) {
        Game::instance().opponents = i;
        _link_focus();
        _refresh();
    });

    // One switch governs both flags: they are made equal here, and the handler below always sets
    // them together.
    game.surprises = game.weapons;
    _weapons->add_item("Ja");
    _weapons->add_item("Nein");
    // "Ja" is item 0, so the index runs opposite to the flag, unlike the reverse row.
    _weapons->select(game.weapons ? 0 : 1);
    _weapons->item_selected.connect([](int i) {
        Game::instance().weapons = i == 0;
        Game::instance().surprises = i == 0;
    });

    _battle_mode->add_item("Ballonkampf (" + std::to_string(Game::BALLOONS) + " Ballons)");
    _battle_mode->add_item("Abschießen (" + std::to_string(Game::POINTS_TO_WIN) + " Punkte)");
    _battle_mode->select(game.battle_mode == "balloons" ? 0 : 1);
    _battle_mode->item_selected.connect([](int i) { Game::instance().battle_mode = i == 0 ? "balloons" : "points"; });
    if (_teams) {
        _teams->add_item("Jeder für sich");
        _teams->add_item(online ? "Alle gegen die Computer" : "Gegen die Computer");
        _teams->select(game.battle_teams ? 1 : 0);
        _teams->item_selected.connect([](int i) { Game::instance().battle_teams = i == 1; });
    }

    _steering->add_item("Pad nach oben");
    _steering->add_item("Automatisch");
    // This setting is read from and written to TouchInput, not Game.
    _steering->select(TouchInput::instance().auto_gas() ? 1 : 0);
    _steering->item_selected.connect([](int i) { TouchInput::instance().set_auto_gas(i == 1); });

    // Label and stepper are grouped so that _show_option_rows can show or hide them together.
    // Hiding only one would shift the pairs in the two columns.
    _single_rows = {label_of(_reverse), _reverse};
    _race_rows = {label_of(_weapons), _weapons};
    _touch_rows = {label_of(_steering), _steering};
    _battle_rows = {label_of(_battle_mode), _battle_mode};
    if (_teams) _team_rows = {label_of(_teams), _teams};
}

Control* TrackSelect::options_grid() const { return _options; }

OptionStepper* TrackSelect::stepper(const std::string& name) const { return _options->get_node_as<OptionStepper>(name); }

// Maps three button names onto two game modes: "grandprix" sets _gp and game.mode "race", and goes
// to the world step. Battle leaves prefer_grand_prix as it was, so the choice between grand prix
// and single race outlasts a visit to battle.
void TrackSelect::_set_mode(const std::string& mode) {
    Game& game = Game::instance();
    _gp = mode == "grandprix";
    game.mode = mode == "battle" ? "battle" : "race";
    if (mode != "battle") game.prefer_grand_prix = _gp;
    _update_mode_buttons();
    _go_to(_gp ? "world" : "track");
}

void TrackSelect::_update_mode_buttons() {
    const bool battle = Game::instance().mode == "battle";
    const int chosen = battle ? 2 : _gp ? 0 : 1;
    // Set without a signal, since the buttons' pressed handler would call _set_mode again.
    for (int i = 0; i < 3; ++i) _mode_buttons[size_t(i)]->set_pressed_no_signal(i == chosen);
}

// What `entry` means depends on the step: a world, a track or arena index, or a difficulty from 0
// to 2. Entries out of range and closed worlds return before anything is stored, so the step stays
// as it is.
void TrackSelect::_on_card_pressed(int entry) {
    Game& game = Game::instance();
    if (_step == "world") {
        if (entry < 0 || entry > 3 || !Game::is_world_open(entry)) return;
        // Choosing the same world again keeps the track already picked; a different world starts
        // at its first track.
        if (entry != _world) {
            _world = entry;
            game.track_index = Game::tracks_of_world(entry).front();
        }
        _go_to("difficulty");
    } else if (_step == "track") {
        if (game.mode == "battle") {
            if (entry < 0 || entry >= int(Game::ARENAS.size())) return;
            game.arena_index = entry;
        } else {
            if (entry < 0 || entry >= int(Game::TRACKS.size())) return;
            if (!Game::is_world_open(Game::TRACKS[size_t(entry)].world)) return;
            game.track_index = entry;
            // Keeps _world in line with the track, because _start hands it on as gp_world.
            _world = Game::TRACKS[size_t(entry)].world;
        }
        _go_to("difficulty");
    } else if (_step == "difficulty") {
        if (entry < 0 || entry > 2) return;
        game.difficulty = entry;
        _go_to("options");
    } else if (_step == "options") {
        // On the options step a press on a card leads back to the difficulty.
        _go_to("difficulty");
    }
}

// Walks the steps backwards. On the first step it leaves the screen: online it only emits the
// signal and changes no scene, otherwise it opens the main menu.
void TrackSelect::_back() {
    if (_step == "options") {
        _go_to("difficulty");
    } else if (_step == "difficulty") {
        _go_to(_gp ? "world" : "track");
    } else if (online) {
        online_cancelled.emit();
    } else if (SceneTree* tree = get_tree()) {
        tree->change_scene_to(MENU_SCENE);
    }
}

// The grand prix fields are set before any way out, so the listener of online_chosen and the
// vehicle select both find them filled in.
void TrackSelect::_start() {
    Game& game = Game::instance();
    game.gp_pending = _gp && game.mode == "race";
    game.gp_world = _world;
    if (online) {
        online_chosen.emit();
        return;
    }
    SceneTree* tree = get_tree();
    if (!tree) return;
    if (SceneRegistry::has_scene(CAR_SELECT_SCENE)) {
        tree->change_scene_to(CAR_SELECT_SCENE);
        return;
    }
    // No vehicle select yet: the players keep the vehicles they have, and a pending grand prix
    // starts here instead.
    if (game.mode == "battle") {
        if (SceneRegistry::has_scene(BATTLE_SCENE)) {
            tree->change_scene_to(BATTLE_SCENE);
        } else {
            std::fprintf(stderr, "Battle: die Szene %s gibt es noch nicht; zurück zum Hauptmenü\n", BATTLE_SCENE);
            tree->change_scene_to(MENU_SCENE);
        }
        return;
    }
    if (game.gp_pending) {
        // Cleared before the grand prix starts here, so the request does not linger after it has
        // been met.
        game.gp_pending = false;
        game.start_grand_prix(game.gp_world, _humans());
    }
    tree->change_scene_to(RACE_SCENE);
}

// The order matters. _step is set first because the calls below read it; visibility and cards come
// before _link_focus, which links only visible controls and enabled cards; and the links stand
// before the focus is placed.
void TrackSelect::_go_to(const std::string& step) {
    _step = step;
    const bool options = step == "options";
    const bool battle = Game::instance().mode == "battle";
    _mode_row->set_visible(step == "world" || step == "track");
    _gp_strip->set_visible(options && _gp);
    _right->set_visible(options);
    _options->set_visible(options);
    _show_option_rows();
    // On the options step the info text wraps at a width of 620 and is left-aligned; on the other
    // steps it is one centred line.
    if (options) {
        _info->set_autowrap(true);
        _info->set_custom_minimum_size(Vec2(620, 0));
        _info->set_horizontal_alignment(Label::ALIGN_LEFT);
    } else {
        _info->set_autowrap(false);
        _info->set_custom_minimum_size(Vec2(0, 0));
        _info->set_horizontal_alignment(Label::ALIGN_CENTER);
    }
    _start_button->set_visible(options);
    _start_button->set_text(START_TEXT);
    _build_cards();
    if (options && _gp) _fill_gp_strip();
    _link_focus();
    _focus_step();
    if (options) {
        Prompts::fill_footer(_footer, {{"change", "Ändern"}, {"back", "Zurück"}, {"start", "Weiter"}});
    } else {
        Prompts::fill_footer(_footer, {{"accept", "Auswählen"}, {"back", "Zurück"}});
    }
    (void)battle;
    _show_backdrop(_current_choice());
}

// A single race shows reverse, opponents and items; a grand prix shows only items; battle shows
// opponents, battle mode and, if that row was built, teams. The touch row is independent of the
// mode and appears when one of the players steers by touch.
void TrackSelect::_show_option_rows() {
    const bool battle = Game::instance().mode == "battle";
    const bool single = !battle && !_gp;
    auto show = [](const std::vector<Control*>& rows, bool on) {
        for (Control* c : rows) c->set_visible(on);
    };
    show(_single_rows, single);
    show({_opponents, _options->get_node_as<Control>("OpponentsLabel")}, single || battle);
    show(_race_rows, !battle);
    show(_touch_rows, _is_touch_player());
    show(_battle_rows, battle);
    show(_team_rows, battle);
}

// The entry that counts as chosen on the present step, in the same numbering as _entries. On the
// options step it is the first card's entry, or 0 without cards.
int TrackSelect::_current_choice() const {
    const Game& game = Game::instance();
    if (_step == "world") return _world;
    if (_step == "difficulty") return game.difficulty;
    if (_step == "options") return _entries.empty() ? 0 : _entries.front();
    return game.mode == "battle" ? game.arena_index : game.track_index;
}

// Puts the focus on the start button for the options, otherwise on the card of the current choice.
// If that card is absent or disabled, the first card takes its place; with no cards the focus is
// left alone.
void TrackSelect::_focus_step() {
    if (_step == "options") {
        _start_button->grab_focus();
        return;
    }
    const int choice = _current_choice();
    Button* target = nullptr;
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i] == choice) target = _buttons[i];
    if (!target || target->is_disabled()) target = _buttons.empty() ? nullptr : _buttons.front();
    if (target) target->grab_focus();
}

// Works on the enabled flags alone, without any controls, and returns the target cell for all four
// directions of every cell. Where there is nowhere to go the cell links to itself, which _input
// treats as staying put.
std::vector<std::vector<TrackSelect::Links>> TrackSelect::link_rows(const std::vector<std::vector<bool>>& enabled) {
    std::vector<std::vector<Links>> out(enabled.size());
    const int rows = int(enabled.size());
    // Scales the column to the other row's length with integer division. From 3 cells down to 5,
    // column 2 goes to 2 * 5 / 3 = 3; from 5 up to 3, column 4 goes to 4 * 3 / 5 = 2. An empty row
    // gives the cell itself.
    auto vertical = [&](int r, int c, int other) {
        const int n = int(enabled[size_t(r)].size());
        const int m = int(enabled[size_t(other)].size());
        if (m == 0) return Cell{r, c};
        return Cell{other, std::min(c * m / n, m - 1)};
    };
    for (int r = 0; r < rows; ++r) {
        const int n = int(enabled[size_t(r)].size());
        out[size_t(r)].resize(size_t(n));
        for (int c = 0; c < n; ++c) {
            Links& l = out[size_t(r)][size_t(c)];
            l.left = Cell{r, c > 0 ? c - 1 : c};
            l.right = Cell{r, c + 1 < n && enabled[size_t(r)][size_t(c + 1)] ? c + 1 : c};
            l.up = r > 0 ? vertical(r, c, r - 1) : Cell{r, c};
            l.down = r + 1 < rows ? vertical(r, c, r + 1) : Cell{r, c};
        }
    }
    return out;
}

// Collects the focusable controls row by row from top to bottom and stores the links beside them.
// It must run again whenever cards or visibility change, because the links are indices into
// _focus_rows.
void TrackSelect::_link_focus() {
    _focus_rows.clear();
    if (_mode_row->is_visible())
        _focus_rows.push_back({_mode_buttons[0], _mode_buttons[1], _mode_buttons[2]});
    std::vector<Control*> cards;
    for (Button* b : _buttons)
        if (!b->is_disabled()) cards.push_back(b);
    // Cuts the enabled cards into rows of _columns, which must be above 0 or the loop would not
    // end: 5 cards in 3 columns give rows of 3 and 2.
    for (size_t i = 0; i < cards.size(); i += size_t(_columns))
        _focus_rows.emplace_back(cards.begin() + long(i), cards.begin() + long(std::min(cards.size(), i + size_t(_columns))));
    if (_options->is_visible()) {
        for (Node* n : _options->get_children()) {
            auto* s = dynamic_cast<OptionStepper*>(n);
            // Each option is a row of its own, since left and right change its value and only up
            // and down move on.
            if (s && s->is_visible() && !s->is_disabled()) _focus_rows.push_back({s});
        }
    }
    if (_start_button->is_visible()) _focus_rows.push_back({_back_button, _start_button});
    else _focus_rows.push_back({_back_button});

    std::vector<std::vector<bool>> enabled;
    for (const auto& row : _focus_rows) {
        std::vector<bool> e;
        for (Control* c : row) {
            auto* b = dynamic_cast<BaseButton*>(c);
            // Controls that are not buttons count as enabled.
            e.push_back(!b || !b->is_disabled());
        }
        enabled.push_back(e);
    }
    const auto links = link_rows(enabled);
    _links.clear();
    for (size_t r = 0; r < _focus_rows.size(); ++r)
        for (size_t c = 0; c < _focus_rows[r].size(); ++c) _links.emplace_back(_focus_rows[r][c], links[r][c]);
}

// Rewrites the marked labels on the existing cards instead of building the cards anew, so the
// buttons and the focus survive a changed option. _buttons and _entries run in parallel, with the
// same index for the same card.
void TrackSelect::_refresh() {
    for (size_t i = 0; i < _buttons.size(); ++i) {
        const CardData data = _card_data(_entries[i]);
        for (Node* n : _buttons[i]->find_children("*")) {
            auto* l = dynamic_cast<Label*>(n);
            if (!l || !l->has_meta("card_value")) continue;
            const std::string which = l->get_meta("card_value").as_string();
            l->set_text(which == "title" ? data.title : data.line);
        }
    }
    if (_entries.empty()) return;
    const int choice = _current_choice();
    // The info line changes only when the current choice is among the cards on show.
    if (std::find(_entries.begin(), _entries.end(), choice) != _entries.end()) _info->set_text(_info_text(choice));
}

// Focus only previews an entry; nothing is stored in Game until the card is pressed.
void TrackSelect::_on_card_focus(int entry) {
    _info->set_text(_info_text(entry));
    _show_backdrop(entry);
}

// Tries back first, then Enter on the options step, then the pad's start button, and last the four
// directions. Events that are acted on are marked as handled; the rest pass through.
void TrackSelect::_input(const InputEvent& e) {
    SceneTree* tree = get_tree();
    if (!tree) return;
    if (Controls::is_back(e)) {
        tree->set_input_as_handled();
        _back();
        return;
    }
    // Enter starts from any control of the options step, even a stepper. Key repeats are left out,
    // so holding the Enter that chose the difficulty does not also start the game.
    if (e.is_key() && e.pressed && !e.echo && (e.key == KEY_ENTER || e.key == KEY_KP_ENTER) && _step == "options") {
        tree->set_input_as_handled();
        _start();
        return;
    }
    Gui* gui = Gui::find(*tree);
    // Before the options step the start button acts as a press on the focused card; with the focus
    // elsewhere it does nothing, but the event still counts as handled.
    if (e.is_pad_button() && e.pressed && e.button == PAD_BUTTON_START) {
        tree->set_input_as_handled();
        if (_step == "options") {
            _start();
        } else if (gui) {
            Control* f = gui->get_focus_owner();
            for (size_t i = 0; i < _buttons.size(); ++i)
                if (_buttons[i] == f && !_buttons[i]->is_disabled()) {
                    _on_card_pressed(_entries[i]);
                    break;
                }
        }
        return;
    }
    // The focus moves along the rows of the screen, never wrapping and never off the grid.
    if (!gui) return;
    Control* f = gui->get_focus_owner();
    if (!f) return;
    auto it = std::find_if(_links.begin(), _links.end(), [f](const auto& p) { return p.first == f; });
    // A focused control outside the table is left alone and the event stays unhandled.
    if (it == _links.end()) return;
    const bool stepper = dynamic_cast<OptionStepper*>(f) != nullptr;
    static const std::array<std::pair<const char*, int>, 4> DIRS = {
        {{InputMap::UI_LEFT, 0}, {InputMap::UI_RIGHT, 1}, {InputMap::UI_UP, 2}, {InputMap::UI_DOWN, 3}}};
    for (const auto& [action, dir] : DIRS) {
        if (!gui->is_action_pressed(e, action, true)) continue;
        // Returns without marking the event, so it stays available to the stepper.
        if (stepper && dir < 2) return;  // left and right step the option
        const Links& l = it->second;
        const Cell to = dir == 0 ? l.left : dir == 1 ? l.right : dir == 2 ? l.up : l.down;
        // Marked as handled even when the link points back to the same control, so at an edge the
        // event is used up and the focus stays.
        tree->set_input_as_handled();
        Control* target = _focus_rows[size_t(to.row)][size_t(to.col)];
        if (target != f) target->grab_focus();
        return;
    }
}
