#pragma once
// A flat rectangle in the XY plane facing +Z, centred on the origin (decals, lamps, panels).
#include "engine/render/primitive_mesh.h"

class QuadMesh : public PrimitiveMesh {
public:
    explicit QuadMesh(const Vec2& size = Vec2(1.0)) : _size(size) { _rebuild(); }
    static std::shared_ptr<QuadMesh> create(const Vec2& size = Vec2(1.0)) { return std::make_shared<QuadMesh>(size); }
    void set_size(const Vec2& size) { _size = size; _rebuild(); }
    Vec2 get_size() const { return _size; }

protected:
    void _generate(SurfaceBuilder& sb) const override;

private:
    Vec2 _size;
};
