#include "engine/render/frame_stats.h"
#include "engine/render/sun_shadow_fit.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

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

TEST(FrameStats, ReadsThisProcesssMemory) {
    size_t rss = process_rss_bytes(), peak = process_peak_rss_bytes();
    EXPECT_GT(rss, 0u);
    EXPECT_GE(peak, rss);
}
