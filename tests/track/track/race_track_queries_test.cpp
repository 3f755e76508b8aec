#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "tests/track/track/track_fixture.h"

#include <gtest/gtest.h>


#include "tests/support/alloc_counter.h"

namespace {

constexpr double LAP = 1000.0;

class TrackQueries : public ::testing::Test {
protected:
    SceneTree tree;
    RaceTrack* track = nullptr;
    double L = 0, F = 0;

    // The finish marker sits a quarter lap round, so F is well away from the curve's seam
    // unless a test puts it there.
    void build(double finish_angle = TAU / 4, double climb = 0.0,
               const std::function<void(RaceTrack&)>& setup = nullptr) {
        track = make_track<RaceTrack>(tree, circle_curve(LAP, climb), circle_point(LAP, finish_angle), setup);
        L = track->length();
        F = track->finish_offset();
    }
    double w(double o) const { return fposmod(o, L); }
};

void expect_same_frame(const Transform3D& a, const Transform3D& b, double eps = 1e-6) {
    EXPECT_NEAR(glm::length(a.origin - b.origin), 0.0, eps);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(glm::length(a.basis[k] - b.basis[k]), 0.0, eps) << "axis " << k;
}

TEST_F(TrackQueries, OffsetsWrapIntoTheLap) {
    build();
    EXPECT_NEAR(L, LAP, 0.05);
    expect_same_frame(track->transform_at(L + 5), track->transform_at(5));
    expect_same_frame(track->transform_at(5 - L), track->transform_at(5));
    expect_same_frame(track->transform_at(-3 * L + 5), track->transform_at(5), 1e-5);
    // Near the end the look-ahead wraps: the frame at L - 1 faces the curve's first metres.
    Transform3D end = track->transform_at(L - 1);
    Vec3 towards = normalized(track->path->get_curve()->sample_baked(1.0) - end.origin);
    EXPECT_GT(glm::dot(-end.basis[2], towards), 0.9999);
}

TEST_F(TrackQueries, FramesFaceAlongTheDirectionWithXToTheDriversRight) {
    build();
    for (double o : {0.0, 100.0, 400.0, L - 0.1}) {
        Transform3D fwd = track->transform_at(o, 1.0, 0.0);
        Transform3D rev = track->transform_at(o, -1.0, 0.0);
        Vec3 along = normalized(track->path->get_curve()->sample_baked(o + 2) - fwd.origin);
        EXPECT_GT(glm::dot(-fwd.basis[2], along), 0.9999) << o;
        EXPECT_GT(glm::dot(-rev.basis[2], -along), 0.999) << o;
        // X is horizontal, right of the driver: up x backward.
        EXPECT_NEAR(fwd.basis[0].y, 0.0, 1e-12);
        EXPECT_NEAR(glm::length(normalized(glm::cross(Vec3(0, 1, 0), fwd.basis[2])) - fwd.basis[0]), 0.0, 1e-9);
        // Right-handed and orthonormal.
        EXPECT_NEAR(glm::determinant(fwd.basis), 1.0, 1e-9);
        EXPECT_NEAR(glm::dot(fwd.basis[0], fwd.basis[1]), 0.0, 1e-9);
        // The circle runs from +X towards +Z, so its centre lies to the driver's right.
        Vec3 centre_dir = normalized(-flat(fwd.origin));
        EXPECT_GT(glm::dot(fwd.basis[0], centre_dir), 0.99) << o;
        // side +3: to the right of whoever faces that way; reverse +3 lies on the curve's left.
        Transform3D right = track->transform_at(o, 1.0, 3.0);
        Transform3D left = track->transform_at(o, -1.0, 3.0);
        EXPECT_NEAR(glm::length(right.origin - (fwd.origin + fwd.basis[0] * 3.0)), 0.0, 1e-9);
        // (The reverse frame looks 2 m back, so its X differs from the forward one by the bend.)
        EXPECT_NEAR(glm::length(left.origin - (fwd.origin - fwd.basis[0] * 3.0)), 0.0, 0.05);
    }
}

TEST_F(TrackQueries, OnASlopeForwardClimbsWhileXStaysLevel) {
    build(TAU / 4, 20.0);
    // Between the first points the road climbs (y grows as sin of the angle).
    Transform3D up = track->transform_at(30.0);
    EXPECT_GT(-up.basis[2].y, 0.05);
    EXPECT_NEAR(up.basis[0].y, 0.0, 1e-12);
    EXPECT_LT(up.basis[1].y, 0.999);  // Y leans with the gradient
    EXPECT_GT(up.basis[1].y, 0.9);
    EXPECT_NEAR(glm::dot(up.basis[1], up.basis[2]), 0.0, 1e-9);
    // The same place driven backwards goes downhill.
    EXPECT_LT(-track->transform_at(30.0, -1.0).basis[2].y, -0.05);
}

TEST_F(TrackQueries, SafeOffsetStepsBackAndAvoidsLava) {
    build(TAU / 4, 0.0, [](RaceTrack& t) {
        t.lava = {100.0};
        t.lava_length = 8.0;
    });
    EXPECT_NEAR(track->safe_offset(F + 125), w(F + 68), 1e-6);
    EXPECT_NEAR(track->safe_offset(F + 75, -1.0), w(F + 132), 1e-6);
    EXPECT_NEAR(track->safe_offset(F + 300), w(F + 285), 1e-6);
    // Without pits a plain step back, wrapped.
    track->lava.clear();
    EXPECT_NEAR(track->safe_offset(F + 125), w(F + 110), 1e-6);
    EXPECT_NEAR(track->safe_offset(5.0), w(-10.0), 1e-6);
}

TEST_F(TrackQueries, NearLavaUsesStrictBoundsBothWays) {
    build(TAU / 4, 0.0, [](RaceTrack& t) { t.lava = {100.0}; });
    struct Case {
        double at, dir;
        bool near;
    } cases[] = {
        {21, 1, true},    // 79 m ahead
        {20, 1, false},   // exactly 80 m
        {121, 1, true},   // 21 m behind
        {122, 1, false},  // 22 m behind
        {179, -1, true},  // reverse: 79 m ahead
        {180, -1, false},
        {79, -1, true},   // reverse: 21 m behind
        {78, -1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(track->near_lava(F + c.at, c.dir, 80, 22), c.near) << c.at << " " << c.dir;
    track->lava.clear();
    EXPECT_FALSE(track->near_lava(F + 100, 1, 80, 22));
}

TEST_F(TrackQueries, APitJustAcrossTheFinishIsFoundFromBothSides) {
    // Finish marker 2 m before the curve's seam, the pit 3 m past the line: its centre wraps.
    build(0.0, 0.0, [](RaceTrack& t) { t.lava = {3.0}; });
    track->finish_line->set_position(track->path->get_curve()->sample_baked(track->length() - 2.0));
    F = track->finish_offset();
    ASSERT_NEAR(F, L - 2.0, 0.01);
    EXPECT_TRUE(track->near_lava(F - 10, 1, 80, 22));   // 13 m ahead, across the seam
    EXPECT_TRUE(track->near_lava(F + 10, 1, 80, 22));   // 7 m behind
    EXPECT_TRUE(track->near_lava(F + 30, -1, 80, 22));  // reverse, 27 m ahead
    // A car that leaves just after the pit is put before it, across the seam.
    EXPECT_NEAR(track->safe_offset(F + 10), w(F + 3 - 32), 1e-6);
}

TEST_F(TrackQueries, QueriesAllocateNothing) {
    build(TAU / 4, 5.0, [](RaceTrack& t) { t.lava = {100.0, 400.0}; });
    double sink = 0;
    AllocCounter::start();
    for (int i = 0; i < 1000; ++i) {
        double o = i * 1.37 - 200.0;
        sink += track->transform_at(o, i % 2 ? 1.0 : -1.0, 2.0).origin.x;
        sink += track->safe_offset(o, 1.0) + (track->near_lava(o, -1.0, 80, 22) ? 1 : 0);
        sink += track->length() + track->finish_offset() + track->wrap(o);
    }
    EXPECT_EQ(AllocCounter::stop(), 0);
    EXPECT_TRUE(std::isfinite(sink));
}

TEST_F(TrackQueries, FinishMarkerMovesOntoTheCentreLineWithoutChangingTheOffset) {
    auto c = circle_curve(LAP);
    Vec3 beside = circle_point(LAP, 1.0) * 1.01 + Vec3(0, 0.7, 0);  // 1.6 m outside, raised
    double before = c->get_closest_offset(beside);
    SceneTree t;
    RaceTrack* tr = make_track<RaceTrack>(t, c, beside);
    EXPECT_NEAR(tr->finish_offset(), before, 0.01);
    Transform3D pose = tr->finish_line->get_global_transform();
    Transform3D want = tr->transform_at(before);
    EXPECT_NEAR(glm::length(pose.origin - (want.origin + Vec3(0, 0.05, 0))), 0.0, 1e-3);
    auto* stripe = cast<MeshInstance3D>(tr->finish_line);
    ASSERT_TRUE(stripe && stripe->get_mesh());
    Aabb box = stripe->get_mesh()->get_aabb();
    EXPECT_NEAR(box.size.x, 12.0, 1e-4);
    EXPECT_NEAR(box.size.z, 2.0, 1e-4);
}

// Label centres of the grid, in slot order.
std::vector<Vec3> grid_numbers(RaceTrack* track, std::vector<std::string>* texts = nullptr) {
    std::vector<Vec3> out;
    Node* grid = track->get_node_or_null("GridBoxes");
    if (!grid) return out;
    for (Node* n : grid->get_children())
        if (auto* l = cast<Label3D>(n)) {
            out.push_back(l->get_global_position());
            if (texts) texts->push_back(l->get_text());
        }
    return out;
}

TEST_F(TrackQueries, GridBoxesAreNumberedRowByRowLeftBeforeRight) {
    build();
    track->add_grid_boxes(1, 4, 8, 9, 0);
    std::vector<std::string> texts;
    auto pos = grid_numbers(track, &texts);
    ASSERT_EQ(pos.size(), 4u);
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4"}));
    for (int r = 0; r < 4; ++r) {
        Transform3D f = track->transform_at(F - (8 + 9 * r));
        Vec3 want = f.origin + f.basis[1] * 0.065 - f.basis[2] * 3.1;
        EXPECT_NEAR(glm::length(pos[size_t(r)] - want), 0.0, 1e-6) << r;
    }

    track->add_grid_boxes(1, 4, 8, 9, 3);
    pos = grid_numbers(track);
    ASSERT_EQ(pos.size(), 8u);
    Transform3D first = track->transform_at(F - 8);
    EXPECT_NEAR(glm::dot(pos[0] - first.origin, first.basis[0]), -3.0, 1e-6);  // 1: left
    EXPECT_NEAR(glm::dot(pos[1] - first.origin, first.basis[0]), 3.0, 1e-6);   // 2: right
    EXPECT_NEAR(glm::dot(pos[0] - first.origin, -first.basis[2]), 3.1, 1e-6);

    // Backwards: the boxes lie behind the line in the race's direction.
    track->add_grid_boxes(-1, 1, 8, 9, 0);
    pos = grid_numbers(track);
    ASSERT_EQ(pos.size(), 1u);
    Transform3D back = track->transform_at(F + 8, -1.0);
    EXPECT_NEAR(glm::length(pos[0] - (back.origin + back.basis[1] * 0.065 - back.basis[2] * 3.1)), 0.0, 1e-6);

    int grids = 0;
    for (Node* n : track->get_children()) grids += n->get_name().rfind("GridBoxes", 0) == 0;
    EXPECT_EQ(grids, 1);
    auto* mesh = cast<MeshInstance3D>(track->get_node_or_null("GridBoxes"));
    ASSERT_TRUE(mesh && mesh->get_mesh());
    EXPECT_EQ(mesh->get_mesh()->get_triangle_count(), 6u);  // one slot: bar and two lines
}

TEST(TrackWithoutCurve, AnswersQuietly) {
    RaceTrack t;
    EXPECT_EQ(t.length(), 0.0);
    EXPECT_EQ(t.finish_offset(), 0.0);
    EXPECT_EQ(t.transform_at(12.0).origin, Vec3(0.0));
    EXPECT_EQ(t.safe_offset(12.0), 0.0);
    EXPECT_FALSE(t.near_lava(1, 1, 80, 22));
    t.add_grid_boxes(1, 2, 8, 9, 3);
    EXPECT_EQ(t.get_node_or_null("GridBoxes"), nullptr);
    t._remove("Nichts");
}

}  // namespace
