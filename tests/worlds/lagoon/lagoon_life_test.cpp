// The scenery animator: every motion at given times on its own clock, the shared wake, and the
// rule for animal calls near moving cars.
#include "core/audio/sfx.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/arcade_car.h"
#include "worlds/lagoon/lagoon.h"
#include "worlds/lagoon/lagoon_life.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each test gets its own tree with one animator in it. The tree is never stepped here, so time
// passes only through advance(). run_to() shortens its last step to land on the wanted time, and a
// time already passed leaves the clock where it is.
struct LifeTest : testing::Test {
    SceneTree tree;
    LagoonLife* life = nullptr;
    void SetUp() override { life = tree.get_root()->create_child<LagoonLife>(); }
    // The figure hangs under the animator, so its position is relative to that node; `yaw` is in
    // radians about the vertical.
    Node3D* figure(const Vec3& at, double yaw = 0.0) {
        auto* n = life->create_child<Node3D>("Figur");
        n->set_position(at);
        n->set_rotation(Vec3(0.0, yaw, 0.0));
        return n;
    }
    // Frames of 1/60 s until the clock reads `t`.
    void run_to(double t) {
        while (life->clock() < t - 1e-9) life->advance(std::min(1.0 / 60.0, t - life->clock()));
    }
};

}  // namespace

TEST_F(LifeTest, BobbingSwingsAboutTheRestPose) {
    Node3D* buoy = figure(Vec3(3.0, -0.8, 4.0), 0.5);
    life->bob(buoy, 7.0);
    ASSERT_EQ(life->bobbing().size(), 1u);
    // The seed is read back and not assumed, since the expected phase below depends on it; the
    // range check keeps it within one full turn.
    const double seed = life->bobbing()[0].seed;
    EXPECT_GE(seed, 0.0);
    EXPECT_LT(seed, TAU);
    // The times have to ascend, because run_to() cannot turn the clock back.
    for (double at : {0.5, 2.0, 7.25}) {
        run_to(at);
        // One phase drives all three swings, at different rates for height, pitch and roll. With a
        // seed of 0, 2 s would give t = 1.8 and a height of -0.8 + 0.12 * sin(1.8), about -0.683.
        const double t = 0.9 * at + seed, k = deg_to_rad(7.0);
        EXPECT_NEAR(buoy->get_position().y, -0.8 + 0.12 * std::sin(t), 1e-9);
        EXPECT_NEAR(buoy->get_position().x, 3.0, 1e-12);
        const Vec3 r = buoy->get_rotation();
        EXPECT_NEAR(r.x, std::sin(0.8 * t) * k, 1e-6);
        EXPECT_NEAR(r.y, 0.5, 1e-6) << "the heading stays as placed";
        EXPECT_NEAR(r.z, std::cos(0.63 * t) * k, 1e-6);
    }
}

TEST_F(LifeTest, CirclingBoatsFollowTheirCircleWithTheWakeOnTheWater) {
    Node3D* boat = figure(Vec3(0.0));
    // Centre 0.36 m under the water line, as the jet boat.
    life->circle(boat, Vec3(-222.0, -0.66, -14.0), 48.0, 15.0, 3.5, Vec2(4.0, 15.5));
    ASSERT_EQ(life->circling().size(), 1u);
    Node3D* wake = life->circling()[0].wake;
    ASSERT_NE(wake, nullptr);
    EXPECT_EQ(wake->get_name(), LagoonLife::WAKE);
    EXPECT_EQ(wake->get_parent(), life);
    // The mesh is one unit long, so the wake's width and length go straight into the scale. With
    // foam from z = -0.28 to -1, a length of 15.5 puts it 4.34 m to 15.5 m behind the boat's
    // centre.
    EXPECT_EQ(wake->get_scale(), Vec3(4.0, 1.0, 15.5));
    EXPECT_EQ(cast<MeshInstance3D>(wake)->get_mesh(), LagoonLife::_boat_wake_mesh()) << "one wake mesh for all";
    // Placed at its start angle before the first frame.
    EXPECT_NEAR(boat->get_position().x, -222.0 + std::cos(3.5) * 48.0, 1e-9);
    for (double at : {1.0, 10.0}) {
        run_to(at);
        // Speed over radius gives the turn rate: 15 / 48 = 0.3125 rad/s, so after 10 s the angle
        // is 3.5 + 3.125 = 6.625 rad.
        const double a = 3.5 + 15.0 / 48.0 * at;
        const Vec3 p = boat->get_position();
        EXPECT_NEAR(p.x, -222.0 + std::cos(a) * 48.0, 1e-6);
        EXPECT_NEAR(p.y, -0.66, 1e-9);
        EXPECT_NEAR(p.z, -14.0 + std::sin(a) * 48.0, 1e-6);
        // Its forward axis (+Z) along the direction of travel.
        const Vec3 forward = boat->get_basis() * Vec3(0, 0, 1);
        // The travel direction is the derivative of (cos a, sin a), which is (-sin a, cos a); a
        // boat turned the wrong way round would fail on the sign.
        EXPECT_NEAR(forward.x, -std::sin(a), 1e-3);
        EXPECT_NEAR(forward.z, std::cos(a), 1e-3);
        EXPECT_NEAR(boat->get_rotation().z, 0.03 * std::sin(0.7 * at + a), 1e-6);
        // The wake takes its height from the water and not from the boat: the hull's origin lies
        // at -0.66, the foam at -0.3 + 0.035 = -0.265. Only x and z follow the boat.
        EXPECT_NEAR(wake->get_position().y, Lagoon::WATER_Y + 0.035, 1e-9);
        EXPECT_NEAR(wake->get_position().x, p.x, 1e-9);
    }
    // A circle high above the water (a space craft) without a wake.
    Node3D* craft = figure(Vec3(0.0));
    life->circle(craft, Vec3(0.0, 40.0, 0.0), 100.0, 10.0, 0.0);
    EXPECT_EQ(life->circling()[1].wake, nullptr);
    EXPECT_NEAR(craft->get_position().y, 40.0, 1e-9);
}

