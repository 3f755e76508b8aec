#pragma once
// The glyph names of the button prompts: which picture shows a menu action or a pad button for
// each pad family and for the keyboard. Plain tables, so the asset generator draws exactly the
// pictures the menus ask for.
#include "engine/input/input_event.h"

#include <array>
#include <map>
#include <string>
#include <vector>

struct PromptGlyphs {
    static constexpr const char* FOLDER = "assets/ui/prompts/%s.png";
    static constexpr int SIZE = 128;  // pixels, square

    // Column order of the button and axis tables.
    static const std::vector<std::string>& families() {
        static const std::vector<std::string> f = {"switch", "xbox", "playstation"};
        return f;
    }

    // Family -> prompt action ("accept", "back", "start", "change") -> glyph.
    static const std::map<std::string, std::map<std::string, std::string>>& names() {
        static const std::map<std::string, std::map<std::string, std::string>> n = {
            {"switch",
             {{"accept", "switch_button_a"}, {"back", "switch_button_b"}, {"start", "switch_button_plus"},
              {"change", "switch_dpad_horizontal"}}},
            {"xbox",
             {{"accept", "xbox_button_b"}, {"back", "xbox_button_a"}, {"start", "xbox_button_menu"},
              {"change", "xbox_dpad_horizontal"}}},
            {"playstation",
             {{"accept", "playstation_button_circle"}, {"back", "playstation_button_cross"},
              {"start", "playstation5_button_options"}, {"change", "playstation_dpad_horizontal"}}},
            {"keyboard",
             {{"accept", "keyboard_enter"}, {"back", "keyboard_escape"}, {"start", "keyboard_enter"},
              {"change", "keyboard_arrows_horizontal"}}},
        };
        return n;
    }

    using Row = std::array<const char*, 3>;  // switch, xbox, playstation

    // Pad button (standard layout) -> glyph per family. The guide button has none.
    static const std::map<int, Row>& button_icons() {
        static const std::map<int, Row> t = {
            {PAD_BUTTON_A, {"switch_button_b", "xbox_button_a", "playstation_button_cross"}},
            {PAD_BUTTON_B, {"switch_button_a", "xbox_button_b", "playstation_button_circle"}},
            {PAD_BUTTON_X, {"switch_button_y", "xbox_button_x", "playstation_button_square"}},
            {PAD_BUTTON_Y, {"switch_button_x", "xbox_button_y", "playstation_button_triangle"}},
            {PAD_BUTTON_LEFT_SHOULDER, {"switch_button_l", "xbox_lb", "playstation_trigger_l1"}},
            {PAD_BUTTON_RIGHT_SHOULDER, {"switch_button_r", "xbox_rb", "playstation_trigger_r1"}},
            {PAD_BUTTON_BACK, {"switch_button_minus", "xbox_button_view", "playstation5_button_create"}},
            {PAD_BUTTON_START, {"switch_button_plus", "xbox_button_menu", "playstation5_button_options"}},
            {PAD_BUTTON_DPAD_LEFT, {"switch_dpad_left", "xbox_dpad_left", "playstation_dpad_left"}},
            {PAD_BUTTON_DPAD_RIGHT, {"switch_dpad_right", "xbox_dpad_right", "playstation_dpad_right"}},
            {PAD_BUTTON_DPAD_UP, {"switch_dpad_up", "xbox_dpad_up", "playstation_dpad_up"}},
            {PAD_BUTTON_DPAD_DOWN, {"switch_dpad_down", "xbox_dpad_down", "playstation_dpad_down"}},
            {PAD_BUTTON_LEFT_STICK, {"switch_stick_l_press", "xbox_stick_l_press", "playstation_stick_l_press"}},
            {PAD_BUTTON_RIGHT_STICK, {"switch_stick_r_press", "xbox_stick_r_press", "playstation_stick_r_press"}},
        };
        return t;
    }

    // Analogue trigger axis -> glyph per family. Stick axes have none.
    static const std::map<int, Row>& axis_icons() {
        static const std::map<int, Row> t = {
            {PAD_AXIS_TRIGGER_LEFT, {"switch_button_zl", "xbox_lt", "playstation_trigger_l2"}},
            {PAD_AXIS_TRIGGER_RIGHT, {"switch_button_zr", "xbox_rt", "playstation_trigger_r2"}},
        };
        return t;
    }

    // Keyboard keys with a picture: the prompt keys and the keys of the default bindings.
    static const std::vector<std::string>& keyboard_glyphs() {
        static const std::vector<std::string> k = {
            "keyboard_enter",      "keyboard_escape",      "keyboard_arrows_horizontal", "keyboard_w",
            "keyboard_a",          "keyboard_s",           "keyboard_d",                 "keyboard_r",
            "keyboard_e",          "keyboard_space",       "keyboard_shift",             "keyboard_arrow_up",
            "keyboard_arrow_down", "keyboard_arrow_left",  "keyboard_arrow_right",
        };
        return k;
    }

    // Every glyph name, each once, in a fixed order.
    static std::vector<std::string> all() {
        std::vector<std::string> out;
        auto add = [&out](const std::string& n) {
            for (const std::string& o : out)
                if (o == n) return;
            out.push_back(n);
        };
        for (const auto& [family, row] : names())
            for (const auto& [action, glyph] : row) add(glyph);
        for (const auto* table : {&button_icons(), &axis_icons()})
            for (const auto& [id, row] : *table)
                for (const char* g : row) add(g);
        for (const std::string& k : keyboard_glyphs()) add(k);
        return out;
    }

    static std::string path(const std::string& name) {
        return "assets/ui/prompts/" + name + ".png";
    }
};

// The two stepper arrows and the menu theme, also made by the asset generator.
struct MenuAssets {
    static constexpr const char* ARROW_LEFT = "assets/ui/taskel/arrow_decorative_w.png";
    static constexpr const char* ARROW_RIGHT = "assets/ui/taskel/arrow_decorative_e.png";
    static constexpr int ARROW_SIZE = 64;
    static constexpr const char* THEME = "assets/ui/theme.cfg";
};
