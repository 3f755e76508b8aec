// Drift levels and their rewards, hops, ramp tricks, pad boosts, boosts and the turbo ram.
#include "behaviour_world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gets the car rolling straight at about `speed` m/s.
void roll_at(BehaviourWorld& world, ArcadeCar* car, double speed) {
    world.seconds(0.3);
    world.pilot.throttle = 1.0;
    world.until([&] { return car->forward_speed >= speed; });
}

struct DriftRun {
    double mini_turbo = 0.0;
    double kick = 0.0;  // jump of the forward speed at the release step, less the step's usual change
    int level = 0;
};

// Drifts with full steering into the bend until `level` is reached (or never, for 0: released at
// once after the drift started), then lets go.
DriftRun drift_to(const std::string& trait, int level) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_car("racecar", Vec3(0.0), [&](ArcadeCar&) {});
    world.seconds(0.1);
    car->vehicle_trait = trait;
    roll_at(world, car, 24.0);
    world.pilot.steer = 1.0;
    world.pilot.drift = true;
    world.until([&] { return car->drift().dir != 0; });
    EXPECT_EQ(car->drift().dir, 1);
    if (level > 0) world.until([&] { return car->drift().level >= level; });
    DriftRun run;
    run.level = car->drift().level;
    auto along = [&] { return glm::dot(car->ball->get_linear_velocity(), -car->car_mesh->get_global_basis()[2]); };
    // Off the gas, so that the mini-turbo's higher top speed adds no push to the kick.
    world.pilot.throttle = 0.0;
    world.step();
    const double before = along();
    world.step();
    const double usual = along() - before;
    world.pilot.drift = false;
    const double at_release = along();
    world.step();
    run.kick = (along() - at_release) - usual;
    run.mini_turbo = car->drift().turbo;
    EXPECT_EQ(car->drift().dir, 0);
    EXPECT_EQ(car->drift().level, 0);
    return run;
}

}  // namespace

TEST(Drift, LevelsRiseAtTheirChargeThresholds) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_car();
    roll_at(world, car, 24.0);
    world.pilot.steer = 1.0;
    world.pilot.drift = true;
    world.until([&] { return car->drift().dir != 0; });
    int level = 0;
    double last_charge = 0.0;
    for (int i = 0; i < 4 * 60 && level < 3; ++i) {
        world.step();
        if (car->drift().level > level) {
            level = car->drift().level;
            const double threshold = ArcadeCar::DRIFT_LEVELS[level - 1];
            EXPECT_GE(car->drift().charge, threshold);
            EXPECT_LT(last_charge, threshold) << "level " << level;
        }
        // Steering fully into the drift charges at 1.3 per second on the ground.
        if (car->drive().on_ground) {
            EXPECT_NEAR(car->drift().charge - last_charge, 1.3 / 60.0, 1e-9);
        }
        last_charge = car->drift().charge;
        ASSERT_EQ(car->drift().dir, 1);
    }
    EXPECT_EQ(level, 3);
    // Sparks show from level 1, in the level's colour times 1.6.
    ASSERT_NE(car->looks().drift_sparks[0], nullptr);
    EXPECT_TRUE(car->looks().drift_sparks[0]->is_emitting());
    EXPECT_NEAR(car->looks().drift_sparks[1]->get_color().r, 0.85 * 1.6, 1e-5);
}

TEST(Drift, RewardsPerLevelAndTrait) {
    struct Case {
        const char* trait;
        int level;
        double turbo, kick;
    } cases[] = {
        {"", 0, 0.0, 0.0},          {"", 1, 0.65, 3.0},          {"", 2, 1.3, 4.5}, {"", 3, 2.1, 6.0},
        {"drift_profi", 3, 2.73, 7.8}, {"turbo_akku", 3, 2.94, 6.0},
    };
    // Letting go changes the speed a little by itself (the grip returns); level 0 shows how much.
    const double baseline = drift_to("", 0).kick;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trait) + " level " + std::to_string(c.level));
        DriftRun run = drift_to(c.trait, c.level);
        EXPECT_EQ(run.level, c.level);
        EXPECT_NEAR(run.mini_turbo, c.turbo, 1e-6);
        EXPECT_NEAR(run.kick - baseline, c.kick, 0.1);
    }
}

