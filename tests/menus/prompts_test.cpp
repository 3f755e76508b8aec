/*
 * Follows the way from an input device to a button picture: the device gives a glyph family, the
 * family together with an action or the current bindings gives a glyph name, and the name leads to
 * an image file. Pads are sorted into families by the name they report. The last tests cover the
 * footer rows that set such pictures beside their texts.
 */
#include "menus/prompts.h"

#include "core/input/controls.h"
#include "core/input/touch_input.h"
#include "engine/input/input.h"
#include "engine/input/key_codes.h"
#include "engine/input/virtual_pad.h"
#include "engine/io/assets.h"
#include "engine/render/image_texture.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

TEST(PromptFamily, FromTheNamesSdlReportsForCommonPads) {
    const struct {
        const char* name;
        const char* family;
    } cases[] = {
        {"Xbox 360 Controller", "xbox"},
        {"Xbox One S Controller", "xbox"},
        {"Xbox Series X Controller", "xbox"},
        {"Xbox Wireless Controller", "xbox"},
        {"PS4 Controller", "playstation"},
        {"PS5 Controller", "playstation"},
        {"Sony DualSense Wireless Controller", "playstation"},
        {"DUALSHOCK 4 Wireless Controller", "playstation"},
        {"PlayStation 5 Controller", "playstation"},
        {"Nintendo Switch Pro Controller", "switch"},
        {"Nintendo Switch Joy-Con (L)", "switch"},
        {"Joy-Con (L/R)", "switch"},
        {"PowerA Switch Controller PS4 layout", "switch"},  // the Switch words win
        {"Logitech F310 Gamepad (XInput)", "xbox"},
        {"8BitDo Pro 2", "xbox"},
        {"Steam Controller", "xbox"},
        {"", "xbox"},
    };
    // Names that match no family, the empty one included, fall back to the Xbox glyphs, so a pad
    // always has a picture set in these cases.
    for (const auto& c : cases) EXPECT_EQ(Prompts::family_of_pad_name(c.name), c.family) << c.name;
}

TEST(PromptFamily, KeyboardAndTouchShareTheKeyboardGlyphs) {
    // A bare "pad" without a number and an unknown prefix such as "joystick:1" are not taken for
    // pads either; they end at the keyboard like the empty string.
    for (const char* device : {"keyboard", "touch", "", "pad", "joystick:1"})
        EXPECT_EQ(Prompts::family(device), "keyboard") << device;
    EXPECT_EQ(Prompts::glyph_name(Prompts::family("touch"), "accept"), "keyboard_enter");
}

TEST(PromptFamily, APluggedInPadByItsName) {
    // family() is handed nothing but the device string, so the pad is plugged in under the shared
    // Input and not under one local to the test.
    Input& input = Input::singleton();
    if (!input.open()) GTEST_SKIP() << "no SDL pad support here";
    VirtualPad pad("PS5 Controller", 0x1209, 0x0042);
    ASSERT_TRUE(pad.plug_in());
    // The list of connected pads is brought up to date by polling, so this has to come between
    // plugging in and reading the list.
    input.poll();
    ASSERT_FALSE(input.connected_pads().empty());
    std::string device = Controls::pad_device(input.connected_pads().front());
    EXPECT_EQ(Prompts::family(device), "playstation");
    EXPECT_EQ(Prompts::glyph_name(Prompts::family(device), "back"), "playstation_button_cross");
    pad.unplug();
    // Lets the shared Input notice the unplugging, so the pad does not stay listed for tests that
    // run later in this process.
    input.poll();
}

