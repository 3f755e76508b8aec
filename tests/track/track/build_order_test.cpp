/*
 * Builds tracks on round test circles through make_track and checks which holder nodes, meshes and
 * collision shapes the world build leaves under them. Each test sets the track's fields in a
 * callback, because the build reads them and its results are then looked up by node name or path.
 * Children are compared by name and order, while geometry is compared by triangle or point counts
 * worked out from the lap length. Positions along the lap are measured from the finish offset and
 * wrapped, since the curve's own zero lies elsewhere.
 */
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "tests/track/track/track_fixture.h"
#include "track/decor.h"
#include "track/test_course.h"
#include "worlds/countryside/alpine_course.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Lap length in metres. The circle's radius is LAP / TAU, about 159 m, which the side wall checks
// rely on.
constexpr double LAP = 1000.0;

// Direct children only, in tree order. Duplicates stay in, so a holder built twice shows up in the
// counts.
std::vector<std::string> child_names(Node* n) {
    std::vector<std::string> out;
    for (Node* c : n->get_children()) out.push_back(c->get_name());
    return out;
}

// The names of `wanted` in the order they occur among the children (missing ones left out).
std::vector<std::string> order_of(Node* n, const std::vector<std::string>& wanted) {
    // Filters the children rather than looking up each wanted name, so a missing, swapped or
    // doubled holder makes the result differ from the wanted list.
    std::vector<std::string> out;
    for (const std::string& name : child_names(n))
        if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) out.push_back(name);
    return out;
}

// Other children may stand between the listed holders, since only the relative order of the listed
// ones is compared.
TEST(BuildOrder, HoldersAppearInTheOrderOfTheBuild) {
    SceneTree tree;
    // A track that asks for every world builder the base name and settings can reach.
    auto* t = make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 0.5), [](RaceTrack& r) {
        r.scene_name = "herbstwald";
        r.lagoon = true;
        r.street_sections = {Vec2(10, 50)};
        r.street_style = "industry";
        r.castle_rect = {0, 0, 40, 40};
        r.moonbase = true;
        r.create_child<Decor>("Decor");
    });
    const std::vector<std::string> order = {"Jumps", "Barriers", "Markings", "Hills", "Lagoon", "CityStreets",
                                            "AutumnCourse", "IndustrialViaduct", "Castle", "Moonbase"};
    EXPECT_EQ(order_of(t, order), order);
    EXPECT_TRUE(t->is_built());
}

TEST(BuildOrder, BuildersRunOnlyUnderTheirConditions) {
    SceneTree tree;
    auto* t = make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 0.5), [](RaceTrack& r) {
        r.scene_name = "bauernhof";  // the farm builder needs bridges: none here
        r.barriers = false;
        r.markings = false;
        r.horizon = "none";
        r.castle_rect = {1, 2, 3};  // not exactly four values
    });
    auto names = child_names(t);
    // Nothing in the setup asks for the last six names, so this also pins that they stay off with
    // their fields at the defaults.
    for (const char* absent : {"Barriers", "Markings", "Hills", "FarmCourse", "CityStreets", "Castle", "Hazards",
                               "Bridges", "Tufts", "RoadPatches", "Lagoon", "Moonbase"})
        EXPECT_EQ(std::count(names.begin(), names.end(), absent), 0) << absent;
    // An empty jump list still leaves its holder.
    ASSERT_NE(t->get_node_or_null("Jumps"), nullptr);
    EXPECT_EQ(t->get_node("Jumps")->get_child_count(), 0);
}

