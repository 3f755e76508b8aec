/*
 * Covers how player names are entered, from cleaning a single string to a dialog that asks several
 * players in turn. NameKeyboard edits a target field with on-screen keys, a pad or touch, and
 * reports the text through its done signal. NameDialog goes through its list of devices, shows its
 * own text field for "keyboard" and a NameKeyboard for pads and touch, and stores each name in the
 * records before it asks the next player. Names are cleaned when they are offered and when they
 * are stored. Many checks need a frame first, since focus links and the dialog's end come one
 * frame late.
 */
#include "menus/name_dialog.h"
#include "menus/name_keyboard.h"

#include "core/input/controls.h"
#include "core/game/highscores.h"
#include "core/input/touch_input.h"
#include "engine/input/input.h"
#include "core/text/utf8.h"
#include "tests/menus/menu_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace {

// The number only matters when nothing is left of the name: the result is then "Spieler" with that
// number. Blanks are trimmed again after the cut, because the sixteenth character may itself be a
// blank. A tab turns into a blank while other control characters vanish, and of an escape sequence
// only the escape byte goes, so "[31m" stays as text.
TEST(NameClean, TrimsCutsAndDropsControlCharacters) {
    const struct {
        const char* in;
        int number;
        const char* out;
    } cases[] = {
        {"  Jörg  ", 1, "Jörg"},
        {"", 2, "Spieler 2"},
        {"      ", 1, "Spieler 1"},
        {"ÄÖÜäöüßÄÖÜäöüßÄÖÜ", 1, "ÄÖÜäöüßÄÖÜäöüßÄÖ"},  // 17 two-byte characters: cut after 16
        {"A\aB\nC\rD", 1, "ABCD"},
        {"\x1b[31mRot", 1, "[31mRot"},
        {"Tab\tName", 1, "Tab Name"},
        {"Ab\xC3", 1, "Ab"},               // a multi-byte character broken off
        {"x\xC0\xAFy", 1, "xy"},           // an overlong slash
        {"\xC2\x85Mitte\xC2\x9F", 1, "Mitte"},  // C1 controls
        {"abcdefghijklmno pqr", 1, "abcdefghijklmno"},  // the cut leaves a blank at the end
        {"\a\b", 3, "Spieler 3"},
        {"\xE2\x80\xAEnetsiL\xEF\xBB\xBF", 1, "netsiL"},  // a direction override and a byte-order mark
    };
    for (const auto& c : cases) EXPECT_EQ(NameDialog::clean_name(c.in, c.number), c.out) << c.in;
}

// Letters and umlauts change case. "ß", digits and signs come back unchanged, so every key label
// can be passed through without a check.
TEST(NameKeyboardCase, LettersOnly) {
    EXPECT_EQ(NameKeyboard::to_lower("Q"), "q");
    EXPECT_EQ(NameKeyboard::to_lower("Ü"), "ü");
    EXPECT_EQ(NameKeyboard::to_upper("ä"), "Ä");
    EXPECT_EQ(NameKeyboard::to_lower("ß"), "ß");
    EXPECT_EQ(NameKeyboard::to_upper("7"), "7");
    EXPECT_EQ(NameKeyboard::to_lower("-"), "-");
}

// Runs a NameKeyboard with its own Input, TouchInput and Controls instead of the shared instances,
// so bindings made here do not reach other tests.
class Keyboard : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // As at game start: the pad's confirm and back buttons work the menus.
        controls.path = "/nonexistent/quimo/settings.cfg";
        // No settings can be loaded from this path, so the bindings are the defaults on every
        // machine.
        controls.start();
        // Without this map the UI would not know the actions that Controls has just bound, and pad
        // buttons could not press or move between keys.
        Gui::of(tree).input_map = &input.input_map();
        field = root()->create_child<LineEdit>("Feld");
        field->set_max_length(NameKeyboard::MAX_LENGTH);
        // The field stays hidden. The keyboard writes into it through target, and the tests read
        // the typed text back from it.
        field->hide();
    }
    // Hands the keyboard to the tree, which owns it from then on; the returned pointer is only
    // borrowed. The device text, such as "pad:0", decides which pad may type.
    NameKeyboard* open(const std::string& device, const std::string& text = "") {
        field->set_text(text);
        auto kb = std::make_unique<NameKeyboard>();
        kb->target = field;
        kb->device = device;
        kb->title = "Titel";
        kb->done.connect([this](const std::string& t) {
            finished = true;
            result = t;
        });
        NameKeyboard* raw = root()->add_child(std::move(kb));
        frame();  // the focus links come one frame in
        return raw;
    }
    Control* focus() { return Gui::of(tree).get_focus_owner(); }
    // The order of these three matters: members are built from top to bottom, and touch and
    // controls take references to the ones above them.
    Input input;
    TouchInput touch{input};
    Controls controls{input, touch};
    LineEdit* field = nullptr;
    bool finished = false;
    std::string result;
};