TEST(PromptGlyphTable, PromptActionsPerFamily) {
    const struct {
        const char* family;
        const char* accept;
        const char* back;
        const char* start;
        const char* change;
    } rows[] = {
        {"switch", "switch_button_a", "switch_button_b", "switch_button_plus", "switch_dpad_horizontal"},
        {"xbox", "xbox_button_b", "xbox_button_a", "xbox_button_menu", "xbox_dpad_horizontal"},
        {"playstation", "playstation_button_circle", "playstation_button_cross", "playstation5_button_options",
         "playstation_dpad_horizontal"},
        {"keyboard", "keyboard_enter", "keyboard_escape", "keyboard_enter", "keyboard_arrows_horizontal"},
    };
    // Accept is the right-hand face button and back the lower one. The makers name these places
    // differently: the right one is A on Switch, B on Xbox and the circle on PlayStation.
    for (const auto& r : rows) {
        EXPECT_EQ(Prompts::glyph_name(r.family, "accept"), r.accept);
        EXPECT_EQ(Prompts::glyph_name(r.family, "back"), r.back);
        EXPECT_EQ(Prompts::glyph_name(r.family, "start"), r.start);
        EXPECT_EQ(Prompts::glyph_name(r.family, "change"), r.change);
        // An action without a prompt gives an empty name, not an error.
        EXPECT_EQ(Prompts::glyph_name(r.family, "jump"), "");
    }
    // Confirm and back are the same places on every pad, whatever the family calls them.
    for (size_t col = 0; col < 3; ++col) {
        // The first three families are also the columns of the button table, in the same order.
        // Changing the order in one place alone would show one maker's pictures on another maker's
        // pad.
        const std::string& family = PromptGlyphs::families()[col];
        EXPECT_EQ(PromptGlyphs::button_icons().at(Controls::PAD_CONFIRM)[col], Prompts::glyph_name(family, "accept"));
        EXPECT_EQ(PromptGlyphs::button_icons().at(Controls::PAD_BACK)[col], Prompts::glyph_name(family, "back"));
    }
    // The guide button has no picture; the bindings test further down relies on this gap.
    EXPECT_EQ(PromptGlyphs::button_icons().count(PAD_BUTTON_GUIDE), 0u);
    EXPECT_EQ(PromptGlyphs::button_icons().size(), 14u);
}

// Each test gets fresh objects, so it may rebind keys without the next test seeing it.
class Bindings : public ::testing::Test {
protected:
    // The order matters: members are built from top to bottom, and touch and controls are handed
    // the ones above them.
    Input input;
    TouchInput touch{input};
    Controls controls{input, touch};
};

TEST_F(Bindings, DefaultBindingsGiveTheConfirmButtonAndW) {
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "keyboard", "accelerate"), "keyboard_w");
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "keyboard", "drift"), "keyboard_shift");
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "keyboard", "fire"), "keyboard_space");
    // Touch has no key to show for an action, so the name is empty and the caller has to do
    // without a picture.
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "touch", "accelerate"), "");
    // An unplugged pad number has no name: the Xbox column.
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "pad:7", "accelerate"), "xbox_button_b");
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "pad:7", "reset"), "xbox_button_view");
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "pad:7", "drift"), "xbox_rb");
}

TEST_F(Bindings, ArrowsStickAxesAndButtonsOutsideTheTable) {
    controls.KEYS["keyboard"]["accelerate"] = {KEY_UP};
    // With several keys bound, the first one supplies the picture: the arrow is shown here, not
    // the A.
    controls.KEYS["keyboard"]["left"] = {KEY_LEFT, KEY_A};
    // No key at all is a valid binding and gives an empty name.
    controls.KEYS["keyboard"]["brake"] = {};
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "keyboard", "accelerate"), "keyboard_arrow_up");
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "keyboard", "left"), "keyboard_arrow_left");
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "keyboard", "brake"), "");

    // With the buttons emptied, the axis is asked instead, and the left trigger has a picture of
    // its own.
    controls.PAD_BUTTONS["fire"] = {};
    controls.PAD_AXES["fire"] = {PAD_AXIS_TRIGGER_LEFT, 1.0};
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "pad:7", "fire"), "xbox_lt");
    // Neither the guide button nor this stick axis yields a picture, so the name stays empty.
    controls.PAD_BUTTONS["left"] = {PAD_BUTTON_GUIDE};
    controls.PAD_AXES["left"] = {PAD_AXIS_LEFT_X, -1.0};
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "pad:7", "left"), "");
    // A button without a picture does not end the search: the guide button is passed over and the
    // D-pad behind it is found.
    controls.PAD_BUTTONS["left"] = {PAD_BUTTON_GUIDE, PAD_BUTTON_DPAD_LEFT};
    EXPECT_EQ(Prompts::binding_glyph_name(controls, "pad:7", "left"), "xbox_dpad_left");
}

