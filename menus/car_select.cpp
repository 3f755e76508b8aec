/*
 * Gives each player a panel to choose vehicle, paint, special and tuning, then stores the choices
 * in Game and leads on to the race, the battle or the online layer. `_ready` makes one Slot per
 * player from Game's last choices; the slot holds the state, and `_show_rows` brings the widgets
 * in line with it. Input runs from `_input` to the slots of the device it came from, and on to
 * `_select_row`, `_change` or `_confirm`. When the last slot is confirmed, `_finish` sets
 * `_finished`, which blocks further input and confirmation changes.
 */
#include "menus/car_select.h"

#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/audio/sfx.h"
#include "core/game/tuning.h"
#include "core/game/unlocks.h"
#include "core/roster/vehicles.h"
#include "engine/input/key_codes.h"
#include "engine/render/shader_material.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "items/item_bar.h"
#include "hud/fit_to_screen.h"
#include "menus/menu_icon.h"
#include "menus/menu_theme.h"
#include "menus/prompts.h"
#include "models/paint_jobs.h"
#include "vehicle/specials.h"

#include <algorithm>
#include <cstdio>

namespace {

void play(const char* sound, double db) {
    if (Sfx* sfx = Sfx::instance()) sfx->play(sound, db);
}

std::string format(const char* pattern, int a, int b) {
    char text[64];
    // Text beyond 63 characters is cut off instead of running past the buffer.
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Position of `key` in `list`, -1 when missing.
template <class List>
int position_of(const List& list, const std::string& key) {
    auto it = std::find(list.begin(), list.end(), key);
    return it == list.end() ? -1 : int(it - list.begin());
}

// The second modulo brings negative steps back into range: wrap(-1, 5) is (-1 + 5) % 5 = 4, and
// wrap(5, 5) is 0. An empty list gives 0 as well, which is no valid index, so callers need a
// non-empty list before they use the result.
int wrap(int i, int n) { return n <= 0 ? 0 : ((i % n) + n) % n; }

const Color VALUE_COLOR{0.86f, 0.9f, 0.88f, 1.0f};
const char* const NO_TUNING = "Kein Tuning nötig – schon ganz vorne mit dabei";
const char* const PAINT_LOCKED = "Weitere Lackierungen: Grand Prix in Welt 4";

}  // namespace

// --- Row

int CarSelect::Row::place() const {
    // The longer prefix has to come first: "tune" also matches "tune_locked2", and atoi would then
    // read "_locked2" as 0. So "tune1" gives 1, "tune_locked2" gives 2 and "paint" gives -1.
    for (const char* prefix : {"tune_locked", "tune"}) {
        const std::string p(prefix);
        if (kind.size() > p.size() && kind.compare(0, p.size(), p) == 0) return std::atoi(kind.c_str() + p.size());
    }
    return -1;
}

void CarSelect::Row::_gui_input(const InputEvent& e) {
    if (e.type == InputEvent::Type::MOUSE_BUTTON && e.pressed && e.button == MOUSE_BUTTON_LEFT) clicked.emit();
}

const std::string& CarSelect::Slot::vehicle_id() const {
    // Clamping keeps a stray index inside the list; the list itself must not be empty.
    return Vehicles::LIST[size_t(std::clamp(index, 0, int(Vehicles::LIST.size()) - 1))].id;
}

// --- Scene

void CarSelect::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::unique_ptr<Node>(std::make_unique<CarSelect>()); });
}

CarSelect::CarSelect() : Control("CarSelect") {
    set_anchors_preset(PRESET_FULL_RECT);
    set_process_input(true);
    set_process(true);
    if (auto theme = MenuTheme::get()) set_theme(theme);
    // What the scene supplies: the background, the centred box with its title, the panel row and
    // the back button.
    auto* bg = create_child<ColorRect>("Hintergrund");
    bg->set_color(Color(0.05f, 0.07f, 0.09f, 1.0f));
    bg->set_anchors_preset(PRESET_FULL_RECT);
    // Full-screen nodes ignore the mouse so that they don't take clicks meant for the panels.
    bg->set_mouse_filter(MOUSE_FILTER_IGNORE);
    _background = bg;
    auto* center = create_child<CenterContainer>("Center");
    center->set_anchors_preset(PRESET_FULL_RECT);
    center->set_mouse_filter(MOUSE_FILTER_IGNORE);
    _box = center->create_child<VBoxContainer>("Box");
    _box->add_theme_constant_override("separation", 14);
    _title = _box->create_child<Label>("Title", "Fahrzeug wählen");
    _panels = _box->create_child<HBoxContainer>("Panels");
    _back = _box->create_child<Button>("Back", "Zurück");
    _back->set_h_size_flags(SIZE_SHRINK_CENTER);
    _back->set_custom_minimum_size(Vec2(200, 56));
    _back->add_theme_font_size_override("font_size", 22);
}

