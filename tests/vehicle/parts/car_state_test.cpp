// Status effects, the inventory, the respawn timing and the rumble rule, on plain values.
#include "vehicle/car_inventory.h"
#include "vehicle/car_respawn.h"
#include "vehicle/car_sound.h"
#include "vehicle/car_status.h"

#include <gtest/gtest.h>

// spin_out starts the spin, slow and grace timers and returns the share of speed the car keeps.
// Without a trait the slowdown lasts 2 s beyond the 1 s spin, giving 3.
TEST(CarStatus, SpinOutsByTraitAndWeightAndTheTimersRunOut) {
    struct Case {
        const char* trait;
        double weight, spin, slow, keep;
    };
    const Case cases[] = {
        {"", 0.5, 1.0, 3.0, CarStatus::HIT_KEEP_LIGHT},
        {"", 5.0, 1.0, 3.0, CarStatus::HIT_KEEP_HEAVY},
        {"stehauf", 2.0, 1.0, 1.0 + 0.8, CarStatus::HIT_KEEP_LIGHT + (CarStatus::HIT_KEEP_HEAVY - CarStatus::HIT_KEEP_LIGHT) / 3.0},
        {"unaufhaltsam", 2.0, 0.6, 0.6 + 1.2, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trait);
        CarStatus status;
        EXPECT_NEAR(status.spin_out(c.trait, c.weight), c.keep, 1e-9);
        EXPECT_NEAR(status.spin, c.spin, 1e-9);
        EXPECT_NEAR(status.slow, c.slow, 1e-9);
        // Grace outlasts the spin by HIT_GRACE, so it is still running when the car has control
        // again.
        EXPECT_NEAR(status.grace, c.spin + CarStatus::HIT_GRACE, 1e-9);
        EXPECT_TRUE(status.spinning());
        // 400 steps of 0.01 make 4 s, longer than the longest slowdown of 3 s. The exact zero
        // afterwards shows that the timers stop there and do not run negative.
        for (int i = 0; i < 400; ++i) status.count_down_frame(0.01);
        EXPECT_FALSE(status.spinning());
        EXPECT_EQ(status.slow, 0.0);
    }
    CarStatus status;
    status.blast();
    EXPECT_TRUE(status.exploding());
    // Shields make a car heavy; a crushed car is at least that heavy.
    EXPECT_DOUBLE_EQ(status.effective_weight(2.0), 2.0);
    status.shield_time = 1.0;
    EXPECT_DOUBLE_EQ(status.effective_weight(2.0), CarStatus::SHIELD_WEIGHT);
    // Cleared so that the next results come from crush_time alone.
    status.shield_time = 0.0;
    status.crush_time = 1.0;
    // Crushing sets a lower bound: 8 stays 8, while 2 is raised to SHIELD_WEIGHT.
    EXPECT_DOUBLE_EQ(status.effective_weight(8.0), 8.0);
    EXPECT_DOUBLE_EQ(status.effective_weight(2.0), CarStatus::SHIELD_WEIGHT);
    // Powers blink only in their last seconds.
    EXPECT_TRUE(CarStatus::power_shown(5.0));
    EXPECT_FALSE(CarStatus::power_shown(0.0));
    EXPECT_FALSE(CarStatus::power_shown(2.75));  // early in a 0.3 s beat: dark
    EXPECT_TRUE(CarStatus::power_shown(2.95));
}

// Follows one bag from the roll to the last use. Items, uses and usable times run in parallel, one
// entry per slot, and callers pass in the clock.
TEST(CarInventory, RollsWaitsUsesAndNetworkLists) {
    CarInventory bag;
    // The trailing digit is split off: the item is stored as "rocket" with 3 uses.
    bag.give("rocket3", 10.0, 0.0);
    bag.give("bomb", 10.0, 0.5);
    EXPECT_EQ(bag.items, (std::vector<std::string>{"rocket", "bomb"}));
    EXPECT_EQ(bag.uses[0], 3);
    EXPECT_TRUE(bag.rolling(0));
    // The item becomes usable exactly when ROLL_TIME has passed, with the boundary itself
    // included.
    EXPECT_FALSE(bag.has("rocket", 10.0 + CarInventory::ROLL_TIME - 0.01));
    EXPECT_TRUE(bag.has("rocket", 10.0 + CarInventory::ROLL_TIME));
    EXPECT_FALSE(bag.has("bomb", 10.0 + CarInventory::ROLL_TIME));  // the autopilot's wait
    // Returns how many rolls have ended by the given time, here both.
    EXPECT_EQ(bag.end_rolls(12.0), 2);
    EXPECT_FALSE(bag.rolling(0));
    // A refused take costs no use: the three takes that follow still all yield the rocket.
    EXPECT_EQ(bag.take(9.0), "");  // not yet usable
    // The third take uses up the rocket and removes its slot, which moves the bomb to the front.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bag.take(12.0), "rocket");
    EXPECT_EQ(bag.items, std::vector<std::string>{"bomb"});
    // With a single item there is nothing to switch to.
    EXPECT_FALSE(bag.next());
    bag.give("shield", 12.0, 0.0);
    bag.give("flames", 12.0, 0.0);
    // Bomb, shield and flames fill the bag, so three slots are the limit.
    EXPECT_TRUE(bag.full());
    EXPECT_TRUE(bag.next());
    EXPECT_EQ(bag.selected, 1);

    // A list from the network: taken over when well formed, the bomb keeps its wait.
    CarInventory copy = bag;
    const VariantArray list = bag.net_list();
    EXPECT_TRUE(copy.take_over(list));
    EXPECT_EQ(copy.items, bag.items);
    EXPECT_EQ(copy.usable, bag.usable);
    // In turn: no fields at all, an unknown item, a use count out of range, and fewer counts than
    // items.
    const VariantArray broken[] = {
        {},
        {Variant(VariantArray{Variant("goldbarren")}), Variant(VariantArray{Variant(1)}), Variant(0)},
        {Variant(VariantArray{Variant("rocket")}), Variant(VariantArray{Variant(99)}), Variant(0)},
        {Variant(VariantArray{Variant("rocket")}), Variant(VariantArray{}), Variant(0)},
    };
    for (const VariantArray& b : broken) {
        EXPECT_FALSE(copy.take_over(b));
        // A refused list must leave the bag as it was, so the checks have to come before any
        // change.
        EXPECT_EQ(copy.items, bag.items);
    }
}

