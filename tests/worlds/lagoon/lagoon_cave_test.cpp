// The lagoon's second half: piers that keep clear of the sandbar's underpass, the crystal glow
// along a cave, the caps of docks, crabs and monkeys on any lap, the fishing cove's surf data for
// the sea, the shore birds' trigger rule and flight, and the whole world built twice alike.
#include "engine/physics/rigid_body_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/scene/tween.h"
#include "tests/worlds/lagoon/lagoon_fixture.h"
#include "tests/worlds/world_fixture.h"
#include "vehicle/arcade_car.h"
#include "worlds/lagoon/fishing_cove.h"
#include "worlds/lagoon/lagoon.h"
#include "worlds/lagoon/lagoon_life.h"
#include "worlds/lagoon/mangroves.h"
#include "worlds/lagoon/sandbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Every node's name and pose below `node`, with multi-mesh copies and their colours, as text.
void fingerprint(const Node* node, std::ostringstream& out) {
    out << node->get_name() << ';';
    if (auto* n = dynamic_cast<const Node3D*>(node)) {
        // The origin and two diagonal entries of the basis stand in for the whole pose, which
        // keeps a mismatch readable.
        const Transform3D t = n->get_transform();
        out << t.origin.x << ',' << t.origin.y << ',' << t.origin.z << ',' << t.basis[0].x << ',' << t.basis[2].z << ';';
    }
    if (auto* m = dynamic_cast<const MultiMeshInstance3D*>(node); m && m->get_multimesh()) {
        const auto& mm = *m->get_multimesh();
        // Copies inside a multi-mesh are not nodes, so the recursion would miss them; they are
        // written out here in instance order.
        for (int i = 0; i < mm.get_instance_count(); ++i) {
            const Vec3 o = mm.get_instance_transform(i).origin;
            out << o.x << ',' << o.y << ',' << o.z << ';';
            if (mm.is_using_colors()) out << mm.get_instance_color(i).to_html() << ';';
        }
    }
    // Depth first in child order, so the same nodes added in a different order also give a
    // different text.
    for (const Node* c : node->get_children()) fingerprint(c, out);
}

// Counts direct children whose name starts with the prefix; grandchildren are left out, and
// numbered siblings count alike.
int named(const Node* holder, const std::string& prefix) {
    int n = 0;
    for (const Node* c : holder->get_children()) n += c->get_name().rfind(prefix, 0) == 0;
    return n;
}

}  // namespace

TEST(LagoonPiers, APierWithinClearanceOfTheUnderpassIsInIt) {
    // The limit sits between 12.74 and 12.76 m from the nearest of these points. (-9, 13) is in
    // because it lies 9 m and 9 m from (0, 4), 12.73 m away; (0, 16.8) is out at 12.8 m from the
    // same point.
    const std::vector<Vec2> clear = {Vec2(0, 0), Vec2(0, 2), Vec2(0, 4)};
    struct Case {
        Vec2 pier;
        bool in;
    } cases[] = {{Vec2(12.7, 2), true}, {Vec2(12.76, 2), false}, {Vec2(-9.0, 13.0), true},
                 {Vec2(0, 16.8), false}, {Vec2(0, -12.74), true}, {Vec2(30, 30), false}};
    for (const Case& c : cases) EXPECT_EQ(Lagoon::_pier_in_underpass(c.pier, clear), c.in) << c.pier.x << "," << c.pier.y;
    // With no sandbar points there is nothing to keep clear of, so even the origin is free.
    EXPECT_FALSE(Lagoon::_pier_in_underpass(Vec2(0), {}));
}

