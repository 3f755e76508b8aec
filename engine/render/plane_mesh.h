#pragma once
// A flat rectangle in the XZ plane facing +Y, centred on the origin, optionally subdivided.
#include "engine/render/primitive_mesh.h"

class PlaneMesh : public PrimitiveMesh {
public:
    explicit PlaneMesh(const Vec2& size = Vec2(2.0), int subdivide_width = 0, int subdivide_depth = 0)
        : _size(size), _sub_w(subdivide_width), _sub_d(subdivide_depth) {
        _rebuild();
    }
    static std::shared_ptr<PlaneMesh> create(const Vec2& size = Vec2(2.0)) { return std::make_shared<PlaneMesh>(size); }
    void set_size(const Vec2& size) { _size = size; _rebuild(); }
    Vec2 get_size() const { return _size; }
    void set_subdivisions(int width, int depth) { _sub_w = width; _sub_d = depth; _rebuild(); }

protected:
    void _generate(SurfaceBuilder& sb) const override;

private:
    Vec2 _size;
    int _sub_w, _sub_d;
};
