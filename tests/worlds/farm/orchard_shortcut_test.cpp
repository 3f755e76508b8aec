// The orchard lane: its route, the near-lane test the furniture uses, the lane surface meeting the
// road, and its solid gate posts and trunks standing off the road.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/farm/farm_course.h"
#include "worlds/farm/orchard_shortcut.h"

#include "tests/worlds/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

// Checks the orchard lane from its route curve to the surface, colliders and fence gap that follow
// from it. OrchardShortcut::route_for makes the curve from the track, build lays the lane along it
// and returns the corridor points, and is_near_lane measures against it. The surface test calls
// OrchardShortcut::build on a holder of its own, while the tests of posts, fences and apples go
// through FarmCourse::build.
TEST(OrchardShortcut, RouteLeavesAndRejoinsTheRoadThroughTheFieldPoints) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "bauernhof");
    ASSERT_NE(t, nullptr);
    auto route = OrchardShortcut::route_for(t);
    ASSERT_EQ(route->get_point_count(), 5);
    EXPECT_FALSE(route->is_closed());
    const double F = t->finish_offset();
    for (int end = 0; end < 2; ++end) {
        const Curve3D::Point& p = route->get_point(end == 0 ? 0 : 4);
        // The last argument shifts the pose sideways, with left negative. Only x and z are
        // compared with the pose, because the lane's ends have the fixed height 0.046.
        const Transform3D pose = t->transform_at(F + (end == 0 ? 295.0 : 398.0), 1.0, -3.5);
        EXPECT_NEAR(p.position.x, pose.origin.x, 1e-9);
        EXPECT_NEAR(p.position.z, pose.origin.z, 1e-9);
        EXPECT_EQ(p.position.y, 0.046);
        const Vec3 forward = -pose.basis[2];
        // The handle is the road's direction with its height dropped, 4.2 m long on a level road,
        // and in mirrors it. The lane therefore leaves and rejoins the road along its direction,
        // without a kink.
        EXPECT_LT(glm::length(p.out - Vec3(forward.x * 4.2, 0, forward.z * 4.2)), 1e-9);
        EXPECT_EQ(p.in, -p.out);
        // 3.5 m to the left of the direction of travel.
        EXPECT_NEAR(glm::dot(p.position - t->transform_at(F + (end == 0 ? 295.0 : 398.0)).origin, pose.basis[0]), -3.5, 1e-6);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(route->get_point(i + 1).position, OrchardShortcut::FIELD_POINTS[i]);
        EXPECT_EQ(route->get_point(i + 1).out, OrchardShortcut::FIELD_HANDLES[i]);
    }
    // A new curve each time, equal for equal tracks.
    auto again = OrchardShortcut::route_for(t);
    EXPECT_NE(again.get(), route.get());
    EXPECT_EQ(again->get_baked_points(), route->get_baked_points());
    // No centre line: an empty route that nothing is near.
    auto none = OrchardShortcut::route_for(nullptr);
    EXPECT_EQ(none->get_point_count(), 0);
    EXPECT_FALSE(OrchardShortcut::is_near_lane(*none, Vec3(0.0)));
}

TEST(OrchardShortcut, NearTheLaneMeansCloserThanFivePointOneMetres) {
    Curve3D line;
    line.set_closed(false);
    line.add_point(Vec3(0, 0, 0));
    line.add_point(Vec3(100, 0, 0));
    struct Case {
        Vec3 spot;
        bool near;
    };
    // The distance is taken in space: (50, 3, 4) is sqrt(9 + 16) = 5 m away and near, while 5.2 m
    // straight up is not. Past the ends it runs to the end point, so x = -5.0 is near and x = -5.2
    // is not. At exactly 5.1 m a spot counts as outside.
    for (const Case& c : {Case{{50, 0, 5.09}, true}, Case{{50, 0, 5.1}, false}, Case{{50, 0, -5.09}, true},
                          Case{{50, 5.2, 0}, false}, Case{{50, 3, 4}, true}, Case{{-5.0, 0, 0}, true},
                          Case{{-5.2, 0, 0}, false}, Case{{105.2, 0, 0}, false}, Case{{0, 0, 0}, true}})
        EXPECT_EQ(OrchardShortcut::is_near_lane(line, c.spot), c.near)
            << c.spot.x << ", " << c.spot.y << ", " << c.spot.z;
}

