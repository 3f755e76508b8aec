#pragma once
// The planes of a view volume (a camera's frustum, the sun's shadow box) and the tests the frame
// build and the renderer cull with. Every test is conservative: what it rejects lies wholly
// outside; what it keeps may still miss.
#include "engine/core/math.h"

#include <array>

// Inside where dot(xyz, p) + w >= 0; xyz is of unit length.
using CullPlanes = std::array<glm::dvec4, 6>;

CullPlanes frustum_planes(const glm::dmat4& view_projection);
bool box_in(const CullPlanes& planes, const Vec3& lo, const Vec3& hi);
inline bool box_in(const CullPlanes& planes, const Aabb& b) { return box_in(planes, b.position, b.end()); }
bool sphere_in(const CullPlanes& planes, const Vec3& centre, double radius);
// The volume a box (a sphere) sweeps moving by `sweep`: what a caster darkens along the sun's light.
bool swept_box_in(const CullPlanes& planes, const Vec3& lo, const Vec3& hi, const Vec3& sweep);
bool swept_sphere_in(const CullPlanes& planes, const Vec3& centre, double radius, const Vec3& sweep);
