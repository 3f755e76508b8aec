// The end of a race: the finish messages, the ranking with racers still on the track, records and
// their news, medals by place and difficulty, unlocks, the grand prix's points, standings and
// rounds, the back key, a records file that cannot be written, and a whole grand prix headless.
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/game/unlocks.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/input/key_codes.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/press_guard.h"
#include "race/grand_prix.h"
#include "race/race_controller.h"
#include "tests/race/records_sandbox.h"
#include "tools/drive/grand_prix_run.h"
#include "tools/drive/race_starter.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// A race scene in a tree of its own whose way out is written down instead of taken.
struct Finish {
    // Everything the race does on its way out lands in these fields: a requested scene path goes
    // to `scenes`, a pause request adds to `pauses`. The tree keeps running after such a request,
    // so one test can try several ways out of the same race.
    SceneTree tree;
    RaceController* race = nullptr;
    std::unique_ptr<RaceStarter> starter;
    std::vector<std::string> scenes;
    int pauses = 0;

    // Builds the race but drives nothing: no frame is stepped here, so the race stays in its
    // countdown until a test sets the clock and calls `_finish` through `finish`. The seed is
    // fixed so that the field of drivers is the same on repeated runs.
    explicit Finish(int opponents, int players = 1, const std::string& track = "level1", bool gp_round = false) {
        RaceChoices c;
        c.track = track;
        c.opponents = opponents;
        c.players = players;
        c.seed = 11;
        c.grand_prix_round = gp_round;
        starter = std::make_unique<RaceStarter>(c);
        race = starter->race;
        race->scene_change = [this](const std::string& path) { scenes.push_back(path); };
        race->pause_requested = [this] { ++pauses; };
        // The scene is moved out of the starter and belongs to the tree from here on; `race` is a
        // plain pointer into it and stays valid as long as the scene does.
        tree.get_root()->add_child(std::move(starter->scene));
    }
    // `Controls` is a singleton that outlives the test; without clearing it, the device list of a
    // two-player race would still be there for the next test.
    ~Finish() { Controls::instance().players.clear(); }

    // Looks up a human racer by its number, counted from 1. An unknown number falls back to the
    // last racer instead of failing, so a test that asks for player 2 must have started two
    // players.
    Racer& player(int n) {
        for (auto& r : race->_racers)
            if (!r->is_ai && r->number == n) return *r;
        return *race->_racers.back();
    }
    // Index into the racers as they are stored, with no check. The AI drivers stand before the
    // players there, so with three opponents 0 to 2 are AI drivers and 3 is already the player.
    Racer& ai(int i) { return *race->_racers[size_t(i)]; }
    // Brings a racer over the line without driving: the race clock becomes its total time and its
    // laps are set complete. These values must be set before `_finish`, which turns them into
    // messages, places and records. Places follow the order of the calls, so finish the racers in
    // the order they should rank.
    void finish(Racer& r, double clock, double best) {
        race->race_clock = clock;
        r.best_lap = best;
        r.laps_done = race->laps;
        race->_finish(r);
    }
    // Steps the race alone, not the whole tree, until the results appear. The limit is 240 steps,
    // 4 s, which leaves room beyond the delay of 2.5 s. Reaching the limit raises no failure by
    // itself, so tests check the results afterwards.
    void until_results() {
        for (int f = 0; f < 4 * 60 && !race->results_showing; ++f) race->step_frame(SceneTree::PHYSICS_STEP);
    }
    // Adding 0.5 rounds to the nearest step: 0.35 s gives 21 steps even if the product comes out
    // slightly under 21, where plain truncation would give 20.
    void seconds(double s) {
        for (int f = 0; f < int(s * 60.0 + 0.5); ++f) race->step_frame(SceneTree::PHYSICS_STEP);
    }
    // The "%" prefix finds a node by its unique name, wherever it sits in the race scene.
    Label* label(const char* name) const { return race->get_node_as<Label>(std::string("%") + name); }
    Button* button(const char* name) const { return race->get_node_as<Button>(std::string("%") + name); }
    // Reads the text only; a message that has since been hidden still returns its last text.
    std::string message(int n) { return player(n).hud->get_node_as<Label>("Message")->get_text(); }
    // The table's texts row by row.
    std::vector<std::vector<std::string>> table() const {
        // The grid holds one flat list of labels, so the column count decides where a row starts.
        // With 4 columns, children 0 to 3 are the heading row and child 4 opens the first racer's
        // row. A table with a points column is split correctly too, since the count is read from
        // the grid.
        auto* t = race->get_node_as<GridContainer>("%Table");
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < t->get_child_count(); ++i) {
            if (i % t->get_columns() == 0) rows.emplace_back();
            rows.back().push_back(static_cast<Label*>(t->get_child(i))->get_text());
        }
        return rows;
    }
    // Row 0 is the heading, so row n holds the nth place. With 4 columns, `cell(4, 2)` is child
    // 18, the total time of the fourth. The pointer should be fetched again after the table is
    // refilled.
    Label* cell(int row, int column) const {
        auto* t = race->get_node_as<GridContainer>("%Table");
        return static_cast<Label*>(t->get_child(row * t->get_columns() + column));
    }
};

