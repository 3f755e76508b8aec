/*
 * Small value types and free functions for geometry, angles and colours; none of them keeps state.
 * A transform is a basis plus an origin, applied to a vector on its right, so the rightmost factor
 * of a product acts first. Several helpers pass their input through normalized() or
 * basis_orthonormalized() to get the unit axes that rotations need. Transform3D builds its moves,
 * turns and blends on the basis helpers, and the angle functions share fposmod to wrap around a
 * turn.
 */
#pragma once
// Maths types of the engine: double precision for game code, over GLM.
// Conventions: metres, radians, +Y up, a node's forward is -Z.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <math.h>
#include <cstdint>
#include <string>

using Vec2 = glm::dvec2;
using Vec3 = glm::dvec3;
using Vec4 = glm::dvec4;
using Quat = glm::dquat;
// Columns are the X, Y and Z axes.
using Basis = glm::dmat3;

constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;
constexpr double CMP_EPSILON = 1e-6;

inline double deg_to_rad(double d) { return d * PI / 180.0; }
inline double rad_to_deg(double r) { return r * 180.0 / PI; }
// <math.h> (which SDL includes) puts std::lerp into the global namespace in C++20, where a plain
// ::lerp(double, double, double) would clash. So every file sees std::lerp for same-typed
// arguments, and this template takes mixed ones (an int end point, a float factor).
template <class A, class B, class T>
inline double lerp(A a, B b, T t) {
    // t is not limited to 0..1: lerp(0, 10, 1.5) is 15.
    return std::lerp(double(a), double(b), double(t));
}
// NaN passes through unchanged, because its comparisons are false.
inline double clampd(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }
inline double move_toward(double from, double to, double delta) {
    // Lands exactly on `to` once it is within reach, so repeated steps do not swing around it: 3
    // towards 10 by 2 gives 5, and 9 gives 10.
    return std::abs(to - from) <= delta ? to : from + (to > from ? delta : -delta);
}
// Positive modulo, as game code expects for wrapping offsets.
inline double fposmod(double x, double y) {
    // fmod keeps the sign of x, so a negative remainder is moved up by y: -0.25 with y = 1 gives
    // 0.75. y must be positive.
    double r = std::fmod(x, y);
    if (r < 0.0) r += y;
    return r;
}
inline int64_t posmod(int64_t x, int64_t y) {
    int64_t r = x % y;
    // % also keeps the sign of x: posmod(-1, 5) is 4. y must be positive.
    return r < 0 ? r + y : r;
}
inline double smoothstep(double from, double to, double x) {
    // Equal edges make a hard step and avoid a division by zero.
    if (from == to) return x < from ? 0.0 : 1.0;
    double t = clampd((x - from) / (to - from), 0.0, 1.0);
    // Eases in and out with zero slope at both ends: from 0 to 10, x = 2.5 gives t = 0.25 and a
    // result of 0.15625.
    return t * t * (3.0 - 2.0 * t);
}
inline double lerp_angle(double from, double to, double t) {
    // Takes the shorter way round. In degrees, 350 to 10 differs by -340, which wraps to 20, so
    // halfway is 360; the result itself is not wrapped.
    double diff = fposmod(to - from + PI, TAU) - PI;
    return from + diff * t;
}
// Brings an angle into the turn that starts at -PI: 270 degrees becomes -90, and PI itself becomes
// -PI.
inline double wrap_angle(double a) { return fposmod(a + PI, TAU) - PI; }
inline bool is_finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// The tolerance is absolute up to |a| = 1 and grows with a beyond that: at a = 1000 the default
// allows 0.01.
inline bool is_equal_approx(double a, double b, double eps = 1e-5) { return std::abs(a - b) <= eps * std::max(1.0, std::abs(a)); }

