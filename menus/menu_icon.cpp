/*
 * Draws small symbols from code, without image files. shapes() picks a branch by the name of the
 * symbol and uses a Pen to turn unit-square coordinates into a list of pixel shapes; _draw() walks
 * that list and passes each shape to the matching draw call. The list order is the painting order,
 * so later shapes cover earlier ones. What persists between draws is the name and the colours; the
 * shapes are computed anew from the current size.
 */
#include "menus/menu_icon.h"

#include <algorithm>
#include <cmath>

namespace {

// Opaque, and painted over the icon's colour to look like a hole, as in the keyhole and the
// robot's eyes.
const Color DARK(0.08f, 0.1f, 0.11f, 1.0f);

// Builds the shapes of one icon in unit-square coordinates, placed into the drawn square.
class Pen {
public:
    // Fits the largest centred square into `size`, so icons are never distorted. For 60 by 40 the
    // side is 40 and the corner lies at (10, 0). The standard stroke `w` is 9 percent of the side,
    // here 3.6, but at least 1.5: a side of 16 would give 1.44 and gets 1.5. `out` is kept by
    // reference and must outlive the Pen.
    Pen(Vec2 size, std::vector<MenuIcon::Shape>& out) : _out(out) {
        _s = std::min(size.x, size.y);
        _corner = Vec2((size.x - _s) * 0.5, (size.y - _s) * 0.5);
        w = std::max(0.09 * _s, 1.5);
    }
    double w;
    Vec2 p(double x, double y) const { return _corner + Vec2(x, y) * _s; }
    double len(double v) const { return v * _s; }

    void polygon(std::initializer_list<Vec2> unit, const Color& c) {
        std::vector<Vec2> pts;
        for (Vec2 u : unit) pts.push_back(p(u.x, u.y));
        polygon_px(std::move(pts), c);
    }
    // Takes finished pixel points from p() or polar(); unit coordinates belong in polygon(), which
    // converts them.
    void polygon_px(std::vector<Vec2> pts, const Color& c) {
        MenuIcon::Shape s;
        s.type = MenuIcon::Shape::POLYGON;
        s.points = std::move(pts);
        s.color = c;
        _out.push_back(std::move(s));
    }
    void circle(double x, double y, double r, const Color& c) {
        MenuIcon::Shape s;
        s.type = MenuIcon::Shape::CIRCLE;
        s.centre = p(x, y);
        s.radius = len(r);
        s.color = c;
        _out.push_back(std::move(s));
    }
    // The end points are in unit coordinates but `width` is in pixels, so callers pass multiples
    // of `w`. The same holds for the other stroked shapes.
    void line(double x0, double y0, double x1, double y1, const Color& c, double width, bool aa = false) {
        MenuIcon::Shape s;
        s.type = MenuIcon::Shape::LINE;
        s.points = {p(x0, y0), p(x1, y1)};
        s.color = c;
        s.width = width;
        s.antialiased = aa;
        _out.push_back(std::move(s));
    }
    void polyline(std::initializer_list<Vec2> unit, const Color& c, double width, bool aa = false) {
        std::vector<Vec2> pts;
        for (Vec2 u : unit) pts.push_back(p(u.x, u.y));
        polyline_px(std::move(pts), c, width, aa);
    }
    void polyline_px(std::vector<Vec2> pts, const Color& c, double width, bool aa) {
        MenuIcon::Shape s;
        s.type = MenuIcon::Shape::POLYLINE;
        s.points = std::move(pts);
        s.color = c;
        s.width = width;
        s.antialiased = aa;
        _out.push_back(std::move(s));
    }
    // Angles are in radians and y points down, so they run clockwise on screen: 0 to PI passes
    // through the bottom, PI to 2 PI over the top.
    void arc(double x, double y, double r, double a0, double a1, int segments, const Color& c, double width,
             bool aa = false) {
        MenuIcon::Shape s;
        s.type = MenuIcon::Shape::ARC;
        s.centre = p(x, y);
        s.radius = len(r);
        s.start = a0;
        s.end = a1;
        s.segments = segments;
        s.color = c;
        s.width = width;
        s.antialiased = aa;
        _out.push_back(std::move(s));
    }
    // `width` matters for the outline alone; _draw() ignores it for a filled rectangle.
    void rect(double x, double y, double sw, double sh, const Color& c, bool filled = true, double width = 0.0) {
        MenuIcon::Shape s;
        s.type = filled ? MenuIcon::Shape::RECT : MenuIcon::Shape::RECT_OUTLINE;
        s.rect = Rect2(p(x, y), Vec2(len(sw), len(sh)));
        s.color = c;
        s.width = width;
        _out.push_back(std::move(s));
    }
    // A point on a circle around a unit centre, in pixels.
    Vec2 polar(double x, double y, double r, double angle) const {
        return p(x + r * std::cos(angle), y + r * std::sin(angle));
    }

private:
    std::vector<MenuIcon::Shape>& _out;
    double _s;
    Vec2 _corner;
};

Color with_alpha(Color c, float a) {
    c.a = a;
    return c;
}

}  // namespace