CarSelect::~CarSelect() = default;

bool CarSelect::vehicle_open(const Slot& slot) const {
    return Unlocks::vehicle_open(Vehicles::LIST[size_t(std::clamp(slot.index, 0, int(Vehicles::LIST.size()) - 1))]);
}

void CarSelect::_ready() {
    Game& game = Game::instance();
    _build_backdrop();
    _title->hide();
    FitToScreen::watch(_box);
    _panels->add_theme_constant_override("separation", PANEL_GAP);
    _panels->set_alignment(BoxContainer::ALIGNMENT_CENTER);

    const std::vector<std::string>& players = Controls::instance().players;
    for (size_t i = 0; i < players.size(); ++i) {
        auto slot = std::make_unique<Slot>();
        slot->device = players[i];
        slot->number = int(i);
        slot->color = PLAYER_COLORS[i % 2];
        // Choices are stored by player position; a player beyond the end of the list starts with
        // the racecar.
        const std::string previous = i < game.vehicles.size() ? game.vehicles[i] : "racecar";
        slot->index = Vehicles::index_of(previous);
        // The range is checked before the lock, because the next line uses the index on LIST. The
        // racecar is the fallback for both an unknown and a locked vehicle.
        if (slot->index < 0 || slot->index >= int(Vehicles::LIST.size())) slot->index = Vehicles::index_of("racecar");
        if (!Unlocks::vehicle_open(Vehicles::LIST[size_t(slot->index)])) slot->index = Vehicles::index_of("racecar");
        slot->special = game.special_of(int(i), previous);
        // A special that is not in the table gives way to the vehicle's own.
        if (!Specials::INFO.count(slot->special)) slot->special = Vehicles::find(slot->vehicle_id()).special;
        slot->paint = PaintJobs::of_player(int(i));
        // A stored paint must be among those available now, otherwise the slot starts with the
        // standard one.
        if (position_of(PaintJobs::available(), slot->paint) < 0) slot->paint = "standard";
        // The saved parts may be too many or too few for this vehicle; `_fill_tuning` below brings
        // them to the right number.
        if (i < game.tunings.size()) slot->tuning = game.tunings[i];
        _build_panel(*slot);
        // The Slot itself stays put on the heap when the vector grows, so the Slot pointers held
        // by the row handlers remain valid.
        _slots.push_back(std::move(slot));
        _fill_tuning(*_slots.back());
        _show_vehicle(*_slots.back());
    }

    const bool touch = std::find(players.begin(), players.end(), Controls::TOUCH) != players.end();
    if (!touch && !players.empty()) {
        // The first pad among the players decides which icons the footer shows; the keyboard is
        // used when nobody has a pad. With a keyboard player first and a pad player second, the
        // footer shows pad icons.
        std::string device = Controls::KEYBOARD;
        for (const std::string& d : players)
            if (Controls::pad_id(d) >= 0) {
                device = d;
                break;
            }
        // Inserted at the index of the back button, so the footer sits directly above it.
        _footer = _box->add_child(Prompts::make_footer(), _back->get_index());
        Prompts::fill_footer(_footer, {{"back", "Zurück"}}, device);
    }
    // Players with a key or pad read the way back in the footer; the button is for touch and for a
    // screen without players.
    _back->set_visible(touch || players.empty());
    _back->pressed.connect([this] { _leave(); });

    resized.connect([this] { _fit_layout(); });
    // Deferred, so the first fit runs after _ready has returned and not in the middle of building.
    call_deferred([this] { _fit_layout(); });
}

void CarSelect::_process(double delta) {
    // Widgets taken out by a rebuild are destroyed here, a step later. A rebuild started from a
    // widget's own handler therefore doesn't delete that widget while the handler is still
    // running.
    _retired.clear();
    _clock += std::max(0.0, delta);
    for (auto& s : _slots) {
        // Counts down the pause between two stick steps that `_direction_of` sets.
        s->cooldown = std::max(0.0, s->cooldown - delta);
        // A layout that moved on since the last fit (the box scaled down, the window resized).
        _fit_preview(*s);
        // The angle comes from the common clock, so the turntables of all players turn in step,
        // and a replaced one carries on at the same angle.
        const double angle = TURN_SPEED * _clock;
        if (s->turntable) s->turntable->set_rotation(Vec3(0.0, angle, 0.0));
        if (s->disc) s->disc->set_rotation(Vec3(0.0, angle, 0.0));
        if (s->ring_material) {
            // The pulse swings between 0.75 and 1.25 while the player is choosing, and between 0.4
            // and 1.6 at 2.5 times the pace once confirmed.
            const double a = s->confirmed ? 0.6 : 0.25, b = s->confirmed ? 5.0 : 2.0;
            s->ring_material->set_shader_parameter("pulse", 1.0 + a * std::sin(_clock * b));
        }
    }
}

