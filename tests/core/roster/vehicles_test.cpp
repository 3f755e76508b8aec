/*
 * Pins the vehicle catalogue and its conversion into driving values. Lookups by id fall back to
 * the racecar row, and the tests also fix the places of some rows in LIST. One pass over the rows
 * checks that ids, specials and traits are unique and stats lie in range. Vehicles::apply then
 * writes a row into a CarParams that already holds values, which shows what it overwrites and what
 * it leaves.
 */
#include "core/roster/vehicles.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <utility>

TEST(Vehicles, UnknownIdFallsBackToRacecar) {
    // Comparing addresses shows that find() returns the catalogue's own row and not a copy.
    EXPECT_EQ(&Vehicles::find("no_such_car"), &Vehicles::find("racecar"));
    EXPECT_EQ(&Vehicles::find(""), &Vehicles::LIST[1]);
    EXPECT_EQ(Vehicles::index_of("no_such_car"), 1);
    EXPECT_EQ(Vehicles::index_of("kart"), 0);
    EXPECT_EQ(Vehicles::index_of("buggy"), 15);
}

TEST(Vehicles, CatalogueIsConsistent) {
    // A vehicle with a new special has to be added here as well, and the counts of 16 below
    // raised.
    static const std::set<std::string> SPECIALS = {
        "sprungfeder", "turbo", "oelspur", "emp", "qualm", "korken", "haken", "hupkonzert",
        "blitzer", "kuhfaenger", "probierboxen", "wasserwerfer", "heuballen", "plattmacher", "wheelie", "sandfontaene"};
    ASSERT_EQ(Vehicles::LIST.size(), 16u);
    // Sets drop duplicates, so 16 entries from 16 rows prove that no value occurs twice.
    std::set<std::string> ids, specials, traits;
    int lockable = 0;
    for (const VehicleRow& r : Vehicles::LIST) {
        ids.insert(r.id);
        specials.insert(r.special);
        traits.insert(r.trait);
        EXPECT_FALSE(Vehicles::trait(r.trait).title.empty()) << r.id;
        for (int s : {r.speed, r.accel, r.grip, r.weight, r.offroad}) {
            EXPECT_GE(s, 1) << r.id;
            EXPECT_LE(s, 10) << r.id;
        }
        // Counts a row once if it has a non-zero `unlock` or an `unlock_race`; the tractor's 0
        // does not count.
        if (r.unlock || r.unlock_race) ++lockable;
    }
    EXPECT_EQ(ids.size(), 16u);
    EXPECT_EQ(specials, SPECIALS);   // every special once
    EXPECT_EQ(traits.size(), 16u);   // one trait per vehicle
    EXPECT_EQ(lockable, 4);
    EXPECT_EQ(Vehicles::find("tractor").unlock, 0);
    EXPECT_EQ(Vehicles::find("motorrad").unlock, 2);
    // An assertion that stops the test, as the next lines dereference unlock_race.
    ASSERT_TRUE(Vehicles::find("buggy").unlock_race);
    EXPECT_EQ(Vehicles::find("buggy").unlock_race->track, "wueste");
    EXPECT_EQ(Vehicles::find("buggy").unlock_race->difficulty, 2);
    EXPECT_EQ(Vehicles::find("racecar").model, "assets/racing-kit/models/raceCarRed.glb");
    EXPECT_EQ(Vehicles::find("racecar").wheels[0], "wheelFrontLeft");
    EXPECT_EQ(Vehicles::find("kart").model, "assets/car-kit/models/kart-oodi.glb");
    EXPECT_EQ(Vehicles::find("motorrad").wheels[1], "wheel-front-left");
    EXPECT_EQ(Vehicles::STAT_NAMES[4].second, "Gelände");
}

TEST(Vehicles, ApplyDerivesTheDrivingValuesAndLeavesTheCarsOwnFieldsAlone) {
    // The five stats and the optional columns of each row, turned into driving values.
    struct Derived {
        const char* id;
        double max_speed, acceleration, grip, drift_grip, steering, ball_mass, weight, offroad_factor;
        double launch, pull, high_steer, downforce, body_tilt;
        const char* trait;
    };
    const Derived table[] = {
        // id         speed  accel grip   drift  steer  mass  weight offroad launch pull high  down  tilt
        {"racecar",  36.5,  49.0, 6.96,  1.05,  136.4, 10.0, 2.0,   0.85,   0.8,   1.15, 0.75, 1.15, 6.0, "windschatten"},
        {"motorrad", 35.25, 57.8, 7.32,  1.125, 139.8, 7.0,  0.5,   0.925,  1.2,   1.0,  1.0,  1.0, -24.0, "schraeglage"},
        {"kart",     29.0,  60.0, 8.4,   1.35,  150.0, 8.0,  1.0,   1.0,    1.35,  0.75, 0.9,  1.0,  6.0, "drift_ass"},
    };
    for (const Derived& d : table) {
        SCOPED_TRACE(d.id);
        CarParams car;
        // Values unlike each other, set before apply(), so that a field it touched by mistake
        // would show up at the end.
        car.brake_force = 77.0;
        car.wheel_turn = 31.0;
        car.max_speed_offroad = 19.0;
        Vehicles::apply(Vehicles::find(d.id), car);
        // Pairs of actual and expected value in the order of the table. The failure message gives
        // the index from 0, so column 3 is drift_grip and column 12 body_tilt.
        const std::pair<double, double> values[] = {
            {car.max_speed, d.max_speed},   {car.acceleration, d.acceleration},
            {car.grip, d.grip},             {car.drift_grip, d.drift_grip},
            {car.steering, d.steering},     {car.ball_mass, d.ball_mass},
            {car.weight, d.weight},         {car.offroad_factor, d.offroad_factor},
            {car.launch, d.launch},         {car.pull, d.pull},
            {car.high_steer, d.high_steer}, {car.downforce, d.downforce},
            {car.body_tilt, d.body_tilt},
        };
        for (size_t i = 0; i < std::size(values); ++i) EXPECT_NEAR(values[i].first, values[i].second, 1e-9) << "column " << i;
        EXPECT_EQ(car.vehicle_trait, d.trait);
        // Fields the catalogue has no column for stay as the car had them.
        EXPECT_DOUBLE_EQ(car.brake_force, 77.0);
        EXPECT_DOUBLE_EQ(car.wheel_turn, 31.0);
        EXPECT_DOUBLE_EQ(car.max_speed_offroad, 19.0);
    }
}

TEST(Vehicles, PlainRowAfterTunedRestoresEverything) {
    const VehicleRow& plain = Vehicles::find("kart");
    // A copy, so the raised stats do not reach the shared catalogue.
    VehicleRow raised = plain;
    raised.speed = 10;
    raised.grip = 10;
    raised.pull = 2.0;
    CarParams fresh, car;
    Vehicles::apply(plain, fresh);
    // `car` takes the raised row first and the plain one after it. apply() must write each of
    // these values again; skipping one would leave, for example, the pull of 2.0 behind.
    Vehicles::apply(raised, car);
    Vehicles::apply(plain, car);
    EXPECT_DOUBLE_EQ(car.max_speed, fresh.max_speed);
    EXPECT_DOUBLE_EQ(car.steering, fresh.steering);
    EXPECT_DOUBLE_EQ(car.pull, fresh.pull);
    EXPECT_DOUBLE_EQ(car.downforce, 1.0);  // the kart has no downforce column
}