// Each name here has its branch in shapes(), and the two have to be kept in step by hand. The list
// is built on the first call and shared afterwards.
const std::vector<std::string>& MenuIcon::kinds() {
    static const std::vector<std::string> k = {"car",   "paint", "wrench", "lock",   "star",   "speed",
                                               "accel", "grip",  "weight", "offroad", "check", "play",
                                               "back",  "exit",  "copy",   "person", "robot",  "flag",
                                               "wait",  "plus",  "minus",  "signal", "trophy"};
    return k;
}

MenuIcon::MenuIcon(const std::string& icon_kind, const Color& icon_color, double side)
    : Control("MenuIcon"), kind(icon_kind), color(icon_color) {
    set_custom_minimum_size(Vec2(side, side));
    // The icon is decoration and takes no part in mouse handling.
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    set_v_size_flags(SIZE_SHRINK_CENTER);
}

// Changes the symbol and keeps the current colour.
void MenuIcon::show_kind(const std::string& icon_kind) { show_kind(icon_kind, color); }

void MenuIcon::show_kind(const std::string& icon_kind, const Color& icon_color) {
    kind = icon_kind;
    color = icon_color;
    // Setting the fields alone shows nothing, because the shapes are computed when drawing.
    queue_redraw();
}

// Takes everything it needs as parameters and draws nothing itself. `c2` is used for the second
// half of the paint drop and nowhere else.
std::vector<MenuIcon::Shape> MenuIcon::shapes(const std::string& kind, Vec2 size, const Color& c, const Color& c2) {
    std::vector<Shape> out;
    Pen d(size, out);
    const double w = d.w;
    if (kind == "car") {
        d.polygon({{0.06, 0.66}, {0.08, 0.48}, {0.28, 0.44}, {0.38, 0.26}, {0.68, 0.26}, {0.8, 0.44}, {0.94, 0.48},
                   {0.95, 0.66}},
                  c);
        // Translucent black, so the window is a darker shade of whatever colour the car has.
        d.polygon({{0.42, 0.32}, {0.64, 0.32}, {0.72, 0.44}, {0.38, 0.44}}, Color(0, 0, 0, 0.45f));
        for (double x : {0.27, 0.74}) {
            d.circle(x, 0.68, 0.12, Color(0.08f, 0.09f, 0.1f, 1.0f));
            d.circle(x, 0.68, 0.055, c);
        }
    } else if (kind == "paint") {
        std::vector<Vec2> drop;
        // 25 points make 24 steps along the lower half circle, from (0.8, 0.6) through (0.5, 0.9)
        // to (0.2, 0.6). The tip added next closes the drop.
        for (int i = 0; i < 25; ++i) drop.push_back(d.polar(0.5, 0.6, 0.3, PI * i / 24.0));
        drop.push_back(d.p(0.5, 0.08));
        d.polygon_px(drop, c);
        // The left half again in the second colour: from the tip to the lowest point, then along a
        // quarter circle to the left edge.
        std::vector<Vec2> left = {d.p(0.5, 0.08)};
        for (int i = 0; i < 13; ++i) left.push_back(d.polar(0.5, 0.6, 0.3, PI * 0.5 + PI * 0.5 * i / 12.0));
        d.polygon_px(left, c2);
        std::vector<Vec2> outline = drop;
        // A polyline doesn't close by itself, so the first point is repeated at the end.
        outline.push_back(drop.front());
        d.polyline_px(outline, Color(0, 0, 0, 0.55f), std::max(0.5 * w, 1.0), true);
        d.circle(0.4, 0.58, 0.05, Color(1, 1, 1, 0.6f));
    } else if (kind == "wrench") {
        d.line(0.22, 0.8, 0.6, 0.42, c, 1.6 * w, true);
        d.circle(0.68, 0.32, 0.2, c);
        // The dark wedge cuts the jaw out of the head and therefore has to come after the circle.
        d.polygon({{0.7, 0.3}, {0.92, 0.1}, {0.98, 0.22}, {0.78, 0.4}}, DARK);
        d.circle(0.22, 0.8, 0.09, c);
    } else if (kind == "lock") {
        d.arc(0.5, 0.42, 0.2, PI, 2 * PI, 16, c, 1.2 * w, true);
        // The short bars carry both ends of the arc down to 0.5, just below the body's upper edge
        // at 0.48, so no gap shows.
        d.line(0.3, 0.42, 0.3, 0.5, c, 1.2 * w);
        d.line(0.7, 0.42, 0.7, 0.5, c, 1.2 * w);
        d.rect(0.2, 0.48, 0.6, 0.42, c);
        d.circle(0.5, 0.66, 0.06, DARK);
    } else if (kind == "star") {
        std::vector<Vec2> pts;
        // Ten corners 36 degrees apart, alternating between the outer and the inner radius and
        // starting straight up at (0.5, 0.09).
        for (int i = 0; i < 10; ++i) pts.push_back(d.polar(0.5, 0.54, i % 2 == 0 ? 0.45 : 0.19, -PI / 2 + i * PI / 5));
        d.polygon_px(pts, c);
    } else if (kind == "speed") {
        // Runs from 171 to 369 degrees over the top, so both ends dip slightly below the centre
        // line.
        d.arc(0.5, 0.62, 0.38, 0.95 * PI, 2.05 * PI, 24, c, w, true);
        for (int i = 0; i < 5; ++i) {
            double a = PI + i * PI / 4;
            Vec2 a0 = d.polar(0.5, 0.62, 0.26, a), a1 = d.polar(0.5, 0.62, 0.33, a);
            // The ends from polar() are already pixels, and Pen::line() would scale them again, so
            // the shape is filled in by hand. Writing to `out` directly keeps the painting order.
            Shape s;
            s.type = Shape::LINE;
            s.points = {a0, a1};
            s.color = c;
            s.width = 0.6 * w;
            out.push_back(s);
        }
        Shape needle;
        needle.type = Shape::LINE;
        needle.points = {d.p(0.5, 0.62), d.polar(0.5, 0.62, 0.3, -0.6)};
        needle.color = c;
        needle.width = 1.1 * w;
        needle.antialiased = true;
        out.push_back(needle);
        // Comes last to cover the foot of the needle.
        d.circle(0.5, 0.62, 0.07, c);
    } else if (kind == "accel") {
        for (double x : {0.12, 0.44}) d.polyline({{x, 0.2}, {x + 0.3, 0.5}, {x, 0.8}}, c, 1.4 * w, true);
    } else if (kind == "grip") {
        d.circle(0.5, 0.5, 0.42, c);
        d.circle(0.5, 0.5, 0.2, DARK);
        d.circle(0.5, 0.5, 0.1, c);
        // Eight dark grooves, 45 degrees apart, cut the tread from radius 0.3 to the tyre's edge
        // at 0.42.
        for (int i = 0; i < 8; ++i) {
            Shape s;
            s.type = Shape::LINE;
            s.points = {d.polar(0.5, 0.5, 0.3, i * PI / 4), d.polar(0.5, 0.5, 0.42, i * PI / 4)};
            s.color = DARK;
            s.width = 0.6 * w;
            out.push_back(s);
        }
    } else if (kind == "weight") {
        d.arc(0.5, 0.3, 0.14, 0.0, 2 * PI, 16, c, w, true);
        d.polygon({{0.28, 0.42}, {0.72, 0.42}, {0.86, 0.88}, {0.14, 0.88}}, c);
    } else if (kind == "offroad") {
        d.polygon({{0.04, 0.84}, {0.36, 0.3}, {0.62, 0.84}}, c);
        // Darker, so the front hill stands out where the two overlap between 0.4 and 0.62.
        d.polygon({{0.4, 0.84}, {0.68, 0.44}, {0.96, 0.84}}, c.darkened(0.3));
    } else if (kind == "check") {
        d.polyline({{0.14, 0.52}, {0.4, 0.78}, {0.88, 0.22}}, c, 1.6 * w, true);
    } else if (kind == "play") {
        d.polygon({{0.26, 0.14}, {0.86, 0.5}, {0.26, 0.86}}, c);
    } else if (kind == "back") {
        d.line(0.84, 0.5, 0.22, 0.5, c, 1.5 * w, true);
        d.polyline({{0.48, 0.22}, {0.18, 0.5}, {0.48, 0.78}}, c, 1.5 * w, true);
    } else if (kind == "exit") {
        d.polyline({{0.56, 0.24}, {0.56, 0.1}, {0.12, 0.1}, {0.12, 0.9}, {0.56, 0.9}, {0.56, 0.76}}, c, 1.2 * w, true);
        d.line(0.34, 0.5, 0.9, 0.5, c, 1.3 * w, true);
        d.polyline({{0.72, 0.32}, {0.92, 0.5}, {0.72, 0.68}}, c, 1.3 * w, true);
    } else if (kind == "copy") {
        d.rect(0.12, 0.28, 0.48, 0.6, c, false, w);
        // The filled sheet has to follow the outlined one to look as if it lay on top.
        d.rect(0.38, 0.1, 0.48, 0.6, c);
    } else if (kind == "person") {
        d.circle(0.5, 0.3, 0.18, c);
        d.polygon({{0.16, 0.92}, {0.22, 0.62}, {0.38, 0.52}, {0.62, 0.52}, {0.78, 0.62}, {0.84, 0.92}}, c);
    } else if (kind == "robot") {
        d.line(0.5, 0.2, 0.5, 0.06, c, w);
        d.circle(0.5, 0.06, 0.06, c);
        d.rect(0.14, 0.2, 0.72, 0.56, c);
        d.circle(0.34, 0.44, 0.08, DARK);
        d.circle(0.66, 0.44, 0.08, DARK);
        d.line(0.34, 0.62, 0.66, 0.62, DARK, 0.8 * w);
        d.rect(0.3, 0.8, 0.4, 0.14, c);
    } else if (kind == "flag") {
        d.line(0.18, 0.06, 0.18, 0.96, c, 1.1 * w);
        // Cells whose row and column add up to an even number get the full colour, the others a
        // quarter of its alpha. Scaling keeps the contrast in a faded icon: 0.8 becomes 0.2.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col)
                d.rect(0.22 + 0.17 * col, 0.1 + 0.15 * r, 0.17, 0.15, (r + col) % 2 == 0 ? c : with_alpha(c, 0.25f * c.a));
    } else if (kind == "wait") {
        d.line(0.2, 0.1, 0.8, 0.1, c, 1.2 * w);
        d.line(0.2, 0.9, 0.8, 0.9, c, 1.2 * w);
        // Each pass draws one side of the hourglass; both bend in to meet at the centre.
        for (double x : {0.28, 0.72})
            d.polyline({{x, 0.1}, {x, 0.24}, {0.5, 0.5}, {x, 0.76}, {x, 0.9}}, c, w, true);
        d.polygon({{0.34, 0.86}, {0.5, 0.66}, {0.66, 0.86}}, c);
    } else if (kind == "plus") {
        d.line(0.18, 0.5, 0.82, 0.5, c, 1.6 * w);
        d.line(0.5, 0.18, 0.5, 0.82, c, 1.6 * w);
    } else if (kind == "minus") {
        d.line(0.18, 0.5, 0.82, 0.5, c, 1.6 * w);
    } else if (kind == "signal") {
        for (int i = 0; i < 4; ++i) {
            // The heights are 0.22, 0.44, 0.66 and 0.88. Subtracting them from 0.92 sets all bars
            // on the same base line.
            double h = 0.22 + 0.22 * i;
            d.rect(0.08 + 0.23 * i, 0.92 - h, 0.16, h, c);
        }
    } else if (kind == "trophy") {
        d.polygon({{0.24, 0.1}, {0.76, 0.1}, {0.7, 0.42}, {0.56, 0.56}, {0.44, 0.56}, {0.3, 0.42}}, c);
        // The left handle bulges to the left, from the bottom round to the top; the right one
        // mirrors it.
        d.arc(0.24, 0.26, 0.12, PI / 2, 3 * PI / 2, 10, c, 0.8 * w);
        d.arc(0.76, 0.26, 0.12, -PI / 2, PI / 2, 10, c, 0.8 * w);
        d.rect(0.45, 0.56, 0.1, 0.2, c);
        d.rect(0.3, 0.76, 0.4, 0.12, c);
    }
    // An unknown name matches no branch and ends here with an empty list, so nothing is drawn.
    return out;
}

void MenuIcon::_draw() {
    for (const Shape& s : shapes(kind, get_size(), color, color2)) {
        switch (s.type) {
            case Shape::POLYGON: draw_colored_polygon(s.points, s.color, s.antialiased); break;
            case Shape::CIRCLE: draw_circle(s.centre, s.radius, s.color, s.antialiased); break;
            case Shape::LINE: draw_line(s.points[0], s.points[1], s.color, s.width, s.antialiased); break;
            case Shape::POLYLINE: draw_polyline(s.points, s.color, s.width, s.antialiased); break;
            case Shape::ARC:
                // The call counts points and not segments: 16 segments need 17 points.
                draw_arc(s.centre, s.radius, s.start, s.end, s.segments + 1, s.color, s.width, s.antialiased);
                break;
            case Shape::RECT: draw_rect(s.rect, s.color, true); break;
            case Shape::RECT_OUTLINE: draw_rect(s.rect, s.color, false, s.width); break;
        }
    }
}
