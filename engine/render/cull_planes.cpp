/*
 * Extracts six unit-normal planes from a view-projection matrix and tests boxes and spheres, still
 * or swept along a vector, against them. A volume is rejected as soon as one plane has it wholly
 * outside.
 */
#include "engine/render/cull_planes.h"

#include <algorithm>

CullPlanes frustum_planes(const glm::dmat4& m) {
    CullPlanes p;
    // glm indexes column first, so r0 to r3 gather the matrix rows. r3 + r0 is then the clip
    // condition x >= -w, and r3 - r0 is x <= w.
    glm::dvec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    glm::dvec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::dvec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    glm::dvec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    p[0] = r3 + r0;
    p[1] = r3 - r0;
    p[2] = r3 + r1;
    p[3] = r3 - r1;
    p[4] = r3 + r2;
    p[5] = r3 - r2;
    for (auto& pl : p) {
        double l = glm::length(glm::dvec3(pl));
        if (l > 0) pl /= l;
    }
    return p;
}

namespace {

// How far into the plane's inside the box reaches (negative: wholly outside).
double box_reach(const glm::dvec4& pl, const Vec3& lo, const Vec3& hi) {
    // The corner furthest along the plane's normal: if even that one is outside, the whole box is.
    const Vec3 pv(pl.x >= 0 ? hi.x : lo.x, pl.y >= 0 ? hi.y : lo.y, pl.z >= 0 ? hi.z : lo.z);
    return pl.x * pv.x + pl.y * pv.y + pl.z * pv.z + pl.w;
}

}  // namespace

bool box_in(const CullPlanes& planes, const Vec3& lo, const Vec3& hi) {
    for (const auto& pl : planes)
        if (box_reach(pl, lo, hi) < 0) return false;
    return true;
}

bool sphere_in(const CullPlanes& planes, const Vec3& c, double r) {
    for (const auto& pl : planes)
        if (pl.x * c.x + pl.y * c.y + pl.z * c.z + pl.w < -r) return false;
    return true;
}

bool swept_box_in(const CullPlanes& planes, const Vec3& lo, const Vec3& hi, const Vec3& sweep) {
    for (const auto& pl : planes) {
        const double at_start = box_reach(pl, lo, hi);
        // Reach changes linearly along the sweep, so its greatest value lies at one end: -3 at the
        // start with +5 gained reaches 2 and is kept.
        if (std::max(at_start, at_start + glm::dot(glm::dvec3(pl), sweep)) < 0) return false;
    }
    return true;
}

bool swept_sphere_in(const CullPlanes& planes, const Vec3& c, double r, const Vec3& sweep) {
    for (const auto& pl : planes) {
        const double at_start = pl.x * c.x + pl.y * c.y + pl.z * c.z + pl.w + r;
        if (std::max(at_start, at_start + glm::dot(glm::dvec3(pl), sweep)) < 0) return false;
    }
    return true;
}
