// The desert canyon: formations shrink or drop to keep their setback from the road, plants keep
// their spacing, nothing stands in the driving corridor, the wash's strip and solid sand lie where
// they should with their ground groups, and a rebuild leaves one holder.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/desert/desert_canyon.h"
#include "worlds/desert/wash.h"

#include "tests/worlds/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// How far past the finish line `p` lies along the centre line, and how far to its right.
Vec2 along_and_across(const RaceTrack& t, const Vec3& p) {
    const double off = t.closest_offset(p);
    const Transform3D pose = t.transform_at(off);
    return Vec2(fposmod(off - t.finish_offset(), t.length()), glm::dot(flat(p - pose.origin), pose.basis[0]));
}

}  // namespace

TEST(DesertCanyon, FormationsShrinkToTheirSetbackOrDrop) {
    const std::vector<Vec2> road = {{0, 0}, {2.5, 0}, {5, 0}};
    struct Case {
        double z, radius, setback, want;
    };
    for (const Case& c : {Case{60, 35, 16.5, 35},      // far: keeps its own radius
                          Case{40, 35, 16.5, 23.5},    // shrinks so its edge stays 16.5 m off
                          Case{21.5, 35, 16.5, 5.0},   // just stands
                          Case{21.4, 35, 16.5, 0.0},   // below 5 m of radius: left out
                          Case{18.0, 18, 13.0, 5.0}})  // wash walls keep 13 m
        EXPECT_NEAR(DesertCanyon::formation_radius(road, {2.5, c.z, c.radius, 30}, c.setback), c.want, 1e-9) << c.z;
    EXPECT_NEAR(DesertCanyon::_clearance(road, Vec2(6, 3)), std::hypot(1.0, 3.0), 1e-12);

    const std::vector<DesertCanyon::Occupied> rock = {{{0, 0}, 10.0}};
    const std::vector<Vec2> plants = {{40, 0}};
    EXPECT_FALSE(DesertCanyon::_plant_clear(Vec2(11.0, 0), rock, plants));  // inside 0.85 r + 2.6 = 11.1
    EXPECT_TRUE(DesertCanyon::_plant_clear(Vec2(11.2, 0), rock, plants));
    EXPECT_FALSE(DesertCanyon::_plant_clear(Vec2(40, 5.9), rock, plants));  // 6 m between cacti
    EXPECT_TRUE(DesertCanyon::_plant_clear(Vec2(40, 6.1), rock, plants));
}

TEST(DesertCanyon, EveryFormationStandsAndNothingEntersTheCorridor) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "wueste");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(holder_count(*t, DesertCanyon::HOLDER), 1) << "the track builds it";
    DesertCanyon::build(t);
    EXPECT_EQ(holder_count(*t, DesertCanyon::HOLDER), 1) << "a rebuild replaces the holder";

    // The scene is laid out round the fixed spots: none is left out.
    const auto road = DesertCanyon::road_samples(*t);
    EXPECT_EQ(road.size(), size_t(std::ceil(t->length() / DesertCanyon::ROAD_STEP)));
    for (const auto& s : DesertCanyon::MESAS) EXPECT_GT(DesertCanyon::formation_radius(road, s, 16.5), 0.0) << s.x << ", " << s.z;
    for (const auto& s : DesertCanyon::NEEDLES) EXPECT_GT(DesertCanyon::formation_radius(road, s, 16.5), 0.0) << s.x << ", " << s.z;
    for (const auto& s : DesertCanyon::WASH_WALLS) EXPECT_GT(DesertCanyon::formation_radius(road, s, 13.0), 0.0) << s.x << ", " << s.z;

    Node* canyon = t->get_node_or_null(DesertCanyon::HOLDER);
    ASSERT_NE(canyon, nullptr);
    for (const char* name : {"Sandsteinformationen", "Saguaros"}) {
        auto* mi = cast<MeshInstance3D>(canyon->get_node_or_null(name));
        ASSERT_TRUE(mi && mi->get_mesh()) << name;
        EXPECT_EQ(mi->get_mesh()->get_surface_count(), 1) << "one draw call each";
        const SurfaceArrays& a = mi->get_mesh()->surface_get_arrays(0);
        EXPECT_GT(a.positions.size(), 1000u) << name;
        EXPECT_EQ(a.colors.size(), a.positions.size()) << name;
        double nearest = 1e9;
        for (size_t i = 0; i < a.positions.size(); i += 7) nearest = std::min(nearest, from_centre_line(*t, Vec3(a.positions[i])));
        EXPECT_GT(nearest, RaceTrack::HALF_WIDTH + 1.5) << name;
    }
    // Only the wash collides.
    int bodies = 0;
    std::vector<Node*> todo{canyon};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        for (Node* c : n->get_children()) todo.push_back(c);
        bodies += cast<StaticBody3D>(n) != nullptr;
    }
    EXPECT_EQ(bodies, 1);
}

