/*
 * Moves the keyboard focus around a block of buttons and checks where it lands. The fixture builds
 * and lays out the buttons before each test, so neighbour lookups work on settled rectangles. Some
 * tests ask find_focus_neighbor directly; others push key, pad or mouse events and then read
 * has_focus or the gui's focus owner. The focus is one state shared by the whole tree, and many
 * steps start from where the step before left it, so their order matters.
 */
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_slider.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// Three by three buttons, 100 x 40 with gaps of 20; the middle of the last row is missing.
class Focus : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // The hole leaves grid[2][1] null, so a test must not dereference that cell.
                if (r == 2 && c == 1) continue;
                auto* b = add<Button>("B" + std::to_string(r) + std::to_string(c), "x");
                // For example B12 covers x 340..440 and y 160..200.
                b->set_position(Vec2(100 + c * 120, 100 + r * 60));
                b->set_size(Vec2(100, 40));
                grid[r][c] = b;
            }
        layout();
    }
    Button* grid[3][3] = {};
};

TEST_F(Focus, AutomaticNeighboursFollowGeometry) {
    struct Case {
        int r, c;
        Control::Side side;
        int want_r, want_c;  // -1: none
    };
    // In the case below the middle, B20 and B22 both lie 120 pixels to the side of B11. The row
    // therefore also pins the choice between two equal candidates: the one added first.
    const Case cases[] = {
        {1, 1, Control::SIDE_LEFT, 1, 0},   {1, 1, Control::SIDE_RIGHT, 1, 2}, {1, 1, Control::SIDE_TOP, 0, 1},
        {0, 0, Control::SIDE_LEFT, -1, -1}, {0, 0, Control::SIDE_TOP, -1, -1}, {2, 0, Control::SIDE_RIGHT, 2, 2},
        // Nothing straight below the middle: the nearer diagonal one.
        {1, 1, Control::SIDE_BOTTOM, 2, 0}, {2, 2, Control::SIDE_TOP, 1, 2},
    };
    for (const Case& k : cases) {
        Control* got = grid[k.r][k.c]->find_focus_neighbor(k.side);
        // The sign is tested before indexing, so -1 never reaches the array.
        Control* want = k.want_r < 0 ? nullptr : grid[k.want_r][k.want_c];
        EXPECT_EQ(got, want) << k.r << k.c << " side " << k.side;
    }
}

TEST_F(Focus, ExplicitNeighbourWinsAndUnfocusableOnesAreSkipped) {
    // The path starts at the button itself: up to the parent, then down to the sibling. Geometry
    // alone would give B01.
    grid[0][0]->set_focus_neighbor(Control::SIDE_RIGHT, "../B22");
    EXPECT_EQ(grid[0][0]->find_focus_neighbor(Control::SIDE_RIGHT), grid[2][2]);
    grid[0][1]->set_focus_mode(Control::FOCUS_NONE);
    grid[0][2]->hide();
    EXPECT_EQ(grid[1][0]->find_focus_neighbor(Control::SIDE_TOP), grid[0][0]);
    // B01 straight above takes no focus and B02 is hidden, which leaves B00 as the only candidate
    // in the upper row.
    EXPECT_EQ(grid[1][1]->find_focus_neighbor(Control::SIDE_TOP), grid[0][0]);
}

TEST_F(Focus, ArrowKeysPadAndTabMoveTheFocus) {
    grid[0][0]->grab_focus();
    key(KEY_RIGHT);
    EXPECT_TRUE(grid[0][1]->has_focus());
    key(KEY_DOWN);
    EXPECT_TRUE(grid[1][1]->has_focus());
    push(InputEvent::make_pad_button(0, PAD_BUTTON_DPAD_LEFT, true));
    EXPECT_TRUE(grid[1][0]->has_focus());
    // A stick held to the right moves once, however many motion events come.
    push(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, 0.8));
    // If each event moved the focus, it would already have left B11 for B12 here.
    push(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, 0.9));
    push(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, 1.0));
    EXPECT_TRUE(grid[1][1]->has_focus());
    // Falling back to 0.1 re-arms the stick, so the next push to the right counts as a new move.
    push(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, 0.1));
    push(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, 0.9));
    EXPECT_TRUE(grid[1][2]->has_focus());
    // Tab goes on in tree order and wraps; Shift+Tab goes back.
    grid[2][2]->grab_focus();
    // B22 was added last, so the next stop is the first button again.
    key(KEY_TAB);
    EXPECT_TRUE(grid[0][0]->has_focus());
    InputEvent back = InputEvent::make_key(KEY_TAB, true);
    back.shift = true;
    push(back);
    EXPECT_TRUE(grid[2][2]->has_focus());
}

