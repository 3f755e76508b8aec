// The castle track's road against the castle's fixed positions: the palas straddles the road with
// its passage along x, every crossing of the curtain wall lies between gate towers (none runs into
// a corner), and the horse line at the tourney field stands clear of every stretch of road.
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/castle/castle_grounds.h"
#include "worlds/castle/castle_tourney.h"
#include "worlds/common/world_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double HW = RaceTrack::HALF_WIDTH;
constexpr double SHOULDER = 10.1;  // the paved shoulders' outer edge

struct Burg {
    SceneTree tree;
    RaceTrack* track = nullptr;
    std::vector<Vec3> road;  // every metre
    Burg() {
        WorldBuilders::install();
        auto node = TrackSceneLoader::load("scenes/tracks/burg");
        if (!node || !cast<RaceTrack>(node.get())) return;
        track = cast<RaceTrack>(tree.get_root()->add_child(std::move(node)));
        for (double d = 0; d < track->length(); d += 1.0) road.push_back(track->transform_at(d).origin);
    }
    double clearance(const Vec3& p) const {
        double best = 1e18;
        for (const Vec3& q : road) best = std::min(best, std::hypot(p.x - q.x, p.z - q.z));
        return best;
    }
};

}  // namespace

TEST(CastleLayout, ThePalasStraddlesTheRoadAlongItsPassage) {
    Burg b;
    ASSERT_NE(b.track, nullptr);
    const GroundRect palas = CastleGrounds::PALAS;
    int inside = 0;
    for (double d = 0; d < b.track->length(); d += 1.0) {
        const Transform3D t = b.track->transform_at(d);
        const Vec3 p = t.origin;
        if (p.x < palas.position.x || p.x > palas.position.x + palas.size.x) continue;
        if (p.z < palas.position.y - SHOULDER || p.z > palas.position.y + palas.size.y + SHOULDER) continue;
        ++inside;
        EXPECT_LE(std::abs(p.z - CastleGrounds::PASSAGE_Z), CastleGrounds::PASSAGE_HALF - SHOULDER) << "at " << d;
        EXPECT_GT(std::abs(normalized(flat(t.basis[2])).x), std::cos(deg_to_rad(15.0))) << "at " << d;
    }
    EXPECT_GE(inside, int(palas.size.x) - 1) << "the road does not run through the passage";
}

TEST(CastleLayout, WallCrossingsLieBetweenGateTowers) {
    Burg b;
    ASSERT_NE(b.track, nullptr);
    const GroundRect rect = CastleGrounds::rect_of(*b.track);
    const auto samples = CastleGrounds::_road_samples(*b.track);
    const auto runs = CastleGrounds::gap_runs(rect, samples);
    const auto sides = CastleGrounds::sides(rect);
    int north = 0;
    for (const auto& r : runs) {
        SCOPED_TRACE(r.side);
        EXPECT_TRUE(r.closed) << "the road runs into a corner of the wall";
        north += r.side == 0;
        const Vec3 u = sides[size_t(r.side)].u;
        // Gate towers 11 m wide keep their faces outside the road and its kerbs.
        for (const Vec3& tower : {r.first - u * 5.0, r.last + u * 5.0})
            EXPECT_GE(b.clearance(tower), 5.5 + 9.0) << tower.x << ", " << tower.z;
    }
    EXPECT_EQ(north, 1);
    for (const auto& s : sides) EXPECT_GE(b.clearance(s.a), 7.5 + HW) << s.a.x << ", " << s.a.z;
    // The keep and its ring wall stay off the road.
    EXPECT_GE(b.clearance(Vec3(CastleGrounds::KEEP.x, 0, CastleGrounds::KEEP.y)), 27.0 + 1.6 + HW);
}

TEST(CastleLayout, TheTourneyHorseLineStandsClearOfTheRoad) {
    Burg b;
    ASSERT_NE(b.track, nullptr);
    ASSERT_GE(b.track->length(), TourneyHorses::DISTANCE + 20.0);
    const Transform3D pose =
        b.track->transform_at(b.track->finish_offset() + TourneyHorses::DISTANCE, 1.0, TourneyHorses::SIDE);
    const Transform3D frame(basis_looking_at(normalized(flat(-pose.basis[2]))), flat(pose.origin));
    for (size_t i = 0; i < b.road.size(); ++i) {
        const Vec3 q = frame.xform_inv(b.road[i]);
        const double dx = std::max({-3.8 - q.x, 0.0, q.x - 3.0}), dz = std::max({-6.8 - q.z, 0.0, q.z - 6.8});
        EXPECT_GE(std::hypot(dx, dz), HW) << "road at " << i << " m";
    }
}
