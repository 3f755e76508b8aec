/*
 * Checks Curve3D's baked form: points at even spacing with their distances, and the sampling and
 * nearest-place searches that work on them. Closed curves wrap offsets round the lap, while open
 * ones clamp them to their ends. Degenerate curves and non-finite input must give plain answers,
 * and edits must lead to a new bake.
 */
#include "engine/scene/curve_3d.h"
#include "tests/track/track/track_fixture.h"

#include <gtest/gtest.h>

TEST(Curve3D, CircleBakesToItsLengthAtEvenSpacing) {
    auto c = circle_curve(1000.0);
    EXPECT_NEAR(c->get_baked_length(), 1000.0, 0.05);
    const auto& pts = c->get_baked_points();
    const auto& dist = c->get_baked_distances();
    ASSERT_EQ(pts.size(), dist.size());
    EXPECT_EQ(pts.front(), pts.back());  // the loop closes on its first point
    // At 0.2 m spacing the 1000 m loop has about 5000 steps.
    for (size_t i = 1; i < dist.size(); ++i) EXPECT_NEAR(dist[i] - dist[i - 1], 0.2, 0.002) << i;
}

TEST(Curve3D, SamplesWrapAndInterpolateStraight) {
    auto c = circle_curve(1000.0);
    double L = c->get_baked_length();
    for (double o : {0.0, 5.0, 123.45, 999.0}) {
        Vec3 p = c->sample_baked(o);
        EXPECT_NEAR(glm::length(c->sample_baked(o + L) - p), 0.0, 1e-9) << o;
        EXPECT_NEAR(glm::length(c->sample_baked(o - L) - p), 0.0, 1e-9) << o;
        // Three laps back needs a true modulo; adding the length once would not bring the offset
        // into range.
        EXPECT_NEAR(glm::length(c->sample_baked(o - 3 * L) - p), 0.0, 1e-6) << o;
    }
    // Between two baked points the sample lies on the chord.
    const auto& pts = c->get_baked_points();
    const auto& dist = c->get_baked_distances();
    // The true arc bulges about 0.03 mm from a 0.2 m chord at this radius, far more than the
    // tolerance, so sampling along the arc would fail.
    Vec3 mid = c->sample_baked((dist[10] + dist[11]) * 0.5);
    EXPECT_NEAR(glm::length(mid - (pts[10] + pts[11]) * 0.5), 0.0, 1e-9);
}

TEST(Curve3D, ClosestOffsetAndPointFindTheNearestPlace) {
    auto c = circle_curve(1000.0);
    double L = c->get_baked_length();
    for (double o : {0.0, 1.0, 250.0, 640.0, L - 0.5}) {
        Vec3 p = c->sample_baked(o);
        // From outside the circle, a little above it.
        Vec3 probe = p + normalized(flat(p)) * 3.0 + Vec3(0, 1, 0);
        double got = c->get_closest_offset(probe);
        double diff = std::abs(got - o);
        // Offsets are compared round the loop. For o = 0 an answer of 999.999 is 0.001 m off, not
        // 999.999.
        EXPECT_LT(std::min(diff, L - diff), 0.01) << o;
        EXPECT_NEAR(glm::length(c->get_closest_point(probe) - p), 0.0, 0.01) << o;
    }
}

TEST(Curve3D, DegenerateCurvesAnswerWithoutFailing) {
    Curve3D empty;
    EXPECT_EQ(empty.get_baked_length(), 0.0);
    EXPECT_EQ(empty.sample_baked(12.0), Vec3(0.0));
    EXPECT_EQ(empty.get_closest_offset(Vec3(1, 2, 3)), 0.0);

    Curve3D one;
    one.add_point(Vec3(4, 5, 6));
    EXPECT_EQ(one.get_baked_length(), 0.0);
    EXPECT_EQ(one.sample_baked(3.0), Vec3(4, 5, 6));

    Curve3D same;
    for (int i = 0; i < 3; ++i) same.add_point(Vec3(1, 1, 1));
    EXPECT_EQ(same.get_baked_length(), 0.0);
    // A non-finite point is refused with false, and the count below stays at 3.
    EXPECT_FALSE(same.add_point(Vec3(NAN, 0, 0)));
    EXPECT_EQ(same.get_point_count(), 3);

    auto c = circle_curve(100.0);
    EXPECT_EQ(c->sample_baked(NAN), c->sample_baked(0.0));
    EXPECT_EQ(c->get_closest_offset(Vec3(INFINITY, 0, 0)), 0.0);
}

