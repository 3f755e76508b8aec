// The moon base on its track: tube and strip spans, columns, posts and crew beside the road, the
// outposts' node names, the rover's wheels and the whole build with its off-road collider.
#include "engine/core/features.h"
#include "engine/core/rng.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/animation_player.h"
#include "engine/render/label_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/scene/scene_tree.h"
#include "race/cow_crossing.h"
#include "track/boost_pad.h"
#include "worlds/lagoon/lagoon_life.h"
#include "worlds/moon/moon_outpost.h"
#include "worlds/moon/moon_surface.h"
#include "worlds/moon/moonbase.h"
#include "worlds/common/world_builders.h"
#include "../world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Installs the world builders before the track is loaded, so the loaded track already carries its
// base: the headless test below looks up the holder without calling build. Callers check the
// result for null.
RaceTrack* load(SceneTree& tree, const char* base) {
    WorldBuilders::install();
    return load_world_track(tree, base);
}

// Collects the direct children of type T in child order; grandchildren are left out. The pointers
// do not own the nodes and are valid only while n keeps these children.
template <class T>
std::vector<T*> children_of(Node* n) {
    std::vector<T*> out;
    for (Node* c : n->get_children())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

}  // namespace

TEST(Moonbase, TubeRibsAndBoostStrips) {
    // Centres come every 20 m from the start of the span. The first would be 50 + 20 = 70, which
    // is not below 80 - 10 = 70, so a 30 m tube gets no strip.
    EXPECT_TRUE(Moonbase::_strip_spans(Vec2(50.0, 80.0)).empty());
    const auto strips = Moonbase::_strip_spans(Vec2(100.0, 200.0));
    // Centres 120, 140, 160 and 180 lie below 190; 200 does not. Each strip reaches 3.5 m to
    // either side of its centre, so the first runs from 116.5 to 123.5.
    ASSERT_EQ(strips.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(strips[i].x, 100.0 + 20.0 * (i + 1) - 3.5);
        EXPECT_DOUBLE_EQ(strips[i].y, 100.0 + 20.0 * (i + 1) + 3.5);
    }
    // A strip centre must lie more than 10 m before the end.
    EXPECT_EQ(Moonbase::_strip_spans(Vec2(0.0, 50.0)).size(), 1u);
    EXPECT_EQ(Moonbase::_strip_spans(Vec2(0.0, 50.5)).size(), 2u);
    EXPECT_EQ(Moonbase::_strip_spans(Vec2(0.0, 70.5)).size(), 3u);
    // Steps of 12, 9 and 9 m repeat every 30 m; after 60 the next rib would be at 72, past the end
    // of the span.
    const std::vector<double> ribs = Moonbase::_rib_marks(Vec2(0.0, 70.0));
    EXPECT_EQ(ribs, (std::vector<double>{0, 12, 21, 30, 42, 51, 60}));
}

TEST(Moonbase, FacingTurnsTowardTheNearestSampleFirstOnTies) {
    // The first two samples are both 10 m from the origin, so the sign of the angle tells which
    // one was picked: +90 degrees is toward +X, the first entry, and -90 would be the second.
    const std::vector<Vec3> road = {Vec3(10, 0, 0), Vec3(-10, 0, 0), Vec3(0, 0, 30)};
    EXPECT_NEAR(Moonbase::_road_facing(road, Vec3(0.0)), PI / 2.0, 1e-12);
    EXPECT_NEAR(Moonbase::_road_facing(road, Vec3(0, 0, 25)), 0.0, 1e-12);
    EXPECT_NEAR(Moonbase::_clearance(road, 0, 25), 5.0, 1e-12);
}

