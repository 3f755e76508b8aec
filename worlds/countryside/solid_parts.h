#pragma once
// Bevelled boxes for the countryside's built scenery: one straight, one turned about its centre.
#include "engine/core/math.h"
#include "toolkit/vehicle_geometry.h"

#include <memory>

namespace solid_parts {

constexpr double BEVEL = 0.035;

inline void box(Node* parent, const Vec3& centre, const Vec3& size, const std::shared_ptr<Material>& m) {
    VehicleGeometry::solid(parent, centre, size, m, BEVEL);
}

inline void turned_box(Node* parent, const Vec3& centre, const Vec3& size, const Basis& turn,
                       const std::shared_ptr<Material>& m) {
    VehicleGeometry::solid(parent, Vec3(0.0), size, m, BEVEL)->set_transform(Transform3D(turn, centre));
}

}  // namespace solid_parts
