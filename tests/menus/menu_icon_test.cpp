/*
 * Checks the icons mostly as data: MenuIcon::shapes turns a kind, a size and two colours into a
 * list of shapes, and the tests read that list without rendering anything. A table pins the order
 * and smoothing of the shapes for every kind. The other tests compare coordinates, widths and
 * colours, mostly on a square of side 100, where a coordinate reads as a percentage of the side.
 * The last one covers the control that holds a kind and its colours.
 */
#include "menus/menu_icon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using Shape = MenuIcon::Shape;

// One letter per shape: P polygon, C circle, L line, Y polyline, A arc, R rectangle, O outline.
std::string signature(const std::vector<Shape>& shapes) {
    // The type is used as an index into the letters, so their order must match the order of the
    // Shape type values. Reordering one without the other changes every signature.
    std::string s;
    for (const Shape& sh : shapes) s += "PCLYARO"[sh.type];
    return s;
}

// Gives one character per shape, so position n here belongs to letter n of the signature.
std::string smoothed(const std::vector<Shape>& shapes) {
    std::string s;
    for (const Shape& sh : shapes) s += sh.antialiased ? '+' : '.';
    return s;
}

const Color WHITE(1, 1, 1, 1);
const Color RED(1, 0, 0, 1);

TEST(MenuIcon, EveryKindDrawsItsShapesInOrder) {
    // Each row holds the signature and the smoothing marks of a kind. For "paint", "PPYC" with
    // "..+." means that only the outline, the third shape, is antialiased.
    const std::map<std::string, std::pair<std::string, std::string>> table = {
        {"car", {"PPCCCC", "......"}},
        {"paint", {"PPYC", "..+."}},
        {"wrench", {"LCPC", "+..."}},
        {"lock", {"ALLRC", "+...."}},
        {"star", {"P", "."}},
        {"speed", {"ALLLLLLC", "+.....+."}},
        {"accel", {"YY", "++"}},
        {"grip", {"CCCLLLLLLLL", "..........."}},
        {"weight", {"AP", "+."}},
        {"offroad", {"PP", ".."}},
        {"check", {"Y", "+"}},
        {"play", {"P", "."}},
        {"back", {"LY", "++"}},
        {"exit", {"YLY", "+++"}},
        {"copy", {"OR", ".."}},
        {"person", {"CP", ".."}},
        {"robot", {"LCRCCLR", "......."}},
        {"flag", {"L" + std::string(12, 'R'), std::string(13, '.')}},
        {"wait", {"LLYYP", "..++."}},
        {"plus", {"LL", ".."}},
        {"minus", {"L", "."}},
        {"signal", {"RRRR", "...."}},
        {"trophy", {"PAARR", "....."}},
    };
    // The table also has 23 rows. A kind added to the icon fails here until it gets a row of its
    // own and the number is raised.
    ASSERT_EQ(MenuIcon::kinds().size(), 23u);
    for (const std::string& kind : MenuIcon::kinds()) {
        auto shapes = MenuIcon::shapes(kind, Vec2(100, 100), WHITE, WHITE);
        // Stops before at(), which would throw for a kind without a row.
        ASSERT_TRUE(table.count(kind)) << kind;
        EXPECT_EQ(signature(shapes), table.at(kind).first) << kind;
        EXPECT_EQ(smoothed(shapes), table.at(kind).second) << kind;
    }
    EXPECT_TRUE(MenuIcon::shapes("banana", Vec2(100, 100), WHITE, WHITE).empty());
}

TEST(MenuIcon, AWideControlDrawsASquareOfItsHeightCentred) {
    auto shapes = MenuIcon::shapes("play", Vec2(200, 100), WHITE, WHITE);
    ASSERT_EQ(shapes.size(), 1u);
    const auto& p = shapes[0].points;
    // The square has side 100, so it starts at (200 - 100) / 2 = 50. The play triangle's own
    // coordinates, 26 and 86, are added to that.
    EXPECT_NEAR(p[0].x, 50 + 26, 1e-9);
    EXPECT_NEAR(p[0].y, 14, 1e-9);
    EXPECT_NEAR(p[1].x, 50 + 86, 1e-9);
    EXPECT_NEAR(p[2].y, 86, 1e-9);
}

// The line width is 9 % of the side with a floor of 1.5. Side 17 gives 1.53 and stays, side 16
// would give 1.44 and is raised.
TEST(MenuIcon, LineWidthNeverBelowOneAndAHalfPixels) {
    const struct {
        double side, width;
    } cases[] = {{100, 9.0}, {20, 1.8}, {17, 1.53}, {16, 1.5}, {8, 1.5}};
    for (const auto& c : cases) {
        auto shapes = MenuIcon::shapes("minus", Vec2(c.side), WHITE, WHITE);
        // The minus bar is 1.6 line widths thick, so side 100 gives 14.4.
        EXPECT_NEAR(shapes[0].width, 1.6 * c.width, 1e-9) << c.side;
    }
}

