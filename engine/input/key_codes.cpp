/*
 * Translates between SDL scancodes and the key numbers the game stores, and finds names for them.
 * Letters and digits are computed, other known keys come from one table that is read in both
 * directions, and the remaining scancodes are offset by KEY_HID_BASE. from_scancode and
 * to_scancodes have to be changed together: whatever code the first returns, the second must lead
 * back to that scancode. is_valid and name both rest on to_scancodes.
 */
#include "engine/input/key_codes.h"

#include <SDL2/SDL_keyboard.h>

namespace {

// One row ties a scancode to a code. A code may have several rows, as the left and right modifiers
// do, but a scancode needs just one, since from_scancode stops at the first hit. A code with
// several rows should have a fixed name in each; otherwise name would describe only the first key.
// Codes of letters and digits do not belong here, because both directions handle them before they
// read the table.
struct KeyEntry {
    int code;
    SDL_Scancode scancode;
    const char* name;  // fixed name for keys whose system name would be ambiguous; nullptr: ask SDL
};

// The fixed part of the table. Letters and digits are computed, see from_scancode.
const KeyEntry TABLE[] = {
    {KEY_SPACE, SDL_SCANCODE_SPACE, nullptr},
    {KEY_APOSTROPHE, SDL_SCANCODE_APOSTROPHE, nullptr},
    {KEY_COMMA, SDL_SCANCODE_COMMA, nullptr},
    {KEY_MINUS, SDL_SCANCODE_MINUS, nullptr},
    {KEY_PERIOD, SDL_SCANCODE_PERIOD, nullptr},
    {KEY_SLASH, SDL_SCANCODE_SLASH, nullptr},
    {KEY_SEMICOLON, SDL_SCANCODE_SEMICOLON, nullptr},
    {KEY_EQUAL, SDL_SCANCODE_EQUALS, nullptr},
    {KEY_BRACKET_LEFT, SDL_SCANCODE_LEFTBRACKET, nullptr},
    {KEY_BACKSLASH, SDL_SCANCODE_BACKSLASH, nullptr},
    {KEY_BRACKET_RIGHT, SDL_SCANCODE_RIGHTBRACKET, nullptr},
    {KEY_GRAVE, SDL_SCANCODE_GRAVE, nullptr},
    {KEY_ESCAPE, SDL_SCANCODE_ESCAPE, nullptr},
    {KEY_TAB, SDL_SCANCODE_TAB, nullptr},
    {KEY_BACKSPACE, SDL_SCANCODE_BACKSPACE, nullptr},
    {KEY_ENTER, SDL_SCANCODE_RETURN, nullptr},
    {KEY_KP_ENTER, SDL_SCANCODE_KP_ENTER, nullptr},
    {KEY_INSERT, SDL_SCANCODE_INSERT, nullptr},
    {KEY_DELETE, SDL_SCANCODE_DELETE, nullptr},
    {KEY_PAUSE, SDL_SCANCODE_PAUSE, nullptr},
    {KEY_PRINT, SDL_SCANCODE_PRINTSCREEN, nullptr},
    {KEY_HOME, SDL_SCANCODE_HOME, nullptr},
    {KEY_END, SDL_SCANCODE_END, nullptr},
    {KEY_LEFT, SDL_SCANCODE_LEFT, nullptr},
    {KEY_UP, SDL_SCANCODE_UP, nullptr},
    {KEY_RIGHT, SDL_SCANCODE_RIGHT, nullptr},
    {KEY_DOWN, SDL_SCANCODE_DOWN, nullptr},
    {KEY_PAGE_UP, SDL_SCANCODE_PAGEUP, nullptr},
    {KEY_PAGE_DOWN, SDL_SCANCODE_PAGEDOWN, nullptr},
    {KEY_SHIFT, SDL_SCANCODE_LSHIFT, "Shift"},
    {KEY_SHIFT, SDL_SCANCODE_RSHIFT, "Shift"},
    {KEY_CTRL, SDL_SCANCODE_LCTRL, "Ctrl"},
    {KEY_CTRL, SDL_SCANCODE_RCTRL, "Ctrl"},
    {KEY_ALT, SDL_SCANCODE_LALT, "Alt"},
    {KEY_ALT, SDL_SCANCODE_RALT, "Alt"},
    {KEY_META, SDL_SCANCODE_LGUI, "Meta"},
    {KEY_META, SDL_SCANCODE_RGUI, "Meta"},
    {KEY_CAPS_LOCK, SDL_SCANCODE_CAPSLOCK, nullptr},
    {KEY_NUM_LOCK, SDL_SCANCODE_NUMLOCKCLEAR, nullptr},
    {KEY_SCROLL_LOCK, SDL_SCANCODE_SCROLLLOCK, nullptr},
    {KEY_F1 + 0, SDL_SCANCODE_F1, nullptr},
    {KEY_F1 + 1, SDL_SCANCODE_F2, nullptr},
    {KEY_F1 + 2, SDL_SCANCODE_F3, nullptr},
    {KEY_F1 + 3, SDL_SCANCODE_F4, nullptr},
    {KEY_F1 + 4, SDL_SCANCODE_F5, nullptr},
    {KEY_F1 + 5, SDL_SCANCODE_F6, nullptr},
    {KEY_F1 + 6, SDL_SCANCODE_F7, nullptr},
    {KEY_F1 + 7, SDL_SCANCODE_F8, nullptr},
    {KEY_F1 + 8, SDL_SCANCODE_F9, nullptr},
    {KEY_F1 + 9, SDL_SCANCODE_F10, nullptr},
    {KEY_F1 + 10, SDL_SCANCODE_F11, nullptr},
    {KEY_F1 + 11, SDL_SCANCODE_F12, nullptr},
    {KEY_F1 + 12, SDL_SCANCODE_F13, nullptr},
    {KEY_F1 + 13, SDL_SCANCODE_F14, nullptr},
    {KEY_F1 + 14, SDL_SCANCODE_F15, nullptr},
    {KEY_F1 + 15, SDL_SCANCODE_F16, nullptr},
    {KEY_F1 + 16, SDL_SCANCODE_F17, nullptr},
    {KEY_F1 + 17, SDL_SCANCODE_F18, nullptr},
    {KEY_F1 + 18, SDL_SCANCODE_F19, nullptr},
    {KEY_F1 + 19, SDL_SCANCODE_F20, nullptr},
    {KEY_F1 + 20, SDL_SCANCODE_F21, nullptr},
    {KEY_F1 + 21, SDL_SCANCODE_F22, nullptr},
    {KEY_F1 + 22, SDL_SCANCODE_F23, nullptr},
    {KEY_F1 + 23, SDL_SCANCODE_F24, nullptr},
    {KEY_KP_0 + 0, SDL_SCANCODE_KP_0, nullptr},
    {KEY_KP_0 + 1, SDL_SCANCODE_KP_1, nullptr},
    {KEY_KP_0 + 2, SDL_SCANCODE_KP_2, nullptr},
    {KEY_KP_0 + 3, SDL_SCANCODE_KP_3, nullptr},
    {KEY_KP_0 + 4, SDL_SCANCODE_KP_4, nullptr},
    {KEY_KP_0 + 5, SDL_SCANCODE_KP_5, nullptr},
    {KEY_KP_0 + 6, SDL_SCANCODE_KP_6, nullptr},
    {KEY_KP_0 + 7, SDL_SCANCODE_KP_7, nullptr},
    {KEY_KP_0 + 8, SDL_SCANCODE_KP_8, nullptr},
    {KEY_KP_0 + 9, SDL_SCANCODE_KP_9, nullptr},
    {KEY_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, nullptr},
    {KEY_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, nullptr},
    {KEY_KP_SUBTRACT, SDL_SCANCODE_KP_MINUS, nullptr},
    {KEY_KP_ADD, SDL_SCANCODE_KP_PLUS, nullptr},
    {KEY_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, nullptr},
    {KEY_MENU, SDL_SCANCODE_APPLICATION, nullptr},
    {KEY_LESS_GREATER, SDL_SCANCODE_NONUSBACKSLASH, nullptr},
};

bool is_letter_scancode(SDL_Scancode s) { return s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z; }
// SDL follows the HID order, where 0 comes after 9: 1 is scancode 30, 9 is 38 and 0 is 39. The
// range is therefore not empty and covers all ten digits.
bool is_digit_scancode(SDL_Scancode s) { return s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0; }

// Returns the first row of a code, which is enough for its name because both rows of a shared
// modifier carry the same one.
const KeyEntry* entry_for_code(int code) {
    for (const KeyEntry& e : TABLE)
        if (e.code == code) return &e;
    return nullptr;
}

bool in_table(SDL_Scancode s) {
    for (const KeyEntry& e : TABLE)
        if (e.scancode == s) return true;
    return false;
}

}  // namespace

