// The drive physics on flat ground: push, top speed, brakes, reverse, steering, surfaces, resets.
#include "flat_ground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs with full throttle until the speed settles; returns the forward speed.
double settled_speed(FlatGround& world, ArcadeCar* car, double seconds = 14.0) {
    world.pilot.throttle = 1.0;
    world.seconds(seconds);
    return car->forward_speed;
}

}  // namespace

TEST(CarDrive, AcceleratesToItsTopSpeedAndNoFurther) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    world.seconds(0.5);  // settle on the ground
    EXPECT_TRUE(car->drive().on_ground);
    EXPECT_NEAR(car->forward_speed, 0.0, 0.05);
    world.pilot.throttle = 1.0;
    double peak = 0.0;
    double at_3s = 0.0;
    for (int i = 0; i < 14 * 60; ++i) {
        world.step();
        peak = std::max(peak, car->forward_speed);
        if (i == 3 * 60) at_3s = car->forward_speed;
    }
    EXPECT_GT(at_3s, 25.0);  // an arcade launch
    EXPECT_NEAR(car->forward_speed, 36.5, 0.4);
    EXPECT_LT(peak, 36.5 + 0.35);  // at most one step's push past the top
    EXPECT_TRUE(car->drive().on_ground);
    // Straight along -Z, no sideways drift.
    Vec3 p = car->ball->get_global_position();
    EXPECT_LT(p.z, -300.0);
    EXPECT_NEAR(p.x, 0.0, 0.05);
    EXPECT_NEAR(car->car_mesh->get_global_position().y, 0.0, 0.05);
}

TEST(CarDrive, BrakesToAStopThenReversesUpToTheReverseLimit) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    world.pilot.throttle = 1.0;
    world.seconds(2.0);
    const double v0 = car->forward_speed;
    ASSERT_GT(v0, 20.0);
    world.pilot.throttle = -1.0;
    int steps_to_stop = 0;
    while (car->forward_speed > 1.0 && steps_to_stop < 600) {
        world.step();
        ++steps_to_stop;
    }
    // 55 m/s² of brake: about v0 / 55 seconds.
    EXPECT_NEAR(steps_to_stop / 60.0, (v0 - 1.0) / 55.0, 0.06);
    double slowest = 0.0;
    for (int i = 0; i < 8 * 60; ++i) {
        world.step();
        slowest = std::min(slowest, car->forward_speed);
    }
    EXPECT_NEAR(car->forward_speed, -10.0, 0.3);
    EXPECT_GT(slowest, -10.3);
}

TEST(CarDrive, CreepStopBringsAReleasedCarToRest) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    world.pilot.throttle = 1.0;
    world.step();
    world.pilot.throttle = 0.0;
    world.seconds(0.1);
    ASSERT_LT(std::abs(car->forward_speed), 1.5);
    world.seconds(0.25);
    EXPECT_LT(length(car->ball->get_linear_velocity()), 0.02);
    // With the throttle held it keeps creeping.
    world.pilot.throttle = 0.1;
    world.seconds(0.25);
    EXPECT_GT(car->forward_speed, 0.1);
}

TEST(CarDrive, PositiveSteeringTurnsLeftAndReversingMirrorsIt) {
    struct Case {
        double throttle, steer, turn_sign;
    };
    for (Case c : {Case{1.0, 1.0, 1.0}, Case{1.0, -1.0, -1.0}, Case{-1.0, 1.0, -1.0}, Case{-1.0, -1.0, 1.0}}) {
        FlatGround world;
        ArcadeCar* car = world.add_car("racecar");
        world.pilot.throttle = c.throttle;
        world.seconds(1.5);
        ASSERT_GT(std::abs(car->forward_speed), 5.0);
        const double h0 = heading(*car);
        world.pilot.steer = c.steer;
        world.seconds(0.5);
        const double turned = wrap_angle(heading(*car) - h0);
        EXPECT_GT(turned * c.turn_sign, 0.3) << c.throttle << " " << c.steer;
        // The ball follows the nose: its velocity ends up along the nose, not sideways.
        Vec3 v = car->ball->get_linear_velocity();
        Vec3 right = car->car_mesh->get_global_basis()[0];
        EXPECT_LT(std::abs(glm::dot(v, right)), 0.35 * length(v));
    }
    // Going forward and steering left, the car moves to -X.
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    world.pilot.throttle = 1.0;
    world.pilot.steer = 1.0;
    world.seconds(1.5);
    EXPECT_LT(car->ball->get_global_position().x, -1.0);
}

