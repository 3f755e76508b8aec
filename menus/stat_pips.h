#pragma once
// One stat bar of the vehicle select: five boxes holding two stat points each, the base stat in
// `color` and what the tuning adds in the tuning colour after it.
#include "engine/ui/control.h"

#include <vector>

class StatPips : public Control {
public:
    static constexpr int BOXES = 5;
    static constexpr double GAP = 3.0;
    static inline const Color TUNING_COLOR{0.35f, 0.85f, 1.0f, 1.0f};
    static inline const Color EMPTY{1.0f, 1.0f, 1.0f, 0.1f};

    explicit StatPips(std::string name = "StatPips");

    int value = 0;
    int bonus = 0;
    Color color{1.0f, 0.76f, 0.18f, 1.0f};

    void show_value(int new_value, int new_bonus = 0);

    // The share (0..1) of box i that the base stat and the tuned stat fill.
    static double base_share(int value, int box);
    static double tuned_share(int value, int bonus, int box);
    // The rectangles drawn for a bar of `size`: per box the background, the tuned fill, the base fill
    // (fills of zero width left out), in drawing order with their colours.
    struct Piece {
        Rect2 rect;
        Color color;
    };
    std::vector<Piece> pieces(Vec2 size) const;

protected:
    void _draw() override;
};