// Gives each test a fresh `Game` and a records folder named after suite and test, because both
// `Game` and `Highscores` are singletons that would otherwise carry medals, wins and a running
// grand prix from one test into the next.
class RaceResults : public ::testing::Test {
protected:
    void SetUp() override {
        Game::instance() = Game();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        RecordsSandbox::fresh(std::string(info->test_suite_name()) + "_" + info->name());
    }
    void TearDown() override { Game::instance() = Game(); }
    static Highscores& records() { return Highscores::instance(); }
    static Game& game() { return Game::instance(); }

    // A grand prix of world 0 for one player, at round `round`, set up for the race scene.
    static void grand_prix_at(int round) {
        // The default choices go into `Game` first, then the grand prix starts on top of them. The
        // round is set one too low and advanced by `gp_next_round`, so that the game's own code
        // picks the track belonging to it. Rounds count from 0: `grand_prix_at(1)` stands before
        // the second race of four.
        RaceChoices c;
        RaceStarter::choose(c);
        game().start_grand_prix(0, 1);
        game().gp_round = round - 1;
        game().gp_next_round();
    }
};

// Accepts null, so a button that was never created counts as not visible.
bool visible(Button* b) { return b && b->is_visible(); }

}  // namespace

TEST_F(RaceResults, TwoPlayersTheFirstWaitsThenTheResultsFollowTheSolo) {
    Finish f(2, 2);
    RaceController& rc = *f.race;
    // 95.5 s must read as 1:35.50. The first of two players to finish gets the extra line naming
    // the one it waits for.
    f.finish(f.player(1), 95.5, 30.0);
    EXPECT_EQ(f.message(1), "ZIEL!  1. Platz\n1:35.50\nWarte auf " + f.player(2).short_name + " \u2026");
    // The state is still the countdown because no frame has been stepped; what matters is that one
    // finished player does not move it to the results.
    EXPECT_EQ(rc.state, RaceController::State::COUNTDOWN) << "the race goes on for the second player";
    // A negative value means that no countdown to the results is running yet.
    EXPECT_LT(rc.results_in, 0.0);
    f.finish(f.player(2), 99.0, 31.0);
    EXPECT_EQ(f.message(2), "ZIEL!  2. Platz\n1:39.00");
    // The two AI drivers have not finished, yet the last human finish is enough to end the race.
    EXPECT_EQ(rc.state, RaceController::State::RESULTS);
    EXPECT_DOUBLE_EQ(rc.results_in, RaceController::RESULTS_DELAY);
    // 2.5 s later, not before.
    for (int i = 0; i < 140; ++i) rc.step_frame(SceneTree::PHYSICS_STEP);
    // 140 steps are about 2.33 s, just short of the 2.5 s delay, which would take 150.
    EXPECT_FALSE(rc.results->is_visible());
    f.until_results();
    EXPECT_TRUE(rc.results->is_visible());
    EXPECT_EQ(f.label("Title")->get_text(), "ERGEBNIS  \u00b7  " + rc.track_name);
    EXPECT_FALSE(rc.countdown_label->is_visible());
    // No grand prix: the four buttons, no "Weiter".
    for (const char* b : {"Board", "Again", "OtherTrack", "Menu"}) EXPECT_TRUE(visible(f.button(b))) << b;
    EXPECT_FALSE(rc.gp_next);
}

TEST_F(RaceResults, RankingListsRacersStillOnTheTrackAndRefillsForLateFinishers) {
    Finish f(3);
    RaceController& rc = *f.race;
    // Two AI drivers finish ahead of the player; the third is still out there.
    f.finish(f.ai(1), 80.0, 26.0);
    // AI 1 came in before AI 0, so the table must follow the order of finishing and not the order
    // in which the racers are stored.
    f.finish(f.ai(0), 82.0, 27.0);
    f.finish(f.player(1), 90.0, 29.5);
    f.until_results();
    ASSERT_TRUE(rc.results_showing);
    std::vector<std::vector<std::string>> rows = f.table();
    // One heading row and four racers: the one without a time is listed as well.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Platz", "Fahrer", "Gesamtzeit", "Beste Runde"}));
    const std::string p = f.player(1).display_name;
    const std::vector<std::vector<std::string>> expected = {
        {"1.", f.ai(1).display_name, "1:20.00", "0:26.00"},
        {"2.", f.ai(0).display_name, "1:22.00", "0:27.00"},
        {"3.", p, "1:30.00", "0:29.50"},
        {"4.", f.ai(2).display_name, "noch unterwegs", "\u2013:\u2013\u2013.\u2013\u2013"},
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i + 1], expected[i]) << i;
    // Row 4, column 2 is the "noch unterwegs" text, drawn fainter than a real time.
    EXPECT_FLOAT_EQ(f.cell(4, 2)->get_modulate().a, 0.55f);
    // The player's row is highlighted, the others not.
    EXPECT_EQ(f.cell(3, 1)->get_theme_color("font_color"), Color(1.0f, 0.76f, 0.18f));
    EXPECT_NE(f.cell(1, 1)->get_theme_color("font_color"), Color(1.0f, 0.76f, 0.18f));
    // The last AI driver comes in while the results show: its time appears at once.
    f.finish(f.ai(2), 101.0, 33.0);
    rows = f.table();
    EXPECT_EQ(rows[4][2], "1:41.00");
}

