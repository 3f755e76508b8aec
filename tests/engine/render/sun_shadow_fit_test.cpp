#include "engine/render/frame_stats.h"
#include "engine/render/sun_shadow_fit.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct View {
    glm::dmat4 inv_vp;
    Vec3 forward, position;
};

View camera_at(const Vec3& pos, double yaw) {
    Vec3 fwd(std::sin(yaw), -0.15, -std::cos(yaw));
    fwd = normalized(fwd);
    glm::dmat4 view = glm::lookAt(pos, pos + fwd, Vec3(0, 1, 0));
    glm::dmat4 proj = glm::perspective(glm::radians(70.0), 16.0 / 9.0, 0.05, 4000.0);
    return {glm::inverse(proj * view), fwd, pos};
}

}  // namespace

TEST(SunShadowFit, CoversTheViewSliceWithSteadyTexels) {
    const Vec3 sun = normalized(Vec3(0.4, -0.75, -0.5));
    const double distance = 120.0, radius = 220.0;
    const int map = 2048;
    for (double yaw : {0.0, 0.7, 1.9, 3.1, 4.4}) {
        for (const Vec3& pos : {Vec3(0, 3, 0), Vec3(153.37, 8.2, -41.9)}) {
            View v = camera_at(pos, yaw);
            SunShadowFit fit = fit_sun_shadow(v.inv_vp, v.forward, v.position, distance, radius, sun, map);
            EXPECT_DOUBLE_EQ(fit.texel_size, 2.0 * radius / map);
            EXPECT_GE(fit.texels.x, 1);
            EXPECT_LE(fit.texels.x, map);
            EXPECT_LE(fit.texels.y, map);
            // Less than the whole map: only what the camera sees.
            EXPECT_LT(double(fit.texels.x) * fit.texels.y, double(map) * map);
            // Points of the slice, and a caster above them, land inside the box.
            for (double depth : {1.0, 60.0, 119.0}) {
                for (double sx : {-0.99, 0.0, 0.99}) {
                    glm::dvec4 n = v.inv_vp * glm::dvec4(sx, -0.99, -1.0, 1.0), f = v.inv_vp * glm::dvec4(sx, -0.99, 1.0, 1.0);
                    Vec3 a = Vec3(n) / n.w, b = Vec3(f) / f.w;
                    double da = glm::dot(a - pos, v.forward), db = glm::dot(b - pos, v.forward);
                    Vec3 p = a + (b - a) * ((depth - da) / (db - da));
                    for (const Vec3& q : {p, p - sun * 50.0}) {
                        glm::dvec4 c = fit.view_projection * glm::dvec4(q, 1.0);
                        EXPECT_LE(std::abs(c.x / c.w), 1.0 + 1e-9);
                        EXPECT_LE(std::abs(c.y / c.w), 1.0 + 1e-9);
                        EXPECT_LE(std::abs(c.z / c.w), 1.0 + 1e-9);
                    }
                }
            }
            // The box's corner sits on the world's texel grid, so shadows do not crawl.
            glm::dvec4 corner = glm::inverse(fit.view_projection) * glm::dvec4(-1, -1, 0, 1);
            Vec3 light_x = normalized(glm::cross(Vec3(0, 1, 0), -sun));
            double u = glm::dot(Vec3(corner) / corner.w, light_x) / fit.texel_size;
            EXPECT_NEAR(u, std::round(u), 1e-4);
        }
    }
}

// While the field of view breathes, an earlier texel size stays as long as it is at most a few per
// cent coarser than the view asks for; one grown too fine gives way to one a step coarser.
TEST(SunShadowFit, AnEarlierTexelStaysWhileItIsCloseEnough) {
    const Vec3 sun = normalized(Vec3(0.4, -0.75, -0.5));
    View v = camera_at(Vec3(0, 3, 0), 0.3);
    const double exact = 2.0 * 200.0 / 2048;
    struct Case {
        double kept, texel;
    };
    const std::vector<Case> cases = {
        {0.0, exact},                  // none yet
        {exact, exact},
        {exact * 1.03, exact * 1.03},  // a little coarser: kept
        {exact * 1.06, exact},         // too coarse
        {exact * 0.99, exact * 1.02},  // too fine: the view widens
    };
    for (const Case& c : cases) {
        const double texel = fit_sun_shadow(v.inv_vp, v.forward, v.position, 120.0, 200.0, sun, 2048, c.kept).texel_size;
        EXPECT_DOUBLE_EQ(texel, c.texel) << c.kept / exact;
    }
}