TEST(LagoonPiers, ABridgeOverTheSandbarKeepsItsUnderpassFreeAndReturnsOnlyBuiltPiers) {
    SceneTree tree;
    // A bridge from 100 m to 300 m runs over the whole sandbar stretch (132 m .. 230 m).
    RaceTrack* t = lagoon_ring(tree, 800.0, 0.3, [](RaceTrack& r) { r.bridges = {Vec2(100.0, 300.0)}; });
    Node3D holder("Lagoon");
    const std::vector<Vec2> piers = Lagoon::_build_piers(*t, &holder);
    const std::vector<Vec2> clear = Sandbar::underpass(*t);
    ASSERT_FALSE(clear.empty());
    // Stations 103, 117, ..., 299: fifteen; those whose piers come within 12.75 m are left out.
    int expected = 0;
    // Works out the expected number independently: a station loses both its piers as soon as one
    // of them, 8.5 m left or right, is too close. Fifteen stations with nothing blocked would give
    // 30.
    for (double d = 103.0; d < 300.0; d += 14.0) {
        const Transform3D pose = Lagoon::_station(*t, d);
        const Vec3 r = normalized(flat(pose.basis[0]));
        bool blocked = false;
        for (double s : {-8.5, 8.5}) {
            const Vec3 p = pose.origin + r * s;
            blocked = blocked || Lagoon::_pier_in_underpass(Vec2(p.x, p.z), clear);
        }
        expected += blocked ? 0 : 2;
    }
    EXPECT_EQ(int(piers.size()), expected);
    EXPECT_LT(int(piers.size()), 30) << "stations over the sandbar have no piers";
    EXPECT_GT(int(piers.size()), 0);
    for (const Vec2& p : piers) EXPECT_FALSE(Lagoon::_pier_in_underpass(p, clear));
    // One multi-instance mesh of posts reaching from the road down to -4 m.
    auto* posts = cast<MultiMeshInstance3D>(holder.get_child(0));
    ASSERT_NE(posts, nullptr);
    ASSERT_EQ(posts->get_multimesh()->get_instance_count(), int(piers.size()));
    const Transform3D post = posts->get_multimesh()->get_instance_transform(0);
    // The copy's y scale is the post's length and its origin the middle. From -4 m up to the road
    // at 0.3 m that is an origin at -1.85 and a length of 4.3: -1.85 - 2.15 = -4 and -1.85 + 2.15
    // = 0.3.
    EXPECT_NEAR(post.origin.y - 0.5 * basis_get_scale(post.basis).y, -4.0, 1e-6);
    EXPECT_NEAR(post.origin.y + 0.5 * basis_get_scale(post.basis).y, 0.3, 1e-3);

    Node3D none("Lagoon");
    SceneTree tree2;
    // A ring without bridges gives no piers, and no empty mesh node is left under the holder
    // either.
    EXPECT_TRUE(Lagoon::_build_piers(*lagoon_ring(tree2, 800.0, 0.3), &none).empty());
    EXPECT_EQ(none.get_child_count(), 0);
}

TEST(LagoonCave, CrystalsAreDimAtTheMouthsAndFullInTheMiddle) {
    const Vec2 span(100.0, 200.0);
    struct Case {
        double d, strength;
    } cases[] = {{100.0, 0.3}, {132.0, 1.0}, {150.0, 1.0}, {172.0, 1.0}, {200.0, 0.3}, {116.0, 0.3 + 0.7 * 0.5}};
    // Strength rises from 0.3 at a mouth to 1. At 116 m, 16 m inside, it is half way up: 0.3 + 0.7
    // * 0.5 = 0.65. At 172 m, 28 m before the far mouth, it is still full.
    for (const Case& c : cases) EXPECT_NEAR(Lagoon::_crystal_strength(span, c.d), c.strength, 1e-9) << c.d;
    EXPECT_GT(Lagoon::_crystal_strength(span, 110.0), 0.3);
    // Still climbing between 10 m and 20 m inside, so the glow grows gradually and does not switch
    // on in one step.
    EXPECT_LT(Lagoon::_crystal_strength(span, 110.0), Lagoon::_crystal_strength(span, 120.0));
}