TEST(Drift, DroppingBelowSevenMetresPerSecondEndsItWithoutReward) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_car();
    roll_at(world, car, 24.0);
    world.pilot.steer = 1.0;
    world.pilot.drift = true;
    world.until([&] { return car->drift().level >= 1; });
    world.pilot.throttle = -1.0;  // brake hard, button still held
    world.until([&] { return car->drift().dir == 0; });
    EXPECT_LT(car->forward_speed, 7.5);
    EXPECT_EQ(car->drift().turbo, 0.0);
}

TEST(Drift, StartsOnlyOnTheGroundAboveTenMetresPerSecond) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_car();
    roll_at(world, car, 8.0);
    world.pilot.throttle = 0.0;
    world.pilot.steer = 1.0;
    world.pilot.drift = true;
    world.seconds(0.8);
    EXPECT_EQ(car->drift().dir, 0);  // too slow
    world.pilot.drift = false;
    world.pilot.steer = 0.0;
    world.pilot.throttle = 1.0;
    world.until([&] { return car->forward_speed > 14.0; });
    world.pilot.drift = true;  // a hop, steering straight: no drift
    world.step();
    EXPECT_GT(car->drift().hop_time, 0.0);
    world.until([&] { return !car->drive().on_ground; }, 1.0);
    world.pilot.steer = -0.5;  // steering in the air starts nothing ...
    world.step();
    EXPECT_EQ(car->drift().dir, 0);
    world.until([&] { return car->drift().dir != 0; }, 2.0);  // ... until the car is down
    EXPECT_EQ(car->drift().dir, -1);
    EXPECT_TRUE(car->drive().on_ground);
}

TEST(Hop, TapsHopAtMostEveryCoolDownAndNeverInTheAir) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_car();
    world.seconds(0.5);
    world.pilot.drift = true;
    world.step();
    EXPECT_NEAR(car->ball->get_linear_velocity().y, 3.5, 0.3);
    EXPECT_NEAR(car->drift().hop_time, 0.3, 1e-9);
    EXPECT_NEAR(car->drift().hop_wait, 0.4, 1e-9);
    EXPECT_FALSE(car->drift().trick_ready);  // flat ground: no ramp jump
    // A second tap in the air does nothing.
    world.pilot.drift = false;
    world.until([&] { return !car->drive().on_ground; }, 1.0);
    world.pilot.drift = true;
    const double vy = car->ball->get_linear_velocity().y;
    world.step();
    EXPECT_LT(car->ball->get_linear_velocity().y, vy);
    world.pilot.drift = false;
    world.until([&] { return car->drive().on_ground; }, 2.0);
    // Back on the ground the cool-down still runs (it counts only on the ground): no hop yet.
    EXPECT_GT(car->drift().hop_wait, 0.2);
    world.pilot.drift = true;
    world.step();
    EXPECT_LE(car->ball->get_linear_velocity().y, 0.5);
    world.pilot.drift = false;
    world.until([&] { return car->drift().hop_wait <= 0.0; }, 1.0);
    world.pilot.drift = true;
    world.step();
    EXPECT_NEAR(car->ball->get_linear_velocity().y, 3.5, 0.3);
}