TEST(OrchardShortcut, LaneMeetsTheRoadAtItsEdgeAndFadesIn) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "bauernhof");
    ASSERT_NE(t, nullptr);
    auto route = OrchardShortcut::route_for(t);
    // The lane goes under a separate holder, so the body found below comes from this call and is
    // not the one under the farm's own holder.
    auto* farm = t->create_child<Node3D>("Probe");
    const auto corridor = OrchardShortcut::build(t, farm, *route);
    auto* body = cast<StaticBody3D>(farm->get_node_or_null(OrchardShortcut::BODY));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->get_groups().empty()) << "the lane is plain ground";

    // The corridor: the lane's centre every eighth sample (about 5.2 m apart).
    const double L = route->get_baked_length();
    // The real spacing is L / n, at most 0.65 m. With n = 100 the corridor has 100 / 8 + 1 = 13
    // points and ends at sample 96; the lane's last sample is in it only when n divides by 8.
    const int n = int(std::ceil(L / 0.65));
    ASSERT_EQ(corridor.size(), size_t(n / 8 + 1));
    for (size_t i = 0; i < corridor.size(); ++i)
        EXPECT_LT(glm::length(corridor[i] - route->sample_baked(L * double(8 * i) / n)), 1e-6) << i;

    auto* lane = cast<MeshInstance3D>(body->get_node_or_null("Feldweg mit Fahrspuren"));
    ASSERT_TRUE(lane && lane->get_mesh());
    const SurfaceArrays& a = lane->get_mesh()->surface_get_arrays(0);
    ASSERT_FALSE(a.positions.empty());
    ASSERT_EQ(a.colors.size(), a.positions.size());
    const Curve3D& road = *t->path->get_curve();
    int on_edge = 0, opaque = 0;
    for (size_t i = 0; i < a.positions.size(); ++i) {
        const Vec3 p(a.positions[i]);
        const Vec3 c = road.get_closest_point(p);
        // Zero at the road's edge and negative over the road, measured on the ground plane so that
        // height does not count as distance.
        const double beyond = glm::length(flat(p - c)) - OrchardShortcut::MAIN_ROAD_HALF_WIDTH;
        ASSERT_GT(beyond, -0.02) << "no lane surface over the road";
        if (beyond < 0.02) {
            ++on_edge;
            EXPECT_LT(a.colors[i].a, 0.02f) << "clear where it meets the road";
            // The lane joins 2 cm above the road's centre height, with 0.03 as the lower limit: a
            // road at y = 0 gives 0.03, one at 0.5 gives 0.52.
            EXPECT_NEAR(p.y, std::max(0.03, c.y + 0.02), 0.01);
        }
        if (beyond > OrchardShortcut::JOIN_FADE_WIDTH + 0.05) {
            EXPECT_EQ(a.colors[i].a, 1.0f);
            ++opaque;
        }
    }
    EXPECT_GT(on_edge, 4) << "both ends cut at the road's edge";
    EXPECT_GT(opaque, 100);
    // One triangle-mesh collider of the same surface.
    int meshes = 0;
    for (auto* s : body->get_children_as<CollisionShape3D>()) meshes += s->get_shape()->is_concave();
    EXPECT_EQ(meshes, 1);
}