TEST_F(Bindings, EveryDefaultBindingHasAGeneratedPicture) {
    std::vector<std::string> all = PromptGlyphs::all();
    std::set<std::string> names(all.begin(), all.end());
    // The set drops duplicates, so equal sizes mean that no name is listed twice.
    EXPECT_EQ(names.size(), all.size());
    for (const std::string& action : Controls::ACTION_NAMES) {
        std::string key = Prompts::binding_glyph_name(controls, "keyboard", action);
        EXPECT_TRUE(names.count(key)) << action << " " << key;
        for (const auto& [button, row] : PromptGlyphs::button_icons())
            for (const char* g : row) EXPECT_TRUE(names.count(g));
    }
    // Ties the list of names to the files on disk: a glyph added to the list without its image
    // fails here and not as a gap in a menu.
    for (const std::string& n : all) {
        std::string path = Assets::resolve(PromptGlyphs::path(n));
        EXPECT_TRUE(!path.empty() && std::filesystem::is_regular_file(path)) << n;
    }
    // A name without a file gives null, which lets callers fall back to text alone.
    EXPECT_EQ(Prompts::_load("keyboard_hyperspace"), nullptr);
    auto w = Prompts::_load("keyboard_w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->get_width(), PromptGlyphs::SIZE);
    // A key cap on a transparent ground.
    auto img = w->get_image();
    ASSERT_NE(img, nullptr);
    // The corner pixel lies outside the key cap and must be clear; the sample in the middle of the
    // upper half lies on the cap and must be opaque.
    EXPECT_LT(img->get_pixel(1, 1).a, 0.05f);
    EXPECT_GT(img->get_pixel(PromptGlyphs::SIZE / 2, PromptGlyphs::SIZE / 4).a, 0.95f);
    for (const char* arrow : {MenuAssets::ARROW_LEFT, MenuAssets::ARROW_RIGHT}) {
        std::string path = Assets::resolve(arrow);
        ASSERT_FALSE(path.empty()) << arrow;
        auto tex = ImageTexture::load(path);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->get_width(), MenuAssets::ARROW_SIZE);
    }
    // The west arrow's weight lies left of the middle, the east one's right of it.
    auto weight_x = [](const char* file) {
        auto img = ImageTexture::load(Assets::resolve(file))->get_image();
        double sum = 0, moment = 0;
        for (int y = 0; y < img->get_height(); ++y)
            for (int x = 0; x < img->get_width(); ++x) {
                // Only the alpha counts, so the colour of the arrow has no influence. Adding 0.5
                // measures from the centre of the pixel and not from its left edge.
                double a = img->get_pixel(x, y).a;
                sum += a;
                moment += a * (x + 0.5);
            }
        // The centre of weight as a share of the width; a symmetrical picture gives 0.5. If only
        // the left column of a picture 2 pixels wide is opaque, one row gives 0.5 / 1 / 2 = 0.25.
        // A fully transparent picture gives NaN, which fails both comparisons below.
        return moment / sum / img->get_width();
    };
    EXPECT_LT(weight_x(MenuAssets::ARROW_LEFT), 0.47);
    EXPECT_GT(weight_x(MenuAssets::ARROW_RIGHT), 0.53);
}

TEST_F(Bindings, MainDevicePrefersThePlayersPadThenAnyPad) {
    EXPECT_EQ(Prompts::main_device(controls), "keyboard");
    controls.players = {"pad:3"};
    // The player's own device is returned as it stands, although no pad is connected here.
    EXPECT_EQ(Prompts::main_device(controls), "pad:3");
    controls.players = {"keyboard"};
    EXPECT_EQ(Prompts::main_device(controls), "keyboard");  // no pad connected
}

TEST(Footer, FillingReplacesThePairs) {
    auto row = Prompts::make_footer();
    EXPECT_EQ(row->get_alignment(), BoxContainer::ALIGNMENT_CENTER);
    EXPECT_EQ(row->get_theme_constant("separation"), 28);
    Prompts::fill_footer(row.get(), {{"change", "Ändern"}, {"back", "Zurück"}, {"start", "Weiter"}}, "keyboard");
    ASSERT_EQ(row->get_child_count(), 3);
    // Fewer pairs than before, so any left over from the first filling would show up in the count.
    Prompts::fill_footer(row.get(), {{"accept", "Auswählen"}, {"back", "Zurück"}}, "touch");
    ASSERT_EQ(row->get_child_count(), 2);
    const char* texts[] = {"Auswählen", "Zurück"};
    for (int i = 0; i < 2; ++i) {
        Node* pair = row->get_child(i);
        // The parts of a pair are found by their node names, so "Text" and "Symbol" have to stay
        // as they are.
        auto* label = dynamic_cast<Label*>(pair->find_child("Text"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->get_text(), texts[i]);
        EXPECT_EQ(label->get_theme_font_size(), 18);
        auto* pic = dynamic_cast<TextureRect*>(pair->find_child("Symbol"));
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->get_custom_minimum_size(), Vec2(38.0));
        EXPECT_EQ(pair->get_child_count(), 2);
    }
}

TEST(Footer, APairWithoutPictureIsTheTextAlone) {
    // Without a texture no picture node is made, so the text is not pushed aside by an empty
    // square.
    auto pair = Prompts::pair(nullptr, "Nur Text", 32, 17);
    ASSERT_EQ(pair->get_child_count(), 1);
    auto* label = dynamic_cast<Label*>(pair->get_child(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_theme_font_size(), 17);
    EXPECT_EQ(pair->get_theme_constant("separation"), 7);
}

}  // namespace