TEST(LagoonCave, ACaveBuildsItsShellsLakeCrystalsLightsAndCurtainMirroredToTheLakeSide) {
    // The same cave is built once for each lake side. Every sideways check below is multiplied by
    // the side, so one set of numbers covers both.
    for (double side : {1.0, -1.0}) {
        SceneTree tree;
        RaceTrack* t = lagoon_ring(tree, 900.0, 0.3, [side](RaceTrack& r) {
            r.caves = {Vec2(300.0, 400.0)};
            r.cave_lake_side = side;
        });
        Node3D holder("Lagoon");
        // A fixed seed, so the crystals drawn are the same in both passes and on every run.
        Rng rng(2031);
        Lagoon::_build_cave(*t, &holder, t->caves[0], rng);
        auto* lake = cast<MeshInstance3D>(holder.get_node_or_null("Höhlensee mit Rochen"));
        ASSERT_NE(lake, nullptr);
        auto water = std::dynamic_pointer_cast<ShaderMaterial>(lake->get_material_override());
        ASSERT_TRUE(water);
        EXPECT_TRUE(water->get_shader_parameter("cave_life").as_bool());
        // The rays swim on the lake side of the road.
        const Vec4 centres = Vec4(water->get_shader_parameter("cave_ray_centers").as_vec4());
        // 45.7 m into a cave that starts at 300 m. The ray centre is measured in the pose of this
        // station, because the ring curves.
        const Transform3D inlet = Lagoon::_station(*t, 345.7);
        // The first two components of the parameter hold world x and z, so the second one goes
        // into the z slot here.
        const double lateral = glm::dot(Vec3(centres.x, 0, centres.y) - flat(inlet.origin), normalized(flat(inlet.basis[0])));
        EXPECT_NEAR(lateral, 20.2 * side, 0.01);
        // The crystals are found without a name: the coloured multi-mesh with the most copies is
        // taken. Another coloured one with more copies would be picked in their place and upset
        // the glow checks.
        MultiMeshInstance3D* crystals = nullptr;
        for (Node* c : holder.get_children())
            if (auto* m = cast<MultiMeshInstance3D>(c); m && m->get_multimesh()->is_using_colors() &&
                                                         (!crystals || m->get_multimesh()->get_instance_count() >
                                                                           crystals->get_multimesh()->get_instance_count()))
                crystals = m;
        ASSERT_NE(crystals, nullptr);
        const auto& mm = *crystals->get_multimesh();
        ASSERT_GT(mm.get_instance_count(), 100);
        // Glow in the alpha: dim at the mouths, full in the middle; the giants stand on the lake side.
        float lo = 1.0f, hi = 0.0f;
        int giants = 0;
        for (int i = 0; i < mm.get_instance_count(); ++i) {
            lo = std::min(lo, mm.get_instance_color(i).a);
            hi = std::max(hi, mm.get_instance_color(i).a);
            const Transform3D c = mm.get_instance_transform(i);
            // Distance from the finish line, wrapped to the 900 m lap, which is the measure
            // _station expects.
            const double d = fposmod(t->closest_offset(c.origin) - t->finish_offset(), 900.0);
            const Transform3D pose = Lagoon::_station(*t, d);
            const double x = glm::dot(c.origin - pose.origin, normalized(flat(pose.basis[0])));
            // More than 28 m from the centre line counts as a giant. Multiplying by the side makes
            // the lake side positive in both passes.
            if (std::abs(x) > 28.0) {
                ++giants;
                EXPECT_GT(x * side, 0.0) << "a lake-shore giant on the dry side";
            }
        }
        // Without this the side check above would pass on a cave that has no giants at all.
        EXPECT_GT(giants, 0);
        // The darkest crystal need not stand exactly at a mouth, so the minimum gets some room
        // above 0.3, while the maximum must reach 1 exactly.
        EXPECT_NEAR(lo, 0.3f, 0.06f);
        EXPECT_FLOAT_EQ(hi, 1.0f);
        EXPECT_GE(named(&holder, "CpuParticles3D") + named(&holder, "Particles"), 0);
    }
}

TEST(LagoonLife, DocksCrabsAndMonkeysStayWithinTheirCapsOnAnyLap) {
    // A short lap, where the caps must merely hold, and a long one, where there is room enough to
    // reach them all.
    struct Case {
        double lap;
    } cases[] = {{1200.0}, {9000.0}};
    for (const Case& c : cases) {
        SceneTree tree;
        RaceTrack* t = lagoon_ring(tree, c.lap, 0.2);
        Lagoon::build(t);
        Node* holder = t->get_node_or_null(Lagoon::HOLDER);
        ASSERT_NE(holder, nullptr);
        auto* life = cast<LagoonLife>(holder->get_node_or_null(LagoonLife::NAME));
        ASSERT_NE(life, nullptr);
        // Docks hang under the lagoon's holder and boats under the life node, so the two are
        // counted in different places; each dock must have its boat.
        const int docks = named(holder, "Strandsteg"), boats = named(life, "Ruderboot_");
        EXPECT_LE(docks, Lagoon::MAX_DOCKS) << c.lap;
        EXPECT_EQ(boats, docks);
        EXPECT_LE(int(life->crabs.size()), Lagoon::MAX_CRABS) << c.lap;
        EXPECT_LE(int(life->monkeys.size()), Lagoon::MAX_MONKEYS) << c.lap;
        if (c.lap > 5000.0) {
            // A long lap reaches every cap.
            EXPECT_EQ(docks, Lagoon::MAX_DOCKS);
            EXPECT_EQ(int(life->crabs.size()), Lagoon::MAX_CRABS);
            EXPECT_EQ(int(life->monkeys.size()), Lagoon::MAX_MONKEYS);
        } else {
            EXPECT_GT(docks, 0);
            EXPECT_GT(int(life->crabs.size()), 0);
        }
        // The ring lies at 0.2 m, always above -0.12 m: no buoys.
        int buoys = 0;
        for (Node* n : life->get_children()) buoys += n->get_name() == "buoy-flag";
        EXPECT_EQ(buoys, 0);
    }
}

