// Whole frames of the race scene as the game runs them: the frame's callbacks with the HUD of
// each player, the fixed step, the pictures of every view (the null renderer builds them on the
// CPU) and the HUD drawn over them. After the warm-up none of them allocates. Picking up an item is an event of its own
// (the box bursts and comes back, a tween runs): these races run without items.
#include "tests/support/whole_frame.h"
#include "tests/race/race_fixture.h"
#include "engine/ui/gui.h"

#include <gtest/gtest.h>

class RaceWholeFrame : public ::testing::TestWithParam<int> {};

TEST_P(RaceWholeFrame, AllocatesNothingAfterTheWarmUp) {
    const int players = GetParam();
    Race r("level1", 8 - players, players, 0, true, false, false);
    NullRenderer renderer;
    Gui::attach_overlay(renderer, r.tree);
    WholeFrame warm;
    for (int f = 0; f < 8 * 60; ++f) warm.run(r.tree, renderer);
    ASSERT_EQ(r.race->state, RaceController::State::RACING);
    ASSERT_TRUE(Gui::find(r.tree)) << "the HUD is drawn";
    read_every_program();
    prepare_hud_glyphs(r.tree.get_root());
    for (int f = 0; f < 10; ++f) warm.run(r.tree, renderer);  // texts laid out again over the grown pages
    WholeFrame n;
    AllocCounter::start();
    for (int f = 0; f < 3 * 60; ++f) n.run(r.tree, renderer);
    AllocCounter::stop();
    EXPECT_GT(renderer.get_canvas_draw_calls(), 0) << "the HUD reaches the pictures";
    for (int p = 1; p <= players; ++p) EXPECT_GT(r.player(p).progress, 100.0) << "player " << p << " is racing";
    EXPECT_EQ(n.frames, 0) << "in 180 frames (callbacks)";
    EXPECT_EQ(n.steps, 0) << "in 180 physics steps";
    EXPECT_EQ(n.pictures, 0) << "in 180 pictures of " << players + 1 << " views";
    EXPECT_EQ(n.ui, 0) << "in 180 frames of the HUD over " << players << " views";
}

INSTANTIATE_TEST_SUITE_P(Players, RaceWholeFrame, ::testing::Values(1, 2));
