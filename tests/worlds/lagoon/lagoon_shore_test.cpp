// The south-sea palms, the scatter of one model at many poses, and the stations and skip rules of
// the shore scenery; and the whole world built twice on the south-sea track.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/box_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "tests/worlds/lagoon/lagoon_fixture.h"
#include "tests/worlds/winding/two_sided.h"
#include "worlds/lagoon/lagoon.h"
#include "worlds/lagoon/palms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const Mesh* palm_mesh(const Node3D& palm) {
    auto* body = cast<MeshInstance3D>(palm.get_node_or_null("BodyAndDetails"));
    return body ? body->get_mesh().get() : nullptr;
}

size_t triangles(const Mesh& m, int surface) { return m.surface_get_arrays(surface).index_count() / 3; }

std::vector<MultiMeshInstance3D*> multimeshes(Node* holder) {
    std::vector<MultiMeshInstance3D*> out;
    for (Node* c : holder->get_children())
        if (auto* m = cast<MultiMeshInstance3D>(c)) out.push_back(m);
    return out;
}

// A flat grid of sand at one height, far from any road.
Lagoon::Land flat_land(const Vec2& low, int size, float height) {
    Lagoon::Land land;
    land.low = low;
    land.width = land.depth = size;
    land.heights.assign(size_t(size * size), height);
    land.rock.assign(land.heights.size(), 0);
    land.near.assign(land.heights.size(), 50.0f);
    return land;
}

}  // namespace

TEST(Palms, ThreeFixedVariantsOfTrunkFrondsSpinesAndCoconuts) {
    struct Case {
        int variant;
        const char* name;
        double height, lean;
        int fronds;
    } cases[] = {{0, "Suedseepalme1", 10.3, 2.1, 14}, {1, "Suedseepalme2", 8.2, 0.77, 14}, {2, "Suedseepalme3", 6.25, 1.26, 16}};
    for (const Case& c : cases) {
        auto palm = Palms::build(c.variant);
        EXPECT_EQ(palm->get_name(), c.name);
        ASSERT_EQ(palm->get_child_count(), 1) << "merged into one mesh";
        const Mesh* m = palm_mesh(*palm);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->get_surface_count(), 4) << "bark, fronds, spines, coconuts";
        // 72 bands of 12 quads.
        EXPECT_EQ(triangles(*m, 0), size_t(72 * 12 * 2));
        // Every frond: 13 pairs of leaflets of five triangles, one sheet seen from both sides, and
        // 14 spine quads.
        EXPECT_EQ(triangles(*m, 1), size_t(c.fronds * 13 * 2 * 5)) << c.variant;
        EXPECT_TRUE(two_sided(m->surface_get_material(1).get())) << c.variant;
        EXPECT_EQ(triangles(*m, 2), size_t(c.fronds * 14 * 2)) << c.variant;
        EXPECT_FALSE(m->surface_get_arrays(1).colors.empty()) << "the leaflets keep their colours";
        // The crown stands at the lean and the height; the trunk's foot at the origin.
        const Aabb bark = m->get_surface(0)->aabb;
        EXPECT_NEAR(bark.end().y, c.height, 0.01);
        EXPECT_NEAR(bark.position.y, 0.0, 1e-6);
        EXPECT_GT(bark.end().x, c.lean);
    }
    // The same variant twice gives the same palm.
    auto a = Palms::build(2), b = Palms::build(2);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(palm_mesh(*a)->surface_get_arrays(s).positions, palm_mesh(*b)->surface_get_arrays(s).positions);
}