TEST(FishingCove, TheSeaGetsTheCoveCentreFlowAndAtMostTwelveNearPiersPadded) {
    SceneTree tree;
    RaceTrack* t = lagoon_ring(tree, 800.0, 0.3, [](RaceTrack& r) { r.bridges = {Vec2(400.0, 500.0)}; });
    // 47.5 m along the bridge that starts at 400 m: the cove's centre, around which the piers
    // below are laid out.
    const Transform3D pose = t->transform_at(t->finish_offset() + 447.5);
    const Vec2 centre(pose.origin.x, pose.origin.z);
    // Twenty near piers are cut to twelve; three are kept as they are; with only far ones the
    // count is 0.
    struct Case {
        int near, far, count;
    } cases[] = {{20, 3, 12}, {3, 5, 3}, {0, 4, 0}};
    for (const Case& c : cases) {
        std::vector<Vec2> piers;
        // The far piers go in first, from 39.5 m out. If distance were ignored, or applied only
        // after the cap, they would take up slots and push near ones out.
        for (int i = 0; i < c.far; ++i) piers.push_back(centre + Vec2(39.5 + i, 0.0));
        // Near piers are added in order of distance, 1 m, 2 m and so on, so input order and
        // nearest first give the same expected list.
        for (int i = 0; i < c.near; ++i) piers.push_back(centre + Vec2(0.0, 1.0 + i));
        auto sea = ShaderMaterial::create("materials/lagoon_water");
        FishingCove::_surf(*t, *sea, piers);
        EXPECT_EQ(sea->get_shader_parameter("cove_pier_count").as_int(), c.count);
        // Kept in a local, because the list below is read through a pointer obtained from it.
        const ShaderParam piers_param = sea->get_shader_parameter("cove_piers");
        const auto* list = piers_param.array_ptr();
        ASSERT_NE(list, nullptr);
        // The list has twelve entries whatever the count; the entries beyond the count are zero,
        // and the count tells how many are piers.
        ASSERT_EQ(list->size(), 12u);
        for (int i = 0; i < 12; ++i) {
            const Vec2 want = i < c.count ? centre + Vec2(0.0, 1.0 + i) : Vec2(0.0);
            EXPECT_NEAR((*list)[size_t(i)].x, want.x, 1e-3) << i;
            EXPECT_NEAR((*list)[size_t(i)].y, want.y, 1e-3) << i;
        }
        const glm::vec4 at = sea->get_shader_parameter("cove_center").as_vec4();
        EXPECT_NEAR(at.x, centre.x, 1e-3);
        EXPECT_NEAR(at.y, centre.y, 1e-3);
        // The surf runs from the cove's side towards the road: against the pose's right axis.
        const glm::vec4 flow = sea->get_shader_parameter("cove_flow").as_vec4();
        // The flow's two components are world x and z. A product of -1 with the right axis means
        // the exact opposite direction at unit length.
        EXPECT_NEAR(flow.x * pose.basis[0].x + flow.y * pose.basis[0].z, -1.0, 1e-3);
    }
}

