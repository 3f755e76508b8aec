/*
 * Drives the track select by direct calls and by keys, then checks the step it shows, the choices
 * it writes into Game and the scene it asks for. Starting progress, records and players are mostly
 * put in place before open(), and the test then acts through ts. The choice runs from a world,
 * track or arena to the difficulty and on to the options, where _start leaves; _back walks the
 * same way in reverse. A scene change is expected only after settle(). The link and preview tests
 * open no select, as they call static functions.
 */
#include "core/ui/award_view.h"
#include "core/input/touch_input.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "tests/menus/track_select_fixture.h"

#include <set>

namespace {

using Step = std::string;

class TrackSelectFlow : public TrackSelectFixture {};

TEST_F(TrackSelectFlow, FirstVisitStartsInTheGrandPrixWorldStepWithWorldOneFocused) {
    open();
    EXPECT_EQ(ts->step(), "world");
    EXPECT_TRUE(ts->grand_prix_mode());
    EXPECT_EQ(focused_entry(), 0);
    EXPECT_EQ(ts->columns(), 2);
    // Button 0 is the grand prix and the single race follows to its right; the key tests below
    // rely on this order.
    EXPECT_TRUE(ts->mode_buttons()[0]->is_pressed());
    EXPECT_FALSE(ts->start_button()->is_visible());
    EXPECT_FALSE(ts->options_grid()->is_visible());
}

TEST_F(TrackSelectFlow, GrandPrixStepsWriteGameAndStartTheGrandPrixAtTheRace) {
    open_worlds();
    game().track_index = 5;  // a track of world 2: choosing that world again keeps it
    open();
    ASSERT_EQ(ts->world(), 1);
    ts->_on_card_pressed(1);
    EXPECT_EQ(game().track_index, 5);
    // The press on card 1 already moved on to the difficulties. Without this step back, card 2
    // would choose the difficulty "Schwer" instead of the third world.
    ts->_back();
    ts->_on_card_pressed(2);
    EXPECT_EQ(ts->step(), "difficulty");
    EXPECT_EQ(game().track_index, Game::tracks_of_world(2).front()) << "another world: its first track";
    ts->_on_card_pressed(2);
    EXPECT_EQ(game().difficulty, 2);
    EXPECT_EQ(ts->step(), "options");
    EXPECT_TRUE(ts->gp_strip()->is_visible());
    EXPECT_EQ(ts->gp_strip()->get_child_count(), 4);
    ts->_start();
    // gp_world counts from 0 like the cards, so the third world is stored as 2.
    EXPECT_EQ(game().gp_world, 2);
    EXPECT_EQ(game().mode, "race");
    EXPECT_TRUE(game().grand_prix) << "no vehicle select yet: the grand prix starts on the way to the race";
    EXPECT_FALSE(game().gp_pending);
    settle();
    EXPECT_EQ(scenes, std::vector<std::string>{TrackSelect::RACE_SCENE});
}

TEST_F(TrackSelectFlow, SingleRaceStepsWriteTrackDifficultyAndReverse) {
    // Each direction has a board of its own, the reverse one under the track id with "_rev" added.
    // The times are seconds: 95.42 reads 1:35.42 and 101.07 reads 1:41.07.
    records().add("bauernhof", "race", "Mara", 95.42);
    records().add("bauernhof_rev", "race", "Tom", 101.07);
    open([](TrackSelect& s) { (void)s; });
    ts->_set_mode("race");
    EXPECT_EQ(game().mode, "race");
    EXPECT_FALSE(game().prefer_grand_prix);
    EXPECT_EQ(ts->step(), "track");
    EXPECT_EQ(ts->extras().size(), 4u) << "one badge per world";
    // Track cards run on across the worlds, so a card can belong to a closed one. Such a press
    // must leave both the step and the stored track as they were.
    ts->_on_card_pressed(4);  // world 2 is locked
    EXPECT_EQ(ts->step(), "track");
    EXPECT_EQ(game().track_index, 0);
    ts->_on_card_pressed(1);
    EXPECT_EQ(game().track_index, 1);
    ts->_on_card_pressed(0);
    EXPECT_EQ(game().difficulty, 0);
    ASSERT_EQ(ts->step(), "options");
    // The record line is found by its "card_value" tag. The pointer is kept and read again after
    // the reverse step, so the select has to change this label's text in place; rebuilding the
    // card there would leave the pointer dangling.
    Label* line = nullptr;
    for (Node* n : ts->cards().front()->find_children("*"))
        if (auto* l = dynamic_cast<Label*>(n); l && l->get_meta("card_value").as_string() == "line") line = l;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->get_text(), "Rekord: 1:35.42 (Mara)");
    ts->stepper("Reverse")->step(1);
    EXPECT_TRUE(game().reverse);
    EXPECT_EQ(line->get_text(), "Rekord: 1:41.07 (Tom)") << "the record follows the direction";
    ts->_on_card_pressed(1);  // the hero card leads back
    EXPECT_EQ(ts->step(), "difficulty");
}