TEST_F(RaceResults, RecordsQualifyAndCarryThePlayersName) {
    records().remember_name(1, "Marlene Wunderlich-Ost");  // longer than a stored name
    Finish f(1);
    const std::string board = f.race->track_id;
    // A full lap board: the player's lap must beat its tenth entry.
    for (int i = 0; i < Highscores::MAX_ENTRIES; ++i) records().add(board, "lap", "Alt", 20.0 + i);
    // The board now holds 20.0, 21.0 and so on up to 29.0. A time has to be strictly better than
    // the last entry: 28.9 qualifies, 29.0 is a tie and does not. Infinity, the value of a time
    // never set, is refused even on the empty race board.
    ASSERT_TRUE(records().qualifies(board, "lap", 28.9));
    ASSERT_FALSE(records().qualifies(board, "lap", 29.0));
    ASSERT_FALSE(records().qualifies(board, "race", std::numeric_limits<double>::infinity()));
    f.finish(f.player(1), 100.0, 28.0);
    f.until_results();
    const std::vector<TimeEntry> race = records().entries(board, "race");
    ASSERT_EQ(race.size(), 1u);
    EXPECT_EQ(race[0].name, "Marlene Wunderli") << "the remembered name, cut to 16 characters";
    EXPECT_DOUBLE_EQ(race[0].time, 100.0);
    const std::vector<TimeEntry> laps = records().entries(board, "lap");
    ASSERT_EQ(laps.size(), size_t(Highscores::MAX_ENTRIES));
    // The new 28.0 ties with the old ninth entry, 20.0 + 8. Both stay, as ninth and tenth, and
    // 29.0 drops out.
    EXPECT_DOUBLE_EQ(laps[8].time, 28.0);
    EXPECT_DOUBLE_EQ(laps.back().time, 28.0) << "the old tenth fell off";
    // One id for the race time and one for the lap. Entering a board is enough for an id, while a
    // news line takes a new best: the lap of 28.0 is far behind the 20.0 at the top.
    EXPECT_EQ(records().recent_ids.size(), 2u);
    // Only the race time is a new track record: one news line.
    EXPECT_EQ(f.race->record_news, (std::vector<std::string>{"Marlene Wunderli: Neuer Streckenrekord \u2013 Schnellstes Rennen!"}));
    EXPECT_TRUE(f.label("NamePrompt")->is_visible());
    EXPECT_EQ(f.label("NamePrompt")->get_text(), f.race->record_news[0]);
}

TEST_F(RaceResults, ANewBestRaceAndLapGiveTwoLinesAndTheFileIsWrittenOncePerStep) {
    Finish f(2);
    // Counted after the scene is built, so that writes made while starting up do not enter the
    // sum.
    const int before = records().writes();
    f.finish(f.player(1), 70.0, 22.0);
    EXPECT_EQ(records().writes(), before + 1) << "mark, medal and win together";
    // The finish stores progress; the times go to the boards when the results appear. That is why
    // the second write is seen here and not before.
    f.until_results();
    EXPECT_EQ(records().writes(), before + 2) << "both boards together";
    ASSERT_EQ(f.race->record_news.size(), 2u);
    const std::string name = f.player(1).short_name;
    EXPECT_EQ(f.label("NamePrompt")->get_text(), name + ": Neuer Streckenrekord \u2013 Schnellstes Rennen!\n" + name +
                                                     ": Neuer Streckenrekord \u2013 Schnellste Runde!");
    EXPECT_EQ(f.label("NamePrompt")->get_theme_color("font_color"), Color(1.0f, 0.76f, 0.18f));
}