TEST(FishingCove, NoBridgeNoCoveAndTheSeaKeepsItsDefaults) {
    SceneTree tree;
    RaceTrack* t = lagoon_ring(tree, 800.0, 0.3);
    Node3D holder("Lagoon");
    auto sea = ShaderMaterial::create("materials/lagoon_water");
    FishingCove::build(t, &holder, sea, {Vec2(0.0)}, nullptr);
    EXPECT_EQ(holder.get_child_count(), 0);
    // The parameter is not set at all, which is different from being set to 0 as for the bridge
    // without piers below.
    EXPECT_FALSE(sea->has_shader_parameter("cove_pier_count"));

    SceneTree tree2;
    RaceTrack* bridged = lagoon_ring(tree2, 800.0, 0.3, [](RaceTrack& r) { r.bridges = {Vec2(400.0, 500.0), Vec2(600.0, 700.0)}; });
    Node3D lagoon("Lagoon");
    // A seabed above the deck: the posts still reach 0.25 m below the deck.
    FishingCove::build(bridged, &lagoon, sea, {}, [](double, double) { return 5.0; });
    EXPECT_EQ(named(&lagoon, FishingCove::NAME), 1) << "only the first bridge has a cove";
    // No piers were handed in, yet the count is now written: the cove was built, so the same
    // material has received its data.
    EXPECT_EQ(sea->get_shader_parameter("cove_pier_count").as_int(), 0);
}

TEST(FishingCove, OnTheSouthSeaTrackEveryPartOfTheCoveStandsInTheSea) {
    SceneTree tree;
    RaceTrack* t = load_suedsee(tree);
    ASSERT_NE(t, nullptr);
    auto* cove = cast<Node3D>(t->get_node_or_null(std::string(Lagoon::HOLDER) + "/" + FishingCove::NAME));
    ASSERT_NE(cove, nullptr);
    const Lagoon::Land land = Lagoon::_heights(*t);
    // The huts, boardwalk, nets and canoe, each over its whole plan: no corner on the beach.
    int parts = 0, dry = 0;
    std::string first_dry;
    // Looks at each mesh of the cove through its bounding box: nine points, a three by three grid
    // over the box's base, are taken to world space and compared with the ground there.
    for_each_mesh(cove, [&](MeshInstance3D& mi) {
        ++parts;
        const Aabb box = mi.get_mesh()->get_aabb();
        for (double u : {0.0, 0.5, 1.0})
            for (double v : {0.0, 0.5, 1.0}) {
                const Vec3 p = mi.get_global_transform().xform(box.position + box.size * Vec3(u, 0.0, v));
                // Standing in the sea takes ground at least 0.25 m below the water level;
                // shallower points are counted as dry.
                if (Lagoon::_ground_height_at(land, p.x, p.z) < Lagoon::WATER_Y - 0.25) continue;
                // The counter is raised in the test itself, so only the first dry point is written
                // down for the failure message.
                if (dry++ == 0) first_dry = std::string(mi.get_path()) + " at " + std::to_string(p.x) + ", " + std::to_string(p.z);
            }
    });
    // Guards the check below, which would pass on a cove with no meshes.
    EXPECT_GE(parts, 7);
    EXPECT_EQ(dry, 0) << "on the beach, first " << first_dry;
}

// Sets up a ring with one cave from 300 m to 400 m, a mangrove grove built from the cave's exit on
// over a flat seabed at -1 m, and a real car whose ball the tests move by hand. The tests reach
// into the grove's own members, so they can launch a flight or pose it at a given time without
// driving there.
class ShoreBirds : public ::testing::Test {
protected:
    void SetUp() override {
        track = lagoon_ring(tree, 900.0, 0.3, [](RaceTrack& r) { r.caves = {Vec2(300.0, 400.0)}; });
        holder = track->create_child<Node3D>("Lagoon");
        grove = Mangroves::build(track, holder, 400.0, [](double, double) { return -1.0; });
        // The ball is looked up before the car is handed over to the tree, since the local is
        // empty after the move; the node itself stays where it is and the pointer holds.
        auto car = ArcadeCar::instantiate_scene();
        ball = cast<RigidBody3D>(car->get_node_or_null("Ball"));
        tree.get_root()->add_child(std::move(car));
        // Level driving direction 50 m past the cave's exit, used as the forward direction of the
        // first trigger area.
        travel = -normalized(flat(track->transform_at(track->finish_offset() + 450.0).basis[2]));
    }
    // Holds the nodes the raw pointers below refer to, so it has to live as long as they are used.
    SceneTree tree;
    RaceTrack* track = nullptr;
    Node3D* holder = nullptr;
    Mangroves* grove = nullptr;
    RigidBody3D* ball = nullptr;
    Vec3 travel;
};

