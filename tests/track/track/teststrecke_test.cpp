// The first track's scene file: it loads, builds, has the lap length of a 7-lap track, and its
// fixed paddock stands beside the road, not on it.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/test_course.h"
#include "track/track_scene_loader.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TestCourse> load_teststrecke() {
    auto node = TrackSceneLoader::load("scenes/tracks/teststrecke");
    if (!node || !cast<TestCourse>(node.get())) return nullptr;
    return std::unique_ptr<TestCourse>(cast<TestCourse>(node.release()));
}

// Horizontal distance from a ground point to the nearest baked centre-line point.
double corridor_distance(const RaceTrack& t, const Vec3& p) {
    Vec3 c = t.path->get_global_transform().xform(t.path->get_curve()->get_closest_point(t.path->to_local(p)));
    return glm::length(flat(c - p));
}

TEST(Teststrecke, LoadsAndBuildsAsTheFirstTrack) {
    auto loaded = load_teststrecke();
    ASSERT_NE(loaded, nullptr);
    SceneTree tree;
    TestCourse* t = tree.get_root()->add_child(std::move(loaded));
    EXPECT_EQ(t->scene_name, "teststrecke");
    EXPECT_TRUE(t->is_built());
    // A short lap for seven laps: 45 to 90 s at a mid-range car's pace.
    EXPECT_GT(t->length(), 600.0);
    EXPECT_LT(t->length(), 900.0);
    ASSERT_EQ(t->jumps.size(), 1u);
    EXPECT_NE(t->get_node_or_null("Markings/Curbs"), nullptr);
    EXPECT_NE(t->get_node_or_null("Barriers"), nullptr);
    EXPECT_NE(t->get_node_or_null("Decor"), nullptr);
    // The finish line lies on the main straight in front of the paddock.
    Vec3 finish = t->finish_line->get_global_position();
    EXPECT_NEAR(finish.x, 0.0, 1.0);
    EXPECT_NEAR(finish.z, 48.0, 1.0);
    // The grid behind the line stays on the straight.
    for (double back : {0.0, 20.0, 40.0}) {
        Transform3D f = t->transform_at(t->finish_offset() - back);
        EXPECT_GT(-f.basis[2].x, 0.999) << back;
    }
}

TEST(Teststrecke, PaddockStandsBesideTheRoad) {
    auto t = load_teststrecke();
    ASSERT_NE(t, nullptr);
    t->bind_nodes();
    // Pad corners and edges, the three carts and the four flags at their fixed spots.
    std::vector<Vec3> spots;
    for (double x = -37.5; x <= 43.5; x += 1.5)
        for (double z : {69.5, 75.0, 80.5}) spots.push_back(Vec3(x, 0, z));
    for (double x : {-27.0, -4.0, 19.0}) {
        spots.push_back(Vec3(x, 0, 72));
        spots.push_back(Vec3(x - 2, 0, 67));
    }
    spots.push_back(Vec3(43, 0, 67));
    for (const Vec3& p : spots)
        EXPECT_GT(corridor_distance(*t, p), RaceTrack::BARRIER_OFFSET + 4.0) << p.x << ", " << p.z;
}

TEST(Teststrecke, LooseCratesStandInsideTheCorridor) {
    auto t = load_teststrecke();
    ASSERT_NE(t, nullptr);
    t->bind_nodes();
    int crates = 0;
    std::vector<Node*> stack{t.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (Node* c : n->get_children()) stack.push_back(c);
        auto* body = cast<RigidBody3D>(n);
        if (!body) continue;
        ++crates;
        double d = corridor_distance(*t, body->get_global_position());
        EXPECT_GT(d, 5.0) << n->get_name();  // beside the racing line
        EXPECT_LT(d, RaceTrack::BARRIER_OFFSET - 0.6) << n->get_name();
    }
    EXPECT_GE(crates, 6);
}

TEST(Teststrecke, RoadAndGroundCarryBallsAndCrates) {
    auto loaded = load_teststrecke();
    ASSERT_NE(loaded, nullptr);
    SceneTree tree;
    TestCourse* t = tree.get_root()->add_child(std::move(loaded));
    // Balls dropped on the road at a few places round the lap, one on the grass beside it.
    std::vector<RigidBody3D*> balls;
    for (double o : {0.0, 150.0, 400.0, 700.0}) {
        for (double side : {0.0, 14.0}) {
            auto* ball = t->create_child<RigidBody3D>("Ball");
            ball->create_child<CollisionShape3D>("Form")->set_shape(Shape3D::sphere(0.5));
            ball->set_position(t->transform_at(o, 1.0, side).origin + Vec3(0, 1.5, 0));
            balls.push_back(ball);
        }
    }
    for (int i = 0; i < 120; ++i) tree.physics_pass();
    for (RigidBody3D* ball : balls) EXPECT_NEAR(ball->get_global_position().y, 0.5, 0.08);
    for (Node* n : t->get_node("Kisten")->get_children()) {
        auto* crate = cast<RigidBody3D>(n);
        ASSERT_NE(crate, nullptr);
        EXPECT_GT(crate->get_global_position().y, 0.4) << n->get_name();
        EXPECT_LT(crate->get_global_position().y, 2.2) << n->get_name();
    }
}

}  // namespace
