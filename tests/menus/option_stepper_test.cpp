/*
 * Tests a button that steps through a list of options and wraps at both ends. Clicks, keys and
 * step() change the selection and announce it through item_selected, which the fixture collects in
 * heard; select() changes it silently. The dots, the tint and the arrow push are read as plain
 * values, so nothing has to be drawn.
 */
#include "menus/option_stepper.h"

#include "engine/ui/button.h"
#include "tests/menus/menu_fixture.h"

#include <vector>

namespace {

class Stepper : public MenuFixture {
protected:
    // The ids start at 100, so an id reported in place of an index would show up in heard. The
    // layout pass at the end makes the stepper ready for clicks.
    OptionStepper* make(int count, Vec2 pos = Vec2(100, 100), Vec2 size = Vec2(300, 50)) {
        auto* s = root()->create_child<OptionStepper>();
        for (int i = 0; i < count; ++i) s->add_item("Wahl " + std::to_string(i), 100 + i);
        s->set_position(pos);
        s->set_size(size);
        s->item_selected.connect([this](int i) { heard.push_back(i); });
        layout();
        return s;
    }
    std::vector<int> heard;
};

TEST_F(Stepper, ClickOnTheLeftPartStepsBackAnywhereElseForward) {
    // The stepper spans x 100..400; its left 30 % ends at x 190.
    const struct {
        double x;
        int expect;
    } cases[] = {{101, 0}, {189, 0}, {191, 2}, {250, 2}, {399, 2}};
    // Each case starts at option 1 of three, so a step back gives 0, a step forward gives 2, and
    // neither wraps.
    for (const auto& c : cases) {
        heard.clear();
        OptionStepper* s = make(3);
        s->select(1);
        click(Vec2(c.x, 125));
        EXPECT_EQ(s->selected, c.expect) << "x " << c.x;
        EXPECT_EQ(heard, std::vector<int>{c.expect}) << "x " << c.x;
        // The next stepper takes the same place, so this one must be gone before the next click;
        // queue_free only takes effect with the frame.
        s->queue_free();
        frame();
    }
}

// A click remembers which side it hit. That must not carry over to Enter, which has no position
// and always steps forward.
TEST_F(Stepper, AcceptStepsForwardAfterALeftClick) {
    OptionStepper* s = make(3);
    click(Vec2(110, 125));  // back: 0 -> 2
    EXPECT_EQ(s->selected, 2);
    s->grab_focus();
    key(KEY_ENTER);  // the left click is forgotten: forward, wrapping to 0
    EXPECT_EQ(s->selected, 0);
    EXPECT_EQ(heard, (std::vector<int>{2, 0}));
}

TEST_F(Stepper, LeftAndRightStepWithRepeatsWrapAndKeepTheFocus) {
    OptionStepper* s = make(4);
    auto* below = root()->create_child<Button>("Unten", "Weiter");
    below->set_focus_mode(Control::FOCUS_ALL);
    below->set_rect(Rect2(100, 200, 300, 50));
    // Sits to the right at the same height, so a right key that the stepper let through would move
    // the focus here.
    auto* beside = root()->create_child<Button>("Rechts", "Daneben");
    beside->set_focus_mode(Control::FOCUS_ALL);
    beside->set_rect(Rect2(500, 100, 100, 50));
    layout();
    s->grab_focus();
    tree.push_input(InputEvent::make_key(KEY_RIGHT, true));
    for (int i = 0; i < 4; ++i) tree.push_input(InputEvent::make_key(KEY_RIGHT, true, true));  // held: repeats
    tree.push_input(InputEvent::make_key(KEY_RIGHT, false));
    // One press and four repeats make five steps from 0 through four options, wrapping once. The
    // two left presses then go from 1 to 0 and on to 3.
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 0, 1}));
    key(KEY_LEFT);
    key(KEY_LEFT);
    EXPECT_EQ(s->selected, 3);
    EXPECT_TRUE(s->has_focus());
    key(KEY_DOWN);  // up and down still move the focus
    EXPECT_TRUE(below->has_focus());
}

// With no option or just one there is nothing to step to. Eleven options are too many for dots but
// can still be stepped through.
TEST_F(Stepper, DotsOnlyForTwoToTenOptions) {
    const struct {
        int count;
        size_t dots;
        bool steps;
    } cases[] = {{0, 0, false}, {1, 0, false}, {2, 2, true}, {10, 10, true}, {11, 0, true}};
    for (const auto& c : cases) {
        OptionStepper* s = make(c.count);
        EXPECT_EQ(s->dots().size(), c.dots) << c.count;
        click(Vec2(300, 125));
        EXPECT_EQ(s->selected, c.steps ? 1 : 0) << c.count;
        s->queue_free();
        frame();
    }
    // Only the last three cases announced a step; the first two stayed silent.
    EXPECT_EQ(heard, (std::vector<int>{1, 1, 1}));
}

TEST_F(Stepper, DotsSitCentredThirteenApartWithTheSelectedOneLarger) {
    OptionStepper* s = make(3);
    s->select(2);
    auto dots = s->dots();
    ASSERT_EQ(dots.size(), 3u);
    // Positions are relative to the stepper: half its width of 300 is 150, and three dots spread
    // one step of 13 to each side.
    EXPECT_DOUBLE_EQ(dots[0].centre.x, 150 - 13);
    EXPECT_DOUBLE_EQ(dots[2].centre.x, 150 + 13);
    EXPECT_DOUBLE_EQ(dots[1].centre.y, 43);
    EXPECT_DOUBLE_EQ(dots[2].radius, 3.4);
    EXPECT_DOUBLE_EQ(dots[0].radius, 2.4);
    EXPECT_FLOAT_EQ(dots[0].color.a, 0.3f);
    EXPECT_FLOAT_EQ(dots[2].color.a, 0.75f);  // unfocused tint
    s->grab_focus();
    EXPECT_EQ(s->dots()[2].color, OptionStepper::ACCENT);
}

TEST_F(Stepper, SelectClampsSilentlyAndTheTextFollows) {
    OptionStepper* s = make(3);
    EXPECT_EQ(s->get_text(), "Wahl 0");  // the first option is selected as it is added
    s->select(-1);
    EXPECT_EQ(s->selected, 0);
    s->select(99);
    EXPECT_EQ(s->selected, 2);
    EXPECT_EQ(s->get_text(), "Wahl 2");
    // Neither clamping nor a direct select is announced, so code that sets the selection does not
    // trigger its own handler.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(s->get_item_count(), 3);  // ids are ignored
    OptionStepper* empty = make(0);
    empty->select(5);
    EXPECT_EQ(empty->selected, 0);
    EXPECT_EQ(empty->get_text(), "");
}

TEST_F(Stepper, DisabledNeitherStepsNorTints) {
    OptionStepper* s = make(3);
    s->set_disabled(true);
    // Both ways are tried, the direct call and the click, as each has to respect the disabled
    // state.
    s->step(1);
    click(Vec2(300, 125));
    EXPECT_EQ(s->selected, 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_FLOAT_EQ(s->tint().a, 0.2f);
}

TEST_F(Stepper, ArrowPushDecaysFivePerSecond) {
    OptionStepper* s = make(3);
    s->step(1);
    EXPECT_DOUBLE_EQ(s->bump(), 1.0);
    // 1 - 5 × 0.1 leaves 0.5. Another half second would take off 2.5, so the value must stop at
    // zero and not turn negative.
    frame(0.1);
    EXPECT_NEAR(s->bump(), 0.5, 1e-9);
    frame(0.5);
    EXPECT_DOUBLE_EQ(s->bump(), 0.0);
}

}  // namespace