// Poses are plain functions of the time since the respawn began, so the moments can be asked for
// in any order. The body waits at TOW_HEIGHT until TOW_SHOW and has reached the ground at
// TOW_DROP.
TEST(CarRespawn, TheBodyComesDownAndTheDroneFliesOff) {
    EXPECT_DOUBLE_EQ(CarRespawn::body_height(0.0), CarRespawn::TOW_HEIGHT);
    EXPECT_DOUBLE_EQ(CarRespawn::body_height(CarRespawn::TOW_SHOW), CarRespawn::TOW_HEIGHT);
    EXPECT_LT(CarRespawn::body_height(0.5), CarRespawn::TOW_HEIGHT);
    EXPECT_DOUBLE_EQ(CarRespawn::body_height(CarRespawn::TOW_DROP), 0.0);
    // Until the drop the rope is long and the drone hangs straight; then it reels in and leaves.
    EXPECT_DOUBLE_EQ(CarRespawn::rope_length(CarRespawn::TOW_DROP), 2.05);
    // After the drop the rope shortens from 2.05 to 0.1 by second 1.
    EXPECT_NEAR(CarRespawn::rope_length(1.0), 0.1, 1e-9);
    const Transform3D hang = CarRespawn::tow_pose(CarRespawn::TOW_DROP, 0.0, 1.2);
    const Transform3D gone = CarRespawn::tow_pose(1.0, 0.0, 1.2);
    EXPECT_DOUBLE_EQ(hang.origin.z, 0.0);
    // Compared as a difference, so the height at which the drone hangs does not matter: by second
    // 1 it has climbed 9 and moved 2.1 along z.
    EXPECT_NEAR(gone.origin.y - hang.origin.y, 9.0, 1e-9);
    EXPECT_NEAR(gone.origin.z, 2.1, 1e-9);

    CarRespawn respawn;
    EXPECT_FALSE(respawn.benched());
    respawn.bench = CarRespawn::BENCH_TIME / 2.0;
    EXPECT_TRUE(respawn.benched());
    EXPECT_DOUBLE_EQ(respawn.bench_progress(), 0.5);
}

// The arguments are the time now, the strength and the duration. The first rumble would run from
// 1.0 to 1.5.
TEST(CarSound, AWeakerRumbleNeverCutsAStrongerOneShort) {
    CarSound sound;
    EXPECT_TRUE(sound.take_rumble(1.0, 0.8, 0.5));
    EXPECT_FALSE(sound.take_rumble(1.2, 0.3, 0.5));  // weaker, while the strong one runs
    EXPECT_TRUE(sound.take_rumble(1.2, 0.9, 0.1));   // stronger goes through
    // The stronger rumble ended at 1.3 and replaced the first one's end of 1.5, so at 1.4 even a
    // weak one is accepted.
    EXPECT_TRUE(sound.take_rumble(1.4, 0.1, 0.1));   // after it ended, anything goes
    // Refused requests do not count: four were made and three went through.
    EXPECT_EQ(sound.rumble_calls, 3);
    sound.move_squeal(1.0, 0.1);
    // In 0.1 s the level climbs 0.6 towards its target of 1. On the way back a full second is more
    // than enough, and it stops at exactly 0 instead of overshooting.
    EXPECT_NEAR(sound.squeal_level, 0.6, 1e-9);
    sound.move_squeal(0.0, 1.0);
    EXPECT_EQ(sound.squeal_level, 0.0);
    // A missing player counts as silent, so callers can ask before one exists.
    EXPECT_FALSE(CarSound::is_playing(nullptr));
}
