// Fixed spots of the island, snow and jungle builders against the road of their track scenes:
// the volcano's coastline and lava arm, the snow peaks and cabins, the waterfall's keep-out points,
// and the landmarks the scenes place beside the road.
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/path_3d.h"
#include "track/decor.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/islands/coast.h"
#include "worlds/islands/jungle_course.h"
#include "worlds/islands/lake.h"
#include "worlds/islands/snow_course.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double HW = RaceTrack::HALF_WIDTH;

// The root owns the whole node tree and track is only a borrowed pointer into it, so a Scene must
// outlive each use of track. The vectors road and dist run in parallel: dist[i] is the distance
// from the finish line at which road[i] was sampled.
struct Scene {
    std::unique_ptr<Node> root;
    RaceTrack* track = nullptr;
    std::vector<Vec3> road;  // centre line every 2 m
    std::vector<double> dist;
};

// Reads the scene from the source tree and samples its lap. If the text does not parse to a
// RaceTrack, track stays null and road stays empty. A loop over an empty road would check nothing
// and still pass, so each test asserts track first.
Scene load(const std::string& base) {
    Scene s;
    std::string rel = "scenes/tracks/" + base + ".json";
    std::ifstream in(std::string(QUIMO_SOURCE_DIR) + "/" + rel, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    s.root = TrackSceneLoader::parse(text.str(), rel, &error);
    s.track = dynamic_cast<RaceTrack*>(s.root.get());
    if (!s.track) return s;
    s.track->bind_nodes();
    const double L = s.track->length(), F = s.track->finish_offset();
    for (double d = 0; d < L; d += 2.0) {
        // Distances count from the finish line while transform_at takes offsets along the curve,
        // hence F + d. With a positive F the last samples ask for offsets beyond L, so this relies
        // on transform_at accepting them.
        s.road.push_back(s.track->transform_at(F + d).origin);
        s.dist.push_back(d);
    }
    return s;
}

// Distance seen from above. Height is ignored, so a road passing high over a point still counts as
// close to it.
double plan(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Projects p onto the line through a and b and clamps to the ends. For a (0, 0), b (4, 0) and p
// (6, 0), t is 1.5, clamped to 1, and the distance is 2. If a equals b, the 1e-12 floor prevents a
// division by zero, t becomes 0 and the distance to a comes out.
double plan_segment(const Vec2& p, const Vec2& a, const Vec2& b) {
    const Vec2 ab = b - a;
    const double t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12), 0.0, 1.0);
    return glm::length(p - (a + ab * t));
}

}  // namespace

TEST(WorldSpots, VolcanoRoadStaysInsideTheShoreAndOffTheLavaArm) {
    Scene s = load("vulkan");
    ASSERT_TRUE(s.track);
    const std::vector<Vec2> line = Coast::outline();
    // Every road sample keeps the corridor and a margin inside the wobbling outline.
    for (size_t i = 0; i < s.road.size(); ++i) {
        const Vec2 p(s.road[i].x, s.road[i].z);
        double best = 1e9;
        // The modulo joins the last outline point to the first, so the closing segment of the ring
        // is measured too.
        for (size_t k = 0; k < line.size(); ++k) best = std::min(best, plan_segment(p, line[k], line[(k + 1) % line.size()]));
        EXPECT_GT(best, HW + 12.0) << "vulkan at " << s.dist[i] << " m lies " << best << " m from the shore";
    }
    // The arm's fixed course from (103, 161) to its outlet never touches the road.
    const Vec2 arm[5] = {{103, 161}, {83, 156}, {65, 153}, {58, 153.4}, {53, 160.5}};
    for (size_t i = 0; i < s.road.size(); ++i)
        for (int k = 0; k + 1 < 5; ++k)
            EXPECT_GT(plan_segment(Vec2(s.road[i].x, s.road[i].z), arm[k], arm[k + 1]), HW + 2.0)
                << "vulkan at " << s.dist[i] << " m runs over the lava arm";
}