// --- Rows

CarSelect::Row* CarSelect::_make_row(Slot& slot, Control* parent, const std::string& kind,
                                     std::unique_ptr<Control> icon, bool compact) {
    auto* row = parent->create_child<Row>(kind);
    row->kind = kind;
    row->compact = compact;
    row->set_custom_minimum_size(Vec2(0, ROW_HEIGHT));
    row->set_mouse_filter(MOUSE_FILTER_STOP);
    auto* line = row->create_child<HBoxContainer>("Zeile");
    line->add_theme_constant_override("separation", compact ? 2 : 8);
    // The line, the holder and the labels let the mouse through, so a click on them lands on the
    // row, while the arrows keep their own clicks.
    line->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* holder = line->create_child<CenterContainer>("Symbol");
    holder->set_custom_minimum_size(Vec2(compact ? 22 : 34, 0));
    holder->set_mouse_filter(MOUSE_FILTER_IGNORE);
    row->icon = holder->add_child(std::move(icon));
    auto arrow = [&](const char* name, const char* text) {
        auto* b = line->create_child<Button>(name, text);
        b->set_flat(true);
        // Without focus the arrows stay out of key and pad navigation, which `_input` handles for
        // each slot.
        b->set_focus_mode(FOCUS_NONE);
        b->set_custom_minimum_size(Vec2(compact ? 12 : 30, 0));
        b->add_theme_font_size_override("font_size", compact ? 12 : 16);
        return b;
    };
    row->arrows[0] = arrow("Links", "◀");
    row->value = line->create_child<Label>("Wert");
    row->value->set_h_size_flags(SIZE_EXPAND_FILL);
    row->value->set_horizontal_alignment(Label::ALIGN_CENTER);
    row->value->set_vertical_alignment(Label::VALIGN_CENTER);
    row->value->set_font_size(compact ? 14 : 19);
    if (!compact) row->value->set_text_overrun(Label::OVERRUN_ELLIPSIS);
    row->value->set_mouse_filter(MOUSE_FILTER_IGNORE);
    row->arrows[1] = arrow("Rechts", "▶");
    row->counter = line->create_child<Label>("Zaehler");
    row->counter->set_custom_minimum_size(Vec2(44, 0));
    row->counter->set_horizontal_alignment(Label::ALIGN_RIGHT);
    row->counter->set_vertical_alignment(Label::VALIGN_CENTER);
    row->counter->set_font_size(13);
    row->counter->set_font_color(DIM);
    row->counter->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Compact rows have a counter too, just hidden, so `_show_rows` can set its text without a
    // check.
    row->counter->set_visible(!compact);

    Slot* s = &slot;
    for (int side = 0; side < 2; ++side)
        row->arrows[side]->pressed.connect([this, s, row, side] {
            // The position is looked up at each click, not stored. A row of a locked vehicle is
            // shown but missing from `rows`, and a click on it ends here.
            const auto it = std::find(s->rows.begin(), s->rows.end(), row);
            if (it == s->rows.end()) return;
            // Selecting first moves the highlight and the info text to the clicked row; `_change`
            // then decides whether the step is allowed.
            _select_row(*s, int(it - s->rows.begin()));
            _change(*s, row, side == 0 ? -1 : 1);
        });
    row->clicked.connect([this, s, row] {
        if (s->confirmed) return;
        const auto it = std::find(s->rows.begin(), s->rows.end(), row);
        if (it != s->rows.end()) _select_row(*s, int(it - s->rows.begin()));
    });
    slot.shown.push_back(row);
    return row;
}