TEST_F(RaceResults, MedalsWinsAndMarksByPlaceDifficultyAndMode) {
    struct Case {
        int place;
        int difficulty;
        bool grand_prix;
        int medal;  // stored and shown
        bool win;
        bool done;
    };
    // A place of 4 or worse stores nothing at all. In a grand prix a race still counts as done,
    // and as won for first place, but gives no medal: compare place 1 in the first row with place
    // 1 in the sixth.
    const Case cases[] = {
        {1, 0, false, 1, true, true},  {1, 2, false, 1, true, true},  {2, 1, false, 2, false, true},
        {3, 1, false, 3, false, true}, {4, 1, false, 0, false, false}, {1, 1, true, 0, true, true},
        {3, 2, true, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("place " + std::to_string(c.place) + " difficulty " + std::to_string(c.difficulty) +
                     (c.grand_prix ? " grand prix" : ""));
        // The records and `Game` are emptied for every case, or a medal or win from the case
        // before would satisfy this one's checks.
        RecordsSandbox::fresh("medaille");
        Game::instance() = Game();
        // The grand prix must be running before the race scene is built, since the scene is
        // started as one of its rounds.
        if (c.grand_prix) grand_prix_at(1);
        std::unique_ptr<Finish> f;
        f = std::make_unique<Finish>(4, 1, "level1", c.grand_prix);
        // The win is booked under the difficulty that `Game` holds at the moment of the finish, so
        // setting it after the scene is built is early enough.
        game().difficulty = c.difficulty;
        RaceController& rc = *f->race;
        // Pretends that others are already in: with 2 counted, the player's finish becomes place 3
        // without finishing any AI driver.
        rc.finished_count = c.place - 1;
        f->finish(f->player(1), 100.0, 30.0);
        const std::string track = Highscores::track_of(rc.track_id);
        EXPECT_EQ(rc.medal_rank, c.medal);
        EXPECT_EQ(records().medal_of(track), c.medal);
        EXPECT_EQ(records().is_done(track), c.done);
        // Wins are kept per difficulty. A win at difficulty 2 must leave 0 and 1 without one.
        for (int d = 0; d < 3; ++d) EXPECT_EQ(records().has_win(track, d), c.win && d == c.difficulty) << d;
        f->until_results();
        // The medal row is a sibling of the title and exists only when there is a medal to show,
        // so null is the expected result for place 4 and for both grand prix cases.
        Node* row = rc.get_node_or_null("%Title")->get_parent()->get_node_or_null("Medaille");
        EXPECT_EQ(row != nullptr, c.medal > 0);
        if (row) {
            auto* rank = row->get_node_as<Label>("Texte/Rang");
            EXPECT_EQ(rank->get_text(), std::string(c.medal == 1 ? "GOLD" : c.medal == 2 ? "SILBER" : "BRONZE") +
                                            "-MEDAILLE!");
            // The line counts gold medals alone. The records were just emptied, so silver and
            // bronze leave it at 0 of 4 and gold makes it 1.
            EXPECT_EQ(row->get_node_as<Label>("Texte/Gold")->get_text(),
                      std::string("Grünes Land: ") + (c.medal == 1 ? "1" : "0") + " von 4 Strecken mit Gold");
        }
        game().end_grand_prix();
    }
}

TEST_F(RaceResults, AStoredMedalOnlyImproves) {
    records().record_medal("level1", 1);
    Finish f(3);
    // One racer counted as finished makes the player second, worth a silver, while a gold is
    // already stored. The medal shown belongs to this race; the stored one is the best so far.
    f.race->finished_count = 1;
    f.finish(f.player(1), 100.0, 30.0);
    EXPECT_EQ(f.race->medal_rank, 2) << "this race's silver is shown";
    EXPECT_EQ(records().medal_of("level1"), 1) << "the gold stays";
}

TEST_F(RaceResults, ARaceAloneStoresNoProgressShowsNoPlaceButKeepsItsTimes) {
    Finish f(0);
    // With no opponents a first place means nothing: the message leaves the place out, and neither
    // medal nor progress is stored. The seconds keep their leading zero, 64.0 s becoming 1:04.00.
    f.finish(f.player(1), 64.0, 20.0);
    EXPECT_EQ(f.message(1), "ZIEL!\n1:04.00");
    EXPECT_FALSE(records().is_done("level1"));
    EXPECT_EQ(records().medal_of("level1"), 0);
    EXPECT_EQ(f.race->medal_rank, 0);
    f.until_results();
    EXPECT_EQ(records().entries(f.race->track_id, "race").size(), 1u);
    // The highlight that marks the player among others is left out when the table has a single
    // racer.
    EXPECT_NE(f.cell(1, 1)->get_theme_color("font_color"), Color(1.0f, 0.76f, 0.18f));
}

TEST_F(RaceResults, WinningTheRaceThatOpensTheBuggyShowsTheUnlock) {
    game().test_locks = true;
    RaceChoices c;
    c.track = "wueste";
    c.difficulty = 2;
    Finish f(3, 1, "wueste");
    game().difficulty = 2;
    // The player is the first to finish and so wins. The unlocks are worked out during the finish
    // itself, before the results are built, which is why the list can be read on the next line.
    f.finish(f.player(1), 200.0, 60.0);
    EXPECT_EQ(f.race->race_unlocks, (std::vector<std::string>{"Wüstenbuggy"}));
    f.until_results();
    Node* line = f.race->get_node_or_null("%Title")->get_parent()->get_node_or_null("Freigeschaltet");
    ASSERT_TRUE(line);
    EXPECT_EQ(static_cast<Label*>(line)->get_text(), "NEU FREIGESCHALTET:  Wüstenbuggy");
    EXPECT_EQ(line->get_index(), f.race->get_node_or_null("%Title")->get_index() + 1) << "right under the title";
}

TEST_F(RaceResults, BackKeyGoesToTheMenuFromTheResultsAndPausesDuringTheRace) {
    Finish f(1);
    InputEvent esc;
    esc.type = InputEvent::Type::KEY;
    esc.pressed = true;
    esc.key = KEY_ESCAPE;
    // Sent through the tree, as a real key press would be, so that the race's own input handling
    // decides between pausing and leaving.
    f.tree.push_input(esc);
    EXPECT_EQ(f.pauses, 1);
    EXPECT_TRUE(f.scenes.empty());
    InputEvent repeat = esc;
    repeat.echo = true;
    f.tree.push_input(repeat);
    EXPECT_EQ(f.pauses, 1) << "a key repeat is no new press";
    f.finish(f.player(1), 60.0, 20.0);
    f.until_results();
    f.seconds(PressGuard::GUARD_SECONDS + 0.1);  // the results' first moments take no press
    // The start button of a gamepad counts as the back key as well. With the results showing, the
    // same kind of press leads to the menu instead of raising the pause count.
    InputEvent start;
    start.type = InputEvent::Type::PAD_BUTTON;
    start.pressed = true;
    start.button = PAD_BUTTON_START;
    start.device = 0;
    f.tree.push_input(start);
    EXPECT_EQ(f.scenes, (std::vector<std::string>{RaceController::MENU_SCENE}));
}

TEST_F(RaceResults, TheFireKeyStillDownAtTheFinishPressesNoResultButton) {
    Finish f(1);
    Gui::of(f.tree);
    Input& input = Input::singleton();
    input.reset();
    // `inject` marks the key as held in the global input state, while `push_input` below delivers
    // events to the tree. The results need the first to know that the key was already down when
    // they opened.
    input.inject(InputEvent::make_key(KEY_SPACE, true));  // firing across the line
    f.finish(f.player(1), 60.0, 20.0);
    f.until_results();
    // The finish text ("ZIEL!  1. Platz") stays behind on the track, not under the panel.
    EXPECT_FALSE(f.player(1).hud->get_node_as<Label>("Message")->is_visible());
    // The focused button is the one a stray press would trigger, so without this check the empty
    // `scenes` below would prove nothing.
    ASSERT_TRUE(f.button("Board")->has_focus());
    // Its repeats, a new press of another key in the first moments and the held key after them:
    // none presses the focused button.
    f.tree.push_input(InputEvent::make_key(KEY_SPACE, true, true));
    // These are fresh presses, not repeats: they are refused because they fall within the guard
    // time.
    f.tree.push_input(InputEvent::make_key(KEY_ENTER, true));
    f.tree.push_input(InputEvent::make_pad_button(0, PAD_BUTTON_A, true));
    f.seconds(PressGuard::GUARD_SECONDS + 0.1);
    // The guard time is over now, but space has been down since before the results opened, so its
    // repeat still must not press the button.
    f.tree.push_input(InputEvent::make_key(KEY_SPACE, true, true));
    EXPECT_TRUE(f.scenes.empty());
    // Let go and pressed again, it is a press for the results.
    f.tree.push_input(InputEvent::make_key(KEY_SPACE, false));
    // The release goes to both places, the event to the tree and the state to the input singleton.
    // If the state still said held, the press that follows would not be a new one.
    input.inject(InputEvent::make_key(KEY_SPACE, false));
    f.tree.push_input(InputEvent::make_key(KEY_SPACE, true));
    EXPECT_EQ(f.scenes, (std::vector<std::string>{RaceController::LEADERBOARD_SCENE}));
    // The input singleton outlives this test, so no key may stay marked as held for the next.
    input.reset();
}

TEST_F(RaceResults, ResultButtonsLeadOnAndTheBoardOpensOnThisTrack) {
    Finish f(1);
    f.finish(f.player(1), 60.0, 20.0);
    f.until_results();
    // Signals are emitted directly, which passes by focus and guard time: this test is about where
    // the buttons lead. Since the scene changes are just written down, all four can be tried on
    // one race.
    f.button("Again")->pressed.emit();
    f.button("OtherTrack")->pressed.emit();
    f.button("Menu")->pressed.emit();
    f.button("Board")->pressed.emit();
    EXPECT_EQ(f.scenes, (std::vector<std::string>{RaceController::SCENE, RaceController::TRACK_SELECT_SCENE,
                                                  RaceController::MENU_SCENE, RaceController::LEADERBOARD_SCENE}));
    // The board learns through the records singleton which track to open and that it was entered
    // from a race; the scene path carries neither.
    EXPECT_EQ(records().board_track, f.race->track_id);
    EXPECT_EQ(records().board_track_name, f.race->track_name);
    EXPECT_TRUE(records().from_race);
}

TEST_F(RaceResults, ARecordsFileThatCannotBeWrittenStillShowsTheResultAndSaysSo) {
    // The records file's folder is a plain file: nothing can be written below it.
    const std::filesystem::path dir = RecordsSandbox::fresh("gesperrt");
    { std::ofstream(dir / "block") << "x"; }
    // Set after the sandbox is created, as this replaces the path the test writes to. "block" is a
    // regular file, so a path that treats it as a folder cannot be opened for writing.
    records().path = (dir / "block" / "highscores.cfg").string();
    Finish f(2);
    ::testing::internal::CaptureStderr();
    // Both steps that write are run while the error output is captured: the finish stores the
    // medal, the results store the times.
    f.finish(f.player(1), 70.0, 22.0);
    f.until_results();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("nicht gespeichert"), std::string::npos) << err;
    EXPECT_FALSE(records().saved());
    // Everything is still in memory and on the screen.
    EXPECT_EQ(f.race->record_news.size(), 2u);
    EXPECT_TRUE(f.label("NamePrompt")->is_visible());
    EXPECT_EQ(f.table()[1][2], "1:10.00");
    EXPECT_EQ(records().entries(f.race->track_id, "race").size(), 1u);
    EXPECT_EQ(records().medal_of("level1"), 1);
}