TEST(WorldSpots, SnowPeaksAndCabinsStandOffTheRoad) {
    Scene s = load("schnee");
    ASSERT_TRUE(s.track);
    Node3D holder("Halter");
    SnowCourse::mountains(&holder);
    auto* peaks = holder.find_child_as<MeshInstance3D>("Alpengipfel", false);
    ASSERT_TRUE(peaks && peaks->get_mesh());
    const SurfaceArrays& a = peaks->get_mesh()->surface_get_arrays(0);
    // No peak face stands over the corridor: the road and its edges lie outside every footprint.
    size_t hits = 0;
    // The limit keeps a bad layout from flooding the log. It is tested once per road sample, and
    // one sample can add three failures, so up to seven may appear.
    for (size_t i = 0; i < s.road.size() && hits < 5; ++i) {
        const Transform3D f = s.track->transform_at(s.track->finish_offset() + s.dist[i]);
        for (double side : {-HW, 0.0, HW}) {
            // The sideways axis is normalised after flattening, so side is a true distance in
            // metres even where the road is banked.
            const Vec3 q = f.origin + normalized(flat(f.basis[0])) * side;
            // Corners are taken straight from positions in threes, without an index list.
            for (size_t t = 0; t + 2 < a.positions.size(); t += 3) {
                const Vec3 p0(a.positions[t]), p1(a.positions[t + 1]), p2(a.positions[t + 2]);
                // Twice the signed area of the triangle seen from above. A vertical face has
                // almost none, covers no ground and would make the divisions below blow up, so it
                // is skipped.
                const double d = (p1.z - p2.z) * (p0.x - p2.x) + (p2.x - p1.x) * (p0.z - p2.z);
                if (std::abs(d) < 1e-9) continue;
                const double w0 = ((p1.z - p2.z) * (q.x - p2.x) + (p2.x - p1.x) * (q.z - p2.z)) / d;
                const double w1 = ((p2.z - p0.z) * (q.x - p2.x) + (p0.x - p2.x) * (q.z - p2.z)) / d;
                const double w2 = 1.0 - w0 - w1;
                // Dividing by the signed d makes the weights independent of winding, so a point
                // inside the footprint has three non-negative weights either way.
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                // The weights give the face's height above the point: corners at 0, 0 and 6 with
                // equal weights give 2, which hits a road at 1. A face passes only if it lies at
                // least 0.5 m below the road.
                if (w0 * p0.y + w1 * p1.y + w2 * p2.y > q.y - 0.5) {
                    ADD_FAILURE() << "schnee at " << s.dist[i] << " m (" << q.x << ", " << q.z << ") runs into a peak";
                    ++hits;
                    break;
                }
            }
        }
    }
    // Cabins are compared only with road samples below a height of 1.0; higher stretches may pass
    // near them in plan.
    for (const Vec3& cabin : Lake::CABINS())
        for (size_t i = 0; i < s.road.size(); ++i)
            if (s.road[i].y < 1.0) {
                EXPECT_GT(plan(s.road[i], cabin), HW + 5.0) << "cabin at " << cabin.x << ", " << cabin.z;
            }
}

TEST(WorldSpots, WaterfallKeepOutPointsStayOffTheRoad) {
    Scene s = load("dschungel");
    ASSERT_TRUE(s.track);
    ASSERT_FALSE(s.track->bridges.empty());
    const Transform3D W = JungleCourse::frame(*s.track);
    const Vec2 span = s.track->bridges[0];
    // Cliff, pool and grove: all 42 grid points clear the corridor; the stream runs under the bridge.
    for (double x : {-18.0, -11.0, -4.0, 3.0, 10.0, 17.0})
        for (double z : {-12.0, -5.0, 2.0, 9.0, 16.0, 23.0, 30.0}) {
            const Vec3 p = W.xform(Vec3(x, 0, z));
            for (size_t i = 0; i < s.road.size(); ++i)
                EXPECT_GT(plan(s.road[i], p), HW) << "waterfall point (" << x << ", " << z << ") at " << s.dist[i] << " m";
        }
    // These points carry on along the frame's middle line from where the grid ends at z = 30.
    for (double z : {32.0, 37.0, 42.0, 47.0, 52.0, 57.0}) {
        const Vec3 p = W.xform(Vec3(0, 0, z));
        for (size_t i = 0; i < s.road.size(); ++i) {
            // The road has to cross the stream somewhere, so samples on the bridge and within 12 m
            // of either end are exempt. A span of 100 to 120 would exempt distances between 88 and
            // 132.
            const bool bridge = s.dist[i] > span.x - 12 && s.dist[i] < span.y + 12;
            if (!bridge) {
                EXPECT_GT(plan(s.road[i], p), HW) << "stream point " << z << " at " << s.dist[i] << " m";
            }
        }
    }
}


TEST(WorldSpots, SceneLandmarksStandBesideTheRoadNotOnIt) {
    // A stand placed a fixed distance beside one stretch can land on another stretch of a winding lap.
    for (const char* base : {"teststrecke", "schnee"}) {
        Scene s = load(base);
        ASSERT_TRUE(s.track) << base;
        auto* decor = s.track->find_child_as<Decor>("Decor", false);
        ASSERT_NE(decor, nullptr) << base;
        ASSERT_FALSE(decor->landmarks.empty()) << base;
        for (const Variant& entry : decor->landmarks) {
            const VariantArray& e = entry.as_array();
            ASSERT_EQ(e.size(), 4u) << base;
            const Vec3 at = e[1].as_vec3();
            double nearest = 1e9;
            // The minimum runs over the whole lap, not just the stretch the landmark was placed
            // beside.
            for (const Vec3& p : s.road) nearest = std::min(nearest, plan(p, at));
            EXPECT_GT(nearest, HW + 6.0) << base << ": " << e[0].as_string() << " at " << at.x << ", " << at.z;
        }
    }
}
