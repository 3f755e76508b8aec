/*
 * Sends synthetic touches and drags through a SceneTree to a TouchControls overlay and reads the
 * outcome as action strengths in TouchInput. Events enter by tree.push_input, so the overlay can
 * consume them or ignore them while paused, and steering needs a process pass before its strength
 * rises. Layout tests compare control centres on a 1280 by 720 canvas, then with safe insets and a
 * turned canvas. The last test needs no scene and samples pixels of the static disc image.
 */
#include "core/input/touch_controls.h"
#include "core/input/touch_input.h"
#include "engine/core/features.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"

#include <gtest/gtest.h>

namespace {

class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        // Canvas and window get the same size, as the tests pass button centres straight back as
        // touch points.
        Gui& gui = Gui::of(tree);
        gui.set_canvas_size(Vec2(1280, 720));
        gui.set_window_size(Vec2(1280, 720));
        overlay = tree.get_root()->add_child(std::make_unique<TouchControls>(touch, nullptr));
    }
    void TearDown() override {
        // The mobile flag and Input::singleton() are global and outlive the fixture, so the inset
        // test would otherwise shift the layout of later tests.
        Features::set_mobile(false);
        Input::singleton().set_safe_area_override(std::nullopt);
    }
    void finger(int index, bool down, Vec2 p) { tree.push_input(InputEvent::make_touch(index, down, p)); }
    void drag(int index, Vec2 p) { tree.push_input(InputEvent::make_drag(index, p, Vec2(0.0))); }

    // The order matters: members are destroyed last to first, so the tree and the overlay it owns
    // go before the touch and input objects the overlay was built on.
    Input input;
    TouchInput touch{input};
    SceneTree tree;
    TouchControls* overlay = nullptr;
};

// The tolerance covers expected centres written with one decimal, such as 1031.9.
void expect_near(Vec2 got, Vec2 want, double eps = 0.05) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