TEST(LagoonScatter, EveryMeshPieceBecomesOneMultiMeshAtThePosesOnTopOfItsOwnPose) {
    auto model = std::make_unique<Node3D>("Modell");
    model->set_scale(Vec3(2.0));
    auto* top = model->create_child<MeshInstance3D>("Oben");
    top->set_mesh(BoxMesh::create());
    top->set_position(Vec3(0.0, 1.0, 0.0));
    top->set_cast_shadow(false);
    auto* group = model->create_child<Node3D>("Gruppe");
    group->set_position(Vec3(1.0, 0.0, 0.0));
    auto* deep = group->create_child<MeshInstance3D>("Tief");
    deep->set_mesh(BoxMesh::create());
    deep->set_material_override(Lagoon::_look(Color(1, 0, 0)));
    deep->set_position(Vec3(0.0, 0.0, 3.0));
    const std::vector<Transform3D> plants = {Transform3D(Basis(1.0), Vec3(10, 0, 0)),
                                             Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), PI / 2), Vec3(0, 0, 5))};
    Node3D holder("Halter");
    Lagoon::_scatter_model(&holder, std::move(model), plants);
    const auto pieces = multimeshes(&holder);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->get_name(), "Oben");
    EXPECT_FALSE(pieces[0]->is_casting_shadow());
    EXPECT_EQ(pieces[1]->get_material_override(), deep->get_material_override());
    const auto& mm = *pieces[1]->get_multimesh();
    ASSERT_EQ(mm.get_instance_count(), 2);
    // Plant, then the model's scale, then the group, then the piece: (1, 0, 3) doubled.
    EXPECT_NEAR(glm::length(mm.get_instance_transform(0).origin - Vec3(12.0, 0.0, 6.0)), 0.0, 1e-9);
    EXPECT_NEAR(glm::length(mm.get_instance_transform(1).origin - Vec3(6.0, 0.0, 3.0)), 0.0, 1e-9);
    EXPECT_NEAR(glm::length(mm.get_instance_transform(1).basis[0] - Vec3(0.0, 0.0, -2.0)), 0.0, 1e-9);
    // No poses: the pieces come without copies.
    Node3D empty("Leer");
    auto box = std::make_unique<Node3D>("Kiste");
    box->create_child<MeshInstance3D>("Teil")->set_mesh(BoxMesh::create());
    Lagoon::_scatter_model(&empty, std::move(box), {});
    ASSERT_EQ(multimeshes(&empty).size(), 1u);
    EXPECT_EQ(multimeshes(&empty)[0]->get_multimesh()->get_instance_count(), 0);
}

TEST(LagoonShore, PolesSkipBridgesAndCavesAndKeepAlternatingByStation) {
    SceneTree tree;
    RaceTrack* t = lagoon_ring(tree, 330.0, 0.3, [](RaceTrack& r) {
        r.bridges = {Vec2(40.0, 60.0)};
        r.caves = {Vec2(100.0, 130.0)};
    });
    Node3D holder("Lagoon");
    Lagoon::_build_markers(*t, &holder);
    const auto groups = multimeshes(&holder);
    ASSERT_EQ(groups.size(), 3u);
    // Stations every 16 m (21 of them); 48 m is within 2 m of the bridge, 112 and 128 m within
    // 3 m of the cave. Red on even stations, white on odd ones, two poles each.
    EXPECT_EQ(groups[0]->get_multimesh()->get_instance_count(), 2 * 10);
    EXPECT_EQ(groups[1]->get_multimesh()->get_instance_count(), 2 * 8);
    EXPECT_EQ(groups[2]->get_multimesh()->get_instance_count(), 2 * 18);
    // A pole stands 11.3 m beside the centre line, centred 0.9 m above it.
    const Transform3D first = groups[0]->get_multimesh()->get_instance_transform(0);
    const Vec3 line = t->transform_at(t->finish_offset()).origin;
    EXPECT_NEAR(std::hypot(first.origin.x - line.x, first.origin.z - line.z), 11.3, 1e-6);
    EXPECT_NEAR(first.origin.y, line.y + 0.9, 1e-6);
}

TEST(LagoonShore, RoadsidePalmsNeedDryLowGroundAndEachGetsATrunk) {
    SceneTree tree;
    RaceTrack* t = lagoon_ring(tree, 440.0, 0.3, [](RaceTrack& r) { r.caves = {Vec2(100.0, 200.0)}; });
    const double r = 440.0 / TAU;
    struct Case {
        const char* what;
        float height;
        bool stands;
    } cases[] = {{"dry sand", 0.5f, true}, {"water", -0.1f, false}, {"dune tops", 2.6f, false}};
    for (const Case& c : cases) {
        Node3D holder("Lagoon");
        auto* solid = holder.create_child<StaticBody3D>("Solid");
        Rng rng(2031);
        Lagoon::_build_plants(*t, &holder, solid, flat_land(Vec2(-r - 60.0), int((2 * r + 120) / 4), c.height), rng);
        int palms = 0;
        Node* groves = holder.get_node_or_null("Palmenhaine");
        ASSERT_NE(groves, nullptr);
        for (auto* m : multimeshes(groves)) palms += m->get_multimesh()->get_instance_count();
        if (!c.stands) {
            EXPECT_EQ(palms, 0) << c.what;
            EXPECT_EQ(solid->get_child_count(), 0) << c.what;
            continue;
        }
        // 40 stations, of which the ten from 99 m to 198 m lie within the cave's 8 m margin; each
        // of the rest tries both sides with a chance of 0.95.
        const int stations = 40 - 10;
        EXPECT_EQ(solid->get_child_count(), palms) << "one trunk per roadside palm";
        EXPECT_GT(palms, int(2 * stations * 0.8));
        EXPECT_LE(palms, 2 * stations);
        // The trunk stands upright, its centre 3 m above the palm's foot, 0.1 m under the sand.
        auto* trunk = cast<CollisionShape3D>(solid->get_child(0));
        ASSERT_TRUE(trunk && trunk->get_shape());
        EXPECT_NEAR(trunk->get_position().y, 0.5 - 0.1 + 3.0, 1e-6);
        EXPECT_DOUBLE_EQ(trunk->get_shape()->get_radius(), 0.55);
        for (int k = 0; k < solid->get_child_count(); ++k) {
            const Vec3 p = cast<Node3D>(solid->get_child(k))->get_position();
            const double d = fposmod(t->closest_offset(p) - t->finish_offset(), 440.0);
            // The along shift of 5 m reaches up to 9 m along the curve 30 m inside the ring.
            EXPECT_FALSE(d > 92.0 + 10.0 && d < 208.0 - 10.0) << "a palm beside the cave at " << d;
        }
    }
}

