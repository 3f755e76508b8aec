#pragma once
// Physical key codes as the game stores them (settings files, bindings). A code names a key
// position, independent of the keyboard layout in use.
//
// Letters and digits are the code of their upper-case character ('A' = 65, '7' = 55), Space is 32
// and the US-layout punctuation keys are the code of their unshifted character. Every other key
// has a number of its own from the fixed table below, starting at 256. These numbers are written
// to players' files: never renumber an entry, only append.
//
// Keys missing from the table still get a stable code: HID_BASE plus the USB HID usage that SDL
// uses as its scancode. Left and right Shift, Ctrl, Alt and Meta share one code each.
#include <SDL2/SDL_scancode.h>

#include <string>
#include <vector>

enum KeyCode : int {
    KEY_NONE = 0,
    KEY_SPACE = 32,
    KEY_APOSTROPHE = 39,
    KEY_COMMA = 44,
    KEY_MINUS = 45,
    KEY_PERIOD = 46,
    KEY_SLASH = 47,
    KEY_0 = 48,
    KEY_9 = 57,
    KEY_SEMICOLON = 59,
    KEY_EQUAL = 61,
    KEY_A = 65,
    KEY_D = 68,
    KEY_E = 69,
    KEY_R = 82,
    KEY_S = 83,
    KEY_W = 87,
    KEY_Z = 90,
    KEY_BRACKET_LEFT = 91,
    KEY_BACKSLASH = 92,
    KEY_BRACKET_RIGHT = 93,
    KEY_GRAVE = 96,

    KEY_ESCAPE = 256,
    KEY_TAB = 257,
    KEY_BACKSPACE = 258,
    KEY_ENTER = 259,
    KEY_KP_ENTER = 260,
    KEY_INSERT = 261,
    KEY_DELETE = 262,
    KEY_PAUSE = 263,
    KEY_PRINT = 264,
    KEY_HOME = 265,
    KEY_END = 266,
    KEY_LEFT = 267,
    KEY_UP = 268,
    KEY_RIGHT = 269,
    KEY_DOWN = 270,
    KEY_PAGE_UP = 271,
    KEY_PAGE_DOWN = 272,
    KEY_SHIFT = 273,
    KEY_CTRL = 274,
    KEY_ALT = 275,
    KEY_META = 276,
    KEY_CAPS_LOCK = 277,
    KEY_NUM_LOCK = 278,
    KEY_SCROLL_LOCK = 279,
    KEY_F1 = 280,   // F1 .. F24 are 280 .. 303
    KEY_F24 = 303,
    KEY_KP_0 = 304,  // keypad 0 .. 9 are 304 .. 313
    KEY_KP_9 = 313,
    KEY_KP_MULTIPLY = 314,
    KEY_KP_DIVIDE = 315,
    KEY_KP_SUBTRACT = 316,
    KEY_KP_ADD = 317,
    KEY_KP_PERIOD = 318,
    KEY_MENU = 319,
    KEY_LESS_GREATER = 320,  // the extra key beside left Shift on ISO keyboards
};
constexpr int KEY_HID_BASE = 0x10000;

class KeyCodes {
public:
    // Code of a physical key; KEY_NONE for SDL_SCANCODE_UNKNOWN.
    static int from_scancode(SDL_Scancode scancode);
    // The scancodes that produce a code (two for the shared modifiers); empty for an unknown code.
    static std::vector<SDL_Scancode> to_scancodes(int code);
    // Whether a number read from a file is a code some key produces.
    static bool is_valid(int code);
    // The key's own name as the system gives it ("W", "Left Shift", "F5"); "" for an invalid code.
    static std::string name(int code);
};