// The height grows as 7 t² from the moment of launch. The first flight runs from 9 s to 20 s; with
// the rest of 26 s a cycle lasts 37 s, so the second launch comes at 46 s.
TEST_F(LifeTest, ARocketWaitsFliesElevenSecondsAndRestsTwentySix) {
    Node3D* rocket = figure(Vec3(5.0, 2.0, 0.0));
    auto* flame = rocket->create_child<Node3D>("Flame");
    life->launch(rocket, flame, 9.0);
    struct Case {
        double at;
        bool flying;
        double height;
    } cases[] = {{0.5, false, 2.0},         {8.9, false, 2.0},  {10.0, true, 2.0 + 7.0},
                 {19.5, true, 2.0 + 7.0 * 10.5 * 10.5}, {20.5, false, 2.0}, {45.5, false, 2.0},
                 {47.0, true, 2.0 + 7.0}};
    // At 19.5 s the rocket is 10.5 s into its flight and 771.75 m above its pad. At 20.5 s it is
    // back at its rest height of 2 with the flame hidden, and at 47 s it has flown for 1 s again.
    for (const Case& c : cases) {
        run_to(c.at);
        EXPECT_EQ(flame->is_visible(), c.flying) << c.at;
        EXPECT_NEAR(rocket->get_position().y, c.height, 1e-6) << c.at;
        if (c.flying) {
            // The flicker runs on the animator's clock and not on the time since launch, so `c.at`
            // goes in unshifted.
            EXPECT_NEAR(flame->get_scale().x, 0.85 + 0.25 * std::sin(30.0 * c.at), 1e-6);
        }
    }
}

TEST_F(LifeTest, CrabsScuttleSidewaysAndFiguresHopInTheFirstSecond) {
    Node3D* crab = figure(Vec3(1.0, -0.2, 2.0));
    crab->set_basis(basis_from_axis_angle(Vec3(0, 1, 0), 0.4) * basis_from_scale(Vec3(2.0)));
    // Taken before the crab moves, and not normalised: the basis carries the scale of 2, so a
    // reach of 2.5 becomes 5 m in the parent's space.
    const Vec3 side = crab->get_basis()[0];
    life->scuttle(crab, 2.5);
    Node3D* monkey = figure(Vec3(0.0, 0.5, 0.0), 1.2);
    life->hop(monkey, true);
    ASSERT_EQ(life->crabs.size(), 1u);
    ASSERT_EQ(life->monkeys.size(), 1u);
    // Zero seeds let the formulas below use the clock alone.
    life->crabs[0].seed = 0.0;
    life->monkeys[0].seed = 0.0;
    EXPECT_TRUE(life->monkeys[0].chimp);
    for (double at : {0.25, 0.9, 3.0, 7.25}) {
        run_to(at);
        // The smoothstep holds the crab at either end while |sin t| is above 0.7. At 3 s, t = 2.1
        // and sin t is about 0.86, so it waits at full reach; at time 0 it would be halfway.
        const double t = 0.7 * at;
        const Vec3 want = Vec3(1.0, -0.2, 2.0) + side * (2.5 * smoothstep(-0.7, 0.7, std::sin(t))) +
                          Vec3(0, 1, 0) * (0.025 * std::abs(std::sin(17.0 * at + t)));
        EXPECT_NEAR(glm::length(crab->get_position() - want), 0.0, 1e-9) << at;
        const double cycle = std::fmod(at, 7.0);
        // A full sine turn taken as absolute value gives two hops in the first second, with peaks
        // at 0.25 s and 0.75 s. At 7.25 s the cycle reads 0.25 again, so the figure is 0.85 m up;
        // at 3 s it stands.
        const double jump = cycle < 1.0 ? 0.85 * std::abs(std::sin(TAU * cycle)) : 0.0;
        EXPECT_NEAR(monkey->get_position().y, 0.5 + jump, 1e-9) << at;
        EXPECT_NEAR(monkey->get_rotation().y, 1.2 + 0.7 * std::sin(0.6 * at), 1e-6) << at;
    }
}