TEST_F(Keyboard, RowsOfAGermanLayoutAndFertigFocused) {
    NameKeyboard* kb = open("pad:0");
    ASSERT_EQ(kb->rows().size(), 5u);
    // Keys per row from the digits down. The last row holds the case switch, the blank, one more
    // key and "Fertig".
    const size_t sizes[] = {10, 11, 11, 10, 4};
    for (size_t r = 0; r < 5; ++r) EXPECT_EQ(kb->rows()[r].size(), sizes[r]) << r;
    EXPECT_EQ(kb->rows()[1][10]->get_text(), "Ü");
    EXPECT_EQ(kb->rows()[3][7]->get_text(), "ß");
    EXPECT_EQ(kb->letters().size(), 29u);  // 26 letters and three umlauts; ß is no letter key
    // With the focus on "Fertig", a single confirm press accepts the text as it stands.
    EXPECT_EQ(focus(), kb->done_key());
    EXPECT_EQ(kb->get_layer(), 70);
    EXPECT_EQ(kb->rows()[0][0]->get_custom_minimum_size(), Vec2(58, 50));
}

// The rows differ in length, so up and down cannot go by index: they lead to the key whose centre
// is nearest, and past the top or bottom row to the opposite one. Left and right wrap within the
// row.
TEST_F(Keyboard, FocusLinksWrapAroundRowsAndColumns) {
    NameKeyboard* kb = open("pad:0");
    const auto& rows = kb->rows();
    auto path_of = [](Button* b, Control::Side side) { return b->get_focus_neighbor(side); };
    const struct {
        Button* from;
        Control::Side side;
        Button* to;
    } cases[] = {
        {rows[0][0], Control::SIDE_LEFT, rows[0][9]},    // "1" left -> "0"
        {rows[0][9], Control::SIDE_RIGHT, rows[0][0]},   // "0" right -> "1"
        {rows[4][3], Control::SIDE_RIGHT, rows[4][0]},   // "Fertig" right -> case switch
        {rows[0][0], Control::SIDE_TOP, rows[4][0]},     // top row up -> bottom row
        {rows[4][1], Control::SIDE_BOTTOM, rows[0][3]},  // the blank's centre lies over "4"
        {rows[1][0], Control::SIDE_TOP, rows[0][0]},     // "Q" up: "1" and "2" straddle it, the left wins
        {rows[1][10], Control::SIDE_BOTTOM, rows[2][10]},
        {rows[3][9], Control::SIDE_BOTTOM, rows[4][3]},  // "." down -> "Fertig"
    };
    // A link is stored as the path of the neighbour, so it is compared with the target's path and
    // not with its pointer.
    for (const auto& c : cases)
        EXPECT_EQ(path_of(c.from, c.side), c.to->get_path()) << c.from->get_text() << " side " << c.side;
    // The pad's d-pad walks the links.
    kb->rows()[0][0]->grab_focus();
    // From "1", left wraps to "0" at the end of the row, and up from there wraps to "Fertig" in
    // the bottom row.
    pad_button(0, PAD_BUTTON_DPAD_LEFT);
    EXPECT_EQ(focus(), rows[0][9]);
    pad_button(0, PAD_BUTTON_DPAD_UP);
    EXPECT_EQ(focus(), rows[4][3]);
}

