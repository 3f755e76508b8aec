/*
 * Builds small circular tracks and checks what the race track puts on and beside its road: jump
 * ramps, boost pads, lava and mud, bridges, edges, tunnels and the patches over road gaps. Most
 * tests set the track's fields in a callback that runs before the build, then look the finished
 * nodes up by name and measure their meshes, colliders and materials. Positions along the road are
 * given from the finish line, so the tests add the track's finish offset before asking for a road
 * frame. Boost pads are created directly on a finished track, and some tests call the builders'
 * static functions without any track. Colliders that react to bodies or to the ground need physics
 * passes before their result can be read. The race direction and the boost hook are shared by the
 * whole program, so tests that change them put them back.
 */
#include "core/game/game.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "tests/track/track/track_fixture.h"
#include "track/boost_pad.h"
#include "track/edges.h"
#include "track/lava_surface.h"
#include "track/race_ramps.h"
#include "track/road_patches.h"
#include "track/tunnels.h"

#include "vehicle/arcade_car.h"

#include "engine/render/label_3d.h"
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The lap used wherever a test names no other; long enough that all the spans below fit into it
// without wrapping.
constexpr double LAP = 1000.0;

// Makes a circular track with barriers, markings and horizon switched off, so that only the
// furniture under test is built. The setup runs after these defaults and may override them; it may
// also be null. Children it creates, such as WallLeft, are already there when the build looks for
// them.
RaceTrack* circle_track(SceneTree& tree, const std::function<void(RaceTrack&)>& setup = nullptr, double lap = LAP) {
    return make_track<RaceTrack>(tree, circle_curve(lap), circle_point(lap, 0.5), [&](RaceTrack& r) {
        r.barriers = false;
        r.markings = false;
        r.horizon = "none";
        if (setup) setup(r);
    });
}

// Counts direct children only; shapes deeper in the tree are left out.
int count_children_of_type_shape(Node* n) {
    int k = 0;
    for (Node* c : n->get_children())
        if (cast<CollisionShape3D>(c)) ++k;
    return k;
}

