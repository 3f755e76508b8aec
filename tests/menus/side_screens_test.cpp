// The leaderboard (32 boards, wrap-around paging, highlights of the last race, the empty-list
// note, where its buttons lead) and the credits (scroll carry at any frame rate, manual scroll
// ending the automatic one for good, the list ending in its empty stretch).
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "menus/credits_screen.h"
#include "menus/leaderboard_screen.h"
#include "tests/menus/menu_fixture.h"

#include <filesystem>

namespace {
class SideScreens : public MenuFixture {
protected:
    void SetUp() override {
        // The base has to be set up first, as the tree used by the tests belongs to it.
        MenuFixture::SetUp();
        const auto dir = std::filesystem::temp_directory_path() / "quimo_side_screens";
        std::filesystem::create_directories(dir);
        Highscores& hs = Highscores::instance();
        // Set before the reset, so that whatever the reset does to the file happens in the
        // temporary folder and not to a player's records.
        hs.path = (dir / "highscores.cfg").string();
        hs.reset(true);
        // Highscores is one object for the whole process; marks left by an earlier test would
        // change which buttons and highlights the board shows.
        hs.recent_ids.clear();
        hs.from_race = false;
        // Bare nodes stand in for the menu and the race, so leaving a screen can be checked by its
        // path without building the real ones.
        for (const char* path : {LeaderboardScreen::MENU_SCENE, LeaderboardScreen::RACE_SCENE})
            SceneRegistry::register_scene(path, [] { return std::make_unique<Node>("Ziel"); });
    }
    // The scene change is deferred until the end of the frame, hence the order here. The result is
    // null if the leaderboard is not the current scene, for instance when register_scene() was not
    // called first.
    LeaderboardScreen* open_board() {
        tree.change_scene_to(LeaderboardScreen::SCENE);
        tree.end_of_frame();
        frame();
        layout();
        return dynamic_cast<LeaderboardScreen*>(tree.get_current_scene());
    }
    // Cells are counted row by row, four to a row, so column c of row r is r * 4 + c. The cast is
    // unchecked: the index must be that of a label.
    static std::string cell(GridContainer* grid, int i) { return static_cast<Label*>(grid->get_child(i))->get_text(); }
    static Color color(GridContainer* grid, int i) {
        return static_cast<Label*>(grid->get_child(i))->get_theme_color("font_color");
    }
};
}  // namespace

TEST_F(SideScreens, LeaderboardFromTheMenuPagesRoundAllBoards) {
    LeaderboardScreen::register_scene();
    Highscores::instance().board_track = Game::board_id(3, true);
    LeaderboardScreen* s = open_board();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->_boards.size(), 32u);
    // Each track has two neighbouring boards, forwards and then reversed, so track 3 reversed is 3
    // * 2 + 1 = 7. The last of the 32 is track 15 reversed, 31.
    EXPECT_EQ(s->_current, 7);
    // Without a race behind it there is nothing to repeat, so that button is hidden and the focus
    // goes to the menu button.
    EXPECT_FALSE(s->again->is_visible());
    EXPECT_TRUE(s->menu->has_focus());
    EXPECT_EQ(s->title->get_text(), "BESTENLISTE  \u00b7  " + Game::board_name(3, true));
    s->_current = 0;
    s->flip(-1);
    EXPECT_EQ(s->_current, 31);
    EXPECT_EQ(s->title->get_text(), "BESTENLISTE  \u00b7  " + Game::board_name(15, true));
    EXPECT_NE(s->title->get_text().find(" (rückwärts)"), std::string::npos);
    s->flip(1);
    EXPECT_EQ(s->_current, 0);
    pad_button(0, PAD_BUTTON_RIGHT_SHOULDER);
    EXPECT_EQ(s->_current, 1);
    // From board 1 the first press leads to 0 and the second wraps round to 31.
    pad_button(0, PAD_BUTTON_LEFT_SHOULDER);
    pad_button(0, PAD_BUTTON_LEFT_SHOULDER);
    EXPECT_EQ(s->_current, 31);
    // Empty lists: one row with the note in the name column.
    GridContainer* race = s->columns["race"];
    // Four cells are one row, so the note fills a normal row instead of replacing the grid.
    ASSERT_EQ(race->get_child_count(), 4);
    EXPECT_EQ(cell(race, 1), "Noch keine Zeiten");
    key(KEY_ESCAPE);
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene_path(), LeaderboardScreen::MENU_SCENE);
}