TEST_F(Keyboard, CaseSwitchChangesLettersOnly) {
    NameKeyboard* kb = open("pad:0", "");
    kb->switch_case();
    EXPECT_EQ(kb->shift_key()->get_text(), NameKeyboard::SHIFT_TO_UPPER);
    EXPECT_EQ(kb->rows()[1][0]->get_text(), "q");
    EXPECT_EQ(kb->rows()[2][10]->get_text(), "ä");
    EXPECT_EQ(kb->rows()[3][7]->get_text(), "ß");
    EXPECT_EQ(kb->rows()[0][4]->get_text(), "5");
    // Sending the signal stands in for a press. A key types the label it shows at that moment, so
    // "q" comes out here and "Q" after the next switch.
    kb->rows()[1][0]->pressed.emit();
    kb->rows()[0][4]->pressed.emit();
    kb->rows()[2][10]->pressed.emit();
    EXPECT_EQ(field->get_text(), "q5ä");
    pad_button(0, PAD_BUTTON_Y);  // X on the pad: back to upper case
    EXPECT_TRUE(kb->is_upper());
    EXPECT_EQ(kb->shift_key()->get_text(), NameKeyboard::SHIFT_TO_LOWER);
    kb->rows()[1][0]->pressed.emit();
    EXPECT_EQ(field->get_text(), "q5äQ");
}

TEST_F(Keyboard, TypingStopsAtSixteenAndErasingStopsAtEmpty) {
    NameKeyboard* kb = open("touch", "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ");
    // Fifteen characters are in the field, which take 30 bytes. The first blank makes sixteen, and
    // the second blank and the "X" are dropped, so the limit counts characters and not bytes.
    kb->insert(" ");
    kb->insert(" ");
    kb->insert("X");
    EXPECT_EQ(Utf8::length(field->get_text()), 16u);
    EXPECT_EQ(field->get_text(), "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ ");
    kb->erase();
    EXPECT_EQ(field->get_text(), "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ");
    // Twenty calls for fifteen characters: the last five meet an empty field and must do nothing.
    for (int i = 0; i < 20; ++i) kb->erase();
    EXPECT_EQ(field->get_text(), "");
}

TEST_F(Keyboard, OnlyItsOwnPadTypesAndItWorksWhilePaused) {
    NameKeyboard* kb = open("pad:0", "Ab");
    // The keyboard has to keep working in a paused tree, so everything after this runs while
    // paused.
    tree.set_paused(true);
    pad_button(1, Controls::PAD_BACK);  // another player's B
    pad_button(1, PAD_BUTTON_Y);
    pad_button(1, PAD_BUTTON_START);
    // None of pad 1's three buttons did its work: no letter erased, no case switched, no early
    // finish.
    EXPECT_EQ(field->get_text(), "Ab");
    EXPECT_TRUE(kb->is_upper());
    EXPECT_FALSE(finished);
    pad_button(0, Controls::PAD_BACK);
    EXPECT_EQ(field->get_text(), "A");
    // Moves the focus off "Fertig", where confirm would finish instead of typing a "Q".
    kb->rows()[1][0]->grab_focus();
    pad_button(0, Controls::PAD_CONFIRM);  // A presses the focused key
    EXPECT_EQ(field->get_text(), "AQ");
    // Start finishes from any key; the focus is still on "Q" here.
    pad_button(0, PAD_BUTTON_START);
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, "AQ");
}

// A touch keyboard belongs to no pad, so even pad 3 may erase.
TEST_F(Keyboard, ATouchKeyboardLetsPadsThrough) {
    NameKeyboard* kb = open("touch", "Ab");
    pad_button(3, Controls::PAD_BACK);
    EXPECT_EQ(field->get_text(), "A");
    (void)kb;
}

TEST_F(Keyboard, KeysArePressedDirectlyOnTheScreen) {
    NameKeyboard* kb = open("touch", "");
    // The clicks below aim at the keys' rectangles, which are only valid after a layout pass.
    layout();
    Rect2 q = kb->rows()[1][0]->get_global_rect();
    EXPECT_GT(q.position.y, 720 - 12 - 420);  // the panel sits at the bottom
    click(q.center());
    click(kb->key("Leerzeichen")->get_global_rect().center());
    click(kb->done_key()->get_global_rect().center());
    EXPECT_TRUE(finished);
    // The trailing blank is kept: the keyboard reports the raw text and leaves the trimming to
    // clean_name.
    EXPECT_EQ(result, "Q ");
}