// Vector helpers with the names game code uses.
inline double length(const Vec3& v) { return glm::length(v); }
inline double length_squared(const Vec3& v) { return glm::dot(v, v); }
inline Vec3 normalized(const Vec3& v) {
    double l = glm::length(v);
    // A zero vector stays zero instead of turning into NaN.
    return l > 0.0 ? v / l : Vec3(0.0);
}
inline Vec2 normalized(const Vec2& v) {
    double l = glm::length(v);
    return l > 0.0 ? v / l : Vec2(0.0);
}
// Removes the part of v along n, which must have unit length: (1, -1, 0) on a floor with normal
// (0, 1, 0) becomes (1, 0, 0).
inline Vec3 slide(const Vec3& v, const Vec3& n) { return v - n * glm::dot(v, n); }
inline Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.0, v.z); }
inline Vec3 rotated(const Vec3& v, const Vec3& axis, double angle) {
    return glm::angleAxis(angle, normalized(axis)) * v;
}
// Signed angle from a to b about axis.
inline double signed_angle_to(const Vec3& a, const Vec3& b, const Vec3& axis) {
    Vec3 c = glm::cross(a, b);
    // atan2 of the cross and dot products needs no unit vectors and stays accurate near 0 and PI,
    // where acos would not. From +X to +Z about +Y the cross product points down, so the angle is
    // -PI/2.
    double ang = std::atan2(glm::length(c), glm::dot(a, b));
    return glm::dot(c, axis) < 0.0 ? -ang : ang;
}
inline double angle_to(const Vec3& a, const Vec3& b) {
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b));
}

// Basis helpers. Euler angles are applied about Z, then X, then Y, each about the parent's fixed axes.
inline Basis basis_from_axis_angle(const Vec3& axis, double angle) {
    return glm::mat3_cast(glm::angleAxis(angle, normalized(axis)));
}
inline Basis basis_from_euler(const Vec3& e) {
    Basis rx = basis_from_axis_angle(Vec3(1, 0, 0), e.x);
    Basis ry = basis_from_axis_angle(Vec3(0, 1, 0), e.y);
    Basis rz = basis_from_axis_angle(Vec3(0, 0, 1), e.z);
    // The rightmost factor acts first, so this order gives Z, X, Y. basis_get_euler() depends on
    // it.
    return ry * rx * rz;
}
inline Basis basis_from_scale(const Vec3& s) {
    Basis b(1.0);
    b[0][0] = s.x; b[1][1] = s.y; b[2][2] = s.z;
    return b;
}
inline Vec3 basis_get_scale(const Basis& b) {
    // Column lengths cannot show mirroring, so a negative determinant turns all three scales
    // negative: mirroring X alone reads back as (-1, -1, -1).
    double det = glm::determinant(b);
    double sign = det < 0.0 ? -1.0 : 1.0;
    return Vec3(glm::length(b[0]), glm::length(b[1]), glm::length(b[2])) * sign;
}
// Gram-Schmidt: X keeps its direction, Y loses its part along X, and Z loses its parts along both.
// Z is not rebuilt from a cross product, so a mirrored basis stays mirrored.
inline Basis basis_orthonormalized(const Basis& b) {
    Vec3 x = normalized(b[0]);
    Vec3 y = b[1] - x * glm::dot(x, b[1]);
    y = normalized(y);
    Vec3 z = b[2] - x * glm::dot(x, b[2]) - y * glm::dot(y, b[2]);
    z = normalized(z);
    return Basis(x, y, z);
}
// Euler angles (Z, X, Y order as above) of an orthonormal basis.
inline Vec3 basis_get_euler(const Basis& b) {
    // b = Ry * Rx * Rz; element m[col][row].
    double m12 = b[2][1];  // row 1, col 2
    Vec3 e;
    // m12 equals -sin(x). Near -1 or 1 the X angle is a quarter turn, Y and Z turn about the same
    // line, and the atan2 arguments of the general case go to zero.
    if (m12 < 1.0 - 1e-9) {
        if (m12 > -1.0 + 1e-9) {
            e.x = std::asin(-m12);
            e.y = std::atan2(b[2][0], b[2][2]);
            e.z = std::atan2(b[0][1], b[1][1]);
        } else {
            e.x = PI * 0.5;
            // Only the difference of Y and Z can be read here, so Z is set to 0 and Y takes the
            // whole turn.
            e.y = std::atan2(b[1][0], b[0][0]);
            e.z = 0.0;
        }
    } else {
        e.x = -PI * 0.5;
        // With X at minus a quarter turn the sum of Y and Z is what shows, again given to Y alone.
        e.y = -std::atan2(b[1][0], b[0][0]);
        e.z = 0.0;
    }
    return e;
}
// A basis whose -Z looks along `forward`, with `up` as the up hint.
inline Basis basis_looking_at(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0)) {
    // Forward is -Z, so the Z column points backwards.
    Vec3 z = normalized(-forward);
    Vec3 x = glm::cross(up, z);
    // When `up` is parallel to the view the cross product vanishes, as when looking straight up
    // with the default hint. The X axis then takes its place, and the Z axis if the view lies
    // along X as well.
    if (length_squared(x) < 1e-12) x = glm::cross(Vec3(1, 0, 0), z);
    if (length_squared(x) < 1e-12) x = glm::cross(Vec3(0, 0, 1), z);
    x = normalized(x);
    // Z and X are at right angles and of unit length, so Y needs no normalising.
    Vec3 y = glm::cross(z, x);
    return Basis(x, y, z);
}
// quat_cast expects a pure rotation, so scale and shear are taken out first.
inline Quat quat_from_basis(const Basis& b) { return glm::quat_cast(basis_orthonormalized(b)); }
inline Basis basis_from_quat(const Quat& q) { return glm::mat3_cast(q); }

