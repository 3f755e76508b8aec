#pragma once
// An axis-aligned box centred on the origin, one quad per face.
#include "engine/render/primitive_mesh.h"

class BoxMesh : public PrimitiveMesh {
public:
    explicit BoxMesh(const Vec3& size = Vec3(1.0)) : _size(size) { _rebuild(); }
    static std::shared_ptr<BoxMesh> create(const Vec3& size = Vec3(1.0)) { return std::make_shared<BoxMesh>(size); }
    void set_size(const Vec3& size) { _size = size; _rebuild(); }
    Vec3 get_size() const { return _size; }

protected:
    void _generate(SurfaceBuilder& sb) const override;

private:
    Vec3 _size;
};