TEST_F(SideScreens, LeaderboardFromARaceHighlightsItsEntries) {
    LeaderboardScreen::register_scene();
    Highscores& hs = Highscores::instance();
    const std::string board = Game::board_id(2, false);
    // The slower time goes in first, so the order checked below can only come from sorting.
    hs.add(board, "race", "Alt", 95.5);
    hs.add(board, "race", "Neu", 90.25);
    int64_t fresh = 0;
    // The ids are given out by Highscores, so the new entry's id has to be looked up before it can
    // be marked as recent.
    for (const TimeEntry& e : hs.entries(board, "race"))
        if (e.name == "Neu") fresh = e.id;
    hs.recent_ids = {fresh};
    hs.from_race = true;
    hs.board_track = board;
    LeaderboardScreen* s = open_board();
    ASSERT_TRUE(s);
    // Track 2 forwards is 2 * 2 = 4.
    EXPECT_EQ(s->_current, 4);
    EXPECT_TRUE(s->again->is_visible());
    EXPECT_TRUE(s->again->has_focus());
    GridContainer* race = s->columns["race"];
    // Two entries of four cells each.
    ASSERT_EQ(race->get_child_count(), 8);
    EXPECT_EQ(cell(race, 0), "1.");
    EXPECT_EQ(cell(race, 1), "Neu");
    EXPECT_EQ(cell(race, 2), Highscores::format_time(90.25));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(color(race, i), LeaderboardScreen::HIGHLIGHT);
    // The fourth cell stays muted even in a highlighted row; only place, name and time take the
    // highlight.
    EXPECT_EQ(color(race, 3), LeaderboardScreen::MUTED);
    for (int i = 4; i < 7; ++i) EXPECT_EQ(color(race, i), Color(1, 1, 1, 1));
    // The lap list is empty on its own.
    EXPECT_EQ(cell(s->columns["lap"], 1), "Noch keine Zeiten");
    s->again->pressed.emit();
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene_path(), LeaderboardScreen::RACE_SCENE);
    // Undoes the marks in the shared object, so they do not outlast this test.
    hs.from_race = false;
    hs.recent_ids.clear();
}

TEST_F(SideScreens, CreditsCarryFractionsAndStopAutoScrollOnManualScroll) {
    CreditsScreen::register_scene();
    tree.change_scene_to(CreditsScreen::SCENE);
    tree.end_of_frame();
    auto* c = dynamic_cast<CreditsScreen*>(tree.get_current_scene());
    ASSERT_TRUE(c);
    layout();
    EXPECT_TRUE(c->_back->has_focus());
    EXPECT_GT(c->_scroll->get_max_scroll(), 2000.0) << "credits and licences make a long list";
    // 28 pixels a second at any frame rate: the fractions are carried.
    for (double fps : {144.0, 60.0, 37.0}) {
        c->_scroll->set_v_scroll(0);
        // The carried fraction belongs to the previous rate and would falsify the next one.
        c->_scroll_rest = 0;
        // At 144 frames a second a step is only about 0.19 pixels. Cut to whole pixels without a
        // carry, it would never move at all. Ten seconds should give 280; the tolerance of one
        // pixel leaves room for the fraction still waiting.
        for (int i = 0; i < int(fps * 10); ++i) c->scroll_step(0.0, 1.0 / fps);
        EXPECT_NEAR(c->_scroll->get_v_scroll(), 280.0, 1.0) << fps;
    }
    // A small stick wobble changes nothing; a real push scrolls by whole pixels and ends the
    // automatic scrolling for good.
    c->_scroll->set_v_scroll(100);
    c->_scroll_rest = 0;
    // A deflection of 0.1 counts as rest, so one second of automatic scrolling adds its 28 pixels
    // to 100.
    c->scroll_step(0.1, 1.0);
    EXPECT_TRUE(c->_auto);
    EXPECT_DOUBLE_EQ(c->_scroll->get_v_scroll(), 128.0);
    c->scroll_step(1.0, 0.0255);  // 15.3 pixels, cut to 15
    EXPECT_FALSE(c->_auto);
    EXPECT_DOUBLE_EQ(c->_scroll->get_v_scroll(), 143.0);
    // Full deflection moves 600 pixels a second, so half of it for 0.1 s goes back 30: 143 - 30 =
    // 113.
    c->scroll_step(-0.5, 0.1);
    EXPECT_DOUBLE_EQ(c->_scroll->get_v_scroll(), 113.0);
    // Ten seconds without the stick would have added 280 pixels if the automatic scrolling had
    // come back.
    for (int i = 0; i < 600; ++i) c->scroll_step(0.0, 1.0 / 60);
    EXPECT_DOUBLE_EQ(c->_scroll->get_v_scroll(), 113.0);
    // To the end and no further.
    c->_scroll->set_v_scroll(1e9);
    EXPECT_DOUBLE_EQ(c->_scroll->get_v_scroll(), c->_scroll->get_max_scroll());
    key(KEY_ESCAPE);
    tree.end_of_frame();
    EXPECT_EQ(tree.get_current_scene_path(), CreditsScreen::MENU_SCENE);
}

TEST_F(SideScreens, CreditsTableAndLicences) {
    ASSERT_EQ(CreditsScreen::SECTIONS.size(), 9u);
    const std::pair<const char*, size_t> want[] = {{"Quimo Vesk Racing Team", 5}, {"Gewidmet", 1}, {"Umsetzung", 2},
                                                   {"3D-Modelle", 3}, {"Texturen", 3}, {"Effekte", 1},
                                                   {"Geräusche", 12}, {"Schriften", 2}, {"Spiel-Engine", 1}};
    for (size_t i = 0; i < 9; ++i) {
        // Headings, their order and their row counts are all pinned, so a change to the credits
        // needs the same change in this table.
        EXPECT_EQ(CreditsScreen::SECTIONS[i].heading, want[i].first);
        EXPECT_EQ(CreditsScreen::SECTIONS[i].rows.size(), want[i].second) << want[i].first;
    }
    EXPECT_EQ(CreditsScreen::version(), "0.1.0");
}