// Replaces all rows with those for the current vehicle. `shown` gets every row and is used for
// drawing; `rows` gets those the player can reach, and slot.row is an index into `rows`, not into
// `shown`.
void CarSelect::_build_rows(Slot& slot) {
    if (!slot.rows_box) return;
    while (slot.rows_box->get_child_count() > 0) _retired.push_back(slot.rows_box->remove_child(slot.rows_box->get_child(0)));
    // Both lists still point to the removed widgets, and `_make_row` appends to `shown`, so they
    // are emptied before the first new row.
    slot.rows.clear();
    slot.shown.clear();
    const std::string& id = slot.vehicle_id();
    const bool open = vehicle_open(slot);

    Row* vehicle = _make_row(slot, slot.rows_box, "vehicle", std::make_unique<MenuIcon>("car", ACCENT, 26), false);
    Row* paint = _make_row(slot, slot.rows_box, "paint", std::make_unique<MenuIcon>("paint", Color(1, 1, 1, 1), 26), false);
    auto bar = std::make_unique<ItemBar>("Sonderitem");
    bar->only_kind = slot.special;
    bar->set_custom_minimum_size(Vec2(30, 30));
    bar->set_mouse_filter(MOUSE_FILTER_IGNORE);
    Row* special = _make_row(slot, slot.rows_box, "special", std::move(bar), false);

    auto* line = slot.rows_box->create_child<HBoxContainer>("Tuning");
    line->set_custom_minimum_size(Vec2(0, 38));
    line->add_theme_constant_override("separation", 6);
    auto* holder = line->create_child<CenterContainer>("Schluessel");
    holder->set_custom_minimum_size(Vec2(34, 0));
    holder->create_child<MenuIcon>("wrench", open ? TUNING_COLOR : DIM, 24);
    std::vector<Row*> tune_rows;
    const int places = Tuning::slots_of(id);
    if (places == 0) {
        auto* none = line->create_child<Label>("KeinTuning", NO_TUNING);
        none->set_font_size(16);
        none->set_font_color(DIM);
        none->set_vertical_alignment(Label::VALIGN_CENTER);
        none->set_h_size_flags(SIZE_EXPAND_FILL);
    } else {
        const int usable = _usable(slot);
        // With three places of which two are usable, this makes "tune0", "tune1" and
        // "tune_locked2"; the remaining positions get empty expanding controls, so the places keep
        // the same width on every vehicle that has any.
        for (int p = 0; p < Tuning::MAX_SLOTS; ++p) {
            if (p >= places) {
                line->create_child<Control>("Frei")->set_h_size_flags(SIZE_EXPAND_FILL);
                continue;
            }
            const bool usable_place = p < usable;
            // The number at the end of the kind is the place in slot.tuning, which Row::place()
            // reads back.
            Row* r = _make_row(slot, line, (usable_place ? "tune" : "tune_locked") + std::to_string(p),
                               std::make_unique<MenuIcon>(usable_place ? "speed" : "lock", usable_place ? TUNING_COLOR : DIM, 18),
                               true);
            r->locked = !usable_place;
            r->set_h_size_flags(SIZE_EXPAND_FILL);
            tune_rows.push_back(r);
        }
    }

    // The vehicle row can be reached even when the vehicle is locked, otherwise the player could
    // not move on to another. It also means that `rows` has at least one entry from here on.
    slot.rows.push_back(vehicle);
    if (open) {
        slot.rows.push_back(paint);
        slot.rows.push_back(special);
        slot.rows.insert(slot.rows.end(), tune_rows.begin(), tune_rows.end());
    } else {
        // A locked vehicle shows what it would offer, faded and out of reach.
        for (Control* c : {static_cast<Control*>(paint), static_cast<Control*>(special), static_cast<Control*>(line)})
            c->set_modulate(Color(1, 1, 1, 0.25f));
        for (Row* r : tune_rows) r->locked = true;
    }
    // The new vehicle may offer fewer rows: a selection at 5 with four rows left moves to 3.
    slot.row = std::clamp(slot.row, 0, int(slot.rows.size()) - 1);
    _show_rows(slot);
}

// Two colours for the paint symbol. The paints named here look the same on each vehicle; any other
// key uses the vehicle's own pair, or two greys when it has none.
std::pair<Color, Color> CarSelect::paint_icon(const std::string& vehicle_id, const std::string& paint) {
    if (paint == "standard") return {Color(0.86f, 0.88f, 0.92f), Color(0.55f, 0.6f, 0.68f)};
    if (paint == "sonder") return {Color(0.93f, 0.33f, 0.16f), Color(1.0f, 0.76f, 0.18f)};
    if (paint == "gold") return {Color::html("fbbc46"), Color::html("bbc8d5")};
    auto it = PaintJobs::COLORS.find(vehicle_id);
    if (it == PaintJobs::COLORS.end()) return {Color::html("dddddd"), Color::html("555555")};
    return {Color::html(it->second.first), Color::html(it->second.second)};
}

