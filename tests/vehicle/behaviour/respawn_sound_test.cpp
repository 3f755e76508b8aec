// The respawn handshake and sequence, ghost time, one-shot sounds, crash sounds and the rumble rule.
#include "behaviour_world.h"
#include "vehicle/tow_drone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives a pose with no rotation, so the tests only choose where a benched car comes back.
Transform3D spot(const Vec3& at) { return Transform3D(Basis(1.0), at); }

}  // namespace

TEST(Respawn, ANobodyAnsweredResetReturnsToTheStartPose) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car("racecar", Vec3(3, 0, 4));
    world.seconds(0.3);
    // Driving for a second first takes the car away from (3, 4), so ending up there again can only
    // come from the reset.
    car->set_net_input(1.0, 0.5, 0);
    world.seconds(1.0);
    // The request is only noted here and acted on in the next step. With no listener on
    // respawn_requested, the car puts itself back.
    car->request_respawn();
    world.step();
    EXPECT_NEAR(car->ball->get_global_position().x, 3.0, 0.05);
    EXPECT_NEAR(car->ball->get_global_position().z, 4.0, 0.05);
    EXPECT_LT(length(car->ball->get_linear_velocity()), 0.5);
}

TEST(Respawn, TheControllerIsAskedAndItsBenchRunsTheSequence) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    ArcadeCar* other = world.add_free_car("racecar", Vec3(20, 0, 0));
    world.seconds(0.3);
    int asked = 0;
    // Once something listens, the car no longer resets itself: it asks, then waits until the
    // listener's side calls bench().
    car->respawn_requested.connect([&] { ++asked; });
    // The item and the shield are given before the bench so that later checks can tell what keeps
    // running (the item's roll) from what pauses (the shield's time).
    car->give_item("rocket");
    car->give_shield();
    car->request_respawn();
    world.step();
    EXPECT_EQ(asked, 1);
    world.step();
    EXPECT_EQ(asked, 1);  // asked once per request
    EXPECT_FALSE(car->is_benched());

    const Vec3 target(50, 0, 0);
    car->bench(spot(target));
    car->bench(spot(Vec3(-50, 0, 0)));  // the first target wins
    EXPECT_TRUE(car->is_benched());
    EXPECT_FALSE(car->is_visible());
    EXPECT_TRUE(car->ball->is_freeze_enabled());
    EXPECT_NEAR(car->ball->get_global_position().x, 50.0, 1e-6);
    // Grace covers the whole sequence and the ghost time after it: 2.4 s + 1.5 s = 3.9 s.
    EXPECT_NEAR(car->status().grace, 3.9, 1e-9);
    EXPECT_TRUE(car->respawn().ghosting);
    const double shield = car->status().shield_time;

    world.seconds(0.55);
    EXPECT_FALSE(car->is_visible());
    // The ground ray looks down at the new place while the car waits there.
    ASSERT_TRUE(car->ground_ray->is_colliding());
    EXPECT_NEAR(car->ground_ray->get_collision_point().x, 50.0, 0.1);
    // Here t is the fraction of the 2.4 s sequence: 0.25 is reached after 0.6 s, and 0.55 + 0.067
    // s is just past that. Likewise 0.85 falls at 2.04 s, shortly before the next check at about
    // 2.07 s.
    world.seconds(0.067);  // t passed 0.25: shown, hanging 7 m up from the drone
    EXPECT_TRUE(car->is_visible());
    ASSERT_NE(car->respawn().tow, nullptr);
    EXPECT_GT(car->body->get_position().y, 6.7);
    EXPECT_NEAR(car->respawn().tow->get_rope_length(), 2.05, 1e-6);
    world.seconds(1.45);  // t = 0.85 + a little: on the ground, the drone departs
    EXPECT_NEAR(car->body->get_position().y, 0.0, 1e-6);
    EXPECT_LT(car->respawn().tow->get_rope_length(), 2.05);
    EXPECT_FALSE(car->is_rolling(0));  // the roll went on during the bench
    EXPECT_DOUBLE_EQ(car->status().shield_time, shield);  // powers pause
    car->take_hit();
    EXPECT_FALSE(car->is_spinning());

    world.until([&] { return !car->is_benched(); }, 1.0);
    // The world clock starts at 100. The sum is the settling time, the two steps around the
    // request, and the sequence itself; the tolerance allows about two steps.
    EXPECT_NEAR(world.clock - 100.0, 0.3 + 2.0 / 60.0 + 2.4, 0.04);
    EXPECT_FALSE(car->ball->is_freeze_enabled());
    EXPECT_EQ(car->respawn().tow, nullptr);
    EXPECT_NEAR(car->respawn().ghost, 1.5, 0.02);
    EXPECT_FALSE(car->slow_down(2.0));  // ghost time
    // The body blinks during the ghost time.
    int shown = 0, hidden = 0;
    // Sixty steps are one second, which stays inside the 1.5 s of ghost time, so any hidden step
    // is a blink.
    for (int i = 0; i < 60; ++i) {
        world.step();
        (car->body->is_visible() ? shown : hidden)++;
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0);
    world.until([&] { return car->respawn().ghost <= 0.0; }, 1.0);
    world.step();
    EXPECT_FALSE(car->respawn().ghosting);
    EXPECT_TRUE(car->body->is_visible());
    // The shield was paused, not used up, during the bench. Removing it leaves the end of grace as
    // the only thing the hit tests.
    car->strip_powers();
    car->take_hit();
    EXPECT_TRUE(car->is_spinning());  // 3.9 s after the bench began
    (void)other;
}

