#pragma once
// Colour stops over 0..1, sampled for particle colour ramps and initial colours. Colours may
// exceed 1 (glowing sparks).
#include "engine/core/math.h"
#include "engine/render/resource.h"

#include <memory>
#include <vector>

class Gradient : public Resource {
public:
    enum class Interpolation { LINEAR, CONSTANT };
    struct Point {
        double offset = 0.0;
        Color color;
    };

    Gradient() = default;
    // Two stops: `from` at 0, `to` at 1.
    static std::shared_ptr<Gradient> create(const Color& from, const Color& to);

    // Keeps the stops ordered by offset; a stop at an equal offset goes after the existing ones.
    void add_point(double offset, const Color& color);
    void remove_point(int index);
    void set_color(int index, const Color& color);
    void set_offset(int index, double offset);
    int get_point_count() const { return int(_points.size()); }
    const std::vector<Point>& get_points() const { return _points; }
    void set_interpolation_mode(Interpolation m) { _mode = m; _changed(); }
    Interpolation get_interpolation_mode() const { return _mode; }

    // Before the first stop its colour, after the last the last one's; white when empty.
    Color sample(double offset) const;

private:
    void _sort();
    std::vector<Point> _points;
    Interpolation _mode = Interpolation::LINEAR;
};