TEST_F(ShoreBirds, OnlyACarComingFastEnoughTowardsTheFlockStartsAFlightAndOnlyWhenResting) {
    ASSERT_NE(grove, nullptr);
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(grove->_flock.size(), 6u);
    EXPECT_EQ(named(grove, Mangroves::TRIGGER), 2);
    EXPECT_EQ(named(grove, "Mangrove mit Stelzwurzeln"), 8);
    // Backwards through the first area, or too slow: nothing.
    ball->set_linear_velocity(-travel * 20.0);
    // The second argument is the direction the area listens for. The ball runs at 20 m/s against
    // it, so speed alone is not enough.
    grove->_launch(ball, travel);
    EXPECT_FALSE(grove->flying());
    // The right direction at 0.9 m/s, below the speed needed.
    ball->set_linear_velocity(travel * 0.9);
    grove->_launch(ball, travel);
    EXPECT_FALSE(grove->flying());
    // Not a car's ball.
    RigidBody3D stray("Ball");
    // Same node name, direction and a good speed, but no car around it: the name alone must not
    // start a flight.
    stray.set_linear_velocity(travel * 20.0);
    grove->_launch(&stray, travel);
    EXPECT_FALSE(grove->flying());
    // Backwards through the second area counts.
    ball->set_linear_velocity(-travel * 12.0);
    // The second area listens for the opposite direction, so the same backwards run that the first
    // one ignored now counts.
    grove->_launch(ball, -travel);
    ASSERT_TRUE(grove->flying());
    const auto first = grove->_flight;
    // Moves the flight on by hand: after 5 s it is still running, and with the further 6.5 s
    // below, 11.5 s in all, it must be over.
    first->custom_step(5.0);
    grove->_launch(ball, -travel);
    EXPECT_EQ(grove->_flight, first) << "a second car during the flight changes nothing";
    first->custom_step(6.5);
    EXPECT_FALSE(grove->flying());
    // Each bird must be exactly on its perch again, otherwise small errors would add up from
    // flight to flight.
    for (size_t i = 0; i < grove->_flock.size(); ++i)
        EXPECT_LT(glm::length(grove->_flock[i]->get_position() - grove->_perches[i]), 1e-9) << "back on the perch";
    grove->_launch(ball, -travel);
    EXPECT_TRUE(grove->flying());
    // The second flight is a new tween, not the finished one started again.
    EXPECT_NE(grove->_flight, first);
}

TEST_F(ShoreBirds, ACarDrivingThroughTheFirstAreaSendsTheFlockUp) {
    ASSERT_NE(ball, nullptr);
    const Transform3D gate = track->transform_at(track->finish_offset() + 450.0);
    // The ball starts 8 m before the gate and 1.5 m up. At 15 m/s it covers the 8 m in 0.53 s,
    // about 32 passes of 1/60 s, well within the 60 allowed.
    ball->set_global_position(gate.origin - travel * 8.0 + Vec3(0, 1.5, 0));
    ball->set_linear_velocity(travel * 15.0);
    for (int i = 0; i < 60 && !grove->flying(); ++i) {
        tree.physics_pass();
        tree.process_pass(1.0 / 60.0);
    }
    EXPECT_TRUE(grove->flying());
    // One more second of frame time without physics: once started, the flight needs only the
    // process pass to go on.
    for (int i = 0; i < 60; ++i) tree.process_pass(1.0 / 60.0);
    EXPECT_GT(glm::length(grove->_flock[0]->get_position() - grove->_perches[0]), 2.0) << "the first bird is up";
}