TEST(Respawn, FallingOutAsksEveryStepUntilBenchedAndAPuppetStaysFrozen) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.2);
    int asked = 0;
    car->respawn_requested.connect([&] { ++asked; });
    car->ball->set_global_position(Vec3(0, -25, 0));
    // Six steps give six asks: being below the world asks again in each step, unlike
    // request_respawn(), which asks once.
    world.seconds(0.1);
    EXPECT_EQ(asked, 6);
    car->make_puppet();
    car->bench(spot(Vec3(0, 0, 0)));
    // Longer than the 2.4 s sequence, so the bench has ended. An ordinary car's ball is unfrozen
    // at that point, a puppet's is not.
    world.seconds(2.5);
    EXPECT_FALSE(car->is_benched());
    EXPECT_TRUE(car->ball->is_freeze_enabled());
}

TEST(Sound, QuietCarsPlayNoOneShotsButStillWork) {
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        BehaviourWorld world;
        ArcadeCar* car = world.add_free_car();
        car->quiet = quiet;
        world.seconds(0.3);
        // Counting from here keeps sounds made while settling out of the result.
        const int before = car->sound().one_shots;
        car->give_shield();
        car->take_hit();            // zap
        car->give_flames();         // flames_on
        car->set_net_input(0.0, 0.0, 1);  // hop: thud
        world.seconds(0.1);
        // Checked for both values of quiet: the hop must happen even when its thud is not played.
        EXPECT_GT(car->ball->get_global_position().y, 1.05);
        // The four are the shield, the zap, the flames and the thud.
        EXPECT_EQ(car->sound().one_shots - before, quiet ? 0 : 4);
    }
}

TEST(Sound, ImpactsMakeOneSoundPerCoolDownAndNoneWhileSpinning) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.3);
    int before = car->sound().one_shots;
    // No collision is needed: a sudden change of the ball's velocity counts as an impact, and its
    // size picks the sound, here 8 m/s for a bump and 20 m/s for a crash.
    car->ball->set_linear_velocity(Vec3(8, 0, 0));
    world.step();
    EXPECT_EQ(car->sound().last_one_shot, "bump");
    // A change of 16 m/s, but one step after the bump, so the cool-down swallows it.
    car->ball->set_linear_velocity(Vec3(-8, 0, 0));
    world.step();
    EXPECT_EQ(car->sound().one_shots - before, 1);
    world.seconds(0.5);
    car->ball->set_linear_velocity(Vec3(20, 0, 0));
    world.step();
    EXPECT_EQ(car->sound().last_one_shot, "crash");
    // Waits out the cool-down again, so that it cannot be what keeps the next impact silent.
    world.seconds(0.5);
    car->take_hit();
    // Read after the hit, so that a sound of the hit itself is not counted.
    before = car->sound().one_shots;
    car->ball->set_linear_velocity(Vec3(20, 0, 0));
    world.step();
    EXPECT_EQ(car->sound().one_shots, before);
}

TEST(Sound, SilencingFadesTheEngineOutInHalfASecond) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.1);
    // True makes the sound positional; false, used for the second car below, also creates the
    // wind.
    car->setup_engine_sound(true);
    ASSERT_NE(car->sound().engine, nullptr);
    ASSERT_NE(car->sound().tire, nullptr);
    EXPECT_EQ(car->sound().wind, nullptr);  // positional cars hear no wind
    car->silence_sounds();
    // Half of the 0.5 s fade, so the level is 0.5. The further 0.3 s goes past the end, where the
    // level stops at exactly 0.
    world.seconds(0.25);
    EXPECT_NEAR(car->sound().fade, 0.5, 0.02);
    world.seconds(0.3);
    EXPECT_EQ(car->sound().fade, 0.0);
    EXPECT_FALSE(CarSound::is_playing(car->sound().tire));

    ArcadeCar* own = world.add_free_car("racecar", Vec3(10, 0, 0));
    world.seconds(0.1);
    own->setup_engine_sound(false);
    EXPECT_NE(own->sound().wind, nullptr);
    // True skips the fade: the level is 0 at once, without a step in between.
    own->silence_sounds(true);
    EXPECT_EQ(own->sound().fade, 0.0);
}

TEST(Rumble, StrongerInterruptsWeakerWaitsAndAutopilotsNeverRumble) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    ArcadeCar* ai = world.add_car("racecar", Vec3(10, 0, 0));
    world.seconds(0.3);
    int calls = car->sound().rumble_calls;
    car->give_item("rocket");  // 0.35 for 0.06 s
    // The expected count is raised inside the check itself, so calls stays equal to the number of
    // rumbles that should have started.
    EXPECT_EQ(car->sound().rumble_calls, ++calls);
    car->take_hit();  // 1.0 for 0.5 s: interrupts
    EXPECT_EQ(car->sound().rumble_calls, ++calls);
    EXPECT_DOUBLE_EQ(car->sound().rumble_level, 1.0);
    car->give_item("bomb");  // weaker while the strong one runs: dropped
    EXPECT_EQ(car->sound().rumble_calls, calls);
    // Only the clock moves, no step runs. Exactly 0.5 s is enough for the strong rumble to count
    // as over, so the weaker one gets through.
    world.clock += 0.5;
    car->give_item("shield");
    EXPECT_EQ(car->sound().rumble_calls, ++calls);

    // The same events that rumble on the other car, plus a boost. The count is compared with 0,
    // not with an earlier reading, so it covers the car's whole life.
    ai->give_item("rocket");
    ai->take_hit();
    ai->start_boost(1.0);
    world.seconds(0.5);
    EXPECT_EQ(ai->sound().rumble_calls, 0);
}
