#pragma once
// The records of one board (a track in one direction): the ten best race times and the ten best
// lap times side by side, paging through all boards of all tracks in both directions. Opened from
// the main menu or from the race results; leads back to the menu, or into the same race again.
#include "engine/core/math.h"
#include "engine/scene/node.h"
#include "engine/ui/control.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class Button;
class GridContainer;
class InputEvent;
class Label;

class LeaderboardScreen : public Control {
public:
    static constexpr const char* SCENE = "scenes/leaderboard";
    static constexpr const char* MENU_SCENE = "scenes/menu";
    static constexpr const char* RACE_SCENE = "scenes/race";
    static inline const Color HIGHLIGHT{1.0f, 0.76f, 0.18f, 1.0f};
    static inline const Color MUTED{0.7f, 0.78f, 0.74f, 1.0f};

    LeaderboardScreen();
    static void register_scene();

    void _ready() override;
    void _unhandled_input(const InputEvent& event) override;
    // Moves by `step` boards, wrapping round at both ends.
    void flip(int step);
    void show_board();

    std::map<std::string, GridContainer*> columns;
    std::vector<std::pair<int, bool>> _boards;
    int _current = 0;
    Label* title = nullptr;
    Button* again = nullptr;
    Button* menu = nullptr;
    Button* prev = nullptr;
    Button* next = nullptr;

private:
    void _fill(GridContainer* grid, const std::string& board, const std::string& kind);
    void _go(const char* scene);
};