// The callback plants nodes under names the builders use, as a scene file could, before the build
// runs.
TEST(BuildOrder, AHolderNamedLikeABuiltOneIsReplaced) {
    SceneTree tree;
    auto* t = make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 0.5), [](RaceTrack& r) {
        r.scene_name = "schnee";
        for (const char* name : {"Hills", "Markings", "Barriers", "Jumps", "SnowCourse"}) {
            auto* old = r.create_child<Node3D>(name);
            // The mark tells the planted node from the built one, which carries the same name.
            old->set_meta("aus_der_szene", true);
        }
    });
    auto names = child_names(t);
    for (const char* name : {"Hills", "Markings", "Barriers", "Jumps", "SnowCourse"}) {
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
        // A builder that added its holder beside the old one could end up with a numbered name, so
        // that form is ruled out too.
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(name) + "2"), 0) << name;
        EXPECT_FALSE(t->get_node(name)->has_meta("aus_der_szene")) << name;
    }
    // The planted node was a plain Node3D, so a successful cast proves that this one came from the
    // builder.
    EXPECT_NE(cast<MeshInstance3D>(t->get_node("Hills")), nullptr);
    // The old holders are freed at the end of the frame.
    tree.end_of_frame();
    // The names were taken before the frees. Equality shows that the old holders had already left
    // the child list by then, and that freeing them takes none of the new ones along.
    EXPECT_EQ(child_names(t), names);
}

TEST(BuildOrder, WithoutDecorTheWorldSceneryIsStillBuilt) {
    SceneTree tree;
    auto* t = make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 0.5), [](RaceTrack& r) {
        r.castle_rect = {0, 0, 40, 40};
    });
    EXPECT_EQ(t->get_node_or_null("Decor"), nullptr);
    EXPECT_NE(t->get_node_or_null("Castle"), nullptr);
}

TEST(BuildOrder, BuildsOnceAndNotWithoutItsNodes) {
    SceneTree tree;
    auto* t = make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 0.5));
    size_t count = child_names(t).size();
    // Leaving and entering the tree again builds nothing twice.
    auto held = tree.get_root()->remove_child(t);
    tree.get_root()->add_child(std::move(held));
    EXPECT_EQ(child_names(t).size(), count);

    // A track without a path or any other child node. It still counts as built after entering the
    // tree, so is_built says that the build was gone through, not that it made something.
    auto bare = std::make_unique<RaceTrack>("Kahl");
    auto* b = tree.get_root()->add_child(std::move(bare));
    EXPECT_TRUE(b->is_built());
    EXPECT_EQ(b->get_child_count(), 0);
}

// Every triangle of the side walls, as (station offset past the finish) of its first corner.
std::vector<Vec3> wall_faces(RaceTrack* t) {
    auto* body = cast<StaticBody3D>(t->get_node_or_null("Barriers"));
    // A missing body or shape gives an empty list. Callers must check the size themselves, because
    // a loop over no points passes.
    if (!body) return {};
    auto* shape = cast<CollisionShape3D>(body->get_node_or_null("Wand"));
    if (!shape || !shape->get_shape()) return {};
    return shape->get_shape()->get_points();
}

TEST(SideWalls, FollowTheCorridorAndTheirSpans) {
    SceneTree tree;
    auto* t = make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 0.5));
    // With a lap of 1000 m the count is 500 stations * 2 sides * 6 corners = 6000 points.
    auto all = wall_faces(t);
    // One quad per side and station every 2 m.
    EXPECT_EQ(all.size(), size_t(std::ceil(t->length() / 2.0)) * 2 * 6);
    for (const Vec3& p : all) {
        // Signed distance from the centre line: positive on the outer wall, negative on the inner
        // one. The absolute value below covers both.
        double d = glm::length(flat(p)) - LAP / TAU;
        EXPECT_NEAR(std::abs(d), RaceTrack::BARRIER_OFFSET, 0.05);
    }

    SceneTree tree2;
    auto* s = make_track<RaceTrack>(tree2, circle_curve(LAP), circle_point(LAP, 0.5),
                                    [](RaceTrack& r) { r.barrier_spans = {Vec2(-20, 20)}; });
    auto some = wall_faces(s);
    ASSERT_FALSE(some.empty());
    double L = s->length(), F = s->finish_offset();
    for (const Vec3& p : some) {
        // Pulls the wall point 10.3 m towards the circle's centre before the search. The move is
        // radial, so the point keeps its angle and with it its station along the lap.
        double o = s->path->get_curve()->get_closest_offset(p * (1.0 - 10.3 / glm::length(flat(p))));
        // Signed distance past the finish, from -L/2 up to L/2. With L = 1000 and o - F = 990 this
        // gives 1490 mod 1000 - 500 = -10, so points before the line come out negative.
        double past = fposmod(o - F + L / 2, L) - L / 2;
        // The span reaches 20 m each way. The extra 2.5 m leaves room for a quad that runs on to
        // the next 2 m station.
        EXPECT_LE(std::abs(past), 22.5) << past;
    }
    // A 40 m span holds 20 stations of 2 m, and up to two more are allowed for partly covered
    // ends: 240 to 264 points.
    EXPECT_LE(some.size(), size_t(22 * 2 * 6));
    EXPECT_GE(some.size(), size_t(20 * 2 * 6));
}