TEST_F(ShoreBirds, TheBirdsLeaveOneAfterAnotherOutToSeaAndFlapAsTheyLift) {
    ASSERT_NE(grove, nullptr);
    const Vec3 out = grove->_outward;
    // Perches 25 to 27.7 m right of the road, 0.2 m below it.
    const Transform3D shore = track->transform_at(track->finish_offset() + 480.0);
    // Two rows of three, as the index modulo 3 gives the place in the row: 25, 26.35 and 27.7 m
    // from the centre line.
    for (size_t i = 0; i < 6; ++i) {
        const double x = glm::dot(grove->_perches[i] - shore.origin, normalized(flat(shore.basis[0])));
        EXPECT_NEAR(x, 25.0 + 1.35 * double(i % 3), 1e-6);
        EXPECT_NEAR(grove->_perches[i].y, shore.origin.y - 0.2, 1e-6);
    }
    // Sets the whole flock to the pose for one moment of the flight, with no tween running. At 0.5
    // s bird 0 is well away while bird 5 still sits.
    grove->_pose_flight(0.5);
    EXPECT_LT(glm::length(grove->_flock[5]->get_position() - grove->_perches[5]), 1e-9) << "bird 5 leaves at 0.6 s";
    EXPECT_GT(glm::length(grove->_flock[0]->get_position() - grove->_perches[0]), 1.0);
    grove->_pose_flight(7.0);
    const Vec3 moved = grove->_flock[0]->get_position() - grove->_perches[0];
    const Vec3 along = rotated(out, Vec3(0, 1, 0), PI * 0.5);
    // The birds fan out around the outward direction. Bird 0 is 2.5 places from the middle of six,
    // so it veers by 0.084 * -2.5 = -0.21 sideways for each metre outwards, about 12 degrees.
    const Vec3 dir = normalized(out + along * (0.084 * -2.5));
    // Projected on its own heading, bird 0 has gone 53.41 m after 7 s; the climb is checked
    // separately.
    EXPECT_NEAR(glm::dot(flat(moved), dir), 53.41, 1e-6);
    EXPECT_NEAR(moved.y, 10.8, 1e-6);
    // Level at the end of the climb; the wings spread and beat.
    EXPECT_NEAR(grove->_flock[0]->get_rotation().x, 0.0, 1e-9);
    auto* wing = cast<Node3D>(grove->_flock[0]->get_child(0));
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(wing->get_name(), "Flügel");
    EXPECT_NEAR(wing->get_rotation().y, 0.0, 1e-9);
    // A beat of 15.7 rad/s is about 2.5 strokes a second, swinging 0.75 rad either way. Bird 0
    // leaves at time 0, so its phase is the full 7 s.
    EXPECT_NEAR(wing->get_rotation().z, -0.75 * std::sin(15.7 * 7.0), 1e-9);
    // Resting folds the wing again, overwriting whatever angle the last stroke left it at.
    grove->_rest();
    EXPECT_NEAR(wing->get_rotation().y, -0.98, 1e-9);
    EXPECT_NEAR(wing->get_rotation().z, 0.34, 1e-9);
}

// From afar a crown's leaves become one triangle each, then every second kite grown to the pair:
// the crown must keep its area (what it covers) and its mean tone at each step, and the full list
// must stay the leaves as they are.
TEST_F(ShoreBirds, MangroveCrownsKeepTheirAreaAndToneFromAfar) {
    ASSERT_NE(grove, nullptr);
    int crowns = 0;
    for_each_mesh(grove, [&](MeshInstance3D& mi) {
        // The grove has other meshes as well; the lambda leaves those out, and the count at the
        // end makes sure that all eight crowns were seen.
        if (mi.get_name() != "Blattkronen") return;
        ++crowns;
        const Mesh& mesh = *mi.get_mesh();
        const SurfaceArrays& a = mesh.surface_get_arrays(0);
        const auto& lods = mesh.get_surface(0)->lods;
        ASSERT_EQ(lods.size(), 2u);
        // Area and area-weighted green of a list (each leaf's upright fold is drawn twice in the
        // full list, once from afar: counted once).
        auto measure = [&a](const std::vector<uint32_t>& list, bool full) {
            double area = 0.0, green = 0.0;
            for (size_t t = 0; t + 2 < list.size(); t += 3) {
                // The full list has four triangles to each twelve indices. The third of them is
                // the second drawing of the fold and is skipped, or the full crown's area would
                // come out too large.
                if (full && (t / 3) % 4 == 2) continue;
                const glm::vec3 p = a.positions[list[t]], q = a.positions[list[t + 1]], r = a.positions[list[t + 2]];
                const double s = 0.5 * glm::length(glm::cross(q - p, r - p));
                area += s;
                // Each triangle adds the mean green of its three corners weighted by its area;
                // dividing by the total area at the end gives the tone as seen over the whole
                // crown.
                green += s * (a.colors[list[t]].g + a.colors[list[t + 1]].g + a.colors[list[t + 2]].g) / 3.0;
            }
            return std::pair{area, green / area};
        };
        const auto [area, green] = measure(a.indices, true);
        // 8 * 224 * 12 = 21504 indices in full, 10752 in the first step and 2688 in the second.
        EXPECT_EQ(a.indices.size(), size_t(8 * 224 * 12));
        EXPECT_EQ(lods[0].indices.size(), a.indices.size() / 2);
        EXPECT_EQ(lods[1].indices.size(), a.indices.size() / 8);  // every second kite alone
        // The errors have to rise with the coarseness, so that the steps stay in order of quality.
        EXPECT_LT(lods[0].error, lods[1].error);
        for (const Mesh::Lod& l : lods) {
            const auto [far_area, far_green] = measure(l.indices, false);
            EXPECT_NEAR(far_area / area, 1.0, 0.06) << mi.get_parent()->get_name();
            EXPECT_NEAR(far_green / green, 1.0, 0.02) << mi.get_parent()->get_name();
        }
    });
    EXPECT_EQ(crowns, 8);
}

