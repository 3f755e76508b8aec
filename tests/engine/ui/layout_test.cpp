/*
 * Places controls by anchors, offsets and containers and compares the resulting rectangles with
 * numbers worked out by hand. Sizes travel upwards as combined minimum sizes; a layout pass then
 * hands rectangles back down to the children, relative to their parent. Tests therefore change
 * properties first, call layout, and read rectangles after it, while minimum sizes and label lines
 * can be asked for without a pass. The scrolling tests add pushed events to this, and the label
 * tests depend on the theme font's metrics.
 */
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// A child with a known minimum size and flags. By default it fills the space it is given on both
// axes but does not ask for a share of what is left over.
ColorRect* block(Node* parent, Vec2 min, int hflags = Control::SIZE_FILL, int vflags = Control::SIZE_FILL) {
    auto* c = parent->create_child<ColorRect>("Block");
    c->set_custom_minimum_size(min);
    c->set_h_size_flags(hflags);
    c->set_v_size_flags(vflags);
    return c;
}

using Layout = UiFixture;

TEST_F(Layout, AnchorsAndOffsetsPlaceTopControls) {
    auto* full = add<Control>("Voll");
    full->set_anchors_preset(Control::PRESET_FULL_RECT);
    auto* corner = add<Control>("Ecke");
    corner->set_anchors_preset(Control::PRESET_BOTTOM_RIGHT);
    // Offsets count from the anchor, here the bottom right corner, so negative ones point into the
    // canvas: 1280 - 110 = 1170 to 1280 - 10 = 1270 gives a width of 100.
    corner->set_offset(Control::SIDE_LEFT, -110);
    corner->set_offset(Control::SIDE_TOP, -60);
    corner->set_offset(Control::SIDE_RIGHT, -10);
    corner->set_offset(Control::SIDE_BOTTOM, -10);
    // A centred control smaller than its minimum grows to both sides.
    auto* centre = add<Control>("Mitte");
    centre->set_anchors_preset(Control::PRESET_CENTER);
    centre->set_custom_minimum_size(Vec2(200, 100));
    layout();
    expect_rect(full->get_rect(), 0, 0, 1280, 720);
    expect_rect(corner->get_rect(), 1170, 660, 100, 50);
    // (1280 - 200) / 2 = 540 and (720 - 100) / 2 = 310.
    expect_rect(centre->get_rect(), 540, 310, 200, 100);
    // The canvas changes size: anchored controls follow.
    gui->set_canvas_size(Vec2(800, 600));
    layout();
    // The distances to the corner stay the same: 800 - 110 = 690 and 600 - 60 = 540.
    expect_rect(corner->get_rect(), 690, 540, 100, 50);
    expect_rect(centre->get_rect(), 300, 250, 200, 100);
}

TEST_F(Layout, SetPositionAndSizeKeepAnchors) {
    auto* c = add<Control>("Feld");
    c->set_position(Vec2(30, 40));
    c->set_size(Vec2(120, 60));
    layout();
    expect_rect(c->get_rect(), 30, 40, 120, 60);
    // The preset moves the control to the corner with a margin of 16 and keeps the size set
    // before.
    c->set_anchors_and_offsets_preset(Control::PRESET_BOTTOM_RIGHT, 16);
    layout();
    expect_rect(c->get_rect(), 1280 - 16 - 120, 720 - 16 - 60, 120, 60);
}

