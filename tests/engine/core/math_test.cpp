/*
 * Checks rotations, transforms and colours mostly by going there and back: angles to a basis and
 * back, points through a transform and its inverse, colours to text and back. A few fixed results
 * pin down what a round trip cannot show, such as the order of rotations and the rounding of
 * colour channels.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

namespace {

void expect_near(const Vec3& a, const Vec3& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void expect_near(const Basis& a, const Basis& b, double eps = 1e-9) {
    for (int c = 0; c < 3; ++c) expect_near(a[c], b[c], eps);
}

}  // namespace

TEST(Math, EulerAnglesRoundTrip) {
    // x stays inside a quarter turn and y and z inside half a turn, where a basis has one set of
    // angles. Beyond that the angles could come back different though the basis is right.
    const Vec3 cases[] = {{0, 0, 0}, {0.3, 0, 0}, {0, 1.2, 0}, {0, 0, -0.7}, {0.4, -2.5, 1.1}, {-1.2, 3.0, -2.9},
                          {1.5, 0.2, 0.1}};
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        Basis b = basis_from_euler(e);
        expect_near(basis_get_euler(b), e);
        expect_near(basis_from_euler(basis_get_euler(b)), b);
    }
    // Straight up or down: the angles differ but the basis is the same.
    for (double x : {PI / 2, -PI / 2}) {
        Basis b = basis_from_euler(Vec3(x, 0.6, 0.0));
        expect_near(basis_from_euler(basis_get_euler(b)), b, 1e-7);
    }
}

// The second check depends on the order: with X first, the X axis would stay put and then end on Y
// instead of Z.
TEST(Math, EulerOrderIsZThenXThenY) {
    // Yaw a quarter turn about Y: forward (-Z) turns to -X.
    expect_near(basis_from_euler(Vec3(0, PI / 2, 0)) * Vec3(0, 0, -1), Vec3(-1, 0, 0));
    // Z first, then X, both about the fixed axes: X axis -> (after Z 90°) Y -> (after X 90°) Z.
    expect_near(basis_from_euler(Vec3(PI / 2, 0, PI / 2)) * Vec3(1, 0, 0), Vec3(0, 0, 1));
}

TEST(Math, TransformInverse) {
    // Uneven scale makes the basis more than a rotation, so transposing it would not invert it.
    // xform_inv has to cope with the scale too.
    Transform3D t(basis_from_euler(Vec3(0.3, -1.1, 0.5)) * basis_from_scale(Vec3(2, 0.5, 3)), Vec3(4, -5, 6));
    Transform3D inv = t.affine_inverse();
    const Vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-7, 0.5, 100}};
    for (const Vec3& p : points) {
        expect_near(inv.xform(t.xform(p)), p);
        expect_near(t.xform_inv(t.xform(p)), p);
    }
    Transform3D id = t * inv;
    expect_near(id.basis, Basis(1.0));
    expect_near(id.origin, Vec3(0.0));
}

TEST(Math, ColorHtml) {
    EXPECT_EQ(Color::html("#ff8000"), Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(Color::html("ff800080").a, 128 / 255.0f);
    EXPECT_EQ(Color::html("#f00"), Color(1, 0, 0, 1));
    EXPECT_EQ(Color::html("#zzzzzz", Color(0, 0, 1)), Color(0, 0, 1));
    EXPECT_EQ(Color::html("#12345", Color(0, 0, 1)), Color(0, 0, 1));
    EXPECT_EQ(Color::html(""), Color(0, 0, 0, 1));
    // 0.5 * 255 = 127.5 is rounded up to 128, hex 80. In the next check 2 and -1 are clamped to ff
    // and 00.
    EXPECT_EQ(Color(1, 0.5f, 0, 1).to_html(), "ff8000ff");
    EXPECT_EQ(Color(2, -1, 0, 1).to_html(false), "ff0000");
    EXPECT_EQ(Color::html("#" + Color::html("#3a7bd5").to_html()), Color::html("#3a7bd5"));
}

TEST(Math, ColorFromHsv) {
    EXPECT_EQ(Color::from_hsv(0, 1, 1), Color(1, 0, 0, 1));
    Color g = Color::from_hsv(1.0 / 3.0, 1, 1);
    EXPECT_NEAR(g.r, 0, 1e-6);
    EXPECT_NEAR(g.g, 1, 1e-6);
    // 2/3 + 1 must act like 2/3, which is blue.
    Color b = Color::from_hsv(2.0 / 3.0 + 1.0, 1, 0.5, 0.25);  // hue wraps
    EXPECT_NEAR(b.b, 0.5, 1e-6);
    EXPECT_NEAR(b.r, 0, 1e-6);
    EXPECT_FLOAT_EQ(b.a, 0.25f);
    EXPECT_EQ(Color::from_hsv(0.3, 0, 0.4), Color(0.4f, 0.4f, 0.4f, 1));
}