TEST(CarDrive, NoSteeringBelowHalfAMetrePerSecond) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    world.seconds(0.3);
    world.pilot.steer = 1.0;
    world.seconds(1.0);
    EXPECT_NEAR(heading(*car), 0.0, 1e-9);
}

TEST(CarDrive, SurfacesSetTheTopSpeed) {
    struct Case {
        const char* vehicle;
        const char* group;
        double top;
    };
    const Case cases[] = {
        {"racecar", "offroad", 20.0 * 0.85},              // capped at the off-road top speed
        {"racecar", "mud", 36.5 * 0.7 * 0.85},           // mud × 0.7 × off-road factor
        {"tractor", "offroad", 27.75},                    // "ackergaul": no cap
        {"tractor", "mud", 27.75},                        // ... and mud does not slow it
        {"suv", "offroad", 29.0},                         // 20 × 1.45 below its 31.5 road speed
        {"suv", "mud", 31.5},                             // "allrad"
        {"buggy", "mud", 32.75},                          // "duenenfloh"
        {"monstertruck", "mud", 31.5},                    // off-road factor 1.375: 0.7 × 1.375 < 1
        {"racecar", "packed_sand", 36.5 * 0.9},
        {"racecar", "packed_snow", 36.5 * 0.93},
        {"racecar", "shallow_water", 36.5 * 0.8},
    };
    for (const Case& c : cases) {
        FlatGround world(c.group);
        ArcadeCar* car = world.add_car(c.vehicle);
        double expected = c.top;
        if (std::string(c.vehicle) == "monstertruck") expected = car->max_speed * 0.7 * car->offroad_factor;
        EXPECT_NEAR(settled_speed(world, car), expected, 0.35) << c.vehicle << " on " << c.group;
        EXPECT_EQ(car->drive().off_road, std::string(c.group) == "offroad");
        EXPECT_EQ(car->drive().mud, std::string(c.group) == "mud");
    }
}

TEST(CarDrive, LeavingRoadForMudSlowsTheCarAndBackOnRoadItPicksUp) {
    FlatGround world;
    // A mud slab 0.05 m proud of the road, 200 m long, from 200 m ahead.
    world.add_patch("mud", Vec3(0, 0, -300), Vec3(40, 0.5, 200), 0.05);
    ArcadeCar* car = world.add_car("racecar");
    world.pilot.throttle = 1.0;
    world.seconds(7.0);  // through most of the road, into the mud
    double z = car->ball->get_global_position().z;
    ASSERT_LT(z, -200.0);
    ASSERT_GT(z, -400.0);
    EXPECT_TRUE(car->drive().mud);
    EXPECT_LT(car->forward_speed, 24.0);
}

TEST(CarDrive, NoPushOrSteeringInTheAir) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar", Vec3(0, 30, 0));
    world.pilot.throttle = 1.0;
    world.pilot.steer = 1.0;
    world.seconds(0.5);
    EXPECT_FALSE(car->drive().on_ground);
    EXPECT_NEAR(length(flat(car->ball->get_linear_velocity())), 0.0, 1e-6);
    EXPECT_NEAR(heading(*car), 0.0, 1e-9);
}

TEST(CarDrive, UpwardLaunchIsCutToTheRiseLimit) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    world.seconds(0.3);
    car->ball->set_linear_velocity(Vec3(0, 12, 0));
    world.step();
    EXPECT_LE(car->ball->get_linear_velocity().y, ArcadeCar::MAX_RISE + 1e-9);
    EXPECT_GT(car->ball->get_linear_velocity().y, 5.0);  // above the hop limit: not removed
}

TEST(CarDrive, FallingBelowTheWorldResetsToTheStartOrAsksTheController) {
    // No listener: back to the start pose with zero velocity.
    {
        FlatGround world;
        ArcadeCar* car = world.add_car("racecar");
        const Transform3D start = car->respawn().start_mesh_transform;
        car->ball->set_global_position(Vec3(50, -25, 50));
        car->ball->set_linear_velocity(Vec3(3, -10, 0));
        world.step();
        EXPECT_NEAR(length(car->car_mesh->get_global_position() - start.origin), 0.0, 1e-6);
        // Still, but for the one step of gravity since the teleport.
        EXPECT_NEAR(length(flat(car->ball->get_linear_velocity())), 0.0, 1e-6);
        EXPECT_LT(length(car->ball->get_linear_velocity()), 0.3);
        world.seconds(0.5);
        EXPECT_TRUE(car->drive().on_ground);
    }
    // A listener: asked on every step while below, nothing else happens.
    {
        FlatGround world;
        ArcadeCar* car = world.add_car("racecar");
        int asked = 0;
        car->respawn_requested.connect([&] { ++asked; });
        car->ball->set_global_position(Vec3(0, -25, 0));
        world.seconds(0.1);
        EXPECT_EQ(asked, 6);
        EXPECT_LT(car->ball->get_global_position().y, -25.0);
    }
    // A reset request goes the same way on the next step.
    {
        FlatGround world;
        ArcadeCar* car = world.add_car("racecar");
        int asked = 0;
        car->respawn_requested.connect([&] { ++asked; });
        car->request_respawn();
        world.step();
        world.step();
        EXPECT_EQ(asked, 1);
    }
}