// Losing its own pad counts as finishing, since the player could not press anything more. The text
// typed so far must not be lost.
TEST_F(Keyboard, ItsPadGoingAwayFinishesWithTheTextSoFar) {
    open("pad:1", "Hal");
    tree.push_input(InputEvent::make_pad_connection(0, false));  // another pad: nothing
    EXPECT_FALSE(finished);
    tree.push_input(InputEvent::make_pad_connection(1, false));
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, "Hal");
}

TEST_F(Keyboard, CaretBlinksOncePerSecond) {
    NameKeyboard* kb = open("pad:0", "Jo");
    EXPECT_EQ(kb->display()->get_text(), std::string("Jo") + NameKeyboard::CARET);
    // The caret shows for half a second and is a blank for the next half. It is replaced, not
    // removed, so the text keeps its number of characters.
    frame(0.5);
    EXPECT_EQ(kb->display()->get_text(), "Jo ");
    frame(0.5);
    EXPECT_EQ(kb->display()->get_text(), std::string("Jo") + NameKeyboard::CARET);
}

// Runs a NameDialog against records in a temporary folder, so no remembered name passes from one
// test to the next.
class Dialog : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        char tmpl[] = "/tmp/quimo_names_XXXXXX";
        // mkdtemp writes the final name over the X characters, so the template must be a writable
        // array and not a string literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        records.path = dir + "/highscores.cfg";
        records.start();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Everything the dialog needs is set before it joins the tree, because its first question is
    // already up when this returns. The tests read the names back from the same records object.
    NameDialog* open(std::vector<std::string> devices, const std::string& heading = "Wer fährt?") {
        auto d = std::make_unique<NameDialog>();
        d->devices = std::move(devices);
        d->heading = heading;
        d->records = &records;
        d->finished.connect([this] { done = true; });
        d->cancelled.connect([this] { cancelled = true; });
        NameDialog* raw = root()->add_child(std::move(d));
        frame();
        return raw;
    }
    // Twenty backspaces clear any offered name, as a name has at most sixteen characters. The new
    // text then arrives as one text event.
    void type(const std::string& text) {
        for (int i = 0; i < 20; ++i) key(KEY_BACKSPACE);
        tree.push_input(InputEvent::make_text(text));
    }
    std::string dir;
    Highscores records;
    bool done = false, cancelled = false;
};

TEST_F(Dialog, KeyboardThenPadPlayer) {
    NameDialog* d = open({"keyboard", "pad:0"});
    EXPECT_EQ(d->get_layer(), 60);
    EXPECT_TRUE(d->panel()->is_visible());
    EXPECT_EQ(d->prompt()->get_text(), "Spieler 1, wie heißt du? Enter übernimmt den Namen");
    EXPECT_EQ(d->edit()->get_text(), "Spieler 1");
    EXPECT_TRUE(d->edit()->has_focus());
    type("Mia");
    key(KEY_ENTER);
    // The name is stored as soon as Enter is pressed, before the second player has answered.
    EXPECT_EQ(records.last_name(1), "Mia");
    ASSERT_NE(d->keyboard(), nullptr);
    EXPECT_FALSE(d->panel()->is_visible());
    frame();
    EXPECT_EQ(d->keyboard()->title_label()->get_text(), "Wer fährt?  \u00B7  Spieler 2, wie heißt du?");
    pad_button(0, Controls::PAD_BACK);
    pad_button(0, PAD_BUTTON_START);
    frame();
    EXPECT_TRUE(done);
    // Erasing one letter of "Spieler 2" leaves a blank at the end, which the cleaning takes off.
    EXPECT_EQ(records.last_name(2), "Spieler");  // the remembered default with one letter erased
}

// An empty device list means one player at the keyboard. The question has no number, but the name
// still goes to player 1, and blanks alone become "Spieler 1".
TEST_F(Dialog, OneKeyboardPlayerIsAskedWithoutANumber) {
    NameDialog* d = open({});
    EXPECT_EQ(d->prompt()->get_text(), "Wie heißt du? Enter übernimmt den Namen");
    type("   ");
    key(KEY_ENTER);
    frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(records.last_name(1), "Spieler 1");
}