TEST(OrchardShortcut, GatePostsAndTrunksAreSolidAndStandOffTheRoad) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "bauernhof");
    ASSERT_NE(t, nullptr);
    FarmCourse::build(t);
    auto* body = cast<StaticBody3D>(t->get_node_or_null(std::string(FarmCourse::HOLDER) + "/" + OrchardShortcut::BODY));
    ASSERT_NE(body, nullptr);
    int posts = 0, trunks = 0;
    for (auto* s : body->get_children_as<CollisionShape3D>()) {
        const auto& shape = s->get_shape();
        if (shape->get_kind() != Shape3D::Kind::CYLINDER) continue;
        // A cylinder's position is its middle, so half the height leads down to its foot: a post
        // of 2.5 m has its middle at 1.25 m.
        const Vec3 foot = s->get_position() - Vec3(0, shape->get_height() / 2, 0);
        EXPECT_NEAR(foot.y, 0.0, 1e-9);
        // The radius tells posts from trunks. It is compared exactly, so a changed radius shows up
        // as a wrong count further down.
        if (shape->get_radius() == 0.27) {
            ++posts;
            EXPECT_EQ(shape->get_height(), 2.5);
        }
        if (shape->get_radius() == 0.32) {
            ++trunks;
            EXPECT_EQ(shape->get_height(), 2.8);
        }
        // Outside the side walls: nothing solid stands in the driving corridor.
        EXPECT_GT(from_centre_line(*t, foot), RaceTrack::BARRIER_OFFSET + shape->get_radius())
            << "at " << foot.x << ", " << foot.z;
    }
    EXPECT_EQ(posts, 4);
    EXPECT_EQ(trunks, 12);
    int trees = 0;
    for (Node* c : body->get_children()) {
        if (c->get_name().rfind("Tree_treeSmall", 0) != 0) continue;
        ++trees;
        // Small apple trees: "treeSmall" (7 m at size 8) at a size of 4.1 to 5.1.
        const double scale = glm::length(cast<Node3D>(c)->get_basis()[1]);
        EXPECT_GE(scale, 7.0 * 4.1 / 8 - 1e-9);
        EXPECT_LE(scale, 7.0 * 5.1 / 8 + 1e-9);
    }
    EXPECT_EQ(trees, 12);
    auto* apples = cast<MultiMeshInstance3D>(body->get_node_or_null("Rote Äpfel"));
    ASSERT_TRUE(apples && apples->get_multimesh());
    EXPECT_EQ(apples->get_multimesh()->get_instance_count(), 96);
}

TEST(OrchardShortcut, FencesLeaveAGapWhereTheLaneRuns) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "bauernhof");
    ASSERT_NE(t, nullptr);
    // A cow crossing just past the lane's start puts two of its fence runs across the lane.
    t->cow_crossings = {300.0};
    auto route = OrchardShortcut::route_for(t);
    const double F = t->finish_offset();
    int near = 0;
    // fence_runs already sees the crossing set above. In a run, x and y are start and end from the
    // finish line, and z is the side, which FENCE_SIDE turns into a distance from the centre line.
    for (const Vec3& run : FarmCourse::fence_runs(*t)) {
        // n counts the spaces between posts, so the loop visits n + 1 places. A run has to be
        // longer than zero, since the place is found by dividing by n.
        const int n = int(std::ceil((run.y - run.x) / FarmCourse::FENCE_SPACING));
        for (int i = 0; i <= n; ++i) {
            Vec3 p = t->transform_at(F + run.x + (run.y - run.x) * i / n, 1.0, run.z * FarmCourse::FENCE_SIDE).origin;
            // The height is dropped because is_near_lane measures in space, and a raised road
            // could otherwise put a post out of its reach.
            near += OrchardShortcut::is_near_lane(*route, Vec3(p.x, 0, p.z));
        }
    }
    // Without a post place on the lane there would be no gap to find, and the checks below would
    // prove nothing.
    ASSERT_GT(near, 0);
    FarmCourse::build(t);
    auto* fences = t->get_node_or_null(std::string(FarmCourse::HOLDER) + "/Weiße Weidezäune");
    ASSERT_NE(fences, nullptr);
    int checked = 0;
    for (auto* mi : fences->get_children_as<MeshInstance3D>())
        for (int s = 0; s < mi->get_mesh()->get_surface_count(); ++s) {
            const SurfaceArrays& a = mi->get_mesh()->surface_get_arrays(s);
            const size_t count = a.index_count();
            // Three corners make one triangle. A surface without indices lists its corners in
            // order, so k + j is then the position itself.
            for (size_t k = 0; k + 2 < count; k += 3) {
                Vec3 c[3];
                for (int j = 0; j < 3; ++j)
                    c[j] = mi->get_transform().xform(Vec3(a.positions[a.indices.empty() ? k + j : a.indices[k + j]]));
                // Neither a post nor a rail over the gap: no part of the fence within the lane's reach.
                for (const Vec3& q : {(c[0] + c[1] + c[2]) / 3.0, (c[0] + c[1]) / 2.0, (c[1] + c[2]) / 2.0}) {
                    // A rail across the gap could have all its corners outside it, so the points
                    // judged are the triangle's middle and the middles of two edges. The limit of
                    // 4.5 m lies 0.6 m inside the 5.1 m reach of is_near_lane.
                    ++checked;
                    EXPECT_GT(glm::length(flat(route->get_closest_point(Vec3(q.x, 0, q.z)) - Vec3(q.x, 0, q.z))), 4.5);
                }
            }
        }
    EXPECT_GT(checked, 1000);
}

