/*
 * Tests the theme in two ways: as loaded from the built assets and as parsed from text with bad
 * values, where the defaults must step in.
 */
#include "menus/menu_theme.h"

#include <gtest/gtest.h>

namespace {

// Needs the generated theme file. Without it the assertion stops the test before the null pointer
// is used.
TEST(MenuTheme, TheGeneratedFileGivesFontsColoursAndStyles) {
    auto theme = MenuTheme::get();
    ASSERT_NE(theme, nullptr) << "assets/ui/theme.cfg is built with the assets";
    EXPECT_NE(theme->default_font, nullptr);
    EXPECT_EQ(theme->default_font_size, 20);
    auto focus = theme->find_stylebox("focus", "Button");
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->border_color, Color(1, 0.76f, 0.18f, 1));
    auto normal = theme->find_stylebox("normal", "Button");
    ASSERT_NE(normal, nullptr);
    EXPECT_DOUBLE_EQ(normal->corner_radius[0], 12);
    EXPECT_NE(theme->find_stylebox("panel", "PanelContainer"), nullptr);
}

// Each value falls back on its own: size, accent and radius are rejected here, yet the valid
// button colour between them is still applied.
TEST(MenuTheme, BrokenValuesKeepTheDefaults) {
    auto theme = MenuTheme::from_text(
        "[fonts]\nsize = 4000\n[colors]\naccent = \"gelb\"\nbutton = Color(0.5, 0.5, 0.5, 1)\n"
        "[styles]\ncorner_radius = -3\nborder = Color(1, 1, 1, 1)\n");
    EXPECT_EQ(theme->default_font_size, 20);
    EXPECT_EQ(theme->find_stylebox("focus", "Button")->border_color, Color(1, 0.76f, 0.18f, 1));
    auto normal = theme->find_stylebox("normal", "Button");
    EXPECT_EQ(normal->bg_color, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_DOUBLE_EQ(normal->corner_radius[0], 12);
    // Text that cannot be parsed at all still yields a theme, so callers get no null pointer.
    EXPECT_NE(MenuTheme::from_text("\x01\x02 nonsense ]]"), nullptr);
}

}  // namespace