// --- Grand prix

TEST(GrandPrixTables, StandingsOrderByPointsThenTheLatestRaceThenTheTable) {
    // A local `Game` rather than the singleton: the table functions take the game as an argument,
    // so no scene or records are needed.
    Game game;
    game.grand_prix = true;
    struct Row {
        const char* name;
        bool ai;
        int points, last;
    };
    // Three drivers share 20 points to test both tie rules. Cleo and Dora were second in the
    // latest race and go ahead of Anna, who was third; between those two the order of the table
    // decides. A `last` of 0 stands for no race driven.
    const Row rows[] = {{"Anna", true, 20, 3}, {"Bert", true, 27, 1}, {"Cleo", true, 20, 2},
                        {"Dora", true, 20, 2}, {"Ich", false, 12, 4}, {"Emil", true, 0, 0}};
    for (const Row& r : rows) {
        GpDriver d;
        d.name = r.name;
        d.vehicle = "taxi";
        d.ai = r.ai;
        d.points = r.points;
        d.last = r.last;
        game.gp_drivers.push_back(d);
    }
    const std::vector<StandingRow> s = GrandPrix::standings(game);
    std::vector<std::string> order;
    for (const StandingRow& r : s) order.push_back(game.gp_drivers[size_t(r.driver)].name);
    EXPECT_EQ(order, (std::vector<std::string>{"Bert", "Cleo", "Dora", "Anna", "Ich", "Emil"}));
    EXPECT_EQ(s[0].name, "Bert  (Taxi)");
    // The points of the latest race are derived from the place in `last`: first gives 15, third
    // gives 10. `s[3]` is Anna, behind Bert, Cleo and Dora.
    EXPECT_EQ(s[0].race_points, 15);
    EXPECT_EQ(s[3].race_points, 10);
    EXPECT_EQ(s[5].race_points, 0) << "no race yet";
    // Standings are counted from 1: "Ich", the one human, is at index 4 and so fifth.
    EXPECT_EQ(GrandPrix::best_player_standing(s), 5);
    // Booking: places of racers with a row, at least 1.
    EXPECT_EQ(GrandPrix::places({3, -1, 0, 5}, {1, 2, 0, 9}), (std::map<int, int>{{3, 1}, {0, 1}, {5, 9}}));
}

