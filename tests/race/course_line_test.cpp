// The centre-line search where the road passes over itself: a car keeps the offset of its own
// level, on a drawn figure eight with a bridge and on the snow track's real crossing.
#include "race/course_line.h"
#include "race/followed_course.h"
#include "race/race_rules.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A figure eight (x = R sin t, z = R sin t cos t) whose two branches cross at right angles at the
// origin; the road climbs so that at the crossing it passes 5.5 m over itself.
CourseLine figure_eight(double* crossing_low, double* crossing_high) {
    std::vector<Vec3> points;
    std::vector<double> dist;
    const int n = 800;
    const double R = 80.0;
    double travelled = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = TAU * i / n;
        const Vec3 p(R * std::sin(t), 5.5 * 0.5 * (1.0 + std::cos(t)), R * std::sin(t) * std::cos(t));
        if (i > 0) travelled += glm::length(p - points.back());
        points.push_back(p);
        dist.push_back(travelled);
    }
    const double length = travelled + glm::length(points.front() - points.back());
    *crossing_high = 0.0;
    *crossing_low = dist[size_t(n / 2)];
    return CourseLine(points, dist, length);
}

}  // namespace

TEST(CourseLineCrossing, FollowKeepsTheCarOnItsOwnLevel) {
    double low = 0.0, high = 0.0;
    const CourseLine line = figure_eight(&low, &high);
    ASSERT_FALSE(line.empty());
    // Under the bridge, 5 m beside the lower road's centre: the deck above is nearer than the
    // lower line.
    const Vec3 under(3.54, 1.0, 3.54);
    const Vec3 deck_point = line.point_at(high);
    ASSERT_GT(deck_point.y, 5.0);
    const double global = line.closest_offset(under);
    EXPECT_NEAR(std::abs(line.point_at(global).y - 5.5), 0.0, 0.6) << "the whole-line search finds the deck";
    const double followed = line.follow(under, low - 3.0);
    EXPECT_LT(line.point_at(followed).y, 0.5);
    EXPECT_FALSE(RaceRules::is_off_track(under, line.point_at(followed), 13.0, false));
    EXPECT_TRUE(RaceRules::is_off_track(under, line.point_at(global), 13.0, false)) << "the fault it mends";
    // On the deck the search stays on the deck.
    const Vec3 over(-2.0, 6.5, -2.0);
    const double on_deck = line.follow(over, line.length() - 2.0);
    EXPECT_GT(line.point_at(on_deck).y, 5.0);
    // A car far from its last offset (carried off, respawned) is found along the whole line.
    const Vec3 far_away = line.point_at(0.25 * line.length()) + Vec3(0, 1, 0);
    EXPECT_NEAR(line.follow(far_away, high), 0.25 * line.length(), 1.0);
}

TEST(CourseLineCrossing, AnAiDriversCourseKeepsItsLevelToo) {
    double low = 0.0, high = 0.0;
    const CourseLine line = figure_eight(&low, &high);
    RaceTrack track;
    FollowedCourse course(track, line, low - 3.0);
    const Vec3 under(3.54, 1.0, 3.54);
    EXPECT_LT(line.point_at(course.closest_offset(under)).y, 0.5);
    course.reset(line.length() - 2.0);
    EXPECT_GT(line.point_at(course.closest_offset(Vec3(-2.0, 6.5, -2.0))).y, 5.0);
}

TEST(CourseLineCrossing, OffsetsAdvanceSmoothlyThroughTheCrossing) {
    double low = 0.0, high = 0.0;
    const CourseLine line = figure_eight(&low, &high);
    // A car driving along the upper lobe's deck through the crossing never jumps to the other
    // lobe, so no false line crossing can be counted.
    const double L = line.length();
    double offset = L - 20.0;
    for (double s = -20.0; s < 20.0; s += 0.5) {
        const Vec3 p = line.point_at(s) + Vec3(0.0, 1.0, 0.0);
        const double next = line.follow(p, offset);
        const double step = std::remainder(next - offset, L);
        EXPECT_GT(step, 0.0) << s;
        EXPECT_LT(step, 1.5) << s;
        EXPECT_GT(line.point_at(next).y, 5.0) << s;
        offset = next;
    }
    (void)high;
}