TEST_F(Overlay, LaysOutOnA1280By720Canvas) {
    auto* speedo = tree.get_root()->create_child<Panel>("Speedometer");
    overlay->make_room(speedo);
    Gui::of(tree).update_layout();
    // The pad's radius is 95, so its left edge is 50 from the canvas edge; its centre is 149 above
    // the bottom.
    expect_near(overlay->pad().centre(), Vec2(145, 571));
    expect_near(overlay->button_centre("drift"), Vec2(1155, 595));
    expect_near(overlay->button_centre("fire"), Vec2(1031.9, 486.7));
    expect_near(overlay->button_centre("switch"), Vec2(1155, 428));
    expect_near(overlay->button_centre("pause"), Vec2(640, 50));
    EXPECT_EQ(speedo->get_rect(), Rect2(280, 12, 136, 136));
    EXPECT_EQ(overlay->get_layer(), 10);
    // Labels: the larger of 16 and a third of the radius.
    const std::pair<const char*, int> sizes[] = {{"drift", 28}, {"fire", 21}, {"switch", 16}, {"pause", 16}};
    for (auto& [key, size] : sizes) {
        auto* label = dynamic_cast<Label*>(overlay->button(key)->find_child("Text"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->get_theme_font_size(), size) << key;
        EXPECT_EQ(label->get_theme_constant("outline_size"), 6);
    }
}

TEST_F(Overlay, SafeInsetsMoveOnlyTheirSide) {
    auto* speedo = tree.get_root()->create_child<Panel>("Speedometer");
    overlay->make_room(speedo, 62);
    Features::set_mobile(true);
    // The safe area runs from x = 44 to x = 1250, so the left inset is 44 and the right one 30.
    // The pad goes from 145 to 189, DRIFT from 1155 to 1125, and pause stays in the middle.
    Input::singleton().set_safe_area_override(Input::ScreenRect{Vec2(44, 0), Vec2(1280 - 44 - 30, 720)});
    overlay->layout(Vec2(1280, 720));
    Gui::of(tree).update_layout();
    expect_near(overlay->pad().centre(), Vec2(189, 571));
    EXPECT_EQ(speedo->get_rect(), Rect2(324, 62, 136, 136));
    expect_near(overlay->button_centre("drift"), Vec2(1125, 595));
    expect_near(overlay->button_centre("switch"), Vec2(1125, 428));
    expect_near(overlay->button_centre("pause"), Vec2(640, 50));
}

TEST_F(Overlay, FollowsTheCanvasSize) {
    Gui::of(tree).set_canvas_size(Vec2(720, 1280));  // the phone turned
    // No layout() call here: a process pass must be enough for the overlay to take up the new
    // canvas size.
    tree.process_pass(1.0 / 60);
    expect_near(overlay->button_centre("drift"), Vec2(720 - 125, 1280 - 125));
    expect_near(overlay->pad().centre(), Vec2(145, 1280 - 149));
}

TEST_F(Overlay, FingersSlideBetweenButtons) {
    Vec2 drift = overlay->button_centre("drift"), item = overlay->button_centre("fire");
    finger(0, true, drift);
    EXPECT_EQ(touch.strength("drift"), 1.0);
    // One drag event both lets go of the old button and presses the new one.
    drag(0, item);
    EXPECT_EQ(touch.strength("drift"), 0.0);
    EXPECT_EQ(touch.strength("fire"), 1.0);
    // A second finger on DRIFT while the first holds ITEM: both held.
    finger(1, true, drift + Vec2(30, 30));
    // The offset (30, 30) is about 42 from the centre and still hits DRIFT.
    EXPECT_EQ(touch.strength("drift"), 1.0);
    // Lifting a finger releases what that finger holds, so DRIFT stays down under finger 1.
    finger(0, false, item);
    EXPECT_EQ(touch.strength("fire"), 0.0);
    EXPECT_EQ(touch.strength("drift"), 1.0);
    // A touch that began elsewhere presses the button it slides onto.
    finger(2, true, Vec2(700, 400));
    EXPECT_FALSE(overlay->is_button_pressed("switch"));
    drag(2, overlay->button_centre("switch"));
    EXPECT_EQ(touch.strength("switch"), 1.0);
}

TEST_F(Overlay, PauseButtonAsksForTheMenuAndPauseReleases) {
    int asked = 0;
    overlay->menu_requested.connect([&] { ++asked; });
    finger(0, true, Vec2(640, 50));
    EXPECT_EQ(asked, 1);
    drag(0, Vec2(645, 52));
    // The press asks for the menu; sliding about on the same button must not ask again.
    EXPECT_EQ(asked, 1);
    finger(0, false, Vec2(645, 52));
    // Steering and DRIFT held when the game pauses are let go.
    finger(1, true, overlay->pad().centre() + Vec2(80, 0));
    finger(2, true, overlay->button_centre("drift"));
    // Steering is smoothed over time, so "right" stays at 0 until a pass has run.
    tree.process_pass(0.2);
    EXPECT_GT(touch.strength("right"), 0.0);
    tree.set_paused(true);
    tree.process_pass(1.0 / 60);
    EXPECT_EQ(touch.strength("right"), 0.0);
    EXPECT_EQ(touch.strength("drift"), 0.0);
    // While paused the overlay takes no touches.
    finger(3, true, overlay->button_centre("fire"));
    EXPECT_EQ(touch.strength("fire"), 0.0);
}

TEST_F(Overlay, LeavingTheTreeReleasesEverything) {
    finger(0, true, overlay->button_centre("drift"));
    // 60 of 95 is a deflection of 0.63 upwards, past the gas threshold of 0.25. Gas switches
    // within the event, so no process pass is needed.
    finger(1, true, overlay->pad().centre() + Vec2(0, -60));
    EXPECT_EQ(touch.strength("drift"), 1.0);
    EXPECT_EQ(touch.strength("accelerate"), 1.0);
    // Holding the returned node keeps the overlay alive, so the release comes from leaving the
    // tree and not from its destructor.
    auto gone = tree.get_root()->remove_child(overlay);
    EXPECT_EQ(touch.strength("drift"), 0.0);
    EXPECT_EQ(touch.strength("accelerate"), 0.0);
}

TEST_F(Overlay, TouchesOnTheOverlayAreConsumedOthersAreNot) {
    // Counts the events that no control consumed.
    struct Probe : Node {
        Probe() : Node("Probe") { set_process_unhandled_input(true); }
        void _unhandled_input(const InputEvent&) override { ++seen; }
        int seen = 0;
    };
    auto* probe = tree.get_root()->create_child<Probe>();
    finger(0, true, overlay->button_centre("fire"));
    finger(1, true, overlay->pad().centre());
    EXPECT_EQ(probe->seen, 0);
    // The canvas centre lies on neither the pad nor a button, so this touch gets through to the
    // probe.
    finger(2, true, Vec2(640, 360));
    EXPECT_EQ(probe->seen, 1);
}

TEST(TouchDisc, RimFillAndSoftEdge) {
    const Color c(0.4f, 0.7f, 1.0f, 0.4f);
    auto img = TouchControls::disc_image(85, c);
    // The image is twice the radius on each side, which puts the disc's centre at (85, 85).
    ASSERT_EQ(img->get_width(), 170);
    Color centre = img->get_pixel(85, 85);
    EXPECT_NEAR(centre.b, 1.0, 0.01);
    EXPECT_NEAR(centre.a, 0.4, 0.01);
    Color rim = img->get_pixel(85, 2);  // d = 82.5: inside the 4-pixel rim
    EXPECT_NEAR(rim.r, 1.0, 0.01);
    EXPECT_NEAR(rim.a, 0.65, 0.01);
    // The corner pixel is about 119 from the centre, well outside the disc, and must be
    // transparent.
    EXPECT_NEAR(img->get_pixel(0, 0).a, 0.0, 0.01);
    Color p = TouchControls::pressed_color(c);
    // Alpha 0.4 rises by 0.3 when pressed, but 0.75 only reaches 0.9, so a pressed button does not
    // turn opaque.
    EXPECT_FLOAT_EQ(p.a, 0.7f);
    EXPECT_FLOAT_EQ(TouchControls::pressed_color(Color(1, 1, 1, 0.75f)).a, 0.9f);
}

}  // namespace