TEST(GrandPrixTables, TitlesOfTheRoundsAndTheLastRound) {
    Game game;
    game.grand_prix = true;
    game.gp_world = 0;
    struct Case {
        int round;
        const char* results;
        const char* standings;
    };
    const Case cases[] = {
        {0, "RENNEN 1 VON 4  \u00b7  Farm", "GESAMTWERTUNG  \u00b7  NACH RENNEN 1 VON 4"},
        {1, "RENNEN 2 VON 4  \u00b7  Farm", "GESAMTWERTUNG  \u00b7  NACH RENNEN 2 VON 4"},
        {3, "RENNEN 4 VON 4  \u00b7  Farm", "ENDSTAND  \u00b7  GRAND PRIX GRÜNES LAND"},
    };
    for (const Case& c : cases) {
        // Rounds count from 0 but are shown from 1, so round 3 is "RENNEN 4 VON 4". On that round
        // the standings title changes from the interim wording to the final one with the world's
        // name.
        game.gp_round = c.round;
        EXPECT_EQ(GrandPrix::results_title(game, "Farm"), c.results);
        EXPECT_EQ(GrandPrix::standings_title(game), c.standings);
        EXPECT_EQ(game.gp_is_last_round(), c.round == 3);
    }
    // The round is still 3 from the last case, so the final title appears again, now with the
    // second world's name.
    game.gp_world = 1;
    EXPECT_EQ(GrandPrix::standings_title(game), "ENDSTAND  \u00b7  GRAND PRIX WILDE ERDE");
    game.grand_prix = false;
    EXPECT_EQ(GrandPrix::results_title(game, "Farm"), "ERGEBNIS  \u00b7  Farm");
}

TEST_F(RaceResults, SecondOfFourRoundsAddsPointsShowsTheStandingsAndLoadsTheThird) {
    grand_prix_at(1);
    const int track = game().track_index;
    Finish f(7, 1, "level1", true);
    RaceController& rc = *f.race;
    ASSERT_EQ(rc.total(), 8);
    // The scene was asked for "level1", but in a grand prix round the track chosen by
    // `gp_next_round` must stay.
    EXPECT_EQ(game().track_index, track);
    // Three AI drivers come in ahead of the player and four stay out, so the booking below has to
    // deal with racers that never finished.
    for (int i = 0; i < 3; ++i) f.finish(f.ai(i), 80.0 + i, 25.0);
    f.finish(f.player(1), 90.0, 28.0);  // fourth
    f.until_results();
    EXPECT_EQ(f.label("Title")->get_text(), "RENNEN 2 VON 4  \u00b7  " + rc.track_name);
    std::vector<std::vector<std::string>> rows = f.table();
    EXPECT_EQ(rows[0].back(), "Punkte");
    // The results announce the points, 15 for first and 8 for fourth, before they are booked on
    // any driver.
    EXPECT_EQ(rows[1].back(), "+15");
    EXPECT_EQ(rows[4].back(), "+8");
    ASSERT_TRUE(rc.gp_next);
    EXPECT_TRUE(visible(rc.gp_next));
    EXPECT_EQ(rc.gp_next->get_index(), 0);
    EXPECT_TRUE(visible(f.button("Menu")));
    EXPECT_EQ(f.button("Menu")->get_text(), "Aufgeben");
    for (const char* b : {"Board", "Again", "OtherTrack"}) EXPECT_FALSE(visible(f.button(b))) << b;
    for (const GpDriver& d : game().gp_drivers) EXPECT_EQ(d.points, 0) << "nothing booked before the standings";

    // The same button does two jobs in turn. The first press books the points and swaps the
    // results for the standings; the second, below, advances the round and loads the next race.
    // Booking on the press keeps a race that is given up out of the score.
    rc.gp_next->pressed.emit();
    EXPECT_FALSE(rc.results_showing);
    EXPECT_EQ(f.label("Title")->get_text(), "GESAMTWERTUNG  \u00b7  NACH RENNEN 2 VON 4");
    rows = f.table();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Platz", "Fahrer", "Dieses Rennen", "Punkte"}));
    int total = 0;
    for (const GpDriver& d : game().gp_drivers) total += d.points;
    // All eight places are handed out exactly once, so the sum equals that of the whole points
    // table, with the four unfinished drivers taking places 5 to 8.
    EXPECT_EQ(total, std::accumulate(Game::GP_POINTS.begin(), Game::GP_POINTS.end(), 0))
        << "AI drivers still on the track score their current place";
    const GpDriver& me = game().gp_drivers[size_t(f.player(1).gp_index)];
    EXPECT_EQ(me.points, 8);
    EXPECT_EQ(me.last, 4);
    EXPECT_EQ(rows[4][1], me.name + "  (" + Vehicles::find(me.vehicle).name + ")");
    EXPECT_EQ(rows[4][3], "8");
    // Nobody had points before this race, so the standing equals the place in it: fourth.
    EXPECT_EQ(rc.gp_best_standing, 4);
    EXPECT_TRUE(visible(f.button("Menu")));
    EXPECT_TRUE(f.scenes.empty());
    rc.gp_next->pressed.emit();
    EXPECT_EQ(f.scenes, (std::vector<std::string>{RaceController::SCENE}));
    EXPECT_EQ(game().gp_round, 2);
    // Index 2 is the third track of the world, matching the round that was just advanced to.
    EXPECT_EQ(game().track_index, Game::tracks_of_world(0)[2]);
}

