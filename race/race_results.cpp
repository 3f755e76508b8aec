// The end of a race: each finish, the victory solo, the results table with the records, medals
// and unlocks, and the grand prix from one round to the next, to the final standings and on.
#include "race/race_controller.h"

#include "core/ui/award_view.h"
#include "core/ui/awards.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/audio/sfx.h"
#include "core/game/unlocks.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"
#include "race/grand_prix.h"
#include "track/start_lights.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cstdio>

namespace {

const Color GOLD_TEXT(1.0f, 0.76f, 0.18f);
const Color HEADER_TEXT(0.7f, 0.78f, 0.74f);

void add_once(std::vector<std::string>& list, const std::string& text) {
    // A linear search keeps the texts in the order they were won. When both players' wins open the
    // same unlock, the second text is dropped.
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

}  // namespace

// --- Set-up

void RaceController::_connect_results() {
    if (auto* b = unique_node<Button>(this, "Board")) b->pressed.connect(this, [this] { _open_board(); });
    _connect_choices(SCENE, [this] {
        // "Aufgeben" ends the grand prix, once.
        if (gp_next && !gp_given_up) {
            // gp_next exists once the results of a grand-prix round are up, so in a single race
            // this button merely leaves for the menu. The flag is set first, so a second press
            // skips end_grand_prix.
            gp_given_up = true;
            Game::instance().end_grand_prix();
        }
        _go_to(MENU_SCENE);
    });
    set_process_input(true);
}

void RaceController::_refresh_gp_vehicles() {
    // The standings and the podium show what each player really drives in this round.
    GrandPrix::follow_vehicles(Game::instance());
}

void RaceController::_input(const InputEvent& event) {
    // The swallow check comes first, so a press it takes never reaches the back handling, not even
    // a back key.
    if (_results_swallow(event, results, race_clock) || !is_back(event)) return;
    _input_handled();
    if (results && results->is_visible()) _go_to(MENU_SCENE);
    else _open_pause();
}

std::string RaceController::_pause_other_text() const {
    return Game::instance().grand_prix ? "Grand Prix abbrechen" : "Andere Strecke";
}

// --- The finish

void RaceController::_finish(Racer& r) {
    // A second call for the same racer would raise finished_count again and hand out a place
    // twice.
    if (r.finished) return;
    r.finished = true;
    r.finish_time = race_clock;
    // Places follow the order of the calls: with two racers home, the next gets 3. finished_count
    // thus equals the last place given, which _give_drawn_item subtracts to rank those still
    // racing.
    r.place = ++finished_count;
    r.car->frozen = true;  // brakes to a stop and ignores its driver
    if (gantry) gantry->finish_arrival(r.place);
    r.car->silence_sounds();
    // Listeners of racer_finished get the position in _racers, so the reference has to be turned
    // back into an index.
    int index = 0;
    for (size_t i = 0; i < _racers.size(); ++i)
        if (_racers[i].get() == &r) index = int(i);
    if (r.is_ai) {
        // A late AI finisher rebuilds the open results table with its time. Once _show_standings
        // has cleared the flag, the standings stay untouched.
        if (results_showing) _fill_results();
        racer_finished.emit(index);
        return;
    }
    Game& game = Game::instance();
    // A lone racer comes first without beating anyone, so a race with total() of 1 earns no mark,
    // medal or win.
    if (total() > 1 && r.place <= PLACES_TO_CLEAR) {
        // Mark, medal and win go to the file together.
        Highscores& scores = Highscores::instance();
        Highscores::Batch batch(scores);
        scores.mark_done(track_id);
        if (!game.grand_prix) {
            scores.record_medal(track_id, r.place);
            // Keeps the best place of the players: if one comes in second and the other third, it
            // stays 2.
            if (medal_rank == 0 || r.place < medal_rank) medal_rank = r.place;
        }
        if (r.place == 1) {
            // The snapshot has to precede record_win, because new_since compares against it to
            // find what this win opened.
            const std::vector<std::string> before = Unlocks::snapshot();
            scores.record_win(track_id, game.difficulty);
            for (const std::string& text : Unlocks::new_since(before)) add_once(race_unlocks, text);
        }
    }
    Controls::instance().stop_all_rumble();
    if (!gantry) _confetti(r.car->body ? r.car->body->get_global_position() : r.car->get_global_position());
    std::string text = total() > 1 ? "ZIEL!  " + std::to_string(r.place) + ". Platz\n" : "ZIEL!\n";
    text += Highscores::format_time(r.finish_time);
    const Racer* waiting = nullptr;
    // _players holds indices into _racers. The first player still driving is taken; r is already
    // marked finished above, so it can't be found as its own partner.
    for (int i : _players)
        if (!_racers[size_t(i)]->finished && !waiting) waiting = _racers[size_t(i)].get();
    if (!waiting) {
        // The race ends for the players here, even while AI drivers are still on the road. The
        // table follows RESULTS_DELAY later through _tick_results.
        state = State::RESULTS;
        _celebrate();
        results_in = RESULTS_DELAY;
    } else {
        // With a partner still racing, just a short sound plays; the victory solo waits for the
        // last player's finish in _celebrate.
        if (Sfx* sfx = Sfx::instance()) sfx->play(r.place == 1 ? "win" : "finish");
        text += "\nWarte auf " + waiting->short_name + " \u2026";
    }
    _flash_message(r, text);
    // Emitted last, so listeners find place, time, medal and race state already settled.
    racer_finished.emit(index);
}

void RaceController::_celebrate() {
    for (ArcadeCar* car : _all_cars) car->silence_sounds(true);
    // The player node is kept in a NodeRef so that other code can reach the solo while it plays.
    if (Sfx* sfx = Sfx::instance()) victory = sfx->play_victory();
}

void RaceController::_tick_results(double delta) {
    if (results_in < 0.0) return;
    results_in -= delta;
    if (results_in > 0.0) return;
    // Back to "not pending" before the table is built, so the results open once. With steps of 0.5
    // s, the 2.5 s delay runs out on the fifth call.
    results_in = -1.0;
    _show_results();
}

// --- The results

std::vector<Racer*> RaceController::_ranked() const {
    std::vector<Racer*> out;
    for (const auto& r : _racers) out.push_back(r.get());
    // Stable, so racers sharing a place keep their order in _racers. The pointers still belong to
    // _racers.
    std::stable_sort(out.begin(), out.end(), [](const Racer* a, const Racer* b) { return a->place < b->place; });
    return out;
}

void RaceController::_show_results() {
    Game& game = Game::instance();
    countdown_label->set_visible(false);
    if (auto* title = unique_node<Label>(this, "Title")) title->set_text(GrandPrix::results_title(game, track_name));
    // Filled before results_showing is set; from then on _finish refills the table for each AI
    // driver that comes in.
    _fill_results();
    results_showing = true;
    // Has to run before the focus is set below, since that choice depends on gp_next.
    if (game.grand_prix) _add_gp_buttons();

    Highscores& scores = Highscores::instance();
    scores.recent_ids.clear();
    record_news.clear();
    {
        // The inner block ends the batch before saved() is asked, so the answer covers this race's
        // entries.
        Highscores::Batch batch(scores);
        // Entries go in by place, so the better-placed player's news comes first. Both can report
        // a lap record if the second one's best lap beats the one just entered.
        for (Racer* r : _ranked()) {
            if (r->is_ai) continue;
            for (std::string& line : _add_to_board(*r)) record_news.push_back(std::move(line));
        }
    }
    if (!scores.saved())
        std::fprintf(stderr, "Rennen: das Ergebnis auf %s ist nicht gespeichert worden\n", track_name.c_str());
    if (auto* prompt = unique_node<Label>(this, "NamePrompt")) {
        std::string text;
        for (const std::string& line : record_news) text += (text.empty() ? "" : "\n") + line;
        prompt->set_text(text);
        prompt->add_theme_color_override("font_color", GOLD_TEXT);
        prompt->set_visible(!record_news.empty());
    }
    // Both calls insert directly below the title, so the later one ends up on top: title, unlocks,
    // then medal.
    _show_medal();
    _show_race_unlocks();
    // The finish text stays behind on the track, not under the panel.
    for (Hud& h : _huds)
        if (h.message) h.message->set_visible(false);
    results->set_visible(true);
    // The fire key still down from the race (or pressed again at once) presses no result button.
    _press_guard.arm(Input::singleton(), race_clock);
    if (auto* buttons = unique_node<Control>(this, "Buttons")) buttons->set_visible(true);
    // The focus gives keyboard and gamepad a starting button. In a grand prix "Board" is hidden,
    // so "Weiter" takes it.
    if (gp_next) gp_next->grab_focus();
    else if (auto* board = unique_node<Button>(this, "Board")) board->grab_focus();
}

// Takes the header cells out too, so whoever refills the table must add them again and set the
// column count to match.
void RaceController::_clear_table() {
    auto* table = unique_node<GridContainer>(this, "Table");
    if (!table) return;
    while (table->get_child_count() > 0) table->remove_child(table->get_child(table->get_child_count() - 1));
}

void RaceController::_fill_results() {
    auto* table = unique_node<GridContainer>(this, "Table");
    if (!table) return;
    _clear_table();
    const bool gp = Game::instance().grand_prix;
    // The grid wraps by this number, so it must equal the cells added per row: four, plus the
    // points in a grand prix. One cell too many would shift every later row.
    table->set_columns(gp ? 5 : 4);
    for (const char* h : {"Platz", "Fahrer", "Gesamtzeit", "Beste Runde"}) _add_cell(h, true);
    if (gp) _add_cell("Punkte", true);
    for (Racer* r : _ranked()) {
        // Highlights the players among the AI drivers; alone on the track there is nobody to stand
        // out from.
        const bool mark = !r->is_ai && total() > 1;
        _add_cell(std::to_string(r->place) + ".", false, mark);
        _add_cell(r->display_name, false, mark);
        if (r->finished) {
            _add_cell(Highscores::format_time(r->finish_time), false, mark);
        } else {
            Label* running = _add_cell("noch unterwegs", false, mark);
            running->set_modulate(Color(1, 1, 1, 0.55f));
        }
        _add_cell(Highscores::format_time(r->best_lap), false, mark);
        // For a racer still under way the place is provisional, and so are these points, until
        // _finish sets the place and refills the table.
        if (gp) _add_cell("+" + std::to_string(Game::gp_points_for(r->place)), false, mark);
    }
}

// Cells are appended, so the order of the calls decides row and column. A header's colour wins
// over the highlight.
Label* RaceController::_add_cell(const std::string& text, bool header, bool highlight) {
    auto* table = unique_node<GridContainer>(this, "Table");
    auto* cell = table->create_child<Label>("Zelle");
    cell->set_text(text);
    cell->set_font_size(header ? 18 : 22);
    if (header) cell->add_theme_color_override("font_color", HEADER_TEXT);
    else if (highlight) cell->add_theme_color_override("font_color", GOLD_TEXT);
    cell->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return cell;
}

std::vector<std::string> RaceController::_add_to_board(const Racer& r) {
    std::vector<std::string> news;
    Highscores& scores = Highscores::instance();
    for (const auto& [kind, title] : Highscores::KINDS) {
        // The "race" board takes the total time, any other kind the best lap.
        const double time = kind == "race" ? r.finish_time : r.best_lap;
        if (!scores.qualifies(track_id, kind, time)) continue;
        // add returns the rank reached. A time that enters the board below first place is stored
        // but brings no news line.
        if (scores.add(track_id, kind, r.short_name, time) == 1)
            news.push_back(r.short_name + ": Neuer Streckenrekord \u2013 " + title + "!");
    }
    return news;
}

void RaceController::_insert_after_title(std::unique_ptr<Control> row) {
    auto* title = unique_node<Label>(this, "Title");
    // Without a title the row is dropped: it is still owned here and is destroyed on return.
    if (!title || !title->get_parent()) return;
    Node* box = title->get_parent();
    Node* added = box->add_child(std::move(row));
    // add_child puts the row last, then it moves up. With the title at index 1 it lands at 2 and
    // pushes the rest down.
    box->move_child(added, title->get_index() + 1);
}

void RaceController::_show_medal() {
    // The rank indexes RANK_NAMES and RANK_COLORS below, so 0, meaning no medal, must not get past
    // here.
    if (medal_rank < 1 || medal_rank > 3 || Game::instance().grand_prix) return;
    const int w = Game::instance().track().world;
    auto row = std::make_unique<HBoxContainer>("Medaille");
    row->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    row->add_theme_constant_override("separation", 18);
    row->add_child(std::make_unique<AwardView>(Awards::medal(medal_rank), 110.0, true, AwardView::MEDAL_HEIGHT,
                                               AwardView::MEDAL_CENTER_Y));
    auto* texts = row->create_child<VBoxContainer>("Texte");
    texts->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    texts->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    auto* name = texts->create_child<Label>("Rang");
    name->set_text(Awards::RANK_NAMES[size_t(medal_rank)] + "-MEDAILLE!");
    name->set_font_size(32);
    name->add_theme_color_override("font_color", Awards::RANK_COLORS[size_t(medal_rank)]);
    auto* count = texts->create_child<Label>("Gold");
    // Keeps the world a valid index into WORLDS; a value of -1, for example, is shown as world 0.
    const int world = std::clamp(w, 0, int(Game::WORLDS.size()) - 1);
    // _finish recorded this race's medal before the results opened, so the count is taken after a
    // new gold has been entered.
    count->set_text(Game::WORLDS[size_t(world)] + ": " + std::to_string(Game::world_gold_count(world)) + " von " +
                    std::to_string(Game::tracks_of_world(world).size()) + " Strecken mit Gold");
    count->set_font_size(18);
    _insert_after_title(std::move(row));
}

void RaceController::_show_race_unlocks() {
    if (race_unlocks.empty()) return;
    std::string text = "NEU FREIGESCHALTET:  ";
    for (size_t i = 0; i < race_unlocks.size(); ++i) text += (i ? "  \u00b7  " : "") + race_unlocks[i];
    auto line = std::make_unique<Label>("Freigeschaltet");
    line->set_text(text);
    line->set_horizontal_alignment(Label::ALIGN_CENTER);
    line->set_font_size(28);
    line->add_theme_color_override("font_color", Color(0.5f, 1.0f, 0.55f));
    line->set_outline(8, Color(0.05f, 0.25f, 0.08f));
    _insert_after_title(std::move(line));
}

// --- The grand prix

void RaceController::_add_gp_buttons() {
    // gp_next doubles as the mark that the buttons are set up; a second "Weiter" would otherwise
    // be added.
    if (gp_next) return;
    for (const char* n : {"Again", "OtherTrack", "Board"})
        if (auto* b = unique_node<Button>(this, n)) b->set_visible(false);
    auto* menu = unique_node<Button>(this, "Menu");
    auto* buttons = unique_node<Control>(this, "Buttons");
    if (!menu || !buttons) return;
    // The same button as in a single race, but with gp_next set its handler from _connect_results
    // also ends the grand prix.
    menu->set_text("Aufgeben");
    auto next = std::make_unique<Button>("Weiter");
    next->set_text("Weiter");
    next->set_custom_minimum_size(menu->get_custom_minimum_size());
    next->set_h_size_flags(menu->get_h_size_flags());
    next->add_theme_font_size_override("font_size", 20);
    for (const char* state : {"font_color", "font_focus_color", "font_hover_color"})
        next->add_theme_color_override(state, Awards::RANK_COLORS[1]);
    gp_next = buttons->add_child(std::move(next));
    buttons->move_child(gp_next, 0);
    // One button serves both pages: it first leads to the standings, which then put their own
    // action here.
    gp_action = [this] { _show_standings(); };
    gp_next->pressed.connect(this, [this] {
        // The action may replace itself.
        std::function<void()> action = gp_action;
        if (action) action();
    });
}

void RaceController::_record_gp_result(const std::vector<Racer*>& ranked) {
    std::vector<int> index, place;
    // The two lists run in parallel: entry i of both belongs to the same racer. AI drivers still
    // under way count with the place they hold now.
    for (const Racer* r : ranked) {
        index.push_back(r->gp_index);
        place.push_back(r->place);
    }
    Game::instance().gp_add_result(GrandPrix::places(index, place));
}

void RaceController::_show_standings() {
    Game& game = Game::instance();
    // Cleared before the table is reused, or a late AI finisher would write the race results over
    // the standings.
    results_showing = false;
    // The points must be added before the standings are read below. Each branch further down
    // replaces gp_action, so another press can't add this round again.
    _record_gp_result(_ranked());
    _clear_table();
    const bool last = game.gp_is_last_round();
    const int w = game.gp_world;
    if (auto* title = unique_node<Label>(this, "Title")) title->set_text(GrandPrix::standings_title(game));
    // The race table had five columns in a grand prix; the standings fill four.
    if (auto* table = unique_node<GridContainer>(this, "Table")) table->set_columns(4);
    for (const char* h : {"Platz", "Fahrer", "Dieses Rennen", "Punkte"}) _add_cell(h, true);
    const std::vector<StandingRow> rows = GrandPrix::standings(game);
    for (const StandingRow& row : rows) {
        _add_cell(std::to_string(row.standing) + ".", false, row.player);
        _add_cell(row.name, false, row.player);
        _add_cell("+" + std::to_string(row.race_points), false, row.player);
        _add_cell(std::to_string(row.points), false, row.player);
    }
    gp_best_standing = GrandPrix::best_player_standing(rows);
    // Three ways on: the next round, the ceremony for a player in the final top three, or the
    // track selection.
    if (!last) {
        gp_action = [this] {
            Game::instance().gp_next_round();
            _go_to(SCENE);
        };
    } else if (gp_best_standing >= 1 && gp_best_standing <= 3) {
        // The cup is won when the final standings appear; the ceremony follows on "Weiter".
        const Podium podium = GrandPrix::podium(game, [this](int i) { return _player_paint(i); });
        // Taken before record_cup, so that ceremony_unlocks holds what this cup opened and nothing
        // older.
        const std::vector<std::string> before = Unlocks::snapshot();
        Highscores::instance().record_cup(w, game.difficulty, gp_best_standing);
        game.ceremony_unlocks = Unlocks::new_since(before);
        const int rank = gp_best_standing;
        // Captures copies, because the locals are gone by the time "Weiter" is pressed. The podium
        // is worked out earlier, while the grand prix is still running.
        gp_action = [this, podium, w, rank] {
            Game& g = Game::instance();
            g.ceremony_world = w;
            g.ceremony_podium = podium.vehicles;
            g.ceremony_paints = podium.paints;
            g.ceremony_rank = rank;
            g.end_grand_prix();  // over: the next race is no round of it
            _go_to(CEREMONY_SCENE);
        };
    } else {
        gp_action = [this] {
            Game::instance().end_grand_prix();
            _go_to(TRACK_SELECT_SCENE);
        };
    }
    // After the last round there is nothing left to give up, so "Weiter" remains as the way on.
    if (auto* menu = unique_node<Button>(this, "Menu")) menu->set_visible(!last);
    if (gp_next) gp_next->grab_focus();
}

void RaceController::_open_board() {
    Highscores& scores = Highscores::instance();
    // The track is handed over through Highscores, which outlives this scene, so it has to be set
    // before the change.
    scores.board_track = track_id;
    scores.board_track_name = track_name;
    scores.from_race = true;
    _go_to(LEADERBOARD_SCENE);
}