// The text below the rows for one row; an empty string when there is nothing to tell, such as a
// vehicle without a trait.
std::string CarSelect::info_text(const Slot& slot, const Row& row) const {
    const std::string& id = slot.vehicle_id();
    const VehicleRow& v = Vehicles::find(id);
    if (row.kind == "vehicle") {
        if (!vehicle_open(slot)) return Unlocks::vehicle_hint(v);
        if (v.trait.empty()) return "";
        const Trait& t = Vehicles::trait(v.trait);
        if (t.title.empty()) return "";
        return "★ " + t.title + " – " + t.text;
    }
    if (row.kind == "paint") return row.locked ? PAINT_LOCKED : "Lackierung";
    if (row.kind == "special") {
        auto it = Specials::INFO.find(slot.special);
        return it == Specials::INFO.end() ? "" : it->second.text;
    }
    const int p = row.place();
    // Locked places are handled before the test on p, because place() returns a valid number for
    // them too.
    if (row.kind.rfind("tune_locked", 0) == 0) return Tuning::place_hint(id, p, Game::instance().difficulty);
    if (p >= 0) {
        // The place may lie past the end of the chosen parts, and the part key may be unknown;
        // both end as null and give no text. Places count from 0 but are shown from 1.
        const TuningPart* part = p < int(slot.tuning.size()) ? Tuning::part(slot.tuning[size_t(p)]) : nullptr;
        if (!part) return "";
        return "Tuning " + std::to_string(p + 1) + ": " + part->text;
    }
    return "";
}

// Brings the existing rows in line with the slot without building new ones, so it can follow every
// change of selection, value or confirmation.
void CarSelect::_show_rows(Slot& slot) {
    const std::string& id = slot.vehicle_id();
    const bool open = vehicle_open(slot);
    const std::vector<std::string> paints = PaintJobs::available();
    Row* chosen_row = nullptr;
    for (Row* row : slot.shown) {
        // A row that is not in `rows` gets i = rows.size(), which makes it unlisted: its value
        // stays blank, and it takes no highlight and no clicks.
        const int i = int(std::find(slot.rows.begin(), slot.rows.end(), row) - slot.rows.begin());
        const bool listed = i < int(slot.rows.size());
        // A confirmed slot highlights no row.
        const bool chosen = listed && i == slot.row && !slot.confirmed;
        if (chosen) chosen_row = row;
        // Cleared for each row, because just some of the branches below fill it again.
        row->counter->set_text("");
        if (row->kind == "vehicle") {
            row->value->set_text(Vehicles::find(id).name);
            row->counter->set_text(format("%d/%d", slot.index + 1, int(Vehicles::LIST.size())));
            if (auto* icon = dynamic_cast<MenuIcon*>(row->icon)) icon->show_kind(open ? "car" : "lock", open ? ACCENT : DIM);
        } else if (row->kind == "paint") {
            // With fewer than two paints there is nothing to switch between, so the row can be
            // selected but not changed.
            row->locked = paints.size() < 2;
            if (listed) {
                row->value->set_text(PaintJobs::title(id, slot.paint));
                if (!row->locked)
                    row->counter->set_text(format("%d/%d", position_of(paints, slot.paint) + 1, int(paints.size())));
            } else {
                row->value->set_text("");
            }
            if (auto* icon = dynamic_cast<MenuIcon*>(row->icon)) {
                const auto [a, b] = paint_icon(id, slot.paint);
                icon->color2 = b;
                icon->show_kind("paint", a);
            }
        } else if (row->kind == "special") {
            auto it = Specials::INFO.find(slot.special);
            row->value->set_text(listed && it != Specials::INFO.end() ? it->second.title : "");
            // The star marks the special that belongs to the vehicle by default.
            if (listed && slot.special == Vehicles::find(id).special) row->counter->set_text("★");
            if (auto* bar = dynamic_cast<ItemBar*>(row->icon)) bar->only_kind = slot.special;
        } else if (row->kind.rfind("tune_locked", 0) == 0) {
            row->value->set_text(listed ? "Platz " + std::to_string(row->place() + 1) : "");
        } else {
            const int p = row->place();
            // An empty place or an unknown key gives null, shown as a dash with the speed icon.
            const TuningPart* part = p >= 0 && p < int(slot.tuning.size()) ? Tuning::part(slot.tuning[size_t(p)]) : nullptr;
            row->value->set_text(listed ? (part ? part->title : "–") : "");
            if (auto* icon = dynamic_cast<MenuIcon*>(row->icon)) icon->show_kind(part ? part->icon : "speed", TUNING_COLOR);
        }
        row->value->set_font_color(row->locked ? DIM : chosen ? Color(1, 1, 1, 1) : VALUE_COLOR);
        const bool clickable = listed && !row->locked && !slot.confirmed;
        for (Button* b : row->arrows) {
            // The arrows are made transparent, not hidden, so they keep their width and the value
            // doesn't shift when the selection moves.
            b->set_modulate(Color(1, 1, 1, chosen && !row->locked ? 1.0f : 0.0f));
            // Independent of the highlight: a mouse click on the faded arrow of an unselected row
            // selects the row and changes it in one go.
            b->set_mouse_filter(clickable ? MOUSE_FILTER_STOP : MOUSE_FILTER_IGNORE);
        }
        _row_style(row, slot, chosen);
    }
    if (slot.info) {
        // After confirmation no row is chosen, and the text falls back to the first row, the
        // vehicle.
        Row* about = chosen_row ? chosen_row : (slot.rows.empty() ? nullptr : slot.rows.front());
        slot.info->set_text(about ? info_text(slot, *about) : "");
    }
}

