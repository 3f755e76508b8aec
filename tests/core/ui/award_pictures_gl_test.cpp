// Award pictures and the UI overlay on llvmpipe (offscreen): a few pixels each.
#include "core/ui/award_view.h"
#include "core/ui/awards.h"
#include "engine/render/environment.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/window.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Wide enough for two 64-pixel pictures side by side: the one at x = 10 ends at 74, the one at x =
// 110 ends at 174.
constexpr int W = 200, H = 100;

struct AwardPictures : GlTestContext<W, H> {
    SceneTree tree;

    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests can use renderer and
        // window without checking them.
        if (!renderer) GTEST_SKIP() << NO_GL_CONTEXT;
        add_plain_background(tree.get_root(), Color(0, 0, 0), true);
        Gui& gui = Gui::of(tree);
        gui.set_window_size(Vec2(W, H));
    }
    // One whole frame in the order the pictures need: nodes advance first, then the world is
    // drawn, and the GUI comes last so that it lies on top.
    void frame() {
        tree.process_pass(1.0 / 60);
        renderer->draw_frame(tree, glm::ivec2(W, H));
        Gui::of(tree).draw(*renderer, glm::ivec2(W, H));
    }
};

TEST_F(AwardPictures, StillRendersOnceSpinningEveryFrameOnATransparentGround) {
    auto* still = tree.get_root()->add_child(
        std::make_unique<AwardView>(Awards::medal(1), 64, false, AwardView::MEDAL_HEIGHT, AwardView::MEDAL_CENTER_Y));
    still->set_position(Vec2(10, 10));
    auto* spin = tree.get_root()->add_child(std::make_unique<AwardView>(
        Awards::trophy(2, 3), 64, true, AwardView::TROPHY_HEIGHT, AwardView::TROPHY_CENTER_Y));
    spin->set_position(Vec2(110, 10));
    for (int i = 0; i < 3; ++i) frame();
    // Three frames were drawn: the still view rendered in just one of them, the spinning view in
    // each.
    EXPECT_EQ(still->get_viewport()->get_render_count(), 1);
    EXPECT_EQ(spin->get_viewport()->get_render_count(), 3);

    auto pic = renderer->read_viewport_pixels(*still->get_viewport());
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->get_width(), 64);
    // The coin sits a little below the middle (the view's centre is 0.28 m up): gold, opaque.
    Color coin = pic->get_pixel(32, 40);
    EXPECT_GT(coin.a, 0.9f);
    EXPECT_GT(coin.r, coin.b + 0.15f);
    // Nothing drawn in the corners: transparent.
    EXPECT_LT(pic->get_pixel(1, 62).a, 0.05f);

    // The overlay shows the picture on screen: gold over the black ground at the same spot.
    auto shot = window->read_pixels();
    ASSERT_TRUE(shot);
    // The view stands at (10, 10), so picture pixel (32, 40) lands on window pixel (42, 50). In
    // the same way (11, 72) below is the transparent corner pixel (1, 62), where the black ground
    // must show through.
    Color on_screen = shot->get_pixel(10 + 32, 10 + 40);
    EXPECT_GT(on_screen.r, on_screen.b + 0.15f);
    EXPECT_LT(shot->get_pixel(11, 72).r, 0.05f);
}

TEST_F(AwardPictures, OverlayDrawsControlsOverTheWorld) {
    auto* red = tree.get_root()->create_child<ColorRect>("Rot", Color(1, 0, 0, 1));
    red->set_rect(Rect2(20, 20, 30, 30));
    auto* half = tree.get_root()->create_child<ColorRect>("Halb", Color(0, 0, 1, 1));
    half->set_rect(Rect2(100, 20, 30, 30));
    // The halving comes from the modulate alpha, as the rectangle's own colour is opaque: blue 1.0
    // at alpha 0.5 over black gives about 0.5.
    half->set_modulate(Color(1, 1, 1, 0.5f));
    frame();
    auto shot = window->read_pixels();
    ASSERT_TRUE(shot);
    Color r = shot->get_pixel(35, 35);
    EXPECT_GT(r.r, 0.95f);
    EXPECT_LT(r.g, 0.05f);
    Color b = shot->get_pixel(115, 35);
    EXPECT_NEAR(b.b, 0.5f, 0.06f);
    // Column 70 lies in the gap between the rectangles, which cover 20 to 50 and 100 to 130, so
    // neither colour may spill there.
    EXPECT_LT(shot->get_pixel(70, 35).r + shot->get_pixel(70, 35).b, 0.05f);
}

// QUIMO_AWARD_PICTURES=folder saves large pictures of every medal and cup there, for looking at them.
TEST_F(AwardPictures, SavesPicturesWhenAsked) {
    const char* folder = std::getenv("QUIMO_AWARD_PICTURES");
    if (!folder) GTEST_SKIP() << "QUIMO_AWARD_PICTURES nicht gesetzt";
    // The pointers don't own the views; the tree does, and it outlives this list.
    std::vector<std::pair<std::string, AwardView*>> views;
    for (int rank = 1; rank <= 3; ++rank)
        views.emplace_back("medaille_" + std::to_string(rank),
                           tree.get_root()->add_child(std::make_unique<AwardView>(
                               Awards::medal(rank), 256, false, AwardView::MEDAL_HEIGHT, AwardView::MEDAL_CENTER_Y)));
    // The rank cycles with the world: worlds 0 to 3 get ranks 1, 2, 3 and 1, so each cup colour
    // turns up at least once.
    for (int world = 0; world < 4; ++world)
        views.emplace_back("pokal_" + std::to_string(world),
                           tree.get_root()->add_child(std::make_unique<AwardView>(
                               Awards::trophy(world, 1 + world % 3), 256, false, AwardView::TROPHY_HEIGHT,
                               AwardView::TROPHY_CENTER_Y)));
    // One frame is enough, since a view that doesn't spin renders in the first. The 256-pixel
    // pictures are larger than the window and overlap there, but each is read from its own
    // viewport and so is saved whole.
    frame();
    for (auto& [name, view] : views) {
        auto pic = renderer->read_viewport_pixels(*view->get_viewport());
        ASSERT_TRUE(pic);
        EXPECT_TRUE(pic->save_png(std::string(folder) + "/" + name + ".png"));
    }
}

}  // namespace
