/*
 * Holds the ring's parameters; the constructor and each setter store the value as given and call
 * _rebuild, while _generate works from the stored fields.
 */
#pragma once
// A ring about the Y axis between an inner and an outer radius (tube radius = their half difference).
#include "engine/render/primitive_mesh.h"

class TorusMesh : public PrimitiveMesh {
public:
    explicit TorusMesh(double inner_radius = 0.5, double outer_radius = 1.0, int rings = 64, int ring_segments = 32)
        : _inner(inner_radius), _outer(outer_radius), _rings(rings), _ring_segments(ring_segments) {
        _rebuild();
    }
    static std::shared_ptr<TorusMesh> create(double inner_radius, double outer_radius) {
        return std::make_shared<TorusMesh>(inner_radius, outer_radius);
    }
    // The radii may come swapped, since _generate uses their mean and absolute difference.
    void set_inner_radius(double r) { _inner = r; _rebuild(); }
    void set_outer_radius(double r) { _outer = r; _rebuild(); }
    // Stored as given and limited only in _generate: 1 stays in the field, but 3 is used.
    void set_rings(int r) { _rings = r; _rebuild(); }
    void set_ring_segments(int s) { _ring_segments = s; _rebuild(); }
    double get_inner_radius() const { return _inner; }
    double get_outer_radius() const { return _outer; }

protected:
    void _generate(SurfaceBuilder& sb) const override;

private:
    double _inner, _outer;
    int _rings, _ring_segments;
};