// Boxes on the grid: which hold which, grown ones, and a fit that takes a wider depth span
// keeps its texels where they were.
TEST(SunShadowFit, BoxesHoldGrowAndShareDepths) {
    const SunShadowBox outer{{-10, -10}, {100, 80}, 300.0, -50.0};
    struct Case {
        SunShadowBox inner;
        bool held;
    };
    const std::vector<Case> cases = {
        {{{0, 0}, {50, 50}, 250.0, -20.0}, true},
        {outer, true},
        {{{-11, 0}, {50, 50}, 250.0, -20.0}, false},  // sticks out to the left
        {{{0, 0}, {91, 50}, 250.0, -20.0}, false},    // and to the right
        {{{0, 0}, {50, 71}, 250.0, -20.0}, false},    // beyond the top
        {{{0, 0}, {50, 50}, 301.0, -20.0}, false},    // nearer the sun
        {{{0, 0}, {50, 50}, 250.0, -51.0}, false},    // deeper
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(sun_shadow_box_holds(outer, cases[i].inner), cases[i].held) << i;
    const SunShadowBox g = grown_sun_shadow_box(outer, 5, 10.0);
    EXPECT_EQ(g, (SunShadowBox{{-15, -15}, {110, 90}, 310.0, -60.0}));
    EXPECT_TRUE(sun_shadow_box_holds(g, outer));

    const Vec3 sun = normalized(Vec3(0.4, -0.75, -0.5));
    View v = camera_at(Vec3(20, 3, -7), 1.1);
    SunShadowFit fit = fit_sun_shadow(v.inv_vp, v.forward, v.position, 120.0, 200.0, sun, 2048);
    const SunShadowFit own = fit;
    const SunShadowBox wide = grown_sun_shadow_box(fit.box, 16, 40.0);
    take_sun_shadow_depths(fit, wide);
    EXPECT_EQ(fit.box.origin, own.box.origin);
    EXPECT_EQ(fit.box.texels, own.box.texels);
    const glm::dmat4 kept = sun_shadow_view_projection(fit, wide);
    for (const Vec3& p : {v.position, v.position + v.forward * 60.0 - sun * 30.0}) {
        const glm::dvec4 a = own.view_projection * glm::dvec4(p, 1.0), b = fit.view_projection * glm::dvec4(p, 1.0),
                         c = kept * glm::dvec4(p, 1.0);
        // Same spot on the map, a depth of the wider span, and the same depth in the kept map.
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
        EXPECT_NE(a.z, b.z);
        EXPECT_NEAR(b.z, c.z, 1e-9);
        // The kept map's texel under the point is the frame's, moved by the boxes' offset.
        const glm::dvec2 tf = (glm::dvec2(b) * 0.5 + 0.5) * glm::dvec2(fit.box.texels);
        const glm::dvec2 tk = (glm::dvec2(c) * 0.5 + 0.5) * glm::dvec2(wide.texels);
        EXPECT_NEAR(tk.x - tf.x, fit.box.origin.x - wide.origin.x, 1e-6);
        EXPECT_NEAR(tk.y - tf.y, fit.box.origin.y - wide.origin.y, 1e-6);
    }
}

// Maps hold 16-bit depths: of two boxes whose spans round to one power of two, a point takes
// depths a whole number of steps apart, so both maps round it alike; each span holds its box.
TEST(SunShadowFit, DepthsOfBoxesSpanningAlikeLieOnOneLatticeOfSteps) {
    const Vec3 sun = normalized(Vec3(0.4, -0.75, -0.5));
    View v = camera_at(Vec3(20, 3, -7), 1.1);
    const SunShadowFit fit = fit_sun_shadow(v.inv_vp, v.forward, v.position, 120.0, 200.0, sun, 2048);
    for (double grow : {0.0, 3.3, 17.9, 40.0, 300.0}) {
        const SunShadowBox wide = grown_sun_shadow_box(fit.box, 16, grow);
        const double span = sun_shadow_depth_span(wide);
        EXPECT_GE(span, wide.near - wide.far) << grow;
        EXPECT_LT(span, 2.0 * (wide.near - wide.far) + 1e-6) << grow;
        const glm::dmat4 vp = sun_shadow_view_projection(fit, wide);
        for (const Vec3& p : {v.position, v.position + v.forward * 60.0 - sun * 30.0}) {
            const double z = (vp * glm::dvec4(p, 1.0)).z * 0.5 + 0.5;  // 0 at the near end
            EXPECT_GT(z, 0.0);
            EXPECT_LT(z, 1.0);
            if (sun_shadow_depth_span(fit.box) != span) continue;
            const double z_own = (fit.view_projection * glm::dvec4(p, 1.0)).z * 0.5 + 0.5;
            const double steps = (z - z_own) * 65535.0;
            EXPECT_NEAR(steps, std::round(steps), 1e-6) << grow;
        }
    }
}

TEST(FrameStats, ReadsThisProcesssMemory) {
    size_t rss = process_rss_bytes(), peak = process_peak_rss_bytes();
    EXPECT_GT(rss, 0u);
    EXPECT_GE(peak, rss);
}
