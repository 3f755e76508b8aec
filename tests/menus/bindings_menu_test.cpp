// The bindings overlay: its rows, capturing a key or a pad input after the guard time, Esc
// cancelling, what a capture swallows, stick directions past the threshold, and reset.
#include "menus/bindings_menu.h"

#include "tests/menus/menu_scene_fixture.h"

namespace {

// Puts the overlay under the current scene and runs it on a hand-driven clock: `now` stands still
// until a test calls later(), so the guard time ends exactly when the test says so.
class BindingsOverlay : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        // The clock is a static hook and this lambda holds `this`, so TearDown has to put the real
        // clock back before the fixture is gone.
        BindingsMenu::clock_ms = [this] { return now; };
        menu = tree->get_current_scene()->add_child(std::make_unique<BindingsMenu>());
        menu->closed.connect([this] { ++closes; });
        frame();
    }
    void TearDown() override {
        BindingsMenu::clock_ms = [] { return Clock::ms(); };
        MenuSceneTest::TearDown();
    }
    // The default lands one millisecond past the guard, so no test depends on whether the limit
    // itself already counts as passed.
    void later(uint64_t ms = BindingsMenu::GUARD_MS + 1) { now += ms; }
    Controls& controls = Controls::instance();
    BindingsMenu* menu = nullptr;
    uint64_t now = 1000;
    int closes = 0;
};

TEST_F(BindingsOverlay, ShowsEveryActionWithItsBindingsAndFocusesTheFirstKey) {
    EXPECT_EQ(focus(), menu->first());
    EXPECT_EQ(menu->first(), menu->key_button("accelerate"));
    for (const std::string& action : Controls::ACTION_NAMES) {
        EXPECT_EQ(menu->key_button(action)->get_text(), controls.key_label(action)) << action;
        EXPECT_EQ(menu->pad_button(action)->get_text(), controls.pad_label(action)) << action;
    }
    // The loop compares labels with labels and would pass if both were wrong alike; this literal
    // fixes how two keys are joined.
    EXPECT_EQ(menu->key_button("accelerate")->get_text(), "W / ↑");
    EXPECT_EQ(menu->hint()->get_text(), BindingsMenu::RESTING_HINT);
}

TEST_F(BindingsOverlay, EnterStartsACaptureThatTheSameEnterDoesNotEnd) {
    key(KEY_ENTER);  // presses the focused field
    ASSERT_TRUE(menu->is_capturing());
    EXPECT_EQ(menu->first()->get_text(), "… Taste drücken");
    EXPECT_EQ(menu->hint()->get_text(), "Jetzt die neue Taste drücken  ·  Esc = abbrechen");
    key(KEY_ENTER);  // within the guard time
    EXPECT_TRUE(menu->is_capturing());
    later();
    // The guard time is over by now, so the repeat flag alone is what refuses this Enter.
    key(KEY_ENTER, true);  // repeats never bind
    EXPECT_TRUE(menu->is_capturing());
    key(KEY_ENTER);
    EXPECT_FALSE(menu->is_capturing());
    // A capture replaces the action's whole list: W and the up arrow are both gone, leaving Enter.
    EXPECT_EQ(controls.KEYS[Controls::KEYBOARD]["accelerate"], std::vector<int>{KEY_ENTER});
    EXPECT_EQ(menu->first()->get_text(), "Enter");
    EXPECT_EQ(focus(), menu->first());
    EXPECT_EQ(menu->hint()->get_text(), BindingsMenu::RESTING_HINT);
    EXPECT_FALSE(saved("bindings", "key_accelerate").is_nil()) << "saved at once";
}

TEST_F(BindingsOverlay, EscCancelsAndIsNeverBound) {
    // The second argument picks the kind of input: false waits for a key, true for the pad.
    menu->start_capture("fire", false);
    later();
    key(KEY_ESCAPE);
    EXPECT_FALSE(menu->is_capturing());
    EXPECT_EQ(controls.key_label("fire"), "Leertaste");
    EXPECT_EQ(closes, 0);  // Esc ended the capture only
    const std::string pad_before = controls.pad_label("fire");
    menu->start_capture("fire", true);
    later();
    // Esc is a key, yet it ends a pad capture too, where other keys are merely swallowed.
    key(KEY_ESCAPE);
    EXPECT_FALSE(menu->is_capturing());
    EXPECT_EQ(controls.pad_label("fire"), pad_before);
}

TEST_F(BindingsOverlay, ACaptureSwallowsTheOtherKindOfInput) {
    menu->start_capture("drift", false);
    later();
    pad_button(0, PAD_BUTTON_X);
    // A full deflection would bind in a pad capture, so it is refused here for its kind and not
    // for its strength.
    press(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, -1.0));
    EXPECT_TRUE(menu->is_capturing());
    key(KEY_E);
    EXPECT_EQ(controls.key_label("drift"), "E");

    menu->start_capture("drift", true);
    later();
    key(KEY_Z);
    EXPECT_TRUE(menu->is_capturing());
    pad_button(0, Controls::PAD_BACK);  // during a pad capture the back button is just a button
    EXPECT_FALSE(menu->is_capturing());
    EXPECT_EQ(controls.PAD_BUTTONS["drift"], std::vector<int>{Controls::PAD_BACK});
    // count() wants no entry at all; an empty list left behind would fail here.
    EXPECT_EQ(controls.PAD_AXES.count("drift"), 0u);
    // The same button closes the overlay while browsing, so zero shows that the capture consumed
    // the press.
    EXPECT_EQ(closes, 0);
}

TEST_F(BindingsOverlay, OnlyAStickMovedPastTheThresholdBinds) {
    menu->start_capture("brake", true);
    later();
    press(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, -0.7));
    EXPECT_TRUE(menu->is_capturing());
    press(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, -1.0));
    EXPECT_FALSE(menu->is_capturing());
    EXPECT_EQ(controls.pad_label("brake"), "Stick ←");
    // Binding a stick direction empties the action's pad buttons, so the old ones stop working.
    EXPECT_TRUE(controls.PAD_BUTTONS["brake"].empty());
    EXPECT_EQ(menu->pad_button("brake")->get_text(), "Stick ←");
}

TEST_F(BindingsOverlay, ResetShowsTheDefaultsAtOnce) {
    // This goes past the menu, so the button needs refresh() to show it. After the reset below
    // nobody calls refresh(); the reset handler has to update the texts itself.
    controls.bind_key("left", KEY_Z);
    menu->refresh();
    EXPECT_EQ(menu->key_button("left")->get_text(), "Z");
    Button* reset = menu->find_child_as<Button>("Reset");
    ASSERT_NE(reset, nullptr);
    reset->pressed.emit();
    EXPECT_EQ(menu->key_button("left")->get_text(), "A / ←");
}

TEST_F(BindingsOverlay, ThePadBackButtonClosesWhileBrowsing) {
    pad_button(0, Controls::PAD_BACK);
    EXPECT_EQ(closes, 1);
    // The signal comes with the press, but the overlay is looked for after a frame. From here on
    // `menu` must not be used.
    frame();
    EXPECT_EQ(tree->get_current_scene()->find_child("BindingsMenu", false), nullptr);
}

}  // namespace