TEST(MenuIcon, StarAlternatesOuterAndInnerPoints) {
    auto shapes = MenuIcon::shapes("star", Vec2(100), WHITE, WHITE);
    const auto& p = shapes[0].points;
    ASSERT_EQ(p.size(), 10u);
    EXPECT_NEAR(p[0].x, 50, 1e-9);
    EXPECT_NEAR(p[0].y, 54 - 45, 1e-9);  // straight up
    // Even points lie on the outer radius 45 and odd ones on the inner radius 19, around (50, 54)
    // rather than the centre of the square.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(glm::length(p[i] - Vec2(50, 54)), i % 2 == 0 ? 45 : 19, 1e-9) << i;
}

TEST(MenuIcon, PaintDropHasItsLeftHalfInTheSecondColour) {
    Color blue(0, 0, 1, 1);
    auto shapes = MenuIcon::shapes("paint", Vec2(100), RED, blue);
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].points.size(), 26u);
    EXPECT_EQ(shapes[0].color, RED);
    EXPECT_EQ(shapes[1].points.size(), 14u);
    EXPECT_EQ(shapes[1].color, blue);
    // The tolerance lets points on the middle line x = 50 be off by rounding.
    for (Vec2 p : shapes[1].points) EXPECT_LE(p.x, 50 + 1e-9);
    EXPECT_EQ(shapes[2].points.size(), 27u);  // closed outline
    // Half of the line width of 9 at this size.
    EXPECT_NEAR(shapes[2].width, 4.5, 1e-9);
    EXPECT_FLOAT_EQ(shapes[2].color.a, 0.55f);
    // Left white, the drop shows a white left half.
    EXPECT_EQ(MenuIcon::shapes("paint", Vec2(100), RED, WHITE)[1].color, WHITE);
}

TEST(MenuIcon, FlagCheckersAndOffroadShade) {
    auto flag = MenuIcon::shapes("flag", Vec2(100), RED, WHITE);
    // Index 0 is the pole, so the cells start at 1 and run row by row in four columns: row r,
    // column c is at 1 + 4r + c.
    EXPECT_FLOAT_EQ(flag[1].color.a, 1.0f);   // row 0, column 0
    EXPECT_FLOAT_EQ(flag[2].color.a, 0.25f);  // row 0, column 1
    EXPECT_FLOAT_EQ(flag[5].color.a, 0.25f);  // row 1, column 0
    // Cell 12 is row 2, column 3. Columns are 17 wide and start at 22, which puts it at 73.
    EXPECT_NEAR(flag[12].rect.position.x, 22 + 3 * 17, 1e-9);
    auto hills = MenuIcon::shapes("offroad", Vec2(100), Color(1, 0.5f, 0, 1), WHITE);
    // The second hill is the main colour times 0.7, so green 0.5 becomes 0.35.
    EXPECT_NEAR(hills[1].color.r, 0.7, 1e-6);
    EXPECT_NEAR(hills[1].color.g, 0.35, 1e-6);
}

TEST(MenuIcon, ArcsAndSegments) {
    auto lock = MenuIcon::shapes("lock", Vec2(100), WHITE, WHITE);
    // With y pointing down, the angles from pi to 2 pi pass over the top, which makes the shackle
    // of the lock an upright arch.
    EXPECT_NEAR(lock[0].start, M_PI, 1e-12);
    EXPECT_NEAR(lock[0].end, 2 * M_PI, 1e-12);
    EXPECT_EQ(lock[0].segments, 16);
    EXPECT_NEAR(lock[0].width, 10.8, 1e-9);
    auto speed = MenuIcon::shapes("speed", Vec2(100), WHITE, WHITE);
    EXPECT_EQ(speed[0].segments, 24);
    // Shape 6 is the last line, the needle. Its tip lies 30 from (50, 62) at -0.6 radians, which
    // is up and to the right, near (74.8, 45.1).
    Vec2 tip = speed[6].points[1];
    EXPECT_NEAR(tip.x, 50 + 30 * std::cos(-0.6), 1e-9);
    EXPECT_NEAR(tip.y, 62 + 30 * std::sin(-0.6), 1e-9);
}

TEST(MenuIcon, ShowKindKeepsOrChangesTheColour) {
    MenuIcon icon("signal", RED, 24);
    EXPECT_EQ(icon.get_custom_minimum_size(), Vec2(24));
    EXPECT_EQ(icon.get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
    EXPECT_EQ(icon.get_v_size_flags(), Control::SIZE_SHRINK_CENTER);
    icon.show_kind("check");
    EXPECT_EQ(icon.kind, "check");
    EXPECT_EQ(icon.color, RED);
    // An unknown kind is kept and simply draws nothing, while the colour passed with it still
    // takes effect.
    icon.show_kind("nothing", WHITE);
    EXPECT_EQ(icon.color, WHITE);
    EXPECT_TRUE(MenuIcon::shapes(icon.kind, Vec2(24), icon.color, icon.color2).empty());
}

}  // namespace