void CarSelect::_row_style(Row* row, const Slot& slot, bool chosen) {
    auto style = StyleBoxFlat::create(chosen ? Color(slot.color.r, slot.color.g, slot.color.b, 0.22f) : Color(1, 1, 1, 0.05f), 8);
    style->set_border_width_all(2);
    // Unselected rows have a transparent border of the same width, so only the colour changes with
    // the selection.
    style->border_color = chosen ? slot.color : Color(0, 0, 0, 0);
    style->content_margin[0] = 6;
    style->content_margin[2] = 8;
    row->add_theme_stylebox_override("panel", style);
}

void CarSelect::_select_row(Slot& slot, int row) {
    // The selection stops at both ends instead of wrapping. A step down from the last row clamps
    // to the same row and returns without a sound.
    row = std::clamp(row, 0, std::max(0, int(slot.rows.size()) - 1));
    if (row == slot.row) return;
    slot.row = row;
    play("click", -8);
    _show_rows(slot);
}

// Moves the value of one row by `step` and refreshes what depends on it. Arrow clicks and key or
// pad steps both end here, so the checks at the top hold for all of them.
void CarSelect::_change(Slot& slot, Row* row, int step) {
    const bool listed = std::find(slot.rows.begin(), slot.rows.end(), row) != slot.rows.end();
    // The order matters: a null row or one that has since been replaced is refused before
    // row->locked is read.
    if (slot.confirmed || !row || !listed || row->locked) {
        play("back", -6);
        return;
    }
    const std::string kind = row->kind;
    if (kind == "vehicle") {
        slot.index = wrap(slot.index + step, int(Vehicles::LIST.size()));
        // A new vehicle brings its own special and a fresh set of parts, so earlier picks for both
        // are lost. The paint is kept.
        slot.special = Vehicles::find(slot.vehicle_id()).special;
        slot.tuning.clear();
        _fill_tuning(slot);
        _show_vehicle(slot);
    } else if (kind == "paint") {
        const std::vector<std::string> paints = PaintJobs::available();
        // A paint missing from the list counts as -1, so a step to the right lands on the first
        // entry.
        const int at = position_of(paints, slot.paint);
        slot.paint = paints[size_t(wrap(at + step, int(paints.size())))];
        _show_vehicle(slot);
    } else if (kind == "special") {
        const std::vector<std::string>& keys = Specials::KEYS;
        if (!keys.empty()) slot.special = keys[size_t(wrap(position_of(keys, slot.special) + step, int(keys.size())))];
        _show_rows(slot);
    } else if (const int p = row->place(); p >= 0 && p < int(slot.tuning.size())) {
        const int at = position_of(Tuning::ORDER, slot.tuning[size_t(p)]);
        slot.tuning[size_t(p)] = Tuning::ORDER[size_t(wrap(at + step, int(Tuning::ORDER.size())))];
        _show_stats(slot);
        _show_rows(slot);
    }
    play("click", -4);
}

int CarSelect::_usable(const Slot& slot) const { return Tuning::usable(slot.vehicle_id(), Game::instance().difficulty); }

// Makes slot.tuning exactly as long as the number of usable places. Surplus parts are cut from the
// end; missing ones are added one at a time, each chosen by next_part with the parts so far in
// view. Parts already there stay, so callers clear the list first when they want a new set.
void CarSelect::_fill_tuning(Slot& slot) {
    const int n = std::max(0, _usable(slot));
    if (int(slot.tuning.size()) > n) slot.tuning.resize(size_t(n));
    const VehicleRow& v = Vehicles::find(slot.vehicle_id());
    while (int(slot.tuning.size()) < n) slot.tuning.push_back(Tuning::next_part(v, slot.tuning));
}

// --- Confirmation

void CarSelect::_confirm(Slot& slot) {
    // A locked vehicle can be looked at but not confirmed.
    if (!vehicle_open(slot)) {
        play("back", 0);
        return;
    }
    _set_confirmed(slot, true);
}

void CarSelect::_toggle_confirmed(Slot& slot) {
    if (slot.confirmed) _set_confirmed(slot, false);
    else _confirm(slot);
}

void CarSelect::_set_confirmed(Slot& slot, bool on) {
    if (_finished) return;
    if (on != slot.confirmed) play(on ? "confirm" : "back", 0);
    slot.confirmed = on;
    // The panel is updated before the check below, so the last player's confirmation is shown even
    // though the screen is about to finish.
    _update_status(slot);
    // all_of would be true for an empty list, but a slot had to exist for this call.
    if (std::all_of(_slots.begin(), _slots.end(), [](const auto& s) { return s->confirmed; })) _finish();
}