TEST(CourseLineCrossing, SnowTrackFigureEight) {
    std::unique_ptr<Node> scene = TrackSceneLoader::load("scenes/tracks/schnee");
    auto* track = dynamic_cast<RaceTrack*>(scene.get());
    if (!track) GTEST_SKIP() << "Schneestrecke nicht ladbar";
    track->bind_nodes();
    const CourseLine line = CourseLine::of(*track);
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(line.length(), track->length(), 1e-6);
    // Find the crossing: two stretches far apart along the line that are close in plan.
    const double L = line.length();
    double best = 1e9, a_at = 0.0, b_at = 0.0;
    for (double a = 0.0; a < L; a += 2.0)
        for (double b = a + 60.0; b < a + L - 60.0; b += 2.0) {
            const Vec3 pa = line.point_at(a), pb = line.point_at(b);
            const double plan = std::hypot(pa.x - pb.x, pa.z - pb.z);
            if (plan < best && std::abs(pa.y - pb.y) > 4.0) best = plan, a_at = a, b_at = std::fmod(b, L);
        }
    ASSERT_LT(best, 3.0) << "no crossing found";
    const double lower = line.point_at(a_at).y < line.point_at(b_at).y ? a_at : b_at;
    const double upper = lower == a_at ? b_at : a_at;
    // A car on each level right at the crossing keeps its own level's offset, and neither counts
    // as fallen off the road.
    for (double own : {lower, upper}) {
        const Vec3 car = line.point_at(own) + Vec3(0.0, 1.0, 0.0);
        const double o = line.follow(car, own - 5.0);
        EXPECT_NEAR(o, own, 2.5);
        EXPECT_FALSE(RaceRules::is_off_track(car, line.point_at(o), track->off_track_limit, false));
    }
    // The track's own respawn spot lies 15 m back on the same level.
    const double spot = track->safe_offset(upper, 1.0);
    EXPECT_NEAR(std::fmod(upper - spot + L, L), RaceTrack::RESPAWN_BACK, 1e-6);
    EXPECT_GT(track->transform_at(spot).origin.y, line.point_at(lower).y + 2.0) << "put back on the bridge";
}

// Skipping far runs of segments changes nothing: every search gives the very offset that looking
// at each segment gives (the nearest segment wins, the first one found on a tie).
TEST(CourseLineSearch, SkippingFarRunsKeepsEveryAnswer) {
    double low = 0.0, high = 0.0;
    const CourseLine line = figure_eight(&low, &high);
    std::vector<Vec3> points;
    std::vector<double> dist;
    for (double s = 0.0; s < line.length() - 0.05; s += 0.1) {
        points.push_back(line.point_at(s));
        dist.push_back(s);
    }
    // Every segment looked at, in the order of the search: the one under `near`, forwards, backwards.
    auto plain = [&](const Vec3& p, double near, double reach) {
        const size_t n = points.size();
        near = fposmod(near, line.length());
        size_t start = size_t(std::upper_bound(dist.begin(), dist.end(), near) - dist.begin()) - 1;
        double best_d2 = std::numeric_limits<double>::infinity(), best = near;
        auto on = [&](size_t i) {
            const size_t j = i + 1 < n ? i + 1 : 0;
            const Vec3 ab = points[j] - points[i];
            const double end = j == 0 ? line.length() : dist[j];
            const double len2 = glm::dot(ab, ab);
            const double t = len2 > 1e-12 ? std::clamp(glm::dot(p - points[i], ab) / len2, 0.0, 1.0) : 0.0;
            const Vec3 q = points[i] + ab * t;
            const double d2 = glm::dot(p - q, p - q);
            if (d2 < best_d2) best_d2 = d2, best = dist[i] + (end - dist[i]) * t;
        };
        on(start);
        double covered = 0.0;
        for (size_t k = 1, i = start; k < n && covered < reach; ++k) {
            const size_t next = i + 1 < n ? i + 1 : 0;
            covered += (next == 0 ? line.length() : dist[next]) - dist[i];
            i = next;
            on(i);
        }
        covered = 0.0;
        for (size_t k = 1, i = start; k < n && covered < reach; ++k) {
            const size_t prev = i == 0 ? n - 1 : i - 1;
            on(prev);
            covered += (i == 0 ? line.length() : dist[i]) - dist[prev];
            i = prev;
        }
        return best >= line.length() ? best - line.length() : best;
    };
    const CourseLine dense(points, dist, line.length());
    int checked = 0;
    for (double s = 0.0; s < line.length(); s += 7.3) {
        for (double side : {0.0, 2.5, -9.0, 31.0}) {
            const Vec3 p = line.point_at(s) + Vec3(side, side * 0.1, -side * 0.5);
            for (double lag : {0.0, 12.0, -35.0}) {
                EXPECT_EQ(dense.closest_offset_near(p, s + lag, CourseLine::FOLLOW_REACH),
                          plain(p, s + lag, CourseLine::FOLLOW_REACH))
                    << s << " " << side << " " << lag;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}