TEST_F(TrackSelectFlow, BattleWritesTheArenaAndStartGoesBackToTheMenuWithoutABattleScene) {
    // Set beforehand so that the check after _start shows a battle clearing the mark, not just a
    // mark that was never there.
    game().gp_pending = true;
    open();
    ts->_set_mode("battle");
    EXPECT_EQ(game().mode, "battle");
    EXPECT_TRUE(game().prefer_grand_prix) << "a battle leaves the grand-prix preference";
    EXPECT_EQ(ts->columns(), 3);
    ts->_on_card_pressed(2);
    EXPECT_EQ(game().arena_index, 2);
    ts->_on_card_pressed(1);
    ts->stepper("BattleMode")->step(1);
    EXPECT_EQ(game().battle_mode, "points");
    ts->_start();
    EXPECT_FALSE(game().gp_pending);
    EXPECT_EQ(game().gp_world, 0);
    settle();
    EXPECT_EQ(scenes, std::vector<std::string>{TrackSelect::MENU_SCENE});
}

TEST_F(TrackSelectFlow, ModeSwitchKeepsTheChoicesAndIsReachableOnlyInTheFirstStep) {
    game().arena_index = 1;
    open();
    // All three modes are passed through without pressing a card: showing the arenas or tracks
    // alone must not change the stored arena or track.
    ts->_set_mode("battle");
    ts->_set_mode("race");
    ts->_set_mode("grandprix");
    EXPECT_EQ(game().arena_index, 1);
    EXPECT_EQ(game().track_index, 0);
    EXPECT_EQ(ts->focus_rows().front().size(), 3u);
    key(KEY_UP);
    EXPECT_EQ(focused(), ts->mode_buttons()[0]);
    // Choosing a world leaves the first step and hides the mode buttons, so Up has no row above
    // the cards to go to and the focus must stay on a card.
    ts->_on_card_pressed(0);
    EXPECT_FALSE(ts->mode_buttons()[0]->is_visible_in_tree());
    key(KEY_UP);
    EXPECT_NE(focused_entry(), -1) << "the top card row stays where it is";
}

TEST_F(TrackSelectFlow, BackGoesStepByStepToTheMenu) {
    open();
    ts->_on_card_pressed(0);
    ts->_on_card_pressed(1);
    // Two presses lead to the options, so the first two Escapes land on the difficulty and the
    // world. The third, pressed in the first step, asks for the menu.
    const std::vector<Step> expected = {"difficulty", "world"};
    for (const Step& s : expected) {
        key(KEY_ESCAPE);
        EXPECT_EQ(ts->step(), s);
    }
    EXPECT_TRUE(scenes.empty());
    key(KEY_ESCAPE);
    settle();
    EXPECT_EQ(scenes, std::vector<std::string>{TrackSelect::MENU_SCENE});
}

