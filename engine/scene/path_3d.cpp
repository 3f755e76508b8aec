#include "engine/scene/path_3d.h"

std::unique_ptr<Node> Path3D::_copy_self() const {
    auto c = std::make_unique<Path3D>();
    Node3D::_copy_into(*c);
    c->_curve = _curve;  // copies share the curve, as templates share meshes
    return c;
}