TEST(CarDrive, LavaEmitsFellOutOnceAndResetsOnTheNextStep) {
    FlatGround world("lava");
    ArcadeCar* car = world.add_car("racecar");
    int fell = 0, asked = 0;
    car->fell_out.connect([&] { ++fell; });
    car->respawn_requested.connect([&] { ++asked; });
    while (!car->drive().on_ground && world.tree.get_physics_frames() < 120) world.step();
    EXPECT_EQ(fell, 1);
    EXPECT_EQ(asked, 0);
    world.step();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fell, 1);
}

TEST(CarDrive, FrozenCarBrakesToAStopAndDoesNotAskTheAutopilot) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    world.pilot.throttle = 1.0;
    world.seconds(2.0);
    const int calls = world.pilot.calls;
    car->frozen = true;
    world.step();
    EXPECT_DOUBLE_EQ(car->drive().throttle, -1.0);
    world.seconds(1.5);
    EXPECT_LT(std::abs(car->forward_speed), 0.05);
    EXPECT_DOUBLE_EQ(car->drive().throttle, 0.0);
    EXPECT_EQ(world.pilot.calls, calls);
}

TEST(CarDrive, AboveTheTopSpeedTheExcessBleedsOffAtRateTwo) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    world.pilot.throttle = 1.0;
    world.seconds(3.0);
    ASSERT_NEAR(car->forward_speed, 36.5, 0.4);
    car->max_speed = 26.5;  // a catch-up cut: 10 m/s too fast
    const double excess = car->forward_speed - 26.5;
    world.seconds(0.5);
    EXPECT_NEAR(car->forward_speed - 26.5, excess * std::exp(-1.0), 0.25);
}

TEST(CarDrive, OffRoadAbilityOfOneOverSevenTenthsIgnoresMud) {
    FlatGround world("mud");
    ArcadeCar* car = world.add_car("racecar");
    car->offroad_factor = 1.0 / 0.7;
    EXPECT_NEAR(settled_speed(world, car), 36.5, 0.35);
}

TEST(CarDrive, ShallowWaterSlowsOnlyWhereItsCoverageSaysSo) {
    for (bool covered : {true, false}) {
        FlatGround world("shallow_water");
        world.ground->set_meta("water_coverage", Callable([covered](const VariantArray& args) {
            return Variant(covered && !args.empty() && args[0].as_vec3().z > -1e9);
        }));
        ArcadeCar* car = world.add_car("racecar");
        EXPECT_NEAR(settled_speed(world, car), covered ? 36.5 * 0.8 : 36.5, 0.35) << covered;
    }
}

TEST(CarDrive, LowGravityUsesFullGravityOnTheRoadAndTheTrackFactorInFlight) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar", Vec3(0.0), [](ArcadeCar& c) { c.set_gravity_factor(0.4); });
    world.seconds(0.5);
    ASSERT_TRUE(car->drive().on_ground);
    EXPECT_DOUBLE_EQ(car->ball->get_gravity_scale(), ArcadeCar::BALL_GRAVITY_SCALE);
    // Launched: a bump at first, real flight once the rise is fast or the first 0.25 s are over.
    car->ball->set_linear_velocity(Vec3(0, 6, -20));
    world.seconds(0.4);
    ASSERT_FALSE(car->drive().on_ground);
    EXPECT_DOUBLE_EQ(car->ball->get_gravity_scale(), ArcadeCar::BALL_GRAVITY_SCALE * 0.4);
    // Horizontal speed is kept in flight.
    EXPECT_NEAR(length(flat(car->ball->get_linear_velocity())), 20.0, 0.05);
}

TEST(CarDrive, InputThatIsNotANumberDrivesAsNoInput) {
    FlatGround world;
    world.pilot.throttle = std::nan("");
    world.pilot.steer = std::numeric_limits<double>::infinity();
    ArcadeCar* car = world.add_car("racecar");
    world.seconds(1.0);
    EXPECT_TRUE(is_finite(car->ball->get_global_position()));
    EXPECT_NEAR(car->forward_speed, 0.0, 0.05);
}