// Maps local points to the parent's space by basis * p + origin. The basis may hold scale, and the
// default leaves points unchanged.
struct Transform3D {
    Basis basis{1.0};
    Vec3 origin{0.0};

    Transform3D() = default;
    Transform3D(const Basis& b, const Vec3& o) : basis(b), origin(o) {}

    Vec3 xform(const Vec3& p) const { return basis * p + origin; }
    // Uses the full inverse, not the transpose, so it also holds for scaled bases. The basis must
    // be invertible.
    Vec3 xform_inv(const Vec3& p) const { return glm::inverse(basis) * (p - origin); }
    Vec3 operator*(const Vec3& p) const { return xform(p); }
    // Applies `o` first and then this one, as with a parent's transform times a child's.
    Transform3D operator*(const Transform3D& o) const { return {basis * o.basis, basis * o.origin + origin}; }
    Transform3D affine_inverse() const {
        Basis inv = glm::inverse(basis);
        // Solving p = B * q + o for q gives inv * p - inv * o, hence the negated origin.
        return {inv, inv * -origin};
    }
    Transform3D inverse() const { return affine_inverse(); }
    Transform3D translated(const Vec3& offset) const { return {basis, origin + offset}; }
    // The offset is along the transform's own axes and grows with their scale; translated() uses
    // the parent's axes.
    Transform3D translated_local(const Vec3& offset) const { return {basis, origin + basis * offset}; }
    Transform3D rotated(const Vec3& axis, double angle) const {
        Basis r = basis_from_axis_angle(axis, angle);
        // Turns the origin about the parent's origin too, whereas rotated_local() turns in place.
        return {r * basis, r * origin};
    }
    Transform3D rotated_local(const Vec3& axis, double angle) const {
        return {basis * basis_from_axis_angle(axis, angle), origin};
    }
    Transform3D scaled(const Vec3& s) const {
        Basis sb = basis_from_scale(s);
        // Scales along the parent's axes and moves the origin with them; scaled_local() leaves the
        // origin alone.
        return {sb * basis, sb * origin};
    }
    Transform3D scaled_local(const Vec3& s) const { return {basis * basis_from_scale(s), origin}; }
    Transform3D orthonormalized() const { return {basis_orthonormalized(basis), origin}; }
    Transform3D looking_at(const Vec3& target, const Vec3& up = Vec3(0, 1, 0)) const {
        // The new basis has unit axes, so any scale in the old one is dropped.
        return {basis_looking_at(target - origin, up), origin};
    }
    Transform3D interpolate_with(const Transform3D& to, double t) const {
        // Scale and rotation are blended apart and joined again. Mixing the matrices directly
        // would shrink and skew the axes midway through a turn.
        Vec3 s0 = basis_get_scale(basis), s1 = basis_get_scale(to.basis);
        Quat q = glm::slerp(quat_from_basis(basis), quat_from_basis(to.basis), t);
        Basis b = glm::mat3_cast(q) * basis_from_scale(glm::mix(s0, s1, t));
        return {b, glm::mix(origin, to.origin, t)};
    }
    // Exact comparison, so two transforms reached by different arithmetic may differ by rounding.
    bool operator==(const Transform3D& o) const { return basis == o.basis && origin == o.origin; }
    bool operator!=(const Transform3D& o) const { return !(*this == o); }
    // Axis accessors: column vectors.
    Vec3 x_axis() const { return basis[0]; }
    Vec3 y_axis() const { return basis[1]; }
    Vec3 z_axis() const { return basis[2]; }
};