TEST_F(RaceResults, GivingUpEndsTheGrandPrixAndBooksNothing) {
    grand_prix_at(1);
    Finish f(7, 1, "level1", true);
    f.finish(f.player(1), 90.0, 28.0);
    f.until_results();
    // In a grand prix this button reads "Aufgeben". Pressed from the results, before the
    // standings, it ends the grand prix with no points booked. The driver rows remain readable
    // afterwards.
    f.button("Menu")->pressed.emit();
    EXPECT_FALSE(game().grand_prix);
    EXPECT_EQ(f.scenes, (std::vector<std::string>{RaceController::MENU_SCENE}));
    for (const GpDriver& d : game().gp_drivers) EXPECT_EQ(d.points, 0);
}

TEST_F(RaceResults, LastRoundWithAPodiumPlaceStoresTheCupAndOpensTheCeremony) {
    struct Case {
        int standing;  // the player's final standing
        int cup;
        const char* next;
    };
    // A standing from 1 to 3 stores a cup of that rank and leads to the ceremony; fifth stores
    // none, shown as 0, and goes straight to the track selection.
    const Case cases[] = {{3, 3, RaceController::CEREMONY_SCENE}, {1, 1, RaceController::CEREMONY_SCENE},
                          {5, 0, RaceController::TRACK_SELECT_SCENE}};
    for (const Case& c : cases) {
        SCOPED_TRACE("standing " + std::to_string(c.standing));
        RecordsSandbox::fresh("pokal");
        Game::instance() = Game();
        // Round 3 is the fourth and last race. The difficulty set next is the one the cup is
        // stored under.
        grand_prix_at(3);
        game().difficulty = 2;
        game().paints = {"sonder"};
        // Points before the last race put the player where the case wants it after finishing last.
        std::vector<GpDriver>& d = game().gp_drivers;
        // The AI rows get 100, 90, 80 and so on, then those from index `ahead` on drop to 0, and
        // the player gets 60. For standing 3, 100 and 90 stay ahead. The rest can gain at most 15
        // in this race, so they cannot reach 60, and finishing last does not cost the player the
        // intended standing.
        for (size_t i = 0; i < d.size(); ++i) d[i].points = d[i].ai ? 100 - 10 * int(i) : 0;
        const int ahead = c.standing - 1;
        for (size_t i = 0; i < d.size(); ++i)
            if (d[i].ai && int(i) >= ahead) d[i].points = 0;
        d.back().points = 60;
        // One AI driver gets a paint of its own, so the ceremony must copy the paint from the row
        // and not put everyone in standard.
        d[0].paint = "zweite";
        // The player's "sonder" stands on the podium only once it is open (the fourth world's gold cup).
        const bool sonder_open = c.standing == 1;
        // Recorded in world 3, not in world 0 where this grand prix runs, so the cup checked
        // further down is not affected.
        if (sonder_open) records().record_cup(3, 0, 1);
        Finish f(7, 1, "level1", true);
        for (int i = 0; i < 7; ++i) f.finish(f.ai(i), 80.0 + i, 25.0);
        f.finish(f.player(1), 99.0, 30.0);
        f.until_results();
        // This first press books the last points and stores the cup. The second press, below, ends
        // the grand prix and chooses the next scene.
        f.race->gp_next->pressed.emit();
        EXPECT_EQ(f.label("Title")->get_text(), "ENDSTAND  \u00b7  GRAND PRIX GRÜNES LAND");
        EXPECT_EQ(f.race->gp_best_standing, c.standing);
        EXPECT_EQ(records().cup_of(0, 2), c.cup) << "stored as the standings appear";
        EXPECT_FALSE(visible(f.button("Menu"))) << "no giving up after the last race";
        EXPECT_EQ(f.race->gp_next->get_text(), "Weiter");
        f.race->gp_next->pressed.emit();
        EXPECT_EQ(f.scenes, (std::vector<std::string>{c.next}));
        EXPECT_FALSE(game().grand_prix);
        if (c.cup) {
            EXPECT_EQ(game().ceremony_world, 0);
            EXPECT_EQ(game().ceremony_rank, c.standing);
            // Computed again after the grand prix has ended, which works because the rows and
            // their points are kept; the ceremony's three vehicles must be in this same order.
            const std::vector<StandingRow> s = GrandPrix::standings(game());
            ASSERT_EQ(game().ceremony_podium.size(), 3u);
            for (size_t k = 0; k < 3; ++k) {
                const GpDriver& x = game().gp_drivers[size_t(s[k].driver)];
                EXPECT_EQ(game().ceremony_podium[k], x.vehicle);
                // A player's paint counts only if it is open: standing first it is "sonder",
                // standing third it falls back to "standard". An AI row with no paint is
                // "standard" too.
                EXPECT_EQ(game().ceremony_paints[k],
                          !x.ai ? (sonder_open ? "sonder" : "standard")
                                : (x.paint.empty() ? std::string("standard") : x.paint));
            }
        }
    }
}