TEST(Moonbase, ColumnsAndPostsAlongTheRoad) {
    SceneTree tree;
    RaceTrack* t = load(tree, "mond");
    ASSERT_NE(t, nullptr);
    const auto columns = Moonbase::_column_spots(*t);
    ASSERT_FALSE(columns.empty());
    for (const auto& c : columns) {
        EXPECT_DOUBLE_EQ(c.foot.y, -1.0);
        EXPECT_GT(c.top, 1.2);
        // Where the road crosses itself the other level may be nearer.
        EXPECT_LE(from_centre_line(*t, Vec3(c.foot.x, c.top, c.foot.z)), 8.5 + 0.3);
    }
    // Every 22 m, both sides, wherever the road is raised.
    int raised = 0;
    // The comparison adds 1 for each raised sample. Start, step and limit have to match those of
    // _column_spots, or the counts drift apart.
    for (double d = 0.0; d < t->length(); d += 22.0) raised += t->transform_at(d).origin.y > 1.2;
    EXPECT_EQ(int(columns.size()), 2 * raised);
    const auto posts = Moonbase::_post_spots(*t);
    // One pair of posts for each 12 m step begun: 121 m of road gives 11 steps and 22 posts. The
    // small subtraction keeps rounding error from adding a step when the length is a multiple of
    // 12.
    EXPECT_EQ(posts.size(), 2 * size_t(std::ceil(t->length() / 12.0 - 1e-9)));
    for (const Vec3& p : posts) EXPECT_LE(from_centre_line(*t, p), 10.15 + 0.3);
}

TEST(Moonbase, CrewStandsOnLowGroundClearOfTheRoad) {
    SceneTree tree;
    RaceTrack* t = load(tree, "teststrecke");
    ASSERT_NE(t, nullptr);
    const auto road = Moonbase::_road_samples(*t);
    // Two generators with the same seed must give the same crew, so the placing may draw its
    // random numbers only from the generator passed in.
    Rng a(1969), b(1969);
    const auto crew = Moonbase::_crew_spots(*t, road, a);
    const auto again = Moonbase::_crew_spots(*t, road, b);
    ASSERT_FALSE(crew.empty());
    ASSERT_EQ(crew.size(), again.size());
    for (size_t i = 0; i < crew.size(); ++i) {
        const auto& c = crew[i];
        EXPECT_EQ(c.at, again[i].at);
        // The three figures take turns in list order: entries 0, 1, 2, 3 get figures 0, 1, 2, 0.
        EXPECT_EQ(c.figure, int(i % 3));
        EXPECT_DOUBLE_EQ(c.at.y, 0.0);
        EXPECT_GE(Moonbase::_clearance(road, c.at.x, c.at.z), 12.5);
        const double off = from_centre_line(*t, c.at);
        EXPECT_GT(off, 12.5 - 1e-6);
        EXPECT_LT(off, 17.0 + 0.5);
        // Facing the centre line.
        const Vec3 ahead = c.at + Vec3(std::sin(c.yaw), 0.0, std::cos(c.yaw)) * off;
        // Yaw 0 looks along +Z, so sine and cosine give the direction ahead. Going the spot's own
        // distance to the road that way has to end near the centre line.
        EXPECT_LT(from_centre_line(*t, ahead), 1.5);
    }
    // The flat test track has no columns; lifted by 2 m it has them all round and no crew.
    EXPECT_TRUE(Moonbase::_column_spots(*t).empty());
    // At 2 m every sample is above the 1.2 m limit for columns, and no low stretch is left for the
    // crew to stand by.
    t->set_position(Vec3(0.0, 2.0, 0.0));
    Rng lifted(1969);
    EXPECT_TRUE(Moonbase::_crew_spots(*t, road, lifted).empty());
    EXPECT_EQ(Moonbase::_column_spots(*t).size(), 2 * size_t(std::ceil(t->length() / 22.0)));
}