TEST_F(LifeTest, WheelsSpinAboutTheirOwnAxisAndGullsFlap) {
    Node3D* hub = figure(Vec3(0.0, 6.0, 0.0));
    hub->set_basis(basis_from_axis_angle(Vec3(0, 1, 0), 0.3));
    // The axis is given with length 2 on purpose: the expected turn below is 0.45 * 2 s = 0.9 rad,
    // so the length must not change the rate.
    life->spin(hub, Vec3(2.0, 0.0, 0.0), 0.45);
    auto look = StandardMaterial::create(Color(0.98f, 0.98f, 0.98f));
    Node3D* bird = life->gull(Vec3(10.0, 0.0, 0.0), 30.0, 20.0, 1.0, look);
    ASSERT_EQ(bird->get_child_count(), 3);
    const auto& g = life->gulls()[0];
    // Gulls fly at 9 m/s, whatever the radius, which makes 0.3 rad/s on this circle.
    EXPECT_NEAR(g.rate, 9.0 / 30.0, 1e-12);
    // Both wings share one box.
    auto* left = cast<MeshInstance3D>(bird->get_child(0)->get_child(0));
    auto* right = cast<MeshInstance3D>(bird->get_child(1)->get_child(0));
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->get_mesh(), right->get_mesh());
    run_to(2.0);
    // The spin stands on the right of the rest pose, so it turns about the hub's own x axis. The
    // other order would turn it about the parent's axis and make the wheel wobble.
    const Basis want = basis_from_axis_angle(Vec3(0, 1, 0), 0.3) * basis_from_axis_angle(Vec3(1, 0, 0), 0.9);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(glm::length(hub->get_basis()[c] - want[c]), 0.0, 1e-9);
    const double a = 1.0 + 0.3 * 2.0, flap = 0.5 * std::sin(5.0 * 2.0 + g.seed);
    EXPECT_NEAR(bird->get_position().x, 10.0 + std::cos(a) * 30.0, 1e-6);
    EXPECT_NEAR(bird->get_position().y, 20.0 + 2.0 * std::sin(0.8 + g.seed), 1e-6);
    // Opposite signs on the two wing pivots make the wings rise and fall together.
    EXPECT_NEAR(cast<Node3D>(bird->get_child(0))->get_rotation().z, -flap, 1e-6);
    EXPECT_NEAR(cast<Node3D>(bird->get_child(1))->get_rotation().z, flap, 1e-6);
}

TEST(LifeWake, AFoamVeeThatFadesBehindTheBoat) {
    auto mesh = LagoonLife::_boat_wake_mesh();
    ASSERT_EQ(mesh->get_surface_count(), 1);
    const SurfaceArrays& a = mesh->surface_get_arrays(0);
    // 120 indices make 40 triangles, or 20 quads.
    EXPECT_EQ(a.index_count(), size_t(2 * 10 * 6));
    for (size_t k = 0; k < a.positions.size(); ++k) {
        // Forward is +Z, so negative z lies behind the boat; the foam starts only at 0.28 of the
        // length.
        EXPECT_LE(a.positions[k].z, -0.28f + 1e-5f);
        EXPECT_GE(a.positions[k].z, -1.0f - 1e-5f);
        if (a.positions[k].z < -0.999f) {
            EXPECT_NEAR(a.colors[k].a, 0.0f, 1e-6f) << "faded out at the tail";
        }
    }
    auto* look = dynamic_cast<StandardMaterial*>(mesh->surface_get_material(0).get());
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->is_transparent());
    EXPECT_EQ(look->cull_mode, StandardMaterial::CullMode::DISABLED);
}

