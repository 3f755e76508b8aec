#pragma once
// A value over 0..1 through points joined by straight lines: particle scale over life and the like.
#include "engine/render/resource.h"

#include <memory>
#include <vector>

class Curve : public Resource {
public:
    struct Point {
        double position = 0.0;
        double value = 0.0;
    };

    Curve() = default;
    // A straight line from `from` at 0 to `to` at 1.
    static std::shared_ptr<Curve> create_line(double from, double to);

    // Kept ordered by position; returns the new point's index (-1 for a non-finite point).
    int add_point(double position, double value);
    void remove_point(int index);
    void clear_points();
    int get_point_count() const { return int(_points.size()); }
    const std::vector<Point>& get_points() const { return _points; }

    // Held flat before the first and after the last point; 1 when empty (a neutral factor).
    double sample(double position) const;

private:
    std::vector<Point> _points;
};