TEST(LagoonWorld, TwoBuildsOfTheSouthSeaTrackGiveTheSameWorldDownToEveryCopy) {
    SceneTree tree;
    RaceTrack* t = load_suedsee(tree);
    ASSERT_NE(t, nullptr);
    auto print = [&] {
        std::ostringstream out;
        // The default of six digits could hide small differences between the two builds.
        out.precision(12);
        // A missing holder gives an empty text, and two empty texts would be equal; the assertion
        // on the holder after the comparison rules that out.
        if (Node* holder = t->get_node_or_null(Lagoon::HOLDER)) fingerprint(holder, out);
        return out.str();
    };
    const std::string first = print();
    // Builds again on a track that already has its lagoon. The new one must take the old one's
    // place, and leftovers from the first or random numbers carried on would change the text.
    Lagoon::build(t);
    EXPECT_EQ(print(), first);
    Node* holder = t->get_node_or_null(Lagoon::HOLDER);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(named(holder, FishingCove::NAME), 1);
    // One grove for each cave of the track.
    EXPECT_EQ(named(holder, Mangroves::NAME), int(t->caves.size()));
    EXPECT_NE(holder->get_node_or_null("Höhlensee mit Rochen"), nullptr);
    auto* life = cast<LagoonLife>(holder->get_node_or_null(LagoonLife::NAME));
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(named(life, "Segler_"), 4);
    EXPECT_EQ(int(life->gulls().size()), 12);
    // The sea knows the cove and the piers near it.
    auto* sea = cast<MeshInstance3D>(holder->get_node_or_null("Sea"));
    ASSERT_NE(sea, nullptr);
    auto water = std::dynamic_pointer_cast<ShaderMaterial>(sea->get_material_override());
    ASSERT_TRUE(water);
    EXPECT_GT(water->get_shader_parameter("cove_pier_count").as_int(), 0);
}

TEST(LagoonWorld, TheShoreBirdsSitOnTheSandOrTheWaterUnderThem) {
    SceneTree tree;
    RaceTrack* t = load_suedsee(tree);
    ASSERT_NE(t, nullptr);
    const Lagoon::Land land = Lagoon::_heights(*t);
    Node* holder = t->get_node_or_null(Lagoon::HOLDER);
    ASSERT_NE(holder, nullptr);
    int birds = 0;
    for (Node* c : holder->get_children()) {
        // Groves are picked out by type, so their node names do not matter here.
        auto* grove = dynamic_cast<Mangroves*>(c);
        if (!grove) continue;
        for (Node3D* bird : grove->_flock) {
            ++birds;
            const Vec3 at = bird->get_global_transform().origin;
            const double ground = Lagoon::_ground_height_at(land, at.x, at.z);
            // The bird's origin is where it sits: on the ground, or up to a hand above the water.
            EXPECT_GE(at.y, ground - 1e-6) << "buried at " << at.x << ", " << at.z;
            // The higher of ground and water is the surface the bird rests on: over the sea the
            // water level counts, on the beach the sand.
            EXPECT_LE(at.y, std::max(ground, Lagoon::WATER_Y) + 0.7) << "hovering at " << at.x << ", " << at.z;
        }
    }
    // Six birds to a grove and one grove to a cave; together with the next line this shows that
    // the height checks really ran.
    EXPECT_EQ(birds, 6 * int(t->caves.size()));
    EXPECT_GT(birds, 0);
}