int KeyCodes::from_scancode(SDL_Scancode scancode) {
    // Also keeps numbers outside SDL's range from turning into codes that to_scancodes would
    // reject.
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return KEY_NONE;
    // SDL numbers the letters in alphabetical order: A is 4 and D is 7, so D gives 65 + 3 = 68,
    // which is KEY_D.
    if (is_letter_scancode(scancode)) return 'A' + (scancode - SDL_SCANCODE_A);
    // Has to come before the digit formula, which would turn scancode 39 into '1' + 9 = 58, the
    // code of a colon.
    if (scancode == SDL_SCANCODE_0) return '0';
    if (is_digit_scancode(scancode)) return '1' + (scancode - SDL_SCANCODE_1);
    for (const KeyEntry& e : TABLE)
        if (e.scancode == scancode) return e.code;
    // Volume up, scancode 128, has no row and becomes 65536 + 128 = 65664.
    return int(KEY_HID_BASE) + int(scancode);
}

std::vector<SDL_Scancode> KeyCodes::to_scancodes(int code) {
    if (code >= 'A' && code <= 'Z') return {SDL_Scancode(SDL_SCANCODE_A + (code - 'A'))};
    if (code == '0') return {SDL_SCANCODE_0};
    if (code >= '1' && code <= '9') return {SDL_Scancode(SDL_SCANCODE_1 + (code - '1'))};
    std::vector<SDL_Scancode> out;
    // Collects all rows, so KEY_SHIFT yields left Shift and then right Shift.
    for (const KeyEntry& e : TABLE)
        if (e.code == code) out.push_back(e.scancode);
    if (!out.empty()) return out;
    // The lower bound is exclusive because KEY_HID_BASE itself would stand for
    // SDL_SCANCODE_UNKNOWN.
    if (code > KEY_HID_BASE && code < int(KEY_HID_BASE) + int(SDL_NUM_SCANCODES)) {
        auto s = SDL_Scancode(code - int(KEY_HID_BASE));
        // Keys of the table and letters/digits have their own codes; their HID form is not a valid alias.
        if (!in_table(s) && !is_letter_scancode(s) && !is_digit_scancode(s) && s != SDL_SCANCODE_0) out.push_back(s);
    }
    return out;
}

// Accepts exactly one number per key: 65 is valid for A, but KEY_HID_BASE + 4, the same key in HID
// form, is not. KEY_NONE is invalid too.
bool KeyCodes::is_valid(int code) { return !to_scancodes(code).empty(); }

std::string KeyCodes::name(int code) {
    // Shared modifiers end here, so the lookups below deal with a code that has a single scancode.
    if (const KeyEntry* e = entry_for_code(code); e && e->name) return e->name;
    std::vector<SDL_Scancode> sc = to_scancodes(code);
    if (sc.empty()) return "";
    // The system's name follows the active layout (the key that reads "Y" on a German keyboard
    // sits where US keyboards have Z); fall back to the scancode's US name.
    const char* key_name = SDL_GetKeyName(SDL_GetKeyFromScancode(sc[0]));
    // SDL answers with an empty string rather than null when it has no name, so both are checked
    // before moving on.
    if (key_name && *key_name) return key_name;
    const char* sc_name = SDL_GetScancodeName(sc[0]);
    if (sc_name && *sc_name) return sc_name;
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, char(code));
    // A valid code never gets an empty name, since "" means invalid; a key SDL cannot name reads
    // like "#65664".
    return "#" + std::to_string(code);
}