void CarSelect::_finish() {
    // Set first, so anything triggered from the rest of this method finds the screen already
    // finished.
    _finished = true;
    Game& game = Game::instance();
    // The four lists are refilled together in slot order, so that index i means the same player in
    // each of them.
    game.vehicles.clear();
    game.specials.clear();
    game.tunings.clear();
    game.paints.clear();
    for (const auto& s : _slots) {
        game.vehicles.push_back(s->vehicle_id());
        game.specials.push_back(s->special);
        std::vector<std::string> parts = s->tuning;
        // Stores no more parts than the difficulty and the vehicle allow: three chosen parts with
        // two usable places are cut to two.
        parts.resize(std::min(parts.size(), size_t(std::max(0, _usable(*s)))));
        game.tunings.push_back(parts);
        game.paints.push_back(s->paint);
    }
    // The choices are already in Game at this point; online, the listener decides what comes next
    // and no scene is changed here.
    if (online) {
        online_chosen.emit();
        return;
    }
    if (game.gp_pending) {
        // Cleared before the start, so a later visit to this screen doesn't begin the same Grand
        // Prix again.
        game.gp_pending = false;
        game.start_grand_prix(game.gp_world, int(_slots.size()));
    }
    if (SceneTree* tree = get_tree()) tree->change_scene_to(game.mode == "battle" ? BATTLE_SCENE : RACE_SCENE);
}

std::unique_ptr<HBoxContainer> CarSelect::_icons_pair(const Slot& slot) const {
    auto pair = std::make_unique<HBoxContainer>("Waehlen");
    pair->add_theme_constant_override("separation", 6);
    pair->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    const bool pad = Controls::pad_id(slot.device) >= 0;
    const std::string family = Prompts::family(slot.device);
    for (const char* dir : {"up", "down"}) {
        const std::string name = pad ? family + "_dpad_" + dir : std::string("keyboard_arrow_") + dir;
        auto tex = Prompts::_load(name);
        // A missing icon is left out, and the label below still explains the prompt.
        if (!tex) continue;
        auto* t = pair->create_child<TextureRect>(dir);
        t->set_texture(tex);
        t->set_ignore_texture_size(true);
        t->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
        t->set_custom_minimum_size(Vec2(32, 32));
        t->set_v_size_flags(SIZE_SHRINK_CENTER);
    }
    auto* l = pair->create_child<Label>("Text", "Wählen");
    l->set_font_size(17);
    l->set_vertical_alignment(Label::VALIGN_CENTER);
    return pair;
}

void CarSelect::_update_status(Slot& slot) {
    if (slot.ready_badge) slot.ready_badge->set_visible(slot.confirmed);
    if (slot.rows_box) slot.rows_box->set_modulate(Color(1, 1, 1, slot.confirmed ? 0.5f : 1.0f));
    if (slot.panel) {
        if (auto style = slot.panel->get_theme_stylebox("panel")) {
            // The stylebox may be shared with other controls, so the new border colour goes on a
            // copy.
            auto copy = std::make_shared<StyleBoxFlat>(*style);
            copy->border_color = slot.confirmed ? READY_COLOR : Color(slot.color.r, slot.color.g, slot.color.b, 0.55f);
            slot.panel->add_theme_stylebox_override("panel", copy);
        }
    }
    _show_rows(slot);
    if (slot.ready_button) slot.ready_button->set_text(slot.confirmed ? "Ändern" : "Los!");
    // The rest only concerns the prompts, and a panel without them is done here.
    if (!slot.prompts) return;
    while (slot.prompts->get_child_count() > 0) _retired.push_back(slot.prompts->remove_child(slot.prompts->get_child(0)));
    // A confirmed player has one way on, taking the confirmation back, so that is the single
    // prompt left.
    if (slot.confirmed) {
        slot.prompts->add_child(Prompts::pair(Prompts::texture(slot.device, "back"), "Ändern", 32, 17));
        return;
    }
    slot.prompts->add_child(_icons_pair(slot));
    slot.prompts->add_child(Prompts::pair(Prompts::texture(slot.device, "change"), "Ändern", 32, 17));
    const bool pad = Controls::pad_id(slot.device) >= 0;
    slot.prompts->add_child(
        Prompts::pair(pad ? Prompts::binding_texture(slot.device, "accelerate") : Prompts::_load("keyboard_enter"), "Los!", 32, 17));
}

