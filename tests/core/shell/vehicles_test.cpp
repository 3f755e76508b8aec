/*
 * Pins down the vehicle catalogue and how one of its rows becomes driving values. The lookup and
 * consistency tests read the shared table Vehicles::LIST, where positions matter as well as
 * contents. The apply tests take rows from that table and let Vehicles::apply write them into a
 * local CarParams, so no test depends on another having run.
 */
#include "core/vehicles.h"

#include <gtest/gtest.h>

#include <set>

TEST(Vehicles, UnknownIdFallsBackToRacecar) {
    // Comparing addresses rather than contents means find must return a reference into the
    // catalogue, not a copy.
    EXPECT_EQ(&Vehicles::find("no_such_car"), &Vehicles::find("racecar"));
    EXPECT_EQ(&Vehicles::find(""), &Vehicles::LIST[1]);
    EXPECT_EQ(Vehicles::index_of("no_such_car"), 1);
    EXPECT_EQ(Vehicles::index_of("kart"), 0);
    EXPECT_EQ(Vehicles::index_of("buggy"), 15);
}

TEST(Vehicles, CatalogueIsConsistent) {
    static const std::set<std::string> SPECIALS = {
        "sprungfeder", "turbo", "oelspur", "emp", "qualm", "korken", "haken", "hupkonzert",
        "blitzer", "kuhfaenger", "probierboxen", "wasserwerfer", "heuballen", "plattmacher", "wheelie", "sandfontaene"};
    ASSERT_EQ(Vehicles::LIST.size(), 16u);
    std::set<std::string> ids, specials, traits;
    int lockable = 0;
    for (const VehicleRow& r : Vehicles::LIST) {
        ids.insert(r.id);
        specials.insert(r.special);
        traits.insert(r.trait);
        EXPECT_FALSE(Vehicles::trait(r.trait).title.empty()) << r.id;
        // The order of these five stats matches STAT_NAMES: offroad is the fifth here and its
        // label is at index 4 below.
        for (int s : {r.speed, r.accel, r.grip, r.weight, r.offroad}) {
            EXPECT_GE(s, 1) << r.id;
            EXPECT_LE(s, 10) << r.id;
        }
        // A row counts once even if it had both kinds of unlock condition.
        if (r.unlock || r.unlock_race) ++lockable;
    }
    EXPECT_EQ(ids.size(), 16u);
    EXPECT_EQ(specials, SPECIALS);   // every special once
    EXPECT_EQ(traits.size(), 16u);   // one trait per vehicle
    EXPECT_EQ(lockable, 4);
    EXPECT_EQ(Vehicles::find("tractor").unlock, 0);
    EXPECT_EQ(Vehicles::find("motorrad").unlock, 2);
    // ASSERT stops the test here if the race condition is absent, because the next two lines
    // dereference it.
    ASSERT_TRUE(Vehicles::find("buggy").unlock_race);
    EXPECT_EQ(Vehicles::find("buggy").unlock_race->track, "wueste");
    EXPECT_EQ(Vehicles::find("buggy").unlock_race->difficulty, 2);
    EXPECT_EQ(Vehicles::find("racecar").model, "assets/racing-kit/models/raceCarRed.glb");
    EXPECT_EQ(Vehicles::find("racecar").wheels[0], "wheelFrontLeft");
    EXPECT_EQ(Vehicles::find("kart").model, "assets/car-kit/models/kart-oodi.glb");
    EXPECT_EQ(Vehicles::find("motorrad").wheels[1], "wheel-front-left");
    EXPECT_EQ(Vehicles::STAT_NAMES[4].second, "Gelände");
}

TEST(Vehicles, ApplyRacecar) {
    CarParams car;
    Vehicles::apply(Vehicles::find("racecar"), car);
    EXPECT_DOUBLE_EQ(car.max_speed, 36.5);
    EXPECT_DOUBLE_EQ(car.acceleration, 49.0);
    EXPECT_DOUBLE_EQ(car.grip, 6.96);
    EXPECT_DOUBLE_EQ(car.drift_grip, 1.05);
    EXPECT_DOUBLE_EQ(car.steering, 136.4);
    EXPECT_DOUBLE_EQ(car.ball_mass, 10.0);
    EXPECT_DOUBLE_EQ(car.weight, 2.0);
    EXPECT_DOUBLE_EQ(car.offroad_factor, 0.85);
    EXPECT_DOUBLE_EQ(car.launch, 0.8);
    EXPECT_DOUBLE_EQ(car.pull, 1.15);
    EXPECT_DOUBLE_EQ(car.high_steer, 0.75);
    EXPECT_DOUBLE_EQ(car.downforce, 1.15);
    EXPECT_EQ(car.vehicle_trait, "windschatten");
    EXPECT_DOUBLE_EQ(car.body_tilt, 6.0);
}

TEST(Vehicles, ApplyMotorradAndLeaveOwnFieldsAlone) {
    CarParams car;
    // These two values are set before apply and must come out unchanged.
    car.brake_force = 77.0;
    car.wheel_turn = 31.0;
    Vehicles::apply(Vehicles::find("motorrad"), car);
    EXPECT_DOUBLE_EQ(car.max_speed, 35.25);
    EXPECT_DOUBLE_EQ(car.ball_mass, 7.0);
    EXPECT_DOUBLE_EQ(car.weight, 0.5);
    EXPECT_DOUBLE_EQ(car.high_steer, 1.0);
    EXPECT_DOUBLE_EQ(car.body_tilt, -24.0);
    EXPECT_DOUBLE_EQ(car.brake_force, 77.0);
    EXPECT_DOUBLE_EQ(car.wheel_turn, 31.0);
    EXPECT_DOUBLE_EQ(car.max_speed_offroad, 20.0);
}

TEST(Vehicles, PlainRowAfterTunedRestoresEverything) {
    const VehicleRow& plain = Vehicles::find("kart");
    // Works on a copy, so the raised stats never reach the catalogue row that other tests read.
    VehicleRow raised = plain;
    raised.speed = 10;
    raised.grip = 10;
    raised.pull = 2.0;
    CarParams fresh, car;
    Vehicles::apply(plain, fresh);
    Vehicles::apply(raised, car);
    // The second apply must overwrite what the raised row left behind. If apply scaled or added to
    // the current values, car would differ from fresh, which has had the plain row alone.
    Vehicles::apply(plain, car);
    EXPECT_DOUBLE_EQ(car.max_speed, fresh.max_speed);
    EXPECT_DOUBLE_EQ(car.steering, fresh.steering);
    EXPECT_DOUBLE_EQ(car.pull, fresh.pull);
    EXPECT_DOUBLE_EQ(car.downforce, 1.0);  // the kart has no downforce column
}
