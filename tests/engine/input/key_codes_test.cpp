/*
 * Pins down the mapping between SDL scancodes and the engine's key codes: fixed numbers, the way
 * there and back, validity and names.
 */
#include "engine/input/key_codes.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <algorithm>

// Printable keys use their ASCII value, so 'W' is 87 and code can compare with character literals.
TEST(KeyCodes, LettersAndDigitsAreTheirUpperCaseCharacters) {
    EXPECT_EQ(KeyCodes::from_scancode(SDL_SCANCODE_W), 87);
    EXPECT_EQ(KeyCodes::from_scancode(SDL_SCANCODE_A), 'A');
    EXPECT_EQ(KeyCodes::from_scancode(SDL_SCANCODE_Z), 'Z');
    EXPECT_EQ(KeyCodes::from_scancode(SDL_SCANCODE_0), '0');
    EXPECT_EQ(KeyCodes::from_scancode(SDL_SCANCODE_1), '1');
    EXPECT_EQ(KeyCodes::from_scancode(SDL_SCANCODE_9), '9');
    EXPECT_EQ(KeyCodes::from_scancode(SDL_SCANCODE_SPACE), 32);
}

// These numbers are in players' settings files; changing one silently rebinds their keys.
TEST(KeyCodes, FixedTableNeverChanges) {
    struct Case {
        SDL_Scancode scancode;
        int code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 256}, {SDL_SCANCODE_RETURN, 259}, {SDL_SCANCODE_LEFT, 267},
        {SDL_SCANCODE_UP, 268},     {SDL_SCANCODE_RIGHT, 269},  {SDL_SCANCODE_DOWN, 270},
        {SDL_SCANCODE_LSHIFT, 273}, {SDL_SCANCODE_RSHIFT, 273}, {SDL_SCANCODE_LCTRL, 274},
        {SDL_SCANCODE_F1, 280},     {SDL_SCANCODE_F12, 291},    {SDL_SCANCODE_KP_0, 304},
        {SDL_SCANCODE_MINUS, 45},   {SDL_SCANCODE_NONUSBACKSLASH, 320},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCodes::from_scancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
}

TEST(KeyCodes, EveryScancodeRoundTrips) {
    // Starts at 1 because scancode 0 is SDL_SCANCODE_UNKNOWN.
    for (int s = 1; s < SDL_NUM_SCANCODES; ++s) {
        int code = KeyCodes::from_scancode(SDL_Scancode(s));
        ASSERT_NE(code, KEY_NONE) << s;
        // A list, since several scancodes can share a code: both Shift keys give 273. The original
        // scancode only has to be among them.
        std::vector<SDL_Scancode> back = KeyCodes::to_scancodes(code);
        EXPECT_NE(std::find(back.begin(), back.end(), SDL_Scancode(s)), back.end()) << "scancode " << s << " code " << code;
        EXPECT_TRUE(KeyCodes::is_valid(code));
    }
}

TEST(KeyCodes, NumbersNoKeyProducesAreInvalid) {
    // 97 is lower-case 'a', while letters use upper case. KEY_HID_BASE + W is refused because W
    // already has the code 87; a second number for the same key would break the round trip.
    for (int code : std::vector<int>{0, -1, 1, 31, 97, 255, 999, KEY_HID_BASE, KEY_HID_BASE + int(SDL_SCANCODE_W), KEY_HID_BASE + 100000})
        EXPECT_FALSE(KeyCodes::is_valid(code)) << code;
    EXPECT_EQ(KeyCodes::name(999), "");
}

TEST(KeyCodes, Names) {
    EXPECT_EQ(KeyCodes::name('W'), "W");
    EXPECT_EQ(KeyCodes::name(KEY_SHIFT), "Shift");
    // F-key codes are consecutive: 280 + 4 = 284 is F5.
    EXPECT_EQ(KeyCodes::name(KEY_F1 + 4), "F5");
}