void CarSelect::_leave() {
    if (online) {
        online_cancelled.emit();
        return;
    }
    if (SceneTree* tree = get_tree()) tree->change_scene_to(TRACK_SELECT_SCENE);
}

// --- Input

bool CarSelect::_is_confirm(const InputEvent& e) {
    // Repeats are excluded, so a key still held down from the previous screen does not confirm on
    // its own.
    if (e.is_key()) return e.pressed && !e.echo && (e.key == KEY_ENTER || e.key == KEY_KP_ENTER || e.key == KEY_SPACE);
    if (e.is_pad_button()) return e.pressed && (e.button == Controls::PAD_CONFIRM || e.button == PAD_BUTTON_START);
    return false;
}

// Turns an event into a step of one row or one value, zero when it means none. y points down, so
// up is -1 and leads to the previous row. The slot is not const because a stick step starts its
// cooldown.
Vec2 CarSelect::_direction_of(const InputEvent& e, Slot& slot) {
    // Repeats are accepted here, so a held key keeps stepping.
    if (e.is_key() && e.pressed) {
        const Controls& c = Controls::instance();
        auto keys = c.KEYS.find(Controls::KEYBOARD);
        if (keys == c.KEYS.end()) return Vec2(0.0);
        // The menu follows the keyboard bindings for driving, so rebinding them changes these keys
        // too. If one key serves two actions, the first in this list wins.
        static const std::pair<const char*, Vec2> ACTIONS[] = {
            {"accelerate", Vec2(0, -1)}, {"brake", Vec2(0, 1)}, {"left", Vec2(-1, 0)}, {"right", Vec2(1, 0)}};
        for (const auto& [action, dir] : ACTIONS) {
            auto it = keys->second.find(action);
            if (it != keys->second.end() && std::find(it->second.begin(), it->second.end(), e.key) != it->second.end()) return dir;
        }
        return Vec2(0.0);
    }
    if (e.is_pad_button() && e.pressed) {
        switch (e.button) {
            case PAD_BUTTON_DPAD_UP: return Vec2(0, -1);
            case PAD_BUTTON_DPAD_DOWN: return Vec2(0, 1);
            case PAD_BUTTON_DPAD_LEFT: return Vec2(-1, 0);
            case PAD_BUTTON_DPAD_RIGHT: return Vec2(1, 0);
            default: return Vec2(0.0);
        }
    }
    if (e.is_pad_axis() && (e.axis == PAD_AXIS_LEFT_X || e.axis == PAD_AXIS_LEFT_Y)) {
        // A held stick steps once per STICK_DELAY, counted down in `_process`. Without the pause,
        // each small movement beyond 0.6 would skip a row.
        if (std::abs(e.axis_value) < 0.6 || slot.cooldown > 0.0) return Vec2(0.0);
        slot.cooldown = STICK_DELAY;
        const double sign = e.axis_value > 0 ? 1.0 : -1.0;
        return e.axis == PAD_AXIS_LEFT_X ? Vec2(sign, 0) : Vec2(0, sign);
    }
    return Vec2(0.0);
}

void CarSelect::_input(const InputEvent& e) {
    SceneTree* tree = get_tree();
    if (!tree || _finished) return;
    const Controls& controls = Controls::instance();
    std::string device;
    if (e.is_key()) device = Controls::KEYBOARD;
    else if (e.is_pad_button() || e.is_pad_axis()) device = controls.event_device(e);

    if (Controls::is_back(e)) {
        tree->set_input_as_handled();
        // Back from a confirmed player's device just takes that confirmation back, one slot per
        // press. From any other device it leaves the screen for everybody.
        for (auto& s : _slots)
            if (s->confirmed && s->device == device) {
                _set_confirmed(*s, false);
                return;
            }
        _leave();
        return;
    }
    // Events that are neither key nor pad, such as mouse clicks, belong to no slot and are left to
    // the widgets.
    if (device.empty()) return;
    // `_finished` is tested on each round because a confirmation inside the loop can finish the
    // screen.
    for (size_t i = 0; i < _slots.size() && !_finished; ++i) {
        Slot& s = *_slots[i];
        if (s.device != device) continue;
        if (_is_confirm(e)) {
            // Marked as handled even if the slot is already confirmed, so the press doesn't go on
            // to another control.
            tree->set_input_as_handled();
            if (!s.confirmed) _confirm(s);
            continue;
        }
        // The choices of a confirmed slot are frozen until the player takes the confirmation back.
        if (s.confirmed) continue;
        const Vec2 step = _direction_of(e, s);
        if (step == Vec2(0.0)) continue;
        tree->set_input_as_handled();
        if (step.y != 0) _select_row(s, s.row + int(step.y));
        else if (s.row < int(s.rows.size())) _change(s, s.rows[size_t(s.row)], int(step.x));
    }
}
