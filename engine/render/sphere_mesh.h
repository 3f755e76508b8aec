/*
 * Holds the measures of a sphere mesh and rebuilds it whenever one of them changes. The
 * constructor and the setters store their values and call _rebuild, and _generate turns the stored
 * values into geometry.
 */
#pragma once
// A UV sphere (or ellipsoid when height differs from 2 x radius), optionally only the upper half.
#include "engine/render/primitive_mesh.h"

class SphereMesh : public PrimitiveMesh {
public:
    // A negative height stands for twice the radius, so the defaults give a sphere 1 high.
    explicit SphereMesh(double radius = 0.5, double height = -1.0, int radial_segments = 64, int rings = 32,
                        bool is_hemisphere = false)
        : _radius(radius), _height(height < 0 ? radius * 2 : height), _segments(radial_segments), _rings(rings),
          _hemisphere(is_hemisphere) {
        _rebuild();
    }
    static std::shared_ptr<SphereMesh> create(double radius = 0.5, int radial_segments = 64, int rings = 32) {
        return std::make_shared<SphereMesh>(radius, radius * 2, radial_segments, rings);
    }
    // The height stays as it was: a default sphere set to radius 1 becomes 2 wide but still 1 high
    // until set_height(2).
    void set_radius(double r) { _radius = r; _rebuild(); }
    void set_height(double h) { _height = h; _rebuild(); }
    // Counts are stored as given and limited in _generate, so get_radial_segments may return 1
    // while 3 are built.
    void set_radial_segments(int s) { _segments = s; _rebuild(); }
    void set_rings(int r) { _rings = r; _rebuild(); }
    void set_is_hemisphere(bool h) { _hemisphere = h; _rebuild(); }
    double get_radius() const { return _radius; }
    double get_height() const { return _height; }
    int get_radial_segments() const { return _segments; }
    int get_rings() const { return _rings; }

protected:
    void _generate(SurfaceBuilder& sb) const override;

private:
    double _radius, _height;
    int _segments, _rings;
    bool _hemisphere;
};