TEST_F(TrackSelectFlow, OnlineReportsBySignalsAndChangesNoScene) {
    int chosen = 0, cancelled = 0;
    open([&](TrackSelect& s) {
        s.online = true;
        s.online_humans = 3;
        s.online_chosen.connect([&] { ++chosen; });
        s.online_cancelled.connect([&] { ++cancelled; });
    });
    // The humans in the room count here: 8 - 3 = 5 places remain for opponents.
    EXPECT_EQ(ts->max_opponents(), 5);
    EXPECT_NE(ts->stepper("Teams"), nullptr);
    // Cancelling in the first step just emits the signal. The select stays open, so the same
    // instance goes on to a full choice below.
    ts->_back();
    EXPECT_EQ(cancelled, 1);
    ts->_on_card_pressed(0);
    ts->_on_card_pressed(1);
    ts->_start();
    EXPECT_EQ(chosen, 1);
    // Offline, _start turns the pending mark into a running grand prix at once. Online the mark
    // stays set and grand_prix stays false.
    EXPECT_TRUE(game().gp_pending);
    EXPECT_FALSE(game().grand_prix) << "online the room starts it";
    settle();
    EXPECT_TRUE(scenes.empty());
}

TEST_F(TrackSelectFlow, InputStartsAndPressesLikeTheButtons) {
    open();
    pad_button(0, PAD_BUTTON_START);  // presses the focused world card
    EXPECT_EQ(ts->step(), "difficulty");
    pad_button(0, PAD_BUTTON_START);
    EXPECT_EQ(ts->step(), "options");
    EXPECT_EQ(focused(), ts->start_button());
    // The focus is moved off the start button first; otherwise Enter could start merely by
    // pressing the focused button.
    ts->stepper("Weapons")->grab_focus();
    key(KEY_KP_ENTER);  // starts wherever the focus is
    settle();
    EXPECT_EQ(scenes, std::vector<std::string>{TrackSelect::RACE_SCENE});
}

class TrackSelectLocks : public TrackSelectFixture {};