TEST(Hop, AHopOffARampIsATrickPaidOnLanding) {
    for (const char* trait : {"", "riesenraeder", "turbo_akku"}) {
        SCOPED_TRACE(trait);
        BehaviourWorld world;
        ArcadeCar* car = world.add_car();
        world.seconds(0.5);
        car->vehicle_trait = trait;
        world.pilot.throttle = 0.5;
        world.seconds(0.5);
        // Rising off a ramp at 4 m/s when the button goes down.
        Vec3 v = car->ball->get_linear_velocity();
        car->ball->set_linear_velocity(Vec3(v.x, 4.0, v.z));
        world.pilot.drift = true;
        world.step();
        EXPECT_TRUE(car->drift().trick_ready);
        EXPECT_NEAR(car->drift().trick_spin, 0.5 - 1.0 / 60.0, 1e-6);  // the body turns once
        const double limit = std::string(trait) == "riesenraeder" ? 10.5 : 8.0;
        EXPECT_LE(car->ball->get_linear_velocity().y, limit + 1e-6);
        world.pilot.drift = false;
        auto along = [&] { return glm::dot(car->ball->get_linear_velocity(), -car->car_mesh->get_global_basis()[2]); };
        double speed_before = 0.0;
        world.until([&] {
            if (car->drift().turbo > 0.0) return true;
            speed_before = along();
            return false;
        });
        double expected = 1.3;
        if (std::string(trait) == "riesenraeder") expected *= 1.5;
        if (std::string(trait) == "turbo_akku") expected *= 1.4;
        EXPECT_NEAR(car->drift().turbo, expected, 1e-9);
        EXPECT_GT(along() - speed_before, std::string(trait) == "riesenraeder" ? 6.5 : 4.0);
        EXPECT_FALSE(car->drift().trick_ready);
    }
}

TEST(Boost, PadBoostHoldsWhileInsideAndSoundsOnlyWhenNew) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.3);
    car->pad_boost();
    const int rumbles = car->sound().rumble_calls;
    const int sounds = car->sound().one_shots;
    EXPECT_EQ(car->sound().last_one_shot, "launch");
    for (int i = 0; i < 30; ++i) {
        world.step();
        car->pad_boost();
        EXPECT_DOUBLE_EQ(car->drift().pad, 0.8);
    }
    EXPECT_EQ(car->sound().one_shots, sounds);
    EXPECT_LE(car->sound().rumble_calls, rumbles);
    world.seconds(0.79);
    EXPECT_GT(car->drift().pad, 0.0);
    world.seconds(0.05);
    EXPECT_EQ(car->drift().pad, 0.0);
    // Top speed while it runs: x 1.22.
    car->set_net_input(1.0, 0.0, 0);
    car->pad_boost();
    world.step();
    EXPECT_NEAR(car->drive().top_speed, car->max_speed * 1.22, 1e-6);
}

TEST(Boost, StartBoostStretchesRamsAndNeverRamsAsSuperstartOrEcho) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.3);
    const Vec3 forward = -car->car_mesh->get_global_basis()[2];
    const double v0 = glm::dot(car->ball->get_linear_velocity(), forward);
    car->start_boost(1.4);
    EXPECT_NEAR(glm::dot(car->ball->get_linear_velocity(), forward) - v0, 6.0, 1e-6);
    EXPECT_DOUBLE_EQ(car->drift().boost, 1.4);
    EXPECT_DOUBLE_EQ(car->boost_factor(), 1.35);
    ASSERT_NE(car->looks().exhaust, nullptr);
    world.step();
    EXPECT_TRUE(car->looks().exhaust->is_visible());
    world.seconds(1.45);
    EXPECT_DOUBLE_EQ(car->boost_factor(), 1.0);
    EXPECT_FALSE(car->looks().exhaust->is_visible());
    car->vehicle_trait = "turbo_akku";
    car->start_boost(1.4);
    EXPECT_NEAR(car->drift().boost, 1.96, 1e-9);
}

TEST(Boost, TurboRamSpinsOutACarAheadOncePerBoost) {
    for (bool ram : {true, false}) {
        SCOPED_TRACE(ram ? "ramming" : "superstart");
        BehaviourWorld world;
        ArcadeCar* car = world.add_free_car("racecar", Vec3(0.0, 0.0, 0.0));
        ArcadeCar* other = world.add_free_car("racecar", Vec3(0.0, 0.0, -12.0));
        world.seconds(0.3);
        car->set_net_input(1.0, 0.0, 0);
        world.seconds(0.4);
        car->start_boost(2.0, ram);
        int hits = 0;
        ArcadeCar* attacker = nullptr;
        other->hit_by.connect([&](ArcadeCar* a) {
            ++hits;
            attacker = a;
        });
        world.seconds(1.0);
        EXPECT_EQ(hits, ram ? 1 : 0);
        if (ram) {
            EXPECT_EQ(attacker, car);
        }
    }
}