namespace {

// Animals and one car as the calls see them: the car's scene is not built, only its ball, speed
// and flags count.
struct CallTest : LifeTest {
    ArcadeCar* car = nullptr;
    std::vector<std::string> calls;
    // The base set-up has to run first, since the signal is connected to the animator it creates.
    void SetUp() override {
        LifeTest::SetUp();
        // Whatever the bare car writes to stderr on entering the tree is captured and dropped, to
        // keep the test output readable.
        testing::internal::CaptureStderr();
        car = tree.get_root()->add_child(std::make_unique<ArcadeCar>());
        car->ball = car->create_child<RigidBody3D>("Ball");
        testing::internal::GetCapturedStderr();
        car->add_to_group("cars");
        car->forward_speed = 12.0;
        life->called.connect([this](const std::string& sound, const Vec3&) { calls.push_back(sound); });
    }
    // Moves the ball and not the car node, because distances are measured to the ball.
    void car_at(const Vec3& p) { car->ball->set_global_position(p); }
};

}  // namespace

TEST_F(CallTest, AChimpCallsInItsFirstHopAndThenRestsTwelveSecondsAtLeast) {
    Node3D* chimp = figure(Vec3(0.0));
    life->hop(chimp, true);
    life->monkeys[0].seed = 0.0;
    car_at(Vec3(10.0, 0.0, 0.0));
    // The clock reads 0.1 s, inside the first hop, and the first sound check is already due.
    life->advance(0.1);
    ASSERT_EQ(calls, std::vector<std::string>{"chimp_call"});
    EXPECT_GE(life->_chimp_call_at, 0.1 + 12.0);
    EXPECT_LE(life->_chimp_call_at, 0.1 + 20.0);
    // The next test comes 0.23 s later, and no call before the pause is over.
    EXPECT_NEAR(life->_sound_check_at, 0.1 + 0.23, 1e-12);
    // The pause is drawn between 12 s and 20 s, so this run passes the hop at 7 s with the car
    // still 10 m away. Only the pause keeps the chimp silent there.
    run_to(life->_chimp_call_at - 0.5);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(CallTest, NoCallFromAChimpInMidAirAfterTheWindowOrFromOneExactlyThirtyMetresAway) {
    Node3D* chimp = figure(Vec3(0.0));
    life->hop(chimp, true);
    Node3D* capuchin = figure(Vec3(1.0, 0.0, 0.0));
    // Without the flag it is no chimp: it is at the start of its hop and 4 m from the car, yet
    // must stay silent.
    life->hop(capuchin);
    // Cycle time 0.9 s: in the air on its second hop, but past the calling window.
    life->monkeys[0].seed = 0.9;
    life->monkeys[1].seed = 0.0;
    car_at(Vec3(5.0, 0.0, 0.0));
    life->advance(1e-6);
    EXPECT_TRUE(calls.empty());
    // Inside the window, but the car exactly 30 m away.
    life->monkeys[0].seed = 0.5 - life->clock();
    // The check just made put the next one 0.23 s ahead, which a step of 1e-6 s would not reach;
    // setting it back makes the next frame test again.
    life->_sound_check_at = 0.0;
    car_at(Vec3(30.0, 0.0, 0.0));
    life->advance(1e-6);
    EXPECT_TRUE(calls.empty());
    life->_sound_check_at = 0.0;
    car_at(Vec3(29.9, 0.0, 0.0));
    // A tenth of a metre closer is enough, so the limit of 30 m is exclusive. It also shows that
    // the silent checks before started no pause.
    life->advance(1e-6);
    EXPECT_EQ(calls, std::vector<std::string>{"chimp_call"});
}

TEST_F(CallTest, SlowFrozenOrHiddenCarsNeverStartACall) {
    // With radius 0 the gull stays above the origin, well within earshot of the car, so only speed
    // and flags can prevent a call.
    life->gull(Vec3(0.0), 0.0, 5.0, 0.0, StandardMaterial::create(Color(1, 1, 1)));
    car_at(Vec3(0.0, 0.0, 3.0));
    struct Case {
        const char* what;
        double speed;
        bool frozen, visible;
    } cases[] = {{"slow", 3.9, false, true}, {"slow backwards", -3.9, false, true}, {"frozen", 12.0, true, true},
                 {"hidden", 12.0, false, false}};
    for (const Case& c : cases) {
        car->forward_speed = c.speed;
        car->frozen = c.frozen;
        car->set_visible(c.visible);
        // Two seconds hold several checks at 0.23 s spacing, so silence is no accident of timing.
        run_to(life->clock() + 2.0);
        EXPECT_TRUE(calls.empty()) << c.what;
    }
    // Reversing fast counts: the gull calls, within 49 m.
    car->frozen = false;
    car->set_visible(true);
    car->forward_speed = -4.0;
    // Longer than one check interval, so at least one test falls into it. The speed counts by its
    // amount: 3.9 is too slow either way, 4.0 is enough.
    run_to(life->clock() + 0.3);
    EXPECT_EQ(calls, std::vector<std::string>{"gull_call"});
    // The call came up to 0.3 s before the clock's present reading, hence the allowance on the
    // pause of at least 9 s.
    EXPECT_GE(life->_gull_call_at, life->clock() + 9.0 - 0.3);
}

TEST_F(CallTest, WhileTheWorldIsMutedTheAnimalsMoveOnAndNoCallIsTested) {
    // The sound service's node only, not started: it answers whether the world is muted.
    Sfx* sfx = tree.get_root()->add_child(std::make_unique<Sfx>());
    sfx->world_muted = true;
    life->gull(Vec3(0.0), 0.0, 5.0, 0.0, StandardMaterial::create(Color(1, 1, 1)));
    Node3D* bird = cast<Node3D>(life->get_child(life->get_child_count() - 1));
    car_at(Vec3(0.0, 0.0, 3.0));
    const Vec3 before = bird->get_position();
    run_to(2.0);
    EXPECT_TRUE(calls.empty());
    // As the check time stays at 0, a test is overdue when the mute ends and the very next frame
    // makes the call.
    EXPECT_DOUBLE_EQ(life->_sound_check_at, 0.0) << "no test while muted";
    EXPECT_NE(bird->get_position(), before) << "the gull flies on";
    sfx->world_muted = false;
    life->advance(1.0 / 60.0);
    EXPECT_EQ(calls, std::vector<std::string>{"gull_call"});
    // The interval counts from the frame of the test and not from the old due time, so missed
    // checks are not made up.
    EXPECT_NEAR(life->_sound_check_at, life->clock() + 0.23, 1e-12);
}

TEST(LifeNearest, TheClosestPairStrictlyInsideTheRadiusWins) {
    SceneTree tree;
    std::vector<Node*> cars;
    std::vector<Node3D*> sources;
    testing::internal::CaptureStderr();
    for (double x : {0.0, 100.0}) {
        auto* car = tree.get_root()->add_child(std::make_unique<ArcadeCar>());
        car->ball = car->create_child<RigidBody3D>("Ball");
        car->ball->set_global_position(Vec3(x, 0.0, 0.0));
        car->forward_speed = 5.0;
        cars.push_back(car);
    }
    testing::internal::GetCapturedStderr();
    // A node that is no car stands in the list too, and must be passed over.
    cars.push_back(tree.get_root()->create_child<Node3D>("keinAuto"));
    for (double x : {20.0, 95.0, 70.0}) {
        auto* s = tree.get_root()->create_child<Node3D>("Tier");
        s->set_position(Vec3(x, 0.0, 0.0));
        sources.push_back(s);
    }
    // The distances to the nearest car are 20, 5 and 30 m, so the source at 95 wins through the
    // second car, though the first car already has one in range.
    EXPECT_EQ(LagoonLife::_closest_to_racer(sources, cars, 30.0), sources[1]);
    // The best pair is exactly 5 m apart, which a radius of 5 excludes.
    EXPECT_EQ(LagoonLife::_closest_to_racer(sources, cars, 5.0), nullptr);
    EXPECT_EQ(LagoonLife::_closest_to_racer({}, cars, 30.0), nullptr);
    // Equal distances: the first pair in the order cars x sources.
    sources[1]->set_position(Vec3(80.0, 0.0, 0.0));
    // Both pairs are now 20 m apart: source 0 with the first car, source 1 with the second. A
    // later pair must be strictly closer to replace an earlier one, so the first car's source
    // stays.
    EXPECT_EQ(LagoonLife::_closest_to_racer(sources, cars, 30.0), sources[0]);
}