// The cases expect a chain: the first world is open, and a later one opens when the world before
// it is open and has a gold cup or all its tracks done. record_cup takes world, difficulty and
// place, so (0, 0, 2) is silver in world 1 and opens nothing, while gold in world 3 does not help
// as long as world 2 is closed.
TEST_F(TrackSelectLocks, WorldsOpenByTheUnlockRules) {
    const struct {
        const char* what;
        std::function<void()> progress;
        std::vector<bool> open;
    } cases[] = {
        {"nothing won", [] {}, {true, false, false, false}},
        {"silver on Leicht", [] { records().record_cup(0, 0, 2); }, {true, false, false, false}},
        {"gold on Leicht", [] { records().record_cup(0, 0, 1); }, {true, true, false, false}},
        {"all tracks of world 1 done",
         [] {
             for (int t : Game::tracks_of_world(0)) records().mark_done(Game::TRACKS[size_t(t)].id);
         },
         {true, true, false, false}},
        {"world 3 won but world 2 closed", [] { records().record_cup(2, 0, 1); }, {true, false, false, false}},
        {"three golds", [] { open_worlds(); }, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        // The cases share one set of records, so the progress of the case before must go first.
        // The new progress comes before open() because the cards are judged by it.
        records().reset(true);
        c.progress();
        open();
        for (int w = 0; w < 4; ++w) {
            EXPECT_EQ(!ts->cards()[size_t(w)]->is_disabled(), c.open[size_t(w)]) << c.what << ", world " << w + 1;
            EXPECT_EQ(ts->_card_data(w).open, c.open[size_t(w)]) << c.what;
        }
        const size_t enabled = size_t(std::count(c.open.begin(), c.open.end(), true));
        size_t in_rows = 0;
        // Row 0 holds the mode buttons and the last row the back button, so just the rows between
        // them are cards. Comparing r + 1 with the size avoids the unsigned wrap that size() - 1
        // would give on an empty list.
        for (size_t r = 1; r + 1 < ts->focus_rows().size(); ++r) in_rows += ts->focus_rows()[r].size();
        EXPECT_EQ(in_rows, enabled) << c.what << ": locked cards are no part of the focus rows";
        // The old select is freed and the deletion settled before the next case opens its own.
        ts->queue_free();
        settle();
    }
}

TEST_F(TrackSelectLocks, LockedCardsCannotBePressedAndAStoredLockedTrackFallsBack) {
    // Track 9 lies outside the first world, which is the open one without progress. Opening must
    // correct the value in Game itself, not just what is shown.
    game().track_index = 9;
    open();
    EXPECT_EQ(game().track_index, 0);
    EXPECT_EQ(ts->world(), 0);
    ts->_on_card_pressed(3);
    EXPECT_EQ(ts->step(), "world");
    ts->_set_mode("race");
    // entries() maps a card to its track. With nothing won, a card is disabled exactly when its
    // track's world number is above 0.
    for (size_t i = 0; i < ts->cards().size(); ++i)
        EXPECT_EQ(ts->cards()[i]->is_disabled(), Game::TRACKS[size_t(ts->entries()[i])].world > 0);
}

// A Cell is a row and a column, and true in the input marks an enabled control. Where there is
// nowhere to go, a link points back to its own cell, which is how the focus stays put at an edge.
TEST(TrackSelectLinks, RowsLinkByPositionWithoutWrapping) {
    // A row of n above a row of m: column c goes to min(c·m/n, m−1).
    for (int n = 1; n <= 5; ++n) {
        for (int m = 1; m <= 5; ++m) {
            const std::vector<std::vector<bool>> rows = {std::vector<bool>(size_t(n), true), std::vector<bool>(size_t(m), true)};
            const auto links = TrackSelect::link_rows(rows);
            for (int c = 0; c < n; ++c) {
                const auto& l = links[0][size_t(c)];
                // The integer division rounds down: with 3 above 2, columns 0, 1 and 2 lead to 0,
                // 0 and 1.
                EXPECT_EQ(l.down, (TrackSelect::Cell{1, std::min(c * m / n, m - 1)})) << n << " over " << m << ", column " << c;
                EXPECT_EQ(l.up, (TrackSelect::Cell{0, c})) << "the top row keeps the focus";
                EXPECT_EQ(l.left, (TrackSelect::Cell{0, std::max(c - 1, 0)}));
                EXPECT_EQ(l.right, (TrackSelect::Cell{0, std::min(c + 1, n - 1)}));
            }
            for (int c = 0; c < m; ++c) {
                // The way up swaps the two sizes and need not undo the way down: with 3 above 2,
                // column 2 leads down to 1, and from there up to 1 * 3 / 2 = 1.
                EXPECT_EQ(links[1][size_t(c)].up, (TrackSelect::Cell{0, std::min(c * n / m, n - 1)}));
                EXPECT_EQ(links[1][size_t(c)].down, (TrackSelect::Cell{1, c})) << "the bottom row keeps the focus";
            }
        }
    }
    // A disabled neighbour on the right is not moved to.
    const auto links = TrackSelect::link_rows({{true, false}});
    EXPECT_EQ(links[0][0].right, (TrackSelect::Cell{0, 0}));
}

TEST_F(TrackSelectFlow, ArrowKeysFollowTheRows) {
    // All worlds must be open, since locked cards are left out of the focus rows. The cards then
    // lie as 0 1 above 2 3, so Down from 1 reaches 3.
    open_worlds();
    open();
    // Worlds in two columns: right, down, left, up and back to the mode row.
    key(KEY_RIGHT);
    EXPECT_EQ(focused_entry(), 1);
    key(KEY_RIGHT);
    EXPECT_EQ(focused_entry(), 1) << "no wrap at the row's end";
    key(KEY_DOWN);
    EXPECT_EQ(focused_entry(), 3);
    key(KEY_DOWN);
    EXPECT_EQ(focused(), ts->back_button());
    key(KEY_UP);
    EXPECT_EQ(focused_entry(), 2) << "from one control up to the first of two";
    key(KEY_UP);
    key(KEY_UP);
    EXPECT_EQ(focused(), ts->mode_buttons()[0]);
    key(KEY_RIGHT);
    key(KEY_RIGHT);
    key(KEY_DOWN);
    EXPECT_EQ(focused_entry(), 1) << "column 2 of 3 goes to column 1 of 2";
}

class TrackSelectOptions : public TrackSelectFixture {};

// The upper limit is 8 minus the local players, an empty list counting as one: 7 alone, 6 for two.
// A touch player adds "Steering", and a second player adds "Teams" in a battle. The grand prix
// offers neither direction nor opponents.
TEST_F(TrackSelectOptions, RowsByModeAndPlayers) {
    const struct {
        const char* mode;
        std::vector<std::string> players;
        std::vector<std::string> rows;
        int max;
    } cases[] = {
        {"grandprix", {}, {"Weapons"}, 7},
        {"race", {}, {"Reverse", "Opponents", "Weapons"}, 7},
        {"race", {"keyboard", "pad:0"}, {"Reverse", "Opponents", "Weapons"}, 6},
        {"race", {"touch"}, {"Reverse", "Opponents", "Weapons", "Steering"}, 7},
        {"battle", {}, {"Opponents", "BattleMode"}, 7},
        {"battle", {"keyboard", "pad:0"}, {"Opponents", "BattleMode", "Teams"}, 6},
    };
    for (const auto& c : cases) {
        Controls::instance().players = c.players;
        open();
        ts->_set_mode(c.mode);
        ts->_on_card_pressed(0);
        ts->_on_card_pressed(1);
        EXPECT_EQ(visible_steppers(), c.rows) << c.mode << " with " << c.players.size() << " players";
        EXPECT_EQ(ts->max_opponents(), c.max);
        // "Keine" stands for 0, so an entry's index is its number of opponents and a limit of 6
        // gives 7 entries. In the grand prix the stepper is not visible, yet it must exist and be
        // filled.
        EXPECT_EQ(ts->stepper("Opponents")->get_item_count(), c.max + 1);
        EXPECT_EQ(ts->stepper("Opponents")->items().front(), "Keine");
        EXPECT_EQ(ts->stepper("Opponents")->items().back(), std::to_string(c.max));
        // Each visible stepper is a focus row of its own, then Back and Start.
        EXPECT_EQ(ts->focus_rows().size(), 1 + c.rows.size() + 1);
        ts->queue_free();
        settle();
    }
}

TEST_F(TrackSelectOptions, OpponentsAndWeaponsWriteGame) {
    game().opponents = 7;
    game().weapons = false;
    game().surprises = true;
    Controls::instance().players = {"keyboard", "pad:0"};
    open();
    EXPECT_EQ(game().opponents, 6) << "lowered to the room two players leave";
    EXPECT_FALSE(game().surprises) << "surprises follow the weapons";
    // Entry 0 is weapons on and entry 1 is off, so the two forward steps further down go from off
    // to on and back to off.
    EXPECT_EQ(ts->stepper("Weapons")->selected, 1);
    ts->_set_mode("race");
    ts->_on_card_pressed(0);
    ts->_on_card_pressed(0);
    OptionStepper* opponents = ts->stepper("Opponents");
    opponents->step(1);
    EXPECT_EQ(game().opponents, 0) << "wraps from 6 to Keine";
    opponents->step(-1);
    EXPECT_EQ(game().opponents, 6);
    ts->stepper("Weapons")->step(1);
    EXPECT_TRUE(game().weapons);
    EXPECT_TRUE(game().surprises);
    ts->stepper("Weapons")->step(1);
    EXPECT_FALSE(game().weapons);
    EXPECT_FALSE(game().surprises);
}

TEST_F(TrackSelectOptions, TouchGasAndTeamsWriteTheirServices) {
    // One touch player brings up "Steering" and two players together bring up "Teams", so both
    // steppers can be used in one battle.
    Controls::instance().players = {"touch", "pad:0"};
    TouchInput::instance().set_auto_gas(false);
    open();
    ts->_set_mode("battle");
    ts->_on_card_pressed(0);
    ts->_on_card_pressed(0);
    ts->stepper("Steering")->step(1);
    EXPECT_TRUE(TouchInput::instance().auto_gas());
    ts->stepper("Teams")->step(1);
    EXPECT_TRUE(game().battle_teams);
    EXPECT_EQ(ts->stepper("Teams")->items()[1], "Gegen die Computer");
    // TouchInput is a single shared instance that outlives the test, so the switch is put back for
    // the tests that follow.
    TouchInput::instance().set_auto_gas(false);
}

TEST(TrackSelectPreview, LookupTriesPngWebpJpgJpegInTurn) {
    const struct {
        std::set<std::string> files;
        std::string expect;
    } cases[] = {
        {{}, ""},
        {{"assets/ui/previews/burg.jpg"}, "assets/ui/previews/burg.jpg"},
        {{"assets/ui/previews/burg.jpg", "assets/ui/previews/burg.png"}, "assets/ui/previews/burg.png"},
        {{"assets/ui/previews/burg.jpeg", "assets/ui/previews/burg.webp"}, "assets/ui/previews/burg.webp"},
        {{"assets/ui/previews/burg.jpeg"}, "assets/ui/previews/burg.jpeg"},
        {{"assets/ui/previews/mond.png"}, ""},
    };
    for (const auto& c : cases) {
        auto exists = [&](const std::string& p) { return c.files.count(p) > 0; };
        EXPECT_EQ(TrackSelect::preview_path("burg", exists), c.expect);
    }
    // The given function says yes to every path, so the empty result shows that the id itself is
    // refused, not that a file was missing.
    EXPECT_EQ(TrackSelect::preview_path("../burg", [](const std::string&) { return true; }), "");
}

// No lookup function is passed here, so the default one has to find each picture, and as .png. A
// track or arena added to Game needs its picture for this test to pass.
TEST(TrackSelectPreview, EveryTrackArenaAndWorldHasItsBuiltPicture) {
    std::vector<std::string> ids = {"welt1", "welt2", "welt3", "welt4"};
    for (const TrackRow& t : Game::TRACKS) ids.push_back(t.id);
    for (const ArenaRow& a : Game::ARENAS) ids.push_back(a.id);
    for (const std::string& id : ids) {
        EXPECT_EQ(TrackSelect::preview_path(id), "assets/ui/previews/" + id + ".png");
        EXPECT_NE(TrackSelect::_preview(id), nullptr) << id;
    }
}

class TrackSelectCards : public TrackSelectFixture {
protected:
    std::string card_line(size_t i) { return ts->_card_data(ts->entries()[i]).line; }
};

TEST_F(TrackSelectCards, RecordLinesFollowTheBoardAndDirection) {
    records().add("level1", "race", "Jule", 178.3);  // seven laps: a board key of its own
    records().add("berg", "race", "Ada", 70.0);
    // Ben's 65.5 s beats Ada's 70 s and reads 1:05.50. Cleo's 20 s is shorter still but belongs to
    // the lap board, so it must not show up as the race record.
    records().add("berg", "race", "Ben", 65.5);
    records().add("berg", "lap", "Cleo", 20.0);
    open();
    ts->_set_mode("race");
    const struct {
        bool reverse;
        int track;
        const char* line;
    } cases[] = {
        {false, 0, "Rekord: 2:58.30 (Jule)"}, {false, 3, "Rekord: 1:05.50 (Ben)"}, {false, 1, "Noch kein Rekord"},
        {true, 3, "Noch kein Rekord"},        {true, 0, "Noch kein Rekord"},
    };
    for (const auto& c : cases) {
        game().reverse = c.reverse;
        EXPECT_EQ(ts->_record_line(c.track), c.line) << c.track << (c.reverse ? " backwards" : "");
    }
    // The last case leaves the direction reversed, where track 0 has no record; without this line
    // the info line would read "Noch kein Rekord".
    game().reverse = false;
    ts->_go_to("track");
    EXPECT_EQ(ts->info_label()->get_text(), "Rekord: 2:58.30 (Jule)") << "the tile's record is the info line";
}

TEST_F(TrackSelectCards, DifficultyLinesTellTuningOrCups) {
    records().record_cup(0, 1, 2);
    open();
    ts->_on_card_pressed(0);
    EXPECT_EQ(card_line(0), "Noch kein Pokal");
    EXPECT_EQ(card_line(1), "Silber-Pokal gewonnen");
    EXPECT_EQ(ts->_card_data(0).title, "Leicht");
    // The spinning cup is the won one only.
    int spinning = 0;
    // Each bool adds 0 or 1. There is a cup for each of the three difficulties, but just the
    // silver one on "Mittel" was won.
    for (AwardView* v : ts->award_views()) spinning += v->is_spinning();
    EXPECT_EQ(ts->award_views().size(), 3u);
    EXPECT_EQ(spinning, 1);
    ts->_on_card_pressed(1);
    // In the options step entry 0 is the hero card that sums up the choices, so the same call that
    // gave "Leicht" a step earlier now gives the cup and the world.
    EXPECT_EQ(ts->_card_data(0).line, "Bester Pokal (Mittel): Silber");
    EXPECT_EQ(ts->_card_data(0).title, "Grand Prix  ·  Grünes Land");
    ts->_back();
    ts->_on_card_pressed(2);
    EXPECT_EQ(ts->_card_data(0).line, "Noch kein Pokal auf „Schwer“");
    // The mode can be switched in the first step, so two steps back, to the difficulty and then
    // the world, come before _set_mode.
    ts->_back();
    ts->_back();
    ts->_set_mode("race");
    ts->_on_card_pressed(0);
    EXPECT_EQ(card_line(0), "Ohne Tuning");
    EXPECT_EQ(card_line(1), "Tuning noch gesperrt");
    EXPECT_EQ(card_line(2), "Tuning noch gesperrt");
    EXPECT_TRUE(ts->award_views().empty());
}

TEST_F(TrackSelectCards, InfoLinesOfTheOptionsStep) {
    Controls::instance().players = {"keyboard"};
    open();
    ts->_set_mode("race");
    ts->_on_card_pressed(0);  // "level1": seven laps
    ts->_on_card_pressed(1);
    EXPECT_EQ(ts->info_label()->get_text(), Game::TRACKS[0].info + "  ·  7 Runden");
    ts->_back();
    ts->_back();
    ts->_set_mode("battle");
    // With one local player and no opponents nobody is left to fight, so the arena's info gets the
    // note added. One step away from zero must take it off again.
    game().opponents = 0;
    ts->_on_card_pressed(0);
    ts->_on_card_pressed(1);
    EXPECT_EQ(ts->info_label()->get_text(), Game::ARENAS[0].info + TrackSelect::NO_OPPONENT_NOTE);
    ts->stepper("Opponents")->step(1);
    EXPECT_EQ(ts->info_label()->get_text(), Game::ARENAS[0].info);
}

TEST_F(TrackSelectCards, TheWorldStepShowsTwelveStillCupsAndMedalsSitOnTiles) {
    open_worlds();
    // The place runs through 1 to 3: world 0 with difficulty 1 gives 1 + 1 % 3 = 2, and world 1
    // with difficulty 2 gives 1 + 3 % 3 = 1.
    for (int w = 0; w < 4; ++w)
        for (int d = 1; d < 3; ++d) records().record_cup(w, d, 1 + (w + d) % 3);
    records().record_medal("bauernhof", 1);
    open();
    const auto views = ts->award_views();
    // Four worlds with three difficulties each make 12 cups, and here none of them may spin,
    // unlike the won cup in the difficulty step.
    EXPECT_EQ(views.size(), 12u);
    for (AwardView* v : views) EXPECT_FALSE(v->is_spinning());
    ts->_set_mode("race");
    EXPECT_EQ(ts->award_views().size(), 1u) << "the one medal";
}

}  // namespace