TEST_F(Layout, VerticalBoxStacksWithSeparationAndExpands) {
    auto* box = add<VBoxContainer>();
    box->add_theme_constant_override("separation", 10);
    box->set_position(Vec2(100, 50));
    box->set_size(Vec2(200, 400));
    auto* a = block(box, Vec2(50, 40));
    // The flags act per axis: shrunk and centred across the box, expanding along it.
    auto* b = block(box, Vec2(80, 60), Control::SIZE_SHRINK_CENTER, Control::SIZE_EXPAND_FILL);
    auto* c = block(box, Vec2(30, 20), Control::SIZE_SHRINK_END, Control::SIZE_EXPAND_FILL);
    c->set_stretch_ratio(3.0);
    // The width is that of the widest child; the height is the sum of the children plus two gaps
    // of 10.
    EXPECT_EQ(box->get_combined_minimum_size(), Vec2(80, 40 + 60 + 20 + 20));
    layout();
    // 400 - 40 - 20 separation = 340 shared 1 : 3 by the expanding blocks (85 : 255).
    expect_rect(a->get_rect(), 0, 0, 200, 40);
    // Across: (200 - 80) / 2 = 60. Along: 40 + 10 = 50.
    expect_rect(b->get_rect(), 60, 50, 80, 85);
    // Flush right at 200 - 30 = 170, and starting at 50 + 85 + 10 = 145, so it ends exactly at the
    // box's 400.
    expect_rect(c->get_rect(), 170, 145, 30, 255);
    // The box's own position is added: 100 + 170 and 50 + 145.
    EXPECT_DOUBLE_EQ(c->get_global_position().x, 270);
    EXPECT_DOUBLE_EQ(c->get_global_position().y, 195);
}

TEST_F(Layout, ExpandShareNeverGoesBelowAMinimum) {
    auto* box = add<HBoxContainer>();
    box->add_theme_constant_override("separation", 0);
    box->set_size(Vec2(300, 20));
    auto* wide = block(box, Vec2(200, 10), Control::SIZE_EXPAND_FILL);
    auto* narrow = block(box, Vec2(10, 10), Control::SIZE_EXPAND_FILL);
    layout();
    // An even split would give 150 each. The first needs 200, so it gets its minimum and the other
    // shares out only the remaining 100.
    EXPECT_DOUBLE_EQ(wide->get_size().x, 200);
    EXPECT_DOUBLE_EQ(narrow->get_size().x, 100);
    EXPECT_DOUBLE_EQ(narrow->get_position().x, 200);
}

TEST_F(Layout, BoxAlignmentWithoutExpand) {
    auto* box = add<HBoxContainer>();
    box->add_theme_constant_override("separation", 4);
    box->set_size(Vec2(100, 10));
    box->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    auto* a = block(box, Vec2(20, 10));
    auto* b = block(box, Vec2(20, 10));
    layout();
    // The row takes 20 + 4 + 20 = 44 of 100; half of the remaining 56 goes in front, and the
    // second block follows at 28 + 24 = 52.
    EXPECT_DOUBLE_EQ(a->get_position().x, 28);
    EXPECT_DOUBLE_EQ(b->get_position().x, 52);
    box->set_alignment(BoxContainer::ALIGNMENT_END);
    layout();
    // At the end alignment the last block finishes at 100.
    EXPECT_DOUBLE_EQ(b->get_position().x, 80);
    // A hidden child takes no room.
    a->hide();
    layout();
    EXPECT_DOUBLE_EQ(b->get_position().x, 80);
    // The position is 80 with or without the first block, so this line is what proves that the
    // hidden child and its gap no longer count.
    EXPECT_EQ(box->get_combined_minimum_size(), Vec2(20, 10));
}

TEST_F(Layout, GridColumnsChangeAtRunTime) {
    auto* grid = add<GridContainer>("Gitter", 3);
    grid->add_theme_constant_override("h_separation", 5);
    grid->add_theme_constant_override("v_separation", 7);
    std::vector<ColorRect*> cells;
    // The widths are 10, 20, 30, 40 and 50, so a wrong column assignment shows up in the column
    // widths.
    for (int i = 0; i < 5; ++i) cells.push_back(block(grid, Vec2(10 + i * 10, 20)));
    // Columns: max(10, 40) = 40, max(20, 50) = 50, 30; two rows of 20.
    EXPECT_EQ(grid->get_combined_minimum_size(), Vec2(40 + 50 + 30 + 10, 20 + 20 + 7));
    layout();
    // Fifth cell, second row and second column: x = 40 + 5, y = 20 + 7.
    expect_rect(cells[4]->get_rect(), 45, 27, 50, 20);
    grid->set_columns(2);
    layout();
    // Rows of two: columns max(10, 30, 50) = 50 and max(20, 40) = 40.
    EXPECT_EQ(grid->get_combined_minimum_size(), Vec2(50 + 40 + 5, 3 * 20 + 2 * 7));
    // The same index now falls in another cell: the fourth block is second row, second column, at
    // x = 50 + 5.
    expect_rect(cells[3]->get_rect(), 55, 27, 40, 20);
    // Third row: two rows of 20 and two gaps of 7 lie above it.
    expect_rect(cells[4]->get_rect(), 0, 54, 50, 20);
    grid->set_columns(0);  // means one column
    EXPECT_EQ(grid->get_columns(), 1);
}