TEST(Markings, WideBendsGetNoCurbsTightOnesDo) {
    SceneTree tree;
    // 1000 m round: 1/159 rad per metre, below the bend threshold.
    auto* wide = make_track<RaceTrack>(tree, circle_curve(1000.0), circle_point(1000.0, 0.5));
    ASSERT_NE(wide->get_node_or_null("Markings"), nullptr);
    EXPECT_EQ(wide->get_node_or_null("Markings/Curbs"), nullptr);
    EXPECT_NE(wide->get_node_or_null("Markings/CentreDashes"), nullptr);

    SceneTree tree2;
    auto* tight = make_track<RaceTrack>(tree2, circle_curve(250.0), circle_point(250.0, 0.5));
    auto* curbs = cast<MeshInstance3D>(tight->get_node_or_null("Markings/Curbs"));
    ASSERT_TRUE(curbs && curbs->get_mesh());
    // Every station has a piece on both sides: two strips of two triangles each.
    size_t n = size_t(std::ceil(tight->length()));
    // For a lap of 250 m this is 250 * 8 = 2000 triangles.
    EXPECT_EQ(curbs->get_mesh()->get_triangle_count(), n * 2 * 2 * 2);
    auto* dashes = cast<MeshInstance3D>(tight->get_node("Markings/CentreDashes"));
    // A dash of 3 m every 8 m, drawn metre by metre.
    size_t dash_tris = dashes->get_mesh()->get_triangle_count();
    // With n = 250 there are 257 / 8 = 32 dashes, so at most 32 * 3 * 2 = 192 triangles and at
    // least 188.
    EXPECT_LE(dash_tris, size_t((n + 7) / 8) * 3 * 2);
    EXPECT_GE(dash_tris, size_t((n + 7) / 8) * 3 * 2 - 4);  // the last dash may end at the seam
}

// A timber deck carries no paint: no curb and no dash on any bridge or within 0.8 m of its ends.
TEST(Markings, BridgeDecksCarryNoPaint) {
    SceneTree tree;
    auto* t = make_track<RaceTrack>(tree, circle_curve(250.0), circle_point(250.0, 0.5),
                                    [](RaceTrack& r) { r.bridges = {Vec2(100, 140)}; });
    const double L = t->length(), F = t->finish_offset();
    for (const char* name : {"Markings/Curbs", "Markings/CentreDashes"}) {
        auto* mesh = cast<MeshInstance3D>(t->get_node_or_null(name));
        ASSERT_TRUE(mesh && mesh->get_mesh()) << name;
        int before = 0, on = 0;
        for (const auto& v : mesh->get_mesh()->surface_get_arrays(0).positions) {
            // Distance past the finish in [0, L), the same measure in which the bridge span is
            // given.
            const double dist = fposmod(t->path->get_curve()->get_closest_offset(Vec3(v)) - F, L);
            // Counts paint on the open road ahead of the bridge. Without it, a mesh with no paint
            // there at all would pass the zero check.
            before += dist > 60 && dist < 99;
            // The window starts and ends 0.8 m inside the 100 to 140 m span, so vertices right at
            // the deck's ends are not judged.
            on += dist > 100.8 && dist < 139.2;
        }
        EXPECT_GT(before, 0) << name;
        EXPECT_EQ(on, 0) << name;
    }
}