TEST_F(Dialog, TheRememberedNameIsOfferedCleaned) {
    // A control character and the first byte of a broken-off letter; neither may reach the field.
    records.remember_name(1, "Zo\x07\xC3");
    NameDialog* d = open({"keyboard"});
    EXPECT_EQ(d->edit()->get_text(), "Zo");
}

TEST_F(Dialog, EscCancelsOnlyWhileTheFieldShows) {
    NameDialog* d = open({"keyboard", "touch"});
    type("Ole");
    key(KEY_ENTER);
    ASSERT_NE(d->keyboard(), nullptr);
    // The on-screen keyboard is up for the second player, so Esc must neither cancel nor change
    // anything.
    key(KEY_ESCAPE);
    EXPECT_FALSE(cancelled);
    d->keyboard()->finish();
    frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(records.last_name(1), "Ole");
    EXPECT_EQ(records.last_name(2), "Spieler 2");

    // Both dialogs of this test report through the same flags, so the first one's result has to be
    // cleared.
    done = false;
    open({"keyboard", "keyboard"});
    type("Ida");
    key(KEY_ENTER);
    key(KEY_ESCAPE);
    frame();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(done);
    // Cancelling at the second player does not take back the first player's name, which was stored
    // on Enter.
    EXPECT_EQ(records.last_name(1), "Ida");
}

TEST_F(Dialog, APadLeavingMidNameHandsOverToTheNextPlayer) {
    NameDialog* d = open({"pad:0", "keyboard"});
    ASSERT_NE(d->keyboard(), nullptr);
    // "Spieler 1" has nine characters, so nine presses empty the field exactly.
    for (int i = 0; i < 9; ++i) pad_button(0, Controls::PAD_BACK);  // "Spieler 1" erased
    d->keyboard()->insert("Kai");
    // Unplugging finishes the on-screen keyboard, which stores "Kai" and moves the dialog on to
    // player 2 at the real keyboard.
    tree.push_input(InputEvent::make_pad_connection(0, false));
    frame();
    EXPECT_EQ(records.last_name(1), "Kai");
    EXPECT_EQ(d->keyboard(), nullptr);
    EXPECT_TRUE(d->panel()->is_visible());
    EXPECT_TRUE(d->edit()->has_focus());
    EXPECT_EQ(d->prompt()->get_text(), "Spieler 2, wie heißt du? Enter übernimmt den Namen");

    // With nothing typed, the player keeps the default name.
    NameDialog* e = open({"pad:2"});
    for (int i = 0; i < 9; ++i) pad_button(2, Controls::PAD_BACK);
    tree.push_input(InputEvent::make_pad_connection(2, false));
    frame();
    // Player 1 was "Kai" a moment ago, so this also shows that an empty name is replaced by the
    // default and does not leave the old one in place.
    EXPECT_EQ(records.last_name(1), "Spieler 1");
    (void)e;
}

// A player's number comes from the place in the device list, and skipping someone does not shift
// it: "pad:2" is still player 3. Whether a pad is there counts when its turn comes, not at the
// moment it was unplugged.
TEST_F(Dialog, APadThatLeftBeforeItsTurnKeepsItsNameAndIsSkipped) {
    records.remember_name(2, "Uli");
    NameDialog* d = open({"keyboard", "pad:1", "pad:2"});
    tree.push_input(InputEvent::make_pad_connection(1, false));
    tree.push_input(InputEvent::make_pad_connection(2, false));
    tree.push_input(InputEvent::make_pad_connection(2, true));  // back in time for its turn
    tree.push_input(InputEvent::make_pad_connection(-1, false));  // no pad at all: ignored
    type("Eva");
    key(KEY_ENTER);
    EXPECT_EQ(records.last_name(2), "Uli");
    ASSERT_NE(d->keyboard(), nullptr);
    EXPECT_EQ(d->keyboard()->device, "pad:2");
    pad_button(2, PAD_BUTTON_START);
    frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(records.last_name(3), "Spieler 3");
}

}  // namespace