TEST_F(Layout, GridExpandingColumnTakesTheRest) {
    auto* grid = add<GridContainer>("Gitter", 2);
    grid->add_theme_constant_override("h_separation", 0);
    grid->add_theme_constant_override("v_separation", 0);
    grid->set_size(Vec2(300, 40));
    block(grid, Vec2(50, 20));
    auto* grow = block(grid, Vec2(50, 20), Control::SIZE_EXPAND_FILL);
    layout();
    // The column takes 300 - 50 = 250. No row expands, so the height stays 20 although the grid is
    // 40 high.
    expect_rect(grow->get_rect(), 50, 0, 250, 20);
}

TEST_F(Layout, MarginCenterAndPanelContainers) {
    auto* margin = add<MarginContainer>();
    // The order is left, top, right, bottom; four different values make a swap visible.
    margin->set_margins(10, 20, 30, 40);
    margin->set_size(Vec2(300, 200));
    auto* inner = block(margin, Vec2(50, 50));
    auto* centre = add<CenterContainer>();
    centre->set_size(Vec2(101, 100));
    auto* small = block(centre, Vec2(40, 20));
    auto* panel = add<PanelContainer>();
    auto style = StyleBoxFlat::create(Color(0, 0, 0), 0, 6);
    // Index 0 is the left side; the other three keep the 6 from the style.
    style->content_margin[0] = 12;
    panel->add_theme_stylebox_override("panel", style);
    auto* content = block(panel, Vec2(30, 30));
    layout();
    // 300 - 10 - 30 = 260 wide and 200 - 20 - 40 = 140 high.
    expect_rect(inner->get_rect(), 10, 20, 260, 140);
    EXPECT_EQ(margin->get_combined_minimum_size(), Vec2(90, 110));
    // (101 - 40) / 2 is 30.5, and the odd width is there to pin the result to the whole pixel 30.
    expect_rect(small->get_rect(), 30, 40, 40, 20);
    EXPECT_EQ(panel->get_combined_minimum_size(), Vec2(30 + 12 + 6, 30 + 12));
    // The panel was given no size, so it takes its minimum and the content gets exactly its own 30
    // x 30.
    expect_rect(content->get_rect(), 12, 6, 30, 30);
}

TEST_F(Layout, ScrollContainerClampsAndFollowsWheelAndDrag) {
    auto* scroll = add<ScrollContainer>();
    scroll->set_position(Vec2(100, 100));
    scroll->set_size(Vec2(200, 100));
    auto* list = scroll->create_child<VBoxContainer>();
    list->add_theme_constant_override("separation", 0);
    for (int i = 0; i < 5; ++i) block(list, Vec2(50, 60));
    layout();
    // Five blocks of 60 make 300, of which 100 are visible.
    EXPECT_DOUBLE_EQ(scroll->get_max_scroll(), 200);
    // The container does not pass on the height of its content; otherwise it would grow to fit and
    // never scroll.
    EXPECT_EQ(scroll->get_combined_minimum_size().y, 0);
    scroll->set_v_scroll(500);
    EXPECT_DOUBLE_EQ(scroll->get_v_scroll(), 200);
    scroll->set_v_scroll(-3);
    EXPECT_DOUBLE_EQ(scroll->get_v_scroll(), 0);
    scroll->set_v_scroll(90);
    layout();
    // The offset is clamped when it is set, but the list moves only in the layout pass.
    EXPECT_DOUBLE_EQ(list->get_position().y, -90);
    EXPECT_DOUBLE_EQ(list->get_size().y, 300);
    // One notch down scrolls on; the wheel over a child still reaches the scroll area.
    push(InputEvent::make_mouse_wheel(Vec2(0, -1), Vec2(150, 150)));
    // Not clamped here, so the wheel step must not exceed 110, the distance from 90 to the limit
    // of 200.
    EXPECT_DOUBLE_EQ(scroll->get_v_scroll(), 90 + ScrollContainer::WHEEL_STEP);
    // Dragging up by 50 pixels scrolls down by 50.
    double before = scroll->get_v_scroll();
    push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, true, Vec2(150, 180)));
    push(InputEvent::make_mouse_motion(Vec2(150, 130), Vec2(0, -50)));
    push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, false, Vec2(150, 130)));
    // The wheel step may leave less than 50 to go, hence the upper limit.
    EXPECT_DOUBLE_EQ(scroll->get_v_scroll(), std::min(200.0, before + 50));
}