// Far apples take coarser shapes of their own corners: closed, turned outwards and no smaller
// than the sphere, so a far crown keeps its red dots.
TEST(OrchardShortcut, FarApplesAreClosedShapesAsLargeAsTheApple) {
    SceneTree tree;
    RaceTrack* t = load_world_track(tree, "bauernhof");
    ASSERT_NE(t, nullptr);
    FarmCourse::build(t);
    auto* apples = cast<MultiMeshInstance3D>(t->get_node_or_null(std::string(FarmCourse::HOLDER) + "/" +
                                                                 OrchardShortcut::BODY + "/Rote Äpfel"));
    ASSERT_TRUE(apples && apples->get_multimesh());
    const Mesh::Surface* s = apples->get_multimesh()->get_mesh()->get_surface(0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->lods.size(), 2u);
    const auto& pos = s->arrays.positions;
    size_t before = s->arrays.indices.size();
    for (const Mesh::Lod& l : s->lods) {
        EXPECT_LT(l.indices.size(), before);
        before = l.indices.size();
        std::map<std::pair<uint32_t, uint32_t>, int> edges;  // directed: a closed shape has each once, both ways
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (size_t i = 0; i + 2 < l.indices.size(); i += 3) {
            const uint32_t c[3] = {l.indices[i], l.indices[i + 1], l.indices[i + 2]};
            for (int k = 0; k < 3; ++k) {
                // Triangle 0, 1, 2 gives the edges 0-1, 1-2 and 2-0; a neighbour turned the same
                // way runs the first of them as 1-0.
                ++edges[{c[k], c[(k + 1) % 3]}];
                lo = glm::min(lo, pos[c[k]]);
                hi = glm::max(hi, pos[c[k]]);
            }
            // A front side shows its corners clockwise, so the outward normal takes the third
            // corner before the second. The corners' sum points from the apple's middle to the
            // triangle, so a positive product means facing out. Corners (1, 0, 0), (0, 1, 0), (0,
            // 0, 1) give the normal (-1, -1, -1) and -3, which fails; the reverse order gives 3.
            const glm::vec3 front = glm::cross(pos[c[2]] - pos[c[0]], pos[c[1]] - pos[c[0]]);
            EXPECT_GT(glm::dot(front, pos[c[0]] + pos[c[1]] + pos[c[2]]), 0.0f) << "turned inwards";
        }
        for (const auto& [e, n] : edges) {
            EXPECT_EQ(n, 1);
            EXPECT_EQ(edges.count({e.second, e.first}), 1u) << "an open edge";
        }
        glm::vec3 sphere(0.0f);
        for (uint32_t i : s->arrays.indices) sphere = glm::max(sphere, glm::abs(pos[i]));
        for (int k = 0; k < 3; ++k) {
            // sphere holds half the full apple's width on each axis. At 0.1 the full width is 0.2,
            // and a coarse shape may measure 0.16 to 0.28.
            EXPECT_GE(hi[k] - lo[k], 2.0f * sphere[k] * 0.8f) << k;
            EXPECT_LE(hi[k] - lo[k], 2.0f * sphere[k] * 1.4f) << k;
        }
    }
}