TEST(Outpost, NodeNamesAndLettering) {
    Node3D holder;
    // The space in the lettering becomes an underscore in the node name, while the plate keeps the
    // text as given.
    Outpost::station(&holder, Vec3(0.0), 0.3, "KONTROLLE 02");
    Node* station = holder.get_node_or_null("Mondstation_KONTROLLE_02");
    ASSERT_NE(station, nullptr);
    bool plate = false;
    for (Node* n : station->find_children("*", true))
        if (auto* l = dynamic_cast<Label3D*>(n)) plate = plate || l->get_text() == "KONTROLLE 02";
    EXPECT_TRUE(plate);
    EXPECT_EQ(station->find_children("Vermessungsrover", true).size(), 1u);
    EXPECT_EQ(station->find_children("Transportrover", true).size(), 1u);
    EXPECT_EQ(Outpost::pad_lettering(1), "START 01");
    EXPECT_EQ(Outpost::pad_lettering(12), "START 12");
    Node3D* pad = Outpost::launch_pad(&holder, Vec3(5, 0, 5), 0.0, 2);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->get_name(), "Startrampe2");
    auto rocket = Outpost::rocket();
    EXPECT_EQ(rocket->get_name(), "Mondrakete");
    auto* flame = dynamic_cast<Node3D*>(rocket->get_node_or_null("Flame"));
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->get_parent(), rocket.get());
    EXPECT_FALSE(flame->is_visible());
}

TEST(Outpost, RoverWheelsSitOnTheGround) {
    for (bool survey : {true, false}) {
        SCOPED_TRACE(survey);
        auto rover = Outpost::rover(survey);
        EXPECT_EQ(rover->get_name(), survey ? "Vermessungsrover" : "Transportrover");
        int wheels = 0;
        for (int side : {-1, 1})
            for (int axle : {-2, 0, 2}) {
                // The name holds side and axle as numbers, such as wheel_-1_-2. The axle numbers
                // are halved for the position: -2, 0 and 2 give z = -1.63, 0 and 1.63.
                auto* w = dynamic_cast<Node3D*>(rover->get_node_or_null("wheel_" + std::to_string(side) + "_" +
                                                                       std::to_string(axle)));
                ASSERT_NE(w, nullptr) << side << " " << axle;
                EXPECT_EQ(w->get_parent(), rover.get());
                const Vec3 p = w->get_position();
                EXPECT_NEAR(p.x, 1.57 * side, 1e-9);
                EXPECT_NEAR(p.y, Outpost::WHEEL_RADIUS, 1e-9);
                EXPECT_NEAR(p.z, 1.63 * axle / 2.0, 1e-9);
                ++wheels;
            }
        EXPECT_EQ(wheels, 6);
        EXPECT_EQ(rover->find_children("wheel_*", false).size(), 6u);
        EXPECT_TRUE(rover->find_children("*", true).size() > 6u);
        for (Node* n : rover->find_children("*", true)) EXPECT_EQ(dynamic_cast<AnimationPlayer*>(n), nullptr);
    }
}

TEST(Outpost, TheCrossingWalksTheSurveyRover) {
    SceneTree tree;
    auto* crossing = tree.get_root()->create_child<CowCrossing>();
    crossing->setup(Transform3D(), {}, "rover");
    ASSERT_NE(crossing->figure(), nullptr);
    EXPECT_EQ(crossing->figure()->get_name(), "Figur");
    EXPECT_EQ(crossing->figure()->find_children("Vermessungsrover", true).size(), 1u);
    ASSERT_EQ(crossing->_wheels.size(), 6u);
    // One metre rolled turns each wheel by 1 / 0.65 radians.
    crossing->_rest = 0.0;
    const Basis before = crossing->_wheels[0]->get_basis();
    const double x = crossing->_x;
    crossing->_physics_process(0.1);
    const double moved = std::abs(crossing->_x - x);
    const Basis after = crossing->_wheels[0]->get_basis();
    // The wheel's up axis is square to its axle, so the angle it swings through is the roll. The
    // clamp keeps a dot product just above 1 from turning into NaN. The arccosine covers at most
    // half a turn, about 2.04 m of travel, so the step must stay below that.
    const double turned = std::acos(std::clamp(glm::dot(before[1], after[1]), -1.0, 1.0));
    EXPECT_NEAR(turned, moved / Outpost::WHEEL_RADIUS, 1e-6);
}

