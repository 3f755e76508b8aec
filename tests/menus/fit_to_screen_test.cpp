/*
 * Gives boxes and windows known heights, hands each box to FitToScreen::watch and steps a frame
 * before reading the scale. The expected factor is min(1, window height x 0.94 / box height), the
 * same on both axes. A box of zero height expects 1.0.
 */
#include "hud/fit_to_screen.h"

#include "engine/ui/v_box_container.h"
#include "tests/menus/menu_fixture.h"

namespace {

class Fit : public MenuFixture {};

TEST_F(Fit, ScalesTallBoxesDownAboutTheirCentreAndNeverUp) {
    const struct {
        double box_height, window_height, scale;
    } cases[] = {
        {1000, 600, 0.564},   // 600 x 0.94 / 1000
        {1000, 1080, 1.0},    // fits: 1015 available
        {700, 720, 0.966857}, // 676.8 / 700
        {400, 720, 1.0},
        {1000, 2160, 1.0},    // a big window never enlarges
        {0, 300, 1.0},
    };
    for (const auto& c : cases) {
        canvas(Vec2(1280, c.window_height));
        auto* box = root()->create_child<VBoxContainer>("Box");
        box->set_custom_minimum_size(Vec2(400, c.box_height));
        box->set_size(Vec2(400, c.box_height));
        FitToScreen::watch(box);
        frame();
        EXPECT_NEAR(box->get_scale().x, c.scale, 1e-5) << c.box_height << " in " << c.window_height;
        EXPECT_NEAR(box->get_scale().y, c.scale, 1e-5);
        EXPECT_EQ(box->get_pivot_offset(), box->get_size() * 0.5);
        box->queue_free();
        // Lets the queued deletion happen before the next case adds its own "Box" to the same
        // root.
        frame();
    }
}

TEST_F(Fit, FollowsTheWindowBackUpAndRunsWhilePaused) {
    canvas(Vec2(1280, 600));
    auto* box = root()->create_child<VBoxContainer>("Box");
    box->set_custom_minimum_size(Vec2(400, 1000));
    FitToScreen::watch(box);
    tree.set_paused(true);
    frame();
    EXPECT_NEAR(box->get_scale().x, 0.564, 1e-9);
    // 1200 x 0.94 = 1128 exceeds 1000, so the scale must return to 1 while still paused.
    canvas(Vec2(1280, 1200));
    frame();
    EXPECT_EQ(box->get_scale(), Vec2(1.0));
}

TEST_F(Fit, LeavesAHiddenBoxAlone) {
    canvas(Vec2(1280, 600));
    auto* box = root()->create_child<VBoxContainer>("Box");
    box->set_custom_minimum_size(Vec2(400, 1000));
    // Shown, this box would get 0.564.
    box->hide();
    FitToScreen::watch(box);
    frame();
    EXPECT_EQ(box->get_scale(), Vec2(1.0));
}

}  // namespace
