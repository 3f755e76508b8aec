/*
 * Holds the dimensions of a cylinder or cone and rebuilds the mesh from them on construction and
 * after every setter, so geometry and fields stay in step.
 */
#pragma once
// A cylinder or cone along Y centred on the origin, with two radii and optional caps.
#include "engine/render/primitive_mesh.h"

class CylinderMesh : public PrimitiveMesh {
public:
    explicit CylinderMesh(double top_radius = 0.5, double bottom_radius = 0.5, double height = 2.0,
                          int radial_segments = 64, int rings = 4, bool cap_top = true, bool cap_bottom = true)
        : _top(top_radius), _bottom(bottom_radius), _height(height), _segments(radial_segments), _rings(rings),
          _cap_top(cap_top), _cap_bottom(cap_bottom) {
        // Must come after all fields are set, since _generate reads them.
        _rebuild();
    }
    // Rings and caps keep the constructor's defaults.
    static std::shared_ptr<CylinderMesh> create(double top_radius, double bottom_radius, double height,
                                                int radial_segments = 64) {
        return std::make_shared<CylinderMesh>(top_radius, bottom_radius, height, radial_segments);
    }
    // Each setter rebuilds at once, so changing three values one by one rebuilds three times.
    void set_top_radius(double r) { _top = r; _rebuild(); }
    void set_bottom_radius(double r) { _bottom = r; _rebuild(); }
    void set_height(double h) { _height = h; _rebuild(); }
    void set_radial_segments(int s) { _segments = s; _rebuild(); }
    void set_rings(int r) { _rings = r; _rebuild(); }
    void set_cap_top(bool c) { _cap_top = c; _rebuild(); }
    void set_cap_bottom(bool c) { _cap_bottom = c; _rebuild(); }
    double get_top_radius() const { return _top; }
    double get_bottom_radius() const { return _bottom; }
    double get_height() const { return _height; }
    int get_radial_segments() const { return _segments; }

protected:
    void _generate(SurfaceBuilder& sb) const override;

private:
    double _top, _bottom, _height;
    // Stored as given and limited only in _generate: a segment count of 2 is still returned as 2
    // but drawn with 3.
    int _segments, _rings;
    bool _cap_top, _cap_bottom;
};