TEST(Moonbase, BuildsTheWholeBaseWithAnOffRoadRelief) {
    SceneTree tree;
    RaceTrack* t = load(tree, "mond");
    ASSERT_NE(t, nullptr);
    Moonbase::build(t);
    EXPECT_EQ(holder_count(*t, Moonbase::HOLDER), 1) << "building again replaces the holder";
    Node* base = t->get_node_or_null(Moonbase::HOLDER);
    ASSERT_NE(base, nullptr);
    auto* relief = base->get_node_or_null(SurfaceRelief::MESH);
    ASSERT_NE(relief, nullptr);
    const auto bodies = children_of<StaticBody3D>(relief);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(bodies[0]->is_in_group("offroad"));
    const auto shapes = children_of<CollisionShape3D>(bodies[0]);
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_NE(shapes[0]->get_shape(), nullptr);
    // A concave shape can follow the hollows of the relief; a convex one would span over them.
    EXPECT_TRUE(shapes[0]->get_shape()->is_concave());
    for (int v = 1; v <= 4; ++v)
        EXPECT_NE(dynamic_cast<MultiMeshInstance3D*>(base->get_node_or_null("Mondfindlinge" + std::to_string(v))),
                  nullptr);
    for (const char* n : {"Mondstation_BUNKER_01", "Mondstation_KONTROLLE_02", "Mondstation_DEPOT_03", "Startrampe1",
                          "Startrampe2", "Schienensockel"})
        EXPECT_NE(base->get_node_or_null(n), nullptr) << n;
    // Stations and pads face the nearest road sample.
    const auto road = Moonbase::_road_samples(*t);
    auto* pad = dynamic_cast<Node3D*>(base->get_node_or_null("Startrampe1"));
    ASSERT_NE(pad, nullptr);
    const Vec3 spot(Moonbase::PADS[0].x, 0.0, Moonbase::PADS[0].z);
    EXPECT_NEAR(pad->get_rotation().y, Moonbase::_road_facing(road, spot), 1e-9);
    auto* life = dynamic_cast<LagoonLife*>(base->get_node_or_null(LagoonLife::NAME));
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->rockets().size(), 2u);
    EXPECT_EQ(life->circling().size(), 6u);
    EXPECT_NEAR(life->rockets()[1].wait - life->rockets()[0].wait, 15.0, 1e-9);
    // The boost strips of the one tube.
    ASSERT_EQ(t->tubes.size(), 1u);
    EXPECT_EQ(children_of<BoostPad>(base).size(), Moonbase::_strip_spans(t->tubes[0]).size());
}

TEST(Moonbase, AHeadlessServerBuildsTheSameReliefCollider) {
    auto faces_of = [](bool headless) {
        // The flag is global and has to be set before the load, because the base is built while
        // loading.
        Features::set_headless(headless);
        SceneTree tree;
        RaceTrack* t = load(tree, "mond");
        // A failed load or a missing relief returns an empty list, which the size check below then
        // reports.
        std::vector<Vec3> faces;
        if (!t) return faces;
        auto* relief = t->get_node_or_null(std::string(Moonbase::HOLDER) + "/" + SurfaceRelief::MESH);
        if (!relief) return faces;
        for (auto* body : children_of<StaticBody3D>(relief))
            for (auto* shape : children_of<CollisionShape3D>(body))
                if (shape->get_shape()) faces = shape->get_shape()->get_points();
        return faces;
    };
    const auto drawn = faces_of(false);
    const auto server = faces_of(true);
    // Reset before the checks: a failing ASSERT leaves the test at once and would leave later
    // tests headless.
    Features::set_headless(false);
    // Two triangles of three points for each grid cell; a grid of 10 by 10 cells would give 600
    // points.
    ASSERT_EQ(drawn.size(), size_t(SurfaceRelief::CELLS) * SurfaceRelief::CELLS * 6);
    EXPECT_EQ(drawn, server);
}