TEST_F(RaceResults, APlayerWhoChangesVehicleMidGrandPrixIsListedWithIt) {
    grand_prix_at(1);
    // The single player's row is the last, after the AI drivers.
    const size_t me = game().gp_drivers.size() - 1;
    ASSERT_EQ(game().gp_drivers[me].vehicle, "racecar");
    // The choice changes after the grand prix has begun but before the scene is built; building
    // the race must write the new vehicle back into the row, since standings and podium read it
    // from there.
    game().vehicles = {"taxi"};
    Finish f(7, 1, "level1", true);
    EXPECT_EQ(f.player(1).car->vehicle_id, "taxi");
    EXPECT_EQ(game().gp_drivers[me].vehicle, "taxi");
    const std::vector<StandingRow> s = GrandPrix::standings(game());
    bool found = false;
    for (const StandingRow& r : s)
        if (r.player) found = r.name.find("(Taxi)") != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_EQ(GrandPrix::podium(game()).vehicles.size(), 3u);
}

TEST_F(RaceResults, AScriptedGrandPrixOfThreeRoundsRunsToTheEnd) {
    GrandPrixChoices c;
    c.world = 0;
    // Three rounds of a world with four tracks: as the track list below shows, the run covers the
    // last three, so that it ends with the final standings.
    c.rounds = 3;
    c.race.laps = 1;
    c.race.players = 1;
    c.race.self_driving = true;
    c.race.seed = 5;
    SceneTree tree;
    std::vector<std::string> titles, tracks;
    std::vector<int> handed_out;
    const GrandPrixOutcome out = GrandPrixRun::run(
        tree,
        [&tree] {
            // One frame of the tree, in this order: callbacks, physics, then the work left for the
            // end of the frame.
            tree.process_pass(SceneTree::PHYSICS_STEP);
            tree.physics_pass();
            tree.end_of_frame();
        },
        c,
        [&](const RaceController& race) {
            // Called with the standings on the screen, so the title is that of the standings and
            // this round's points are already booked.
            titles.push_back(race.get_node_as<Label>("%Title")->get_text());
            tracks.push_back(Highscores::track_of(race.track_id));
            int sum = 0;
            for (const GpDriver& d : Game::instance().gp_drivers) sum += d.points;
            handed_out.push_back(sum);
        });
    // No `Finish` is used here, so its destructor does not clear the device list and the test does
    // it itself.
    Controls::instance().players.clear();
    ASSERT_TRUE(out.complete) << "after " << out.rounds_run << " rounds";
    EXPECT_EQ(out.rounds_run, 3);
    const std::vector<int> world = Game::tracks_of_world(0);
    EXPECT_EQ(tracks, (std::vector<std::string>{Game::TRACKS[size_t(world[1])].id, Game::TRACKS[size_t(world[2])].id,
                                                Game::TRACKS[size_t(world[3])].id}));
    EXPECT_EQ(titles, (std::vector<std::string>{"GESAMTWERTUNG  \u00b7  NACH RENNEN 2 VON 4",
                                                "GESAMTWERTUNG  \u00b7  NACH RENNEN 3 VON 4",
                                                "ENDSTAND  \u00b7  GRAND PRIX GRÜNES LAND"}));
    // One race hands out 58 points in total, so the running sum grows by 58 a round: 58, 116, 174.
    // Any other value would mean points lost or booked twice.
    EXPECT_EQ(handed_out, (std::vector<int>{58, 116, 174}));
    ASSERT_EQ(out.standings.size(), 8u);
    // Neighbours may be equal, since ties in points are allowed.
    for (size_t i = 1; i < out.standings.size(); ++i) EXPECT_GE(out.standings[i - 1].points, out.standings[i].points);
    const int best = GrandPrix::best_player_standing(out.standings);
    // The autopilot's final standing is not fixed by the test, so the expected scene is derived
    // from it by the same rule: a place up to 3 leads to the ceremony.
    EXPECT_EQ(out.next_scene, best <= 3 ? RaceController::CEREMONY_SCENE : RaceController::TRACK_SELECT_SCENE);
    EXPECT_FALSE(Game::instance().grand_prix);
}
