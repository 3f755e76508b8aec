/*
 * Keeps a capsule's measures and rebuilds the mesh whenever one is set. The values are stored as
 * given; _generate limits them only while building.
 */
#pragma once
// A capsule along Y centred on the origin; `height` is the whole length including both round ends.
#include "engine/render/primitive_mesh.h"

class CapsuleMesh : public PrimitiveMesh {
public:
    explicit CapsuleMesh(double radius = 0.5, double height = 2.0, int radial_segments = 64, int rings = 8)
        : _radius(radius), _height(height), _segments(radial_segments), _rings(rings) {
        _rebuild();
    }
    static std::shared_ptr<CapsuleMesh> create(double radius, double height) {
        return std::make_shared<CapsuleMesh>(radius, height);
    }
    void set_radius(double r) { _radius = r; _rebuild(); }
    // A height below twice the radius is still what get_height returns, though the mesh is then a
    // sphere of the full radius.
    void set_height(double h) { _height = h; _rebuild(); }
    void set_radial_segments(int s) { _segments = s; _rebuild(); }
    void set_rings(int r) { _rings = r; _rebuild(); }
    double get_radius() const { return _radius; }
    double get_height() const { return _height; }

protected:
    void _generate(SurfaceBuilder& sb) const override;

private:
    double _radius, _height;
    int _segments, _rings;
};