TEST(Horizon, HillsSkylineOrNothing) {
    for (const char* kind : {"hills", "city", "none"}) {
        SceneTree tree;
        auto* t = make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 0.5),
                                        [kind](RaceTrack& r) { r.horizon = kind; });
        auto* hills = cast<MeshInstance3D>(t->get_node_or_null("Hills"));
        if (std::string(kind) == "none") {
            EXPECT_EQ(hills, nullptr);
            continue;
        }
        ASSERT_TRUE(hills && hills->get_mesh()) << kind;
        // Null when the override is no ShaderMaterial. Only the city branch requires one.
        auto* shader = dynamic_cast<ShaderMaterial*>(hills->get_material_override().get());
        if (std::string(kind) == "city") {
            ASSERT_NE(shader, nullptr);
            EXPECT_EQ(shader->get_program_name(), "building");
            // 156 blocks of ten triangles each, 1560 in all.
            EXPECT_EQ(hills->get_mesh()->get_triangle_count(), size_t(40 + 52 + 64) * 10);
        } else {
            // Three rows of 72 quads, 432 triangles.
            EXPECT_EQ(hills->get_mesh()->get_triangle_count(), size_t(3 * 72 * 2));
        }
    }
    // The cut-off leaves out hill quads wholly below it.
    SceneTree tree;
    auto* cut = make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 0.5),
                                      [](RaceTrack& r) { r.horizon_cut_z = 0.0; });
    size_t tris = cast<MeshInstance3D>(cut->get_node("Hills"))->get_mesh()->get_triangle_count();
    EXPECT_LT(tris, size_t(3 * 72 * 2));
    // More than half of the 432 triangles must remain, so a cut that removes too much fails as
    // well.
    EXPECT_GT(tris, size_t(3 * 72));
}

TEST(TestCourse, RunsTheCommonBuildFirst) {
    SceneTree tree;
    auto* t = make_track<TestCourse>(tree, circle_curve(LAP), circle_point(LAP, 0.5));
    EXPECT_TRUE(t->is_built());
    EXPECT_NE(t->get_node_or_null("Markings"), nullptr);
    EXPECT_NE(t->get_node_or_null("Hills"), nullptr);
}

TEST(AlpineCourse, DrivewayOpeningOnlyOnTheMountainPassWithATunnel) {
    SceneTree tree;
    auto* t = make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 0.5), [](RaceTrack& r) {
        r.scene_name = "bergpass";
        r.tunnels = {Vec2(100, 140), Vec2(300, 320)};
    });
    double F = t->finish_offset();
    Vec2 gap = AlpineCourse::driveway_opening(t);
    // The opening is 5.8 m wide and centred 35 m past the finish, given as curve offsets and not
    // as distances from the line.
    EXPECT_NEAR(gap.x, F + 35 - 2.9, 1e-9);
    EXPECT_NEAR(gap.y, F + 35 + 2.9, 1e-9);
    // The fields are changed after the build and the answer follows, so the opening is worked out
    // from the current values on each call. A zero vector means no opening.
    t->tunnels.clear();
    EXPECT_EQ(AlpineCourse::driveway_opening(t), Vec2(0.0));
    // The tunnel comes back so that the scene name is the only condition left unmet.
    t->tunnels = {Vec2(100, 140)};
    t->scene_name = "schnee";
    EXPECT_EQ(AlpineCourse::driveway_opening(t), Vec2(0.0));
}

}  // namespace
