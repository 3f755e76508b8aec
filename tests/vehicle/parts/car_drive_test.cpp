// The drive formulas and the drift charge, on plain values.
#include "core/roster/car_params.h"
#include "vehicle/car_drift.h"
#include "vehicle/car_drive.h"

#include <gtest/gtest.h>

#include <string>

// Top speed is a base chosen by the ground, times factors. Off road starts from its own speed, 20
// * 0.9 = 18, while mud, snow and water scale the road's 30. Pad and wheelie multiply each other:
// 30 * 1.22 * 1.25 = 45.75. The traits ackergaul and allrad bring their own ground back to the
// full 30.
TEST(CarDrive, GroundTopSpeedTakesTheGroundThePadAndTheWheelie) {
    CarParams car;
    car.max_speed = 30.0;
    car.max_speed_offroad = 20.0;
    car.offroad_factor = 0.9;
    struct Case {
        const char* what;
        bool off_road, mud, packed_snow, shallow_water;
        const char* trait;
        double pad, wheelie, top;
    };
    const Case cases[] = {
        {"road", false, false, false, false, "", 0.0, 0.0, 30.0},
        {"pad", false, false, false, false, "", 0.5, 0.0, 30.0 * 1.22},
        {"wheelie", false, false, false, false, "", 0.0, 1.0, 30.0 * 1.25},
        {"pad and wheelie", false, false, false, false, "", 0.5, 1.0, 30.0 * 1.22 * 1.25},
        {"off road", true, false, false, false, "", 0.0, 0.0, 18.0},
        {"off road, ackergaul", true, false, false, false, "ackergaul", 0.0, 0.0, 30.0},
        {"mud", false, true, false, false, "", 0.0, 0.0, 30.0 * 0.7 * 0.9},
        {"mud, allrad", false, true, false, false, "allrad", 0.0, 0.0, 30.0},
        {"packed snow", false, false, true, false, "", 0.0, 0.0, 30.0 * 0.93},
        {"shallow water", false, false, false, true, "", 0.0, 0.0, 30.0 * 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new CarDrive per row, so no ground flag carries over from the row before.
        CarDrive drive;
        drive.off_road = c.off_road;
        drive.mud = c.mud;
        drive.packed_snow = c.packed_snow;
        drive.shallow_water = c.shallow_water;
        // The car is shared by the rows, so the trait is written each time; the empty string
        // clears the one before.
        car.vehicle_trait = c.trait;
        EXPECT_NEAR(drive.ground_top_speed(car, c.pad, c.wheelie), c.top, 1e-9);
    }
}

// One car and one drive serve all the steps here, so flags, trait and throttle are set or reset
// before the checks that depend on them.
TEST(CarDrive, GripPushAndBrakes) {
    CarParams car;
    CarDrive drive;
    // Packed snow lifts a slippery track to its floor; allrad moves the rest towards 1.
    EXPECT_DOUBLE_EQ(drive.track_grip(car, 0.5), 0.5);
    drive.packed_snow = true;
    EXPECT_DOUBLE_EQ(drive.track_grip(car, 0.5), CarDrive::PACKED_SNOW_GRIP);
    drive.packed_snow = false;
    car.vehicle_trait = "allrad";
    // Allrad closes a share of the gap to full grip: at 0.5 the gap is 0.5, and ALLRAD_GRIP of
    // that is added.
    EXPECT_DOUBLE_EQ(drive.track_grip(car, 0.5), 0.5 + 0.5 * CarDrive::ALLRAD_GRIP);
    car.vehicle_trait = "";

    // Full throttle from standstill pushes with the launch factor; past the top it stops pushing.
    drive.throttle = 1.0;
    // The second argument is the forward speed and the third the top speed to push towards.
    EXPECT_NEAR(drive.push(car, 0.0, 30.0, false, 0.0, 0.0), car.acceleration * car.launch * CarDrive::TOP_PUSH, 1e-9);
    EXPECT_EQ(drive.push(car, 31.0, 30.0, false, 0.0, 0.0), 0.0);
    // Raising the last argument from 0 to 1 must add push at the same speed.
    EXPECT_GT(drive.push(car, 10.0, 30.0, false, 0.0, 1.0), drive.push(car, 10.0, 30.0, false, 0.0, 0.0));
    // Braking while rolling, reversing at half the acceleration, nothing past the reverse limit.
    drive.throttle = -1.0;
    // The same full reverse throttle means two things: at speed 5 it brakes with the whole brake
    // force, at standstill it drives backwards.
    EXPECT_DOUBLE_EQ(drive.push(car, 5.0, 30.0, false, 0.0, 0.0), -car.brake_force);
    EXPECT_DOUBLE_EQ(drive.push(car, 0.0, 30.0, false, 0.0, 0.0), -0.5 * car.acceleration);
    // The speed is negative when reversing, so one unit beyond the limit is -max_speed_reverse -
    // 1.
    EXPECT_EQ(drive.push(car, -car.max_speed_reverse - 1.0, 30.0, false, 0.0, 0.0), 0.0);

    // Sideways grip: drifting and slipping loosen it.
    const double plain = drive.side_grip(car, 0.0, 1.0, false, 0.0, 0.0);
    EXPECT_LT(drive.side_grip(car, 0.0, 1.0, true, 0.0, 0.0), plain);
    EXPECT_NEAR(drive.side_grip(car, 0.0, 1.0, false, 0.0, 1.0), plain * CarDrive::SLIP_GRIP, 1e-9);
}

// The ramp boost and the riesenraeder bonus of 2.5 add to MAX_RISE. An active spring replaces the
// whole sum with SPRING_UP, even on a ramp with the trait. Low gravity scales the limit.
TEST(CarDrive, RiseLimitOnSpringsRampsAndLowGravity) {
    CarDrive drive;
    EXPECT_DOUBLE_EQ(drive.rise_limit(0.0, false, ""), CarDrive::MAX_RISE);
    EXPECT_DOUBLE_EQ(drive.rise_limit(0.0, true, ""), CarDrive::MAX_RISE + CarDrive::JUMP_BOOST);
    EXPECT_DOUBLE_EQ(drive.rise_limit(0.0, true, "riesenraeder"), CarDrive::MAX_RISE + CarDrive::JUMP_BOOST + 2.5);
    EXPECT_DOUBLE_EQ(drive.rise_limit(0.5, true, "riesenraeder"), CarDrive::SPRING_UP);
    drive.gravity_factor = 0.5;
    EXPECT_DOUBLE_EQ(drive.rise_limit(0.0, false, ""), CarDrive::MAX_RISE * CarDrive::LOW_G_RISE);
}

// Charge is added first and the level raised after it, once per step, as add_charge alone leaves
// the level to raise_level.
TEST(CarDrift, ChargeReachesTheLevelsInTurnAndEndResets) {
    CarDrift drift;
    drift.dir = 1;
    int rises = 0;
    // Steered tight (along the drift) the charge grows at 1.3 per second.
    for (int i = 0; i < 300 && drift.level < 3; ++i) {
        drift.add_charge(0.01, 1.0, "");
        if (drift.raise_level()) ++rises;
    }
    EXPECT_EQ(drift.level, 3);
    EXPECT_EQ(rises, 3);
    // The loop stops on the step that crosses the third threshold, so the overshoot is below one
    // step of 0.013.
    EXPECT_NEAR(drift.charge, CarDrift::DRIFT_LEVELS[2], 0.02);
    // At level 3 there is nothing further to reach, so the call reports no rise.
    EXPECT_FALSE(drift.raise_level());
    // Returns the level reached, and clears direction and charge for the next drift.
    EXPECT_EQ(drift.end(), 3);
    EXPECT_EQ(drift.dir, 0);
    EXPECT_EQ(drift.charge, 0.0);
    // drift_ass charges half as fast again.
    CarDrift quick;
    quick.dir = -1;
    quick.add_charge(1.0, 0.0, "drift_ass");
    // With neutral steering the base rate is 1 per second, so one second with the trait's factor
    // gives 1.5.
    EXPECT_DOUBLE_EQ(quick.charge, 1.5);
}