TEST(LagoonWorld, TwoBuildsPlaceTheSameWorld) {
    SceneTree tree;
    RaceTrack* t = load_suedsee(tree);
    ASSERT_NE(t, nullptr);
    auto fingerprint = [&] {
        std::vector<Vec3> where;
        Node* holder = t->get_node_or_null(Lagoon::HOLDER);
        if (!holder) return where;
        for (Node* c : holder->get_children()) {
            if (auto* n = cast<Node3D>(c)) where.push_back(n->get_position());
            if (auto* m = cast<MultiMeshInstance3D>(c))
                for (int i = 0; i < m->get_multimesh()->get_instance_count(); ++i)
                    where.push_back(m->get_multimesh()->get_instance_transform(i).origin);
        }
        return where;
    };
    const auto first = fingerprint();
    ASSERT_GT(first.size(), 100u);
    Lagoon::build(t);
    int holders = 0;
    for (Node* c : t->get_children()) holders += c->get_name() == Lagoon::HOLDER;
    EXPECT_EQ(holders, 1) << "a second build replaces the holder";
    EXPECT_EQ(fingerprint(), first);
    Node* holder = t->get_node_or_null(Lagoon::HOLDER);
    for (const char* name : {"Sand", "Sea", "Solid", "Palmenhaine", "Life"}) EXPECT_NE(holder->get_node_or_null(name), nullptr) << name;
    EXPECT_GT(holder->get_node_or_null("Solid")->get_child_count(), 50) << "the roadside palms are solid";
}

TEST(LagoonShore, NothingStandsInACaveOrWithinItsMarginAndEverythingOnOpenSand) {
    using Step = std::function<void(const RaceTrack&, Node3D*, const Lagoon::Land&, Rng&)>;
    struct Case {
        const char* what;
        Step step;
    } cases[] = {
        {"poles", [](const RaceTrack& t, Node3D* h, const Lagoon::Land&, Rng&) { Lagoon::_build_markers(t, h); }},
        {"palms", [](const RaceTrack& t, Node3D* h, const Lagoon::Land& l, Rng& r) { Lagoon::_build_plants(t, h, nullptr, l, r); }},
        {"flowers", Lagoon::_build_flowers},
        {"beach sets", Lagoon::_build_beach_life},
        {"camp", Lagoon::_build_camp},
    };
    // Copies of anything in the holder, the palm groves' included.
    auto placed = [](Node3D& holder) {
        int n = 0;
        for (Node* c : holder.get_children()) {
            if (auto* m = cast<MultiMeshInstance3D>(c)) n += m->get_multimesh()->get_instance_count();
            else if (c->get_name() == "Palmenhaine") n += int(multimeshes(c).size());
            else ++n;
        }
        return n;
    };
    const double lap = 600.0, r = lap / TAU;
    const Lagoon::Land land = flat_land(Vec2(-r - 60.0), int((2 * r + 120) / 4), 0.5f);
    for (const Case& c : cases) {
        SceneTree tree;
        // The cave's exit 5 m before the lap's end: the last stations still lie within every margin.
        RaceTrack* caved = lagoon_ring(tree, lap, 0.3, [lap](RaceTrack& t) { t.caves = {Vec2(0.0, lap - 5.0)}; });
        Node3D in_cave("Lagoon");
        Rng rng(2031);
        c.step(*caved, &in_cave, land, rng);
        EXPECT_EQ(placed(in_cave), 0) << c.what;
        SceneTree tree2;
        RaceTrack* open = lagoon_ring(tree2, lap, 0.3);
        Node3D on_sand("Lagoon");
        Rng rng2(2031);
        c.step(*open, &on_sand, land, rng2);
        EXPECT_GT(placed(on_sand), 0) << c.what;
    }
}
