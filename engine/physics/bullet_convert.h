#pragma once
// Conversions between the engine's double maths and Bullet's single-precision types.
#include "engine/core/math.h"

#include <btBulletDynamicsCommon.h>

inline btVector3 to_bt(const Vec3& v) { return btVector3(btScalar(v.x), btScalar(v.y), btScalar(v.z)); }
inline Vec3 from_bt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// Basis columns are axes; btMatrix3x3 is given row by row.
inline btMatrix3x3 to_bt(const Basis& b) {
    return btMatrix3x3(btScalar(b[0][0]), btScalar(b[1][0]), btScalar(b[2][0]),
                       btScalar(b[0][1]), btScalar(b[1][1]), btScalar(b[2][1]),
                       btScalar(b[0][2]), btScalar(b[1][2]), btScalar(b[2][2]));
}
inline Basis from_bt(const btMatrix3x3& m) {
    Basis b;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) b[c][r] = m[r][c];
    return b;
}
// The basis must be orthonormal: Bullet transforms carry no scale.
inline btTransform to_bt(const Transform3D& t) { return btTransform(to_bt(t.basis), to_bt(t.origin)); }
inline Transform3D from_bt(const btTransform& t) { return Transform3D(from_bt(t.getBasis()), from_bt(t.getOrigin())); }
