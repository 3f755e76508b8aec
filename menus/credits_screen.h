#pragma once
// The credits: a title with the game's version, a list that scrolls up by itself with the credits
// in sections of name and role rows, a thank-you line and the licence texts of the libraries and
// fonts the game uses, and a back button to the main menu.
#include "engine/scene/node.h"
#include "engine/ui/control.h"

#include <string>
#include <utility>
#include <vector>

class Button;
class InputEvent;
class ScrollContainer;

class CreditsScreen : public Control {
public:
    static constexpr const char* SCENE = "scenes/credits";
    static constexpr const char* MENU_SCENE = "scenes/menu";
    static constexpr const char* TITLE_FONT = "assets/fonts/LilitaOne-Regular.ttf";
    static inline const Color TITLE_COLOR{1.0f, 0.76f, 0.18f, 1.0f};
    static constexpr double SCROLL_SPEED = 28.0;

    struct Section {
        std::string heading;
        std::vector<std::pair<std::string, std::string>> rows;  // name, role
    };
    static const std::vector<Section> SECTIONS;
    // Font licence files shipped next to the fonts, shown when present.
    static const std::vector<std::string> FONT_LICENCES;
    // The full licence texts: a name and the file that holds the text.
    static const std::vector<std::pair<std::string, std::string>> LICENCE_FILES;
    // The game's version text.
    static std::string version();

    CreditsScreen();
    static void register_scene();

    void _ready() override;
    void _process(double delta) override;
    void _input(const InputEvent& event) override;
    void _unhandled_input(const InputEvent& event) override;
    // One frame of scrolling with the menu's up/down axis (-1 up .. +1 down).
    void scroll_step(double axis, double delta);

    ScrollContainer* _scroll = nullptr;
    Button* _back = nullptr;
    bool _auto = true;
    double _scroll_rest = 0.0;

private:
    void _go_back();
};