TEST_F(Layout, ScrollContainerFollowsTheFocus) {
    auto* scroll = add<ScrollContainer>();
    scroll->set_size(Vec2(200, 100));
    auto* list = scroll->create_child<VBoxContainer>();
    list->add_theme_constant_override("separation", 0);
    std::vector<Button*> items;
    for (int i = 0; i < 6; ++i) {
        auto* b = list->create_child<Button>("B" + std::to_string(i));
        b->set_custom_minimum_size(Vec2(50, 50));
        items.push_back(b);
    }
    layout();
    items[0]->grab_focus();
    key(KEY_DOWN);
    key(KEY_DOWN);  // the third item, 100..150: scrolled by 50 to show it whole
    layout();
    EXPECT_TRUE(items[2]->has_focus());
    EXPECT_DOUBLE_EQ(scroll->get_v_scroll(), 50);
    items[5]->grab_focus();
    layout();
    // The last item covers 250..300, so its lower edge meets the bottom of the view at 200.
    EXPECT_DOUBLE_EQ(scroll->get_v_scroll(), 200);
    items[1]->grab_focus();
    layout();
    // The second item, 50..100, now lies above the view. It scrolls back only until the item's top
    // edge shows, not to the start.
    EXPECT_DOUBLE_EQ(scroll->get_v_scroll(), 50);
}

TEST_F(Layout, DraggingAListOfButtonsScrollsInsteadOfPressing) {
    auto* scroll = add<ScrollContainer>();
    scroll->set_size(Vec2(200, 100));
    auto* list = scroll->create_child<VBoxContainer>();
    list->add_theme_constant_override("separation", 0);
    int pressed = 0;
    for (int i = 0; i < 6; ++i) {
        auto* b = list->create_child<Button>("B" + std::to_string(i));
        b->set_custom_minimum_size(Vec2(50, 50));
        b->pressed.connect([&] { ++pressed; });
    }
    // The press lands on the second button, so button and scroll area both have a claim on it
    // until the pointer has moved far enough.
    push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, true, Vec2(50, 80)));
    push(InputEvent::make_mouse_motion(Vec2(50, 77), Vec2(0, -3)));  // within the threshold: still a press
    push(InputEvent::make_mouse_motion(Vec2(50, 40), Vec2(0, -37)));
    push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, false, Vec2(50, 40)));
    EXPECT_EQ(pressed, 0);
    // Counted from the point of the press, 80 - 40, so the three pixels inside the threshold are
    // not lost.
    EXPECT_DOUBLE_EQ(scroll->get_v_scroll(), 40);
    // A plain tap still presses.
    click(Vec2(50, 30));
    EXPECT_EQ(pressed, 1);
}