TEST(Wash, StripAndSolidSandLieOnTheLeftThroughTheHairpin) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "wueste");
    ASSERT_NE(t, nullptr);
    Node* wash = t->get_node_or_null(std::string(DesertCanyon::HOLDER) + "/" + Wash::HOLDER);
    ASSERT_NE(wash, nullptr);

    auto* strip = cast<MeshInstance3D>(wash->get_node_or_null("Sandspur in der Kehre"));
    ASSERT_TRUE(strip && strip->get_mesh());
    EXPECT_EQ(strip->get_cast_shadows_setting(), GeometryInstance3D::ShadowCasting::OFF);
    const SurfaceArrays& a = strip->get_mesh()->surface_get_arrays(0);
    EXPECT_EQ(a.index_count(), size_t(79 * 7 * 2 * 3)) << "80 rows of 7 quads";
    for (size_t i = 0; i < a.positions.size(); ++i) {
        const Vec2 p = along_and_across(*t, Vec3(a.positions[i]));
        // (Points beside a bend project onto the centre line a little off their row.)
        ASSERT_GE(p.x, 280.0 - 0.5);
        ASSERT_LE(p.x, 359.0 + 0.5);
        ASSERT_GE(p.y, -9.9);
        ASSERT_LE(p.y, -5.4);
        // The outer lanes are clear, and so are the ends.
        if (p.y < -9.6 || p.y > -5.7) EXPECT_LT(a.colors[i].a, 1e-6f);
        if (p.x < 280.5 || p.x > 358.5) EXPECT_LT(a.colors[i].a, 0.02f);
    }

    auto* body = cast<StaticBody3D>(wash->get_node_or_null(Wash::BODY));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->is_in_group("packed_sand"));
    EXPECT_TRUE(body->is_in_group("sand"));
    auto shapes = body->get_children_as<CollisionShape3D>();
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_TRUE(shapes[0]->get_shape()->is_concave());
    double first = 1e9, last = -1e9, left = 0, right = -1e9;
    for (const Vec3& v : shapes[0]->get_shape()->get_points()) {
        const Vec2 p = along_and_across(*t, v);
        first = std::min(first, p.x), last = std::max(last, p.x);
        left = std::min(left, p.y), right = std::max(right, p.y);
    }
    // 286 to 353 m past the finish, about 9.25 to 6.27 m left of the centre line.
    EXPECT_NEAR(first, 286.0, 0.5);
    EXPECT_NEAR(last, 353.0, 0.5);
    EXPECT_NEAR(left, -9.25, 0.2);  // each lane wobbles by 0.09 m
    EXPECT_NEAR(right, -6.27, 0.2);
    EXPECT_EQ(shapes[0]->get_shape()->get_triangle_count(), 2 * 67);
}

TEST(Wash, DriftBlowsAcrossTheStraight) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "wueste");
    ASSERT_NE(t, nullptr);
    auto* drift = cast<CpuParticles3D>(t->get_node_or_null(std::string(DesertCanyon::HOLDER) + "/" + Wash::HOLDER + "/" + Wash::DRIFT));
    ASSERT_NE(drift, nullptr);
    EXPECT_EQ(drift->get_amount(), 28);
    EXPECT_EQ(drift->get_lifetime(), 2.8);
    Transform3D want = t->transform_at(t->finish_offset() + 98.0, 1.0, 11.2);
    EXPECT_LT(glm::length(drift->get_position() - (want.origin + Vec3(0, 0.34, 0))), 1e-9);
    EXPECT_LT(glm::length(drift->get_transform().basis[0] - want.basis[0]), 1e-9) << "streams to the left across the road";
}