// Direct children whose name starts with the prefix, in child order. Searching from position 0 and
// asking for 0 anchors the match at the start, so numbered siblings are found as well.
std::vector<Node*> children_named(Node* n, const std::string& prefix) {
    std::vector<Node*> out;
    for (Node* c : n->get_children())
        if (c->get_name().rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

// The triangle-mesh collider of a body's first shape.
const Shape3D* first_shape(Node* body) {
    // Takes the first collision shape in child order. The raw pointer does not keep the shape
    // alive, so it is good only while the body holds it; a body without a shape gives null.
    for (Node* c : body->get_children())
        if (auto* cs = cast<CollisionShape3D>(c)) return cs->get_shape().get();
    return nullptr;
}

// ---------------------------------------------------------------- Jump ramps

TEST(RaceRamps, ProfileFollowsToeAndSlope) {
    // Heights at 0 to 6 m from the crest of a ramp 12 m long and 1.3 m high. Up to 3 m they fall
    // by 0.28 per metre; 4 and 5 m lie in the rounded toe, where the height grows with the square
    // of the distance from the end: 0.052 at 1 m, four times that, 0.207, at 2 m.
    const double expected[] = {1.3, 1.020, 0.741, 0.461, 0.207, 0.052, 0.0};
    for (int z = 0; z <= 6; ++z) {
        EXPECT_NEAR(RaceRamps::profile(z, 12.0, 1.3), expected[z], 0.0015) << z;
        EXPECT_DOUBLE_EQ(RaceRamps::profile(-z, 12.0, 1.3), RaceRamps::profile(z, 12.0, 1.3));
    }
    // Past the half length of 6 m the profile stays at zero and does not go below the road.
    EXPECT_DOUBLE_EQ(RaceRamps::profile(7.0, 12.0, 1.3), 0.0);
    // Straight slope of H / (0.775 L / 2) between toe joint and crest.
    EXPECT_NEAR((RaceRamps::profile(1.0, 12, 1.3) - RaceRamps::profile(2.0, 12, 1.3)), 0.280, 0.001);
}

TEST(RaceRamps, StyleFollowsSceneName) {
    SceneTree tree;
    // One track serves all rows: the style is worked out from the scene name at the time of the
    // call, not at the build.
    auto* t = circle_track(tree);
    const std::pair<const char*, const char*> rows[] = {
        {"teststrecke", "stunt"}, {"schnee", "stunt"}, {"hafen", "stunt"}, {"bauernhof", "timber"},
        {"bergpass", "mountain"}, {"industrie", "industrial"}, {"regenbogen", "rainbow"}, {"mond", "moon"}};
    for (auto [name, style] : rows) {
        t->scene_name = name;
        EXPECT_EQ(RaceRamps::style_for(t), style) << name;
    }
}

TEST(RaceRamps, DeckIsTheColliderAndMeetsTheRoad) {
    SceneTree tree;
    auto* t = circle_track(tree, [](RaceTrack& r) { r.jumps = {200.0}; });
    // The node's name carries the style; this track sets no scene name and gets the stunt ramp.
    auto* ramp = cast<StaticBody3D>(t->get_node("Jumps/Ramp_stunt"));
    ASSERT_NE(ramp, nullptr);
    EXPECT_NEAR(ramp->get_meta("ramp_half_width").as_real(), 6.336, 1e-6);
    const Shape3D* shape = first_shape(ramp);
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(shape->is_concave());
    // 48 steps along the ramp and 4 across, two triangles for each quad.
    EXPECT_EQ(shape->get_triangle_count(), 48 * 4 * 2);
    // Highest point 1.312 m over the centre (in the body's frame, which is the centre frame).
    double top = -1.0, lo_z = 0.0, hi_z = 0.0;
    for (const Vec3& p : shape->get_points()) {
        top = std::max(top, p.y);
        if (std::abs(p.x) > 0.5) continue;  // along the centre: the outer edge of a bend is longer
        lo_z = std::min(lo_z, p.z);
        hi_z = std::max(hi_z, p.z);
    }
    // The crest of 1.3 m plus 0.012 m by which the deck lies over the road.
    EXPECT_NEAR(top, 1.312, 0.01);
    EXPECT_NEAR(hi_z - lo_z, 12.0, 0.1);
    // Deck, one detail mesh and the shape: the details merged into one node.
    int meshes = 0;
    for (Node* c : ramp->get_children())
        if (cast<MeshInstance3D>(c)) ++meshes;
    EXPECT_LE(meshes, 2);
    EXPECT_NE(ramp->get_node_or_null("CurvedDeck"), nullptr);
}

TEST(RaceRamps, NaturalRampSpansTheCorridorAndKeepsItsStones) {
    SceneTree tree;
    auto* t = circle_track(tree, [](RaceTrack& r) {
        r.scene_name = "wueste";
        // Two jumps only 9 mm apart: both must be built, neither dropped as a repeat nor lost to a
        // clash of names.
        r.jumps = {250.5, 250.509};
    });
    auto ramps = t->get_node("Jumps")->get_children();
    ASSERT_EQ(ramps.size(), 2u);
    const Shape3D* shape = first_shape(ramps[0]);
    ASSERT_NE(shape, nullptr);
    // Five times as many steps across as on the stunt ramp, since this deck also has to curve down
    // at its flanks.
    EXPECT_EQ(shape->get_triangle_count(), 48 * 20 * 2);
    double max_x = 0.0, edge_y = 0.0;
    // Finds the outermost point of the cross-section at the crest. The comma ties both assignments
    // to the condition, so the height belongs to the same vertex as the width.
    for (const Vec3& p : shape->get_points())
        if (std::abs(p.z) < 0.01 && std::abs(p.x) > max_x) max_x = std::abs(p.x), edge_y = p.y;
    EXPECT_NEAR(max_x, 9.9, 0.05);
    EXPECT_NEAR(edge_y, 0.012, 0.02);  // the flanks melt into the road
    EXPECT_EQ(ramps[0]->get_meta("ramp_style").as_string(), "sand");
}

// ---------------------------------------------------------------- Boost pads

TEST(BoostPad, OneBoxPerMetre) {
    SceneTree tree;
    auto* t = circle_track(tree);
    // The box count rounds up, but a rest of a centimetre or less adds none: 3.5 m gives 4 boxes,
    // 3.005 m still 3, and 0.01 m gives no box at all.
    const std::pair<double, int> rows[] = {{7.0, 7}, {3.5, 4}, {3.005, 3}, {0.01, 0}, {0.005, 0}};
    for (auto [length, boxes] : rows) {
        BoostPad* pad = BoostPad::create(t, t, 100.0, 100.0 + length);
        // Even a pad too short for a box is created, with its strip; only the colliders are left
        // out.
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(count_children_of_type_shape(pad), boxes) << length;
        auto* strip = cast<MeshInstance3D>(pad->get_node("Streifen"));
        ASSERT_NE(strip, nullptr);
        auto* mat = dynamic_cast<ShaderMaterial*>(strip->get_material_override().get());
        ASSERT_NE(mat, nullptr);
        // The shader gets the exact length, not the rounded number of boxes: 3.5, not 4.
        EXPECT_NEAR(mat->get_shader_parameter("pad_length").as_float(), length, 1e-6);
    }
}

TEST(BoostPad, FlowFollowsTheRaceDirection) {
    SceneTree tree;
    auto* t = circle_track(tree);
    // The direction belongs to the one shared game object; it is kept here and put back at the
    // end, or later tests would build their tracks reversed.
    bool before = Game::instance().reverse;
    for (bool rev : {false, true}) {
        // Set before the pad is created, because each new pad is expected to take its flow from
        // the direction in force at that moment.
        Game::instance().reverse = rev;
        BoostPad* pad = BoostPad::create(t, t, 10.0, 17.0);
        auto* mat = dynamic_cast<ShaderMaterial*>(cast<MeshInstance3D>(pad->get_node("Streifen"))->get_material_override().get());
        EXPECT_FLOAT_EQ(mat->get_shader_parameter("flow").as_float(), rev ? 1.0f : -1.0f);
    }
    Game::instance().reverse = before;
}

TEST(BoostPad, BoostsEveryCarOnItAndIgnoresScenery) {
    SceneTree tree;
    auto* t = circle_track(tree);
    BoostPad* pad = BoostPad::create(t, t, 100.0, 107.0);
    int calls = 0;
    // The hook is static and the replacement captures a local counter by reference. It has to be
    // put back before this test returns, or the next boost would call into a variable that is
    // gone.
    auto boost_before = BoostPad::boost_car;
    BoostPad::boost_car = [&](Node*) { ++calls; };
    const double F = t->finish_offset();
    for (double side : {-2.0, 2.0}) {
        auto* car = t->create_child<Node3D>("Auto");
        // The group sits on the car node while the body that touches the pad is its child, so the
        // pad has to find its way from the ball to the car.
        car->add_to_group("cars");
        auto* ball = car->create_child<RigidBody3D>("Ball");
        ball->create_child<CollisionShape3D>("Form")->set_shape(Shape3D::sphere(0.5));
        // Frozen, so that the ball stays where it is put and does not fall or roll off during the
        // passes.
        ball->set_freeze_enabled(true);
        ball->set_global_position(t->transform_at(F + 103.0, 1.0, side).origin + Vec3(0, 0.5, 0));
    }
    // The crate lies on the same pad but is in no group of cars, so it must not be counted.
    auto* crate = t->create_child<StaticBody3D>("Kiste");
    crate->create_child<CollisionShape3D>("Form")->set_shape(Shape3D::box(Vec3(1.0)));
    crate->set_global_position(t->transform_at(F + 104.0).origin + Vec3(0, 0.5, 0));
    for (int i = 0; i < 3; ++i) tree.physics_pass();
    // This is the count of one step, so 2 means both cars and no crate. The calls add up over all
    // three passes, hence only a lower bound for them.
    EXPECT_EQ(pad->last_boosted(), 2);
    EXPECT_GE(calls, 2);
    BoostPad::boost_car = boost_before;
}

// The pad's default hook is the car's own pad boost.
TEST(BoostPad, RealCarGetsItsPadBoost) {
    SceneTree tree;
    auto* t = circle_track(tree);
    BoostPad::create(t, t, 100.0, 107.0);
    std::unique_ptr<ArcadeCar> owned = ArcadeCar::instantiate_scene();
    // The plain pointer is taken before the track becomes the owner.
    ArcadeCar* car = owned.get();
    t->add_child(std::move(owned));
    car->teleport(t->transform_at(t->finish_offset() + 103.0).translated(Vec3(0, 1.0, 0)));
    // Stops at the first step that boosts the car and gives up after three.
    for (int i = 0; i < 3 && car->drift().pad <= 0.0; ++i) tree.physics_pass();
    EXPECT_GT(car->drift().pad, 0.0);
}

// ---------------------------------------------------------------- Lava and mud

TEST(LavaSurface, SheetsAndProgress) {
    EXPECT_DOUBLE_EQ(LavaSurface::flow_progress(65.0), 2.0);
    auto flat = LavaSurface::flow_sheet(Vec2(20, 8));
    // Without the second argument the sheet is a single quad, 6 vertices. With a sink of 2.1 it
    // gets further stations and 42 vertices, three for each of 14 triangles.
    auto sunk = LavaSurface::flow_sheet(Vec2(20, 8), 2.1);
    EXPECT_EQ(flat->surface_get_arrays(0).positions.size(), 6u);
    // A reference into the mesh; the mesh has to stay in a variable as long as the points are
    // read.
    const auto& pts = sunk->surface_get_arrays(0).positions;
    ASSERT_EQ(pts.size(), 14u * 3u);
    double min_y = 0.0, end_z = 0.0, mid_z = 0.0;
    for (const auto& p : pts) {
        min_y = std::min(min_y, double(p.y));
        // At the sheet's very ends the width shrinks to 0.82 of its half: 4 x 0.82 = 3.28 m.
        if (std::abs(p.x - 10.0) < 1e-4) end_z = std::max(end_z, double(p.z));
        // The sunken part reaches 2.1 m in from each end, so the first full-width station lies at
        // 10 - 2.1 = 7.9; the extra 0.01 allows for float rounding.
        if (std::abs(p.x) < 7.91) mid_z = std::max(mid_z, double(p.z));
    }
    EXPECT_NEAR(min_y, -0.18, 1e-5);
    EXPECT_NEAR(end_z, 4.0 * 0.82, 1e-4);
    EXPECT_NEAR(mid_z, 4.0, 1e-4);
    // A sink of 30 on a sheet 20 long is held at 9.8: the inner stations are then 0.4 m apart.
    auto clamped_mesh = LavaSurface::flow_sheet(Vec2(20, 8), 30.0);
    const auto& clamped = clamped_mesh->surface_get_arrays(0).positions;
    double inner = 1e9;
    for (const auto& p : clamped) inner = std::min(inner, std::abs(double(p.x)));
    EXPECT_NEAR(inner, 10.0 - 9.8, 1e-4);
}

TEST(TrackHazards, PitsLieAcrossTheRoadWithTheirLook) {
    SceneTree tree;
    auto* t = circle_track(tree, [](RaceTrack& r) { r.lava = {100.0, 300.0}; });
    auto pits = children_named(t->get_node("Hazards"), "Lavagrube");
    ASSERT_EQ(pits.size(), 2u);
    auto* pit = cast<StaticBody3D>(pits[0]);
    EXPECT_TRUE(pit->is_in_group("lava"));
    // The pit is lifted 3 cm along the road's own up axis, not the world's, so it also fits on a
    // banked or sloping road.
    Transform3D f = t->transform_at(t->finish_offset() + 100.0);
    EXPECT_LT(glm::length(pit->get_global_position() - (f.origin + f.basis[1] * 0.03)), 1e-6);
    const Shape3D* box = first_shape(pit);
    ASSERT_NE(box, nullptr);
    // The box's x runs across the road and its z along it: 20 m wide, 8 m long.
    EXPECT_NEAR(box->get_size().x, 20.0, 1e-9);
    EXPECT_NEAR(box->get_size().z, 8.0, 1e-9);
    EXPECT_EQ(children_named(pit, "CooledBank").size(), 60u);
    EXPECT_NE(pit->get_node_or_null("MoltenSurface"), nullptr);
}

TEST(TrackHazards, IndustrialPitReachesIntoItsChannels) {
    SceneTree tree;
    auto* t = circle_track(tree, [](RaceTrack& r) {
        r.scene_name = "industrie";
        r.lava = {100.0};
    });
    Node* pit = children_named(t->get_node("Hazards"), "Lavagrube").at(0);
    auto* sheet = cast<MeshInstance3D>(pit->get_node("MoltenSurface"));
    // Starting both at zero works because the sheet lies on both sides of x = 0.
    double lo = 0, hi = 0;
    for (const auto& p : sheet->get_mesh()->surface_get_arrays(0).positions) lo = std::min(lo, double(p.x)), hi = std::max(hi, double(p.x));
    // 2.65 m further on each side than the 20 m of the plain pit: 20 + 2 x 2.65 = 25.3.
    EXPECT_NEAR(hi - lo, 25.3, 1e-4);
    EXPECT_TRUE(children_named(pit, "CooledBank").empty());
}

TEST(TrackHazards, MudAlternatesSidesAndNothingWithoutHazards) {
    SceneTree tree;
    auto* t = circle_track(tree, [](RaceTrack& r) { r.mud = {Vec2(10, 40), Vec2(60, 90)}; });
    auto patches = children_named(t->get_node("Hazards"), "Schlamm");
    ASSERT_EQ(patches.size(), 2u);
    const double F = t->finish_offset();
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_TRUE(patches[k]->is_in_group("mud"));
        const Shape3D* s = first_shape(patches[k]);
        ASSERT_NE(s, nullptr);
        // One quad for each metre of the 30 m patch.
        EXPECT_EQ(s->get_triangle_count(), 30 * 2);
        // The frame in the middle of each span: (10 + 40) / 2 = 25 and (60 + 90) / 2 = 75.
        Transform3D f = t->transform_at(F + (k == 0 ? 25.0 : 75.0));
        double lateral = 0.0;
        // Adds up the signed sideways distances of all points, so the sign tells on which side the
        // patch lies: the first at negative, the second at positive x of the road frame. The
        // points are compared with a global frame without being transformed, so this relies on the
        // patch body standing at the origin.
        for (const Vec3& p : s->get_points()) lateral += glm::dot(p - f.origin, f.basis[0]);
        EXPECT_EQ(lateral < 0.0, k == 0) << k;
    }
    SceneTree empty_tree;
    auto* none = circle_track(empty_tree);
    EXPECT_EQ(none->get_node_or_null("Hazards"), nullptr);
}

// ---------------------------------------------------------------- Bridges

TEST(TrackBridges, RailPiecesEveryFiveMetres) {
    SceneTree tree;
    auto* t = circle_track(tree, [](RaceTrack& r) {
        r.bridges = {Vec2(100, 103), Vec2(200, 212)};
        r.river_width = 0.0;
    });
    auto rails = children_named(t->get_node("Bridges"), "Brückenschutz");
    // A piece covers at most 5 m, on both sides: 3 m need one piece each, 12 m need three, which
    // makes 2 + 6 = 8.
    EXPECT_EQ(rails.size(), 2u * 1u + 2u * 3u);
    EXPECT_NE(t->get_node_or_null("Bridges/HolmUndHandlauf"), nullptr);
    SceneTree tree2;
    EXPECT_EQ(circle_track(tree2)->get_node_or_null("Bridges"), nullptr);
    // Temple tracks hang rope railings; a scene with its own walls needs no rail colliders.
    SceneTree tree3;
    auto* temple = circle_track(tree3, [](RaceTrack& r) {
        r.tunnel_style = "temple";
        r.bridges = {Vec2(100, 124)};
        r.create_child<Node3D>("WallLeft");
    });
    EXPECT_NE(temple->get_node_or_null("Bridges/Seilgeländer"), nullptr);
    EXPECT_EQ(temple->get_node_or_null("Bridges/HolmUndHandlauf"), nullptr);
    EXPECT_TRUE(children_named(temple->get_node("Bridges"), "Brückenschutz").empty());
}

// ---------------------------------------------------------------- Edges

TEST(Edges, RouteStylesAndWalls) {
    {
        SceneTree tree;
        auto* t = circle_track(tree, [](RaceTrack& r) { r.scene_name = "unbekannt"; });
        EXPECT_EQ(t->get_node_or_null("RouteEdges"), nullptr);
    }
    {
        // Without scene walls the circuit gets reflectors only.
        SceneTree tree;
        auto* t = circle_track(tree, [](RaceTrack& r) { r.scene_name = "teststrecke"; });
        EXPECT_EQ(t->get_node_or_null("RouteEdges/Profilleitwand"), nullptr);
        auto* refl = cast<MultiMeshInstance3D>(t->get_node("RouteEdges/Reflektoren"));
        ASSERT_NE(refl, nullptr);
        // The last piece may be shorter, so the count rounds up. Every second one starting with
        // the first gives half, rounded up: 500 pieces have 250 reflectors a side, 501 have 251.
        int pieces = int(std::ceil(t->length() / 2.0));
        EXPECT_EQ(refl->get_multimesh()->get_instance_count(), 2 * ((pieces + 1) / 2));  // every 2nd piece, both sides
    }
    {
        SceneTree tree;
        auto* t = circle_track(tree, [](RaceTrack& r) {
            r.scene_name = "regenbogen";
            r.create_child<Node3D>("RailLeft");
        });
        EXPECT_NE(t->get_node_or_null("RouteEdges/Profilleitwand"), nullptr);
        // The scene's own rail is only hidden behind the new one; the node itself stays in the
        // tree.
        EXPECT_FALSE(t->get_node_as<Node3D>("RailLeft")->is_visible());
    }
    {
        SceneTree tree;
        auto* t = circle_track(tree, [](RaceTrack& r) {
            r.scene_name = "hafen";
            // The empty node is enough: the build goes by the child's name, so no wall mesh is
            // needed here.
            r.create_child<Node3D>("WallLeft");
        });
        EXPECT_FALSE(t->get_node_as<Node3D>("WallLeft")->is_visible());
        EXPECT_NE(t->get_node_or_null("RouteEdges/GelbeWarnstreifen"), nullptr);
        EXPECT_NE(t->get_node_or_null("RouteEdges/Bernsteinleuchten"), nullptr);
    }
}

TEST(Edges, TunnelAndSpanTests) {
    SceneTree tree;
    auto* t = circle_track(tree, [](RaceTrack& r) { r.tunnels = {Vec2(100, 160)}; });
    const double F = t->finish_offset();
    // The tunnel counts only from 2 m inside each mouth: for 100 to 160 that is 102 to 158. The
    // values lie just on either side of these limits.
    EXPECT_FALSE(Edges::_within_tunnel(t, F + 101.999));
    EXPECT_TRUE(Edges::_within_tunnel(t, F + 102.01));
    EXPECT_FALSE(Edges::_within_tunnel(t, F + 158.001));
    // The last argument widens the span at its ends: 20.5 is within 20 + 1 but not within 20 + 0.
    EXPECT_TRUE(Edges::_in_span({Vec2(10, 20)}, 20.5, 1.0));
    EXPECT_FALSE(Edges::_in_span({Vec2(10, 20)}, 20.5, 0.0));
}

TEST(Edges, MountainRoadBuildsItsLayers) {
    SceneTree tree;
    auto* t = circle_track(tree, [](RaceTrack& r) {
        // Here the style is set directly, not derived from a scene name.
        r.edge_style = "mountain";
        r.create_child<Node3D>("WallLeft");
    });
    for (const char* n : {"Stahlleitplanke", "Natursteinmauer", "Decksteine", "Leitplankenpfosten", "Bernsteinreflektoren"})
        EXPECT_NE(t->get_node_or_null(std::string("MountainEdges/") + n), nullptr) << n;
    EXPECT_FALSE(t->get_node_as<Node3D>("WallLeft")->is_visible());
    // Nothing of the edges collides.
    EXPECT_TRUE(t->get_node("MountainEdges")->find_children("*", true).size() > 0);
    // The check for a non-empty list above keeps this loop from passing without having looked at
    // anything.
    for (Node* n : t->get_node("MountainEdges")->find_children("*", true)) EXPECT_EQ(cast<CollisionShape3D>(n), nullptr);
}

// ---------------------------------------------------------------- Tunnels

TEST(Tunnels, StationsAndRoofOpening) {
    int f = 0, l = 0;
    auto st = Tunnels::stations(100, 120, false, &f, &l);
    EXPECT_EQ(st.size(), 11u);
    // Without a roof opening the index of its first station is -1, so callers must check it before
    // using it.
    EXPECT_EQ(f, -1);
    st = Tunnels::stations(100, 121, false, nullptr, nullptr);
    // Stations come every 2 m, and the end is added as its own: 100 to 120 gives 11, then 121
    // follows after a step of only 1 m. The two index pointers may be null.
    EXPECT_EQ(st.size(), 12u);
    EXPECT_DOUBLE_EQ(st.back(), 121.0);
    // 38 m: middle 119, opening 114.2 .. 123.8 added between the 2 m stations.
    st = Tunnels::stations(100, 138, true, &f, &l);
    EXPECT_EQ(st.size(), 20u + 2u);
    // The two indices point into the returned list, at the stations where the opening starts and
    // ends.
    EXPECT_DOUBLE_EQ(st[size_t(f)], 114.2);
    EXPECT_DOUBLE_EQ(st[size_t(l)], 123.8);
    // 39.6 m: middle 119.8, the opening's ends 115 and 124.6 ... 115 is no station, 124.6 neither.
    // 29.6 m span from 100: middle 114.8, 110 and 119.6; a span from 100.8 to 129.6 puts m - 4.8 on 110.4.
    st = Tunnels::stations(100, 129.6, true, &f, &l);  // m - 4.8 = 110 is a station already
    EXPECT_DOUBLE_EQ(st[size_t(f)], 110.0);
    // The opening's edge falls on a regular station, which has to be used again. A second station
    // at 110 would make a tunnel piece of no length.
    int tens = 0;
    for (double v : st) tens += std::abs(v - 110.0) < 1e-9;
    EXPECT_EQ(tens, 1);
}

TEST(Tunnels, LampsAndTempleChamber) {
    EXPECT_EQ(Tunnels::lamp_spots(0, 10, "urban").size(), 1u);
    // A single lamp hangs in the middle of the tunnel.
    EXPECT_DOUBLE_EQ(Tunnels::lamp_spots(0, 10, "urban")[0], 5.0);
    EXPECT_EQ(Tunnels::lamp_spots(0, 18, "urban").size(), 2u);
    EXPECT_EQ(Tunnels::lamp_spots(0, 45, "rock").size(), 3u);
    // The chamber needs at least 38 m: 38.0 still gets it, 37.9 does not.
    for (auto [len, chamber] : {std::pair{38.0, true}, std::pair{37.9, false}}) {
        SceneTree tree;
        auto* t = circle_track(tree, [&](RaceTrack& r) {
            r.tunnel_style = "temple";
            r.tunnels = {Vec2(100, 100 + len)};
        });
        Node* holder = t->get_node("Tunnels");
        EXPECT_EQ(holder->get_node_or_null("Regenkammer") != nullptr, chamber) << len;
        // The chamber takes the place of the tunnel lamps, so exactly one of the two is found.
        EXPECT_EQ(holder->get_node_or_null("Tunnellicht") == nullptr, chamber) << len;
        EXPECT_EQ(children_named(holder, "Tunnelportal").size(), 2u);
    }
    SceneTree tree;
    EXPECT_EQ(circle_track(tree)->get_node_or_null("Tunnels"), nullptr);
}

TEST(Tunnels, PortalDressByStyle) {
    for (const char* style : {"temple", "rock", "urban"}) {
        SCOPED_TRACE(style);
        SceneTree tree;
        auto* t = circle_track(tree, [&](RaceTrack& r) {
            r.tunnel_style = style;
            r.tunnels = {Vec2(100, 140)};
        });
        Node* holder = t->get_node("Tunnels");
        const auto portals = children_named(holder, "Tunnelportal");
        ASSERT_EQ(portals.size(), 2u);
        for (Node* portal : portals) {
            Node* relief = portal->get_node_or_null("Steinmaske und Ranken");
            // Only temple portals carry the relief; the block below is skipped for the other
            // styles.
            EXPECT_EQ(relief != nullptr, std::string(style) == "temple");
            if (relief) {
                // Stone and recess merged into one mesh, the vines and leaves into another.
                auto* stone = relief->get_node_as<MeshInstance3D>("BodyAndDetails");
                ASSERT_NE(stone, nullptr);
                EXPECT_EQ(stone->get_mesh()->get_surface_count(), 2);
                auto* vines = relief->get_node_as<MeshInstance3D>("Ranken/BodyAndDetails");
                ASSERT_NE(vines, nullptr);
                EXPECT_EQ(vines->get_mesh()->get_surface_count(), 3);  // vine, leaf, lichen
            }
            if (auto* sign = portal->get_node_as<Label3D>("Bergpass-Schild")) {
                EXPECT_EQ(sign->get_text(), "BERGPASS");
                ASSERT_GT(sign->get_mesh()->get_surface_count(), 0) << "the sign's font did not load";
                auto look = std::dynamic_pointer_cast<StandardMaterial>(sign->get_mesh()->surface_get_material(0));
                ASSERT_TRUE(look);
                EXPECT_EQ(look->shading_mode, StandardMaterial::ShadingMode::UNSHADED);
                EXPECT_EQ(look->cull_mode, StandardMaterial::CullMode::BACK);
                EXPECT_EQ(look->texture_filter, StandardMaterial::TextureFilter::LINEAR);
            } else {
                // Reached when a portal has no sign, which fails the test for the rock style
                // alone.
                EXPECT_NE(std::string(style), "rock");
            }
        }
    }
    // The skylight reveal: two faces per station pair of the opening and one across each end.
    SceneTree tree;
    auto* t = circle_track(tree, [](RaceTrack& r) {
        r.tunnel_style = "temple";
        r.tunnels = {Vec2(100, 140)};
    });
    auto* reveal = t->get_node_as<MeshInstance3D>("Tunnels/Steinlaibung des Dachdurchbruchs");
    ASSERT_NE(reveal, nullptr);
    int first = -1, last = -1;
    // Asks for the same stations again to learn how many steps the opening has. For 100 to 140 it
    // runs from 115.2 to 124.8 over 7 stations, so 6 steps: (6 x 2 + 2) quads of 6 corners make
    // 84.
    Tunnels::stations(100, 140, true, &first, &last);
    const size_t corners = reveal->get_mesh()->surface_get_arrays(0).index_count();
    EXPECT_EQ(corners, size_t(((last - first) * 2 + 2) * 6));
}

// ---------------------------------------------------------------- Road-gap patches

// A flat ground collider for the whole circle, with an off-road slab over one cell.
void add_ground(RaceTrack* t, const Vec3* offroad_at) {
    // Half the side of the ground square, which is laid out as two triangles at height 0.
    const double h = 400.0;
    auto* ground = t->create_child<StaticBody3D>("Boden");
    ground->create_child<CollisionShape3D>("Form")->set_shape(
        Shape3D::concave({Vec3(-h, 0, -h), Vec3(-h, 0, h), Vec3(h, 0, h), Vec3(-h, 0, -h), Vec3(h, 0, h), Vec3(h, 0, -h)}));
    // A null pointer leaves the plain ground, as a track without gaps has it.
    if (!offroad_at) return;
    auto* slab = t->create_child<StaticBody3D>("Wiese");
    // The group is what marks this collider as off-road; it has to be on the body.
    slab->add_to_group("offroad");
    // Centred on the given point, the box stands out 5 cm above it, so a probe from above meets
    // the slab before the ground.
    slab->create_child<CollisionShape3D>("Form")->set_shape(Shape3D::box(Vec3(0.6, 0.1, 0.6)));
    slab->set_position(*offroad_at + Vec3(0, 0.0, 0));
}

TEST(RoadPatches, FoundTwoPhysicsStepsAfterTheBuild) {
    SceneTree tree;
    Vec3 cell;
    auto* t = make_track<RaceTrack>(tree, circle_curve(LAP), circle_point(LAP, 0.5), [&](RaceTrack& r) {
        r.barriers = false;
        r.markings = false;
        r.horizon = "none";
    });
    // The build is done; the ground arrives now, before the probe, with one off-road cell.
    const double F = t->finish_offset();
    // The frame of cell 30, counted from the finish line.
    cell = t->transform_at(F + 30 * RoadPatches::CELL).origin;
    add_ground(t, &cell);
    EXPECT_EQ(t->get_node_or_null("RoadPatches"), nullptr);
    tree.physics_pass();
    // One step is not enough; the probe waits for the second, which gives colliders added after
    // the build time to be there.
    EXPECT_EQ(t->get_node_or_null("RoadPatches"), nullptr);
    tree.physics_pass();
    Node* holder = t->get_node_or_null("RoadPatches");
    ASSERT_NE(holder, nullptr);
    const Shape3D* strip = first_shape(holder->get_node("Fahrbahnflicken"));
    ASSERT_NE(strip, nullptr);
    // The one off-road cell, 30, is widened by two cells on each side. Five cells of 1.5 m, two
    // triangles each, make 10.
    EXPECT_EQ(strip->get_triangle_count(), 5 * 2);  // cells 28 to 32: 7.5 m
    EXPECT_NE(holder->get_node_or_null("Flickstellen"), nullptr);
}

TEST(RoadPatches, NoGapNoHolder) {
    SceneTree tree;
    auto* t = circle_track(tree);
    add_ground(t, nullptr);
    // Called directly, without physics passes in between, so the result does not depend on the
    // delayed probe. With ground everywhere it must not leave an empty holder behind.
    RoadPatches::patch(t);
    EXPECT_EQ(t->get_node_or_null("RoadPatches"), nullptr);
}

}  // namespace