TEST_F(Focus, SignalsGrabReleaseAndHiding) {
    int entered = 0, exited = 0;
    grid[0][0]->focus_entered.connect([&] { ++entered; });
    grid[0][0]->focus_exited.connect([&] { ++exited; });
    grid[0][0]->grab_focus();
    // Grabbing a focus already held must not emit focus_entered a second time.
    grid[0][0]->grab_focus();
    EXPECT_EQ(entered, 1);
    grid[0][0]->release_focus();
    EXPECT_EQ(exited, 1);
    EXPECT_EQ(gui->get_focus_owner(), nullptr);
    grid[1][1]->grab_focus();
    grid[1][1]->hide();
    EXPECT_EQ(gui->get_focus_owner(), nullptr);
    // A freed focus owner leaves no dangling focus.
    grid[2][2]->grab_focus();
    tree.get_root()->remove_child(grid[2][2]);
    EXPECT_EQ(gui->get_focus_owner(), nullptr);
    // Without focus, arrows are not the UI's.
    EXPECT_FALSE(gui->input(InputEvent::make_key(KEY_LEFT, true)));
}

TEST_F(Focus, HoverGivesFocus) {
    grid[0][0]->grab_focus();
    // The point lies inside B11, which covers 220..320 by 160..200.
    push(InputEvent::make_mouse_motion(Vec2(250, 180), Vec2(0.0)));
    EXPECT_TRUE(grid[1][1]->has_focus());
    gui->hover_gives_focus = false;
    // With the flag off the pointer is still tracked: B00 becomes the hovered control while B11
    // keeps the focus.
    push(InputEvent::make_mouse_motion(Vec2(130, 120), Vec2(0.0)));
    EXPECT_TRUE(grid[1][1]->has_focus());
    EXPECT_EQ(gui->get_hovered(), grid[0][0]);
}

TEST_F(Focus, ScopeIsTheCanvasLayer) {
    auto* layer = add<CanvasLayer>("Menü", 50);
    auto* only = layer->create_child<Button>("Allein", "x");
    // Straight below B20, so geometry would link the two if the layer did not separate them.
    only->set_position(Vec2(100, 400));
    only->set_size(Vec2(100, 40));
    layout();
    // Neither way crosses into the other layer.
    EXPECT_EQ(only->find_focus_neighbor(Control::SIDE_TOP), nullptr);
    EXPECT_EQ(grid[2][0]->find_focus_neighbor(Control::SIDE_BOTTOM), nullptr);
    only->grab_focus();
    // The button is alone in its layer, so Tab wraps round to itself.
    key(KEY_TAB);
    EXPECT_TRUE(only->has_focus());
}

TEST_F(Focus, SliderTakesLeftAndRightButNotUpAndDown) {
    auto* slider = add<HSlider>();
    slider->set_position(Vec2(100, 300));
    slider->set_size(Vec2(200, 30));
    slider->set_range(0, 10);
    slider->set_step(2);
    slider->set_value(4);
    std::vector<double> changes;
    slider->value_changed.connect([&](double v) { changes.push_back(v); });
    layout();
    slider->grab_focus();
    key(KEY_RIGHT);
    key(KEY_RIGHT);
    key(KEY_LEFT);
    // From 4 in steps of 2: 6, 8, then back to 6. Left and right change the value and leave the
    // focus on the slider.
    EXPECT_EQ(changes, (std::vector<double>{6, 8, 6}));
    key(KEY_UP);
    // The slider's centre is at x 200, nearer to B20 (150) than to B22 (390).
    EXPECT_TRUE(grid[2][0]->has_focus());
}

}  // namespace
