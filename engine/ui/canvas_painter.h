#pragma once
// Turns 2D drawing requests into triangles: lines and polylines with a width, arcs, circles,
// rectangles, rounded rectangles, style boxes, convex and concave polygons, text at a baseline
// with an outline, textures and sub-regions. Antialiasing is a feathered one-pixel rim whose
// opacity falls to zero, cheap and good enough on any GPU. Its working lists are borrowed
// scratch vectors, so drawing the same shapes again allocates nothing.
#include "engine/render/font.h"
#include "engine/ui/canvas_commands.h"
#include "engine/ui/rect2.h"
#include "engine/ui/style_box_flat.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CanvasPainter {
public:
    explicit CanvasPainter(CanvasCommands& out) : _out(out) {}

    void rect(const Rect2& r, const Color& c);
    void rect_outline(const Rect2& r, const Color& c, double width);
    void line(Vec2 a, Vec2 b, const Color& c, double width = 1.0, bool antialiased = true);
    void polyline(std::span<const Vec2> points, const Color& c, double width = 1.0, bool antialiased = true,
                  bool closed = false);
    void polyline(std::initializer_list<Vec2> points, const Color& c, double width = 1.0, bool antialiased = true,
                  bool closed = false) {
        polyline(std::span<const Vec2>(points.begin(), points.size()), c, width, antialiased, closed);
    }
    // Angles in radians, clockwise on screen from +x; point_count points along the arc.
    void arc(Vec2 centre, double radius, double start, double end, int point_count, const Color& c,
             double width = 1.0, bool antialiased = true);
    void circle(Vec2 centre, double radius, const Color& c, bool antialiased = true);
    // Corner radii top left, top right, bottom right, bottom left.
    void rounded_rect(const Rect2& r, const double radii[4], const Color& c, bool antialiased = true, int detail = 8);
    void rounded_rect(const Rect2& r, double radius, const Color& c, bool antialiased = true);
    void style_box(const StyleBoxFlat& style, const Rect2& r);
    // Any simple polygon, convex or concave, either winding.
    void polygon(std::span<const Vec2> points, const Color& c, bool antialiased = true);
    void polygon(std::initializer_list<Vec2> points, const Color& c, bool antialiased = true) {
        polygon(std::span<const Vec2>(points.begin(), points.size()), c, antialiased);
    }
    void polygon_colors(std::span<const Vec2> points, std::span<const Color> colors);
    void texture_rect(const std::shared_ptr<Texture>& tex, const Rect2& r, const Color& c = Color(1, 1, 1, 1),
                      const glm::vec4& uv = glm::vec4(0, 0, 1, 1));
    // A region of the texture in its pixels.
    void texture_region(const std::shared_ptr<Texture>& tex, const Rect2& r, const Rect2& src,
                        const Color& c = Color(1, 1, 1, 1));
    // Text on a baseline starting at `pos`; outline drawn behind. Returns the advance width.
    double text(Font& font, Vec2 pos, std::string_view utf8, int size, const Color& c, int outline_size = 0,
                const Color& outline_color = Color(0, 0, 0, 1));
    static double text_width(Font& font, std::string_view utf8, int size);

    // Points of a rounded rectangle outline, clockwise on screen starting at the top left corner.
    static std::vector<Vec2> rounded_rect_points(const Rect2& r, const double radii[4], int detail);
    static void rounded_rect_points(const Rect2& r, const double radii[4], int detail, std::vector<Vec2>& out);
    // Triangle corner indices of a simple polygon (ear clipping), empty when degenerate.
    static std::vector<int> triangulate(std::span<const Vec2> points);
    static void triangulate(std::span<const Vec2> points, std::vector<int>& out);

private:
    void _feather_ring(std::span<const Vec2> points, const Color& c, double inner, double outer, double inner_alpha,
                       double outer_alpha);
    void _ring(std::span<const Vec2> outer, std::span<const Vec2> inner, const Color& c);
    void _tri(Vec2 a, Vec2 b, Vec2 c, const Color& ca, const Color& cb, const Color& cc);
    CanvasCommands& _out;
};
