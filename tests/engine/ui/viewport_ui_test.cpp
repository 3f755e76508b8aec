// Controls inside a viewport (a player's HUD) are laid out in the viewport's 2D size and drawn
// into its canvas, never onto the screen, and take no pointer input.
#include "engine/render/sub_viewport.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/sub_viewport_container.h"
#include "tests/engine/ui/ui_fixture.h"

TEST_F(UiFixture, ControlsInsideAViewportDrawIntoItsCanvas) {
    auto* view = add<SubViewportContainer>("View");
    view->set_anchors_and_offsets_preset(Control::PRESET_LEFT_WIDE);
    view->set_offset(Control::SIDE_RIGHT, 640);
    auto* vp = view->create_child<SubViewport>("Viewport");
    vp->set_size({1280, 1440});  // twice the pixels ...
    vp->set_size_2d({640, 720});  // ... of the units the HUD lays out in
    auto* corner = vp->create_child<ColorRect>("Ecke");
    corner->set_anchors_and_offsets_preset(Control::PRESET_BOTTOM_RIGHT);
    corner->set_offset(Control::SIDE_LEFT, -40);
    corner->set_offset(Control::SIDE_TOP, -40);
    corner->set_color(Color(1, 0, 0));
    auto* screen = add<ColorRect>("Bildschirm");
    screen->set_size(Vec2(20, 20));

    CanvasList list;
    gui->build(list);
    EXPECT_EQ(corner->get_global_rect().position, Vec2(600, 680));  // in the viewport's units
    EXPECT_FALSE(vp->get_canvas().empty());
    EXPECT_FALSE(list.empty());  // the screen has the container's picture and its own rect
    // No pointer reaches a HUD control through the screen.
    EXPECT_NE(gui->control_at(Vec2(620, 700)), corner);
    // The container's stretch sizes the viewport to itself.
    tree.process_pass(1.0 / 60.0);
    EXPECT_EQ(vp->get_size(), (glm::ivec2{640, 720}));
    // Hiding the HUD control empties the viewport's canvas on the next build.
    corner->set_visible(false);
    gui->build(list);
    EXPECT_TRUE(vp->get_canvas().empty());
}