TEST(Curve3D, EditsRebakeAndChangeTheVersion) {
    auto c = circle_curve(1000.0);
    // Reading the length first makes a bake exist before the edit. Its roughly 5000 points, if
    // kept, would break the 1100 limit below.
    double L = c->get_baked_length();
    uint64_t v = c->get_version();
    c->set_bake_interval(1.0);
    EXPECT_NE(c->get_version(), v);
    EXPECT_NEAR(c->get_baked_length(), L, 0.5);
    EXPECT_LT(c->get_baked_points().size(), 1100u);
    c->set_bake_interval(0.0);  // clamped, never zero
    EXPECT_GE(c->get_bake_interval(), Curve3D::MIN_BAKE_INTERVAL);
}

TEST(Curve3D, ClosestSearchMatchesAPlainScan) {
    // A climbing loop, probed from all around (inside, outside, above and far away).
    auto c = circle_curve(700.0, 15.0, 0.3);
    const auto& pts = c->get_baked_points();
    // A fixed seed gives the same 300 probes on every run, so a failing k can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The unsigned product wraps modulo 2^32, which the generator relies on. The top 24 bits
        // then give a value in [0, 1).
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int k = 0; k < 300; ++k) {
        Vec3 p((next() - 0.5) * 400, (next() - 0.5) * 60, (next() - 0.5) * 400);
        double best = 1e300;
        // The baked list of a closed curve repeats its first point at the end, so these pairs
        // include the closing segment.
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 ab = pts[i + 1] - pts[i];
            // Clamping keeps the foot of the perpendicular on the segment. Two equal neighbouring
            // points would divide by zero here.
            double u = std::clamp(glm::dot(p - pts[i], ab) / glm::dot(ab, ab), 0.0, 1.0);
            best = std::min(best, glm::length(pts[i] + ab * u - p));
        }
        // Distances are compared, not points, because two places can be equally near.
        EXPECT_NEAR(glm::length(c->get_closest_point(p) - p), best, 1e-9) << k;
    }
}

// The probe at (4, 0, 5) is 5 m from the first leg and 6 m from the second, but only about 0.7 m
// from the closing diagonal, so a leg that should not exist would win the search.
TEST(Curve3D, AnOpenCurveEndsAtItsLastPoint) {
    Curve3D c;
    c.set_closed(false);
    c.add_point(Vec3(0, 0, 0));
    c.add_point(Vec3(10, 0, 0));
    c.add_point(Vec3(10, 0, 10));
    EXPECT_NEAR(c.get_baked_length(), 20.0, 1e-6);  // no way back from the last point to the first
    EXPECT_EQ(c.get_baked_points().back(), Vec3(10, 0, 10));
    EXPECT_EQ(c.sample_baked(25.0), Vec3(10, 0, 10));
    EXPECT_EQ(c.sample_baked(-3.0), Vec3(0, 0, 0));
    // A point beside the missing closing leg is far from the curve.
    EXPECT_NEAR(glm::length(c.get_closest_point(Vec3(4, 0, 5)) - Vec3(4, 0, 0)), 0.0, 1e-6);
    // Beyond the end in both directions, the search stops at the last point, at 10 + 10 = 20 m.
    EXPECT_NEAR(c.get_closest_offset(Vec3(11, 0, 12)), 20.0, 1e-6);
    c.set_closed(true);
    // The closing diagonal adds about 14.14 m.
    EXPECT_NEAR(c.get_baked_length(), 20.0 + std::sqrt(200.0), 0.1);  // even spacing cuts the corners a little
}