TEST_F(Layout, PivotAndScaleMoveTheGlobalRect) {
    auto* c = add<Control>();
    c->set_position(Vec2(100, 100));
    c->set_size(Vec2(100, 50));
    c->set_pivot_offset(Vec2(50, 25));
    c->set_scale(Vec2(2, 2));
    auto* child = c->create_child<Control>();
    child->set_position(Vec2(10, 10));
    child->set_size(Vec2(10, 10));
    layout();
    // The pivot at (150, 125) stays put while the size doubles around it: 150 - 2 * 50 = 50 and
    // 125 - 2 * 25 = 75.
    expect_rect(c->get_global_rect(), 50, 75, 200, 100);
    // The child inherits the scale, for its offset as well as its size: 50 + 2 * 10 = 70 and 75 +
    // 2 * 10 = 95.
    expect_rect(child->get_global_rect(), 70, 95, 20, 20);
    // Inside only because of the scaling, as the unscaled rectangle starts at 100. Hit tests must
    // use the transformed one.
    EXPECT_EQ(gui->control_at(Vec2(60, 80)), c);
    EXPECT_EQ(gui->control_at(Vec2(75, 100)), child);
    EXPECT_EQ(gui->control_at(Vec2(45, 80)), nullptr);
}

TEST_F(Layout, LabelSizesFollowTextAndOverrun) {
    auto* label = add<Label>("Text", "Grüße aus Köln");
    label->set_font_size(20);
    Vec2 m = label->get_combined_minimum_size();
    // Loose bounds, since the exact size depends on the font.
    EXPECT_GT(m.x, 60);
    EXPECT_GT(m.y, 15);
    label->set_text("eins\nzwei");
    EXPECT_NEAR(label->get_combined_minimum_size().y, 2 * label->get_line_height(), 1.0);
    // Ellipsis: asks for no width, and shortens to fit.
    label->set_text("Ein ziemlich langer Satz über Bäume");
    label->set_text_overrun(Label::OVERRUN_ELLIPSIS);
    EXPECT_EQ(label->get_combined_minimum_size().x, 0);
    label->set_size(Vec2(120, 30));
    auto lines = label->get_visible_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("…"), std::string::npos);
    // Measured at 20 because that is the size set on the label above.
    EXPECT_LE(label->get_theme_font()->get_string_size(lines[0], 20).x, 120);
    // Autowrap breaks between words within the width.
    label->set_text_overrun(Label::OVERRUN_NONE);
    label->set_autowrap(true);
    auto wrapped = label->get_visible_lines();
    EXPECT_GT(wrapped.size(), 1u);
    // The small tolerance absorbs rounding when widths are added up; a failure prints the
    // offending line.
    for (auto& l : wrapped) EXPECT_LE(label->get_theme_font()->get_string_size(l, 20).x, 120 + 1e-6) << l;
}

// A label keeps its lines between frames: each thing they depend on lays them out again.
TEST_F(Layout, LabelLinesFollowWidthFontSizeAndText) {
    auto* label = add<Label>("Text", "Ein ziemlich langer Satz über Bäume");
    label->set_font_size(20);
    // Kept as the reference for font size 20, to compare with after the size has gone up and come
    // back.
    const double one_line = label->get_combined_minimum_size().x;
    label->set_font_size(40);
    // Asks for 1.8 and not 2, so glyph widths need not scale exactly.
    EXPECT_GT(label->get_combined_minimum_size().x, one_line * 1.8) << "a larger font size";
    label->set_font_size(20);
    // Exact equality: going back must give the same measurement, not a leftover of size 40.
    EXPECT_EQ(label->get_combined_minimum_size().x, one_line);
    label->set_autowrap(true);
    label->set_size(Vec2(120, 30));
    const size_t narrow = label->get_visible_lines().size();
    EXPECT_GT(narrow, 2u);
    // Only the width changes here, so lines kept from the narrow layout would show up as a wrong
    // count.
    label->set_size(Vec2(1000, 30));
    EXPECT_EQ(label->get_visible_lines().size(), 1u) << "a wider label";
    label->set_size(Vec2(120, 30));
    EXPECT_EQ(label->get_visible_lines().size(), narrow);
    label->set_text("kurz");
    EXPECT_EQ(label->get_visible_lines(), std::vector<std::string>{"kurz"});
    // Spaces in a row and carriage returns do not make empty words.
    label->set_text("a  \r b\r\nc");
    // Wide enough that nothing wraps, so the two lines can come only from the newline.
    label->set_size(Vec2(1000, 30));
    EXPECT_EQ(label->get_visible_lines(), (std::vector<std::string>{"a b", "c"}));
}

}  // namespace
