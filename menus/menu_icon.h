#pragma once
// A small flat icon drawn from lines, arcs, circles, rectangles and polygons in one or two
// colours, so the menus need no icon pictures. The drawing is first made as a list of shapes
// (in the control's pixels), which tests read without a GPU; _draw replays them.
#include "engine/ui/control.h"

#include <string>
#include <vector>

class MenuIcon : public Control {
public:
    struct Shape {
        enum Type { POLYGON, CIRCLE, LINE, POLYLINE, ARC, RECT, RECT_OUTLINE };
        Type type = POLYGON;
        std::vector<Vec2> points;  // polygon, line (2), polyline
        Vec2 centre{0.0};          // circle, arc
        double radius = 0.0;
        double start = 0.0, end = 0.0;  // arc angles
        int segments = 0;               // arc
        Rect2 rect;                     // rectangles
        Color color;
        double width = 0.0;  // strokes
        bool antialiased = false;
    };

    static const std::vector<std::string>& kinds();  // all 23, in table order
    static constexpr double DEFAULT_SIDE = 28.0;

    explicit MenuIcon(const std::string& icon_kind = "car", const Color& icon_color = Color(1, 1, 1, 1),
                      double side = DEFAULT_SIDE);

    std::string kind;
    Color color{1, 1, 1, 1};
    Color color2{1, 1, 1, 1};  // only "paint" uses it

    void show_kind(const std::string& icon_kind);
    void show_kind(const std::string& icon_kind, const Color& icon_color);

    // The shapes of an icon drawn into a control of `size`; empty for an unknown kind.
    static std::vector<Shape> shapes(const std::string& kind, Vec2 size, const Color& color, const Color& color2);

protected:
    void _draw() override;
};