// Four float channels that arithmetic does not limit to 0..1; to_html() clamps them when writing.
struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    // "#rrggbb", "#rrggbbaa", "rrggbb", "#rgb"; a bad text gives `fallback`.
    static Color html(const std::string& text, Color fallback = Color(0, 0, 0, 1));
    static Color from_hsv(double h, double s, double v, double a = 1.0);
    Color lerp(const Color& to, double t) const {
        auto l = [t](float x, float y) { return float(x + (y - x) * t); };
        return {l(r, to.r), l(g, to.g), l(b, to.b), l(a, to.a)};
    }
    Color darkened(double amount) const {
        // 0 changes nothing and 1 gives black; alpha is kept, unlike with operator*(float), which
        // scales it too.
        float k = float(1.0 - amount);
        return {r * k, g * k, b * k, a};
    }
    Color lightened(double amount) const {
        float k = float(amount);
        // Moves each channel the given part of its way to 1: 0.2 lightened by 0.5 gives 0.6.
        return {r + (1.0f - r) * k, g + (1.0f - g) * k, b + (1.0f - b) * k, a};
    }
    // The weights add up to 1, so white gives 1. The channels are used as stored and alpha is
    // ignored.
    double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
    std::string to_html(bool with_alpha = true) const;
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

// A box kept as its lowest corner and its size. The tests and merges expect sizes that are not
// negative.
struct Aabb {
    Vec3 position{0.0};
    Vec3 size{0.0};
    Aabb() = default;
    Aabb(const Vec3& p, const Vec3& s) : position(p), size(s) {}
    Vec3 end() const { return position + size; }
    Vec3 center() const { return position + size * 0.5; }
    bool has_volume() const { return size.x > 0 && size.y > 0 && size.z > 0; }
    bool has_point(const Vec3& p) const {
        // Faces count as inside, so a box of zero size still contains its own corner.
        return p.x >= position.x && p.y >= position.y && p.z >= position.z && p.x <= end().x && p.y <= end().y &&
               p.z <= end().z;
    }
    Aabb merge(const Aabb& o) const {
        // A default box is a point at the origin, not an empty set, so merging with one pulls the
        // origin in. Start from a real box or point instead.
        Vec3 lo = glm::min(position, o.position), hi = glm::max(end(), o.end());
        return {lo, hi - lo};
    }
    Aabb expand(const Vec3& p) const {
        Vec3 lo = glm::min(position, p), hi = glm::max(end(), p);
        return {lo, hi - lo};
    }
    // Each side moves out by `by`, so the size grows by twice that and the centre stays: size 2
    // grown by 1 is 4.
    Aabb grow(double by) const { return {position - Vec3(by), size + Vec3(2 * by)}; }
    bool intersects(const Aabb& o) const {
        // Boxes overlap when their ranges do on all three axes; merely touching counts.
        return position.x <= o.end().x && o.position.x <= end().x && position.y <= o.end().y &&
               o.position.y <= end().y && position.z <= o.end().z && o.position.z <= end().z;
    }
    // The box of this box's eight corners after `t`.
    // The box of this box's eight corners after `t`. The basis columns are scaled once per corner
    // coordinate and summed in the order of t.xform(corner): the same box, for a third of the work.
    Aabb transformed(const Transform3D& t) const {
        const Vec3 e = end();
        const Vec3 ax[2] = {t.basis[0] * position.x, t.basis[0] * e.x};
        const Vec3 ay[2] = {t.basis[1] * position.y, t.basis[1] * e.y};
        const Vec3 az[2] = {t.basis[2] * position.z, t.basis[2] * e.z};
        // Start values beyond any sensible coordinate, so the first corner replaces both.
        Vec3 lo(1e300), hi(-1e300);
        for (int i = 0; i < 8; ++i) {
            // The three bits of i choose the low or high side on X, Y and Z: i = 5 is binary 101,
            // so high X, low Y and high Z.
            Vec3 w = ax[i & 1] + ay[(i >> 1) & 1] + az[(i >> 2) & 1] + t.origin;
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        return {lo, hi - lo};
    }
};
