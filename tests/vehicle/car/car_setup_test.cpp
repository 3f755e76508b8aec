// The car scene, start-up from the catalogue, settings and the model chain.
#include "flat_ground.h"

#include "core/game/tuning.h"
#include "core/roster/vehicles.h"
#include "engine/scene/scene_registry.h"
#include "models/vehicle_details.h"
#include "models/wheel_look.h"
#include "toolkit/kit.h"

#include <gtest/gtest.h>

TEST(CarSetup, SceneHasTheNamedNodesAndStartsFromTheCatalogue) {
    FlatGround world;
    ArcadeCar* car = world.add_car("racecar");
    ASSERT_NE(car->ball, nullptr);
    EXPECT_EQ(car->ball->get_name(), "Ball");
    EXPECT_EQ(car->get_node_or_null("CarMesh/Body"), car->body);
    // Both lookups compare pointers, so the node paths have to lead to the very nodes the car
    // keeps in its members.
    EXPECT_EQ(car->get_node_or_null("CarMesh/GroundRay"), car->ground_ray);
    EXPECT_TRUE(car->is_in_group("cars"));
    EXPECT_DOUBLE_EQ(car->max_speed, 36.5);
    EXPECT_DOUBLE_EQ(car->ball->get_mass(), 10.0);
    EXPECT_EQ(car->vehicle_trait, "windschatten");
    // The model holder is the body's first child, turned half a turn, with the stand-in model.
    ASSERT_EQ(car->body->get_child(0), car->looks().holder);
    EXPECT_EQ(car->looks().holder->get_meta("custom_vehicle_id").as_string(), "racecar");
    EXPECT_NE(car->looks().model_root, nullptr);
    EXPECT_NEAR(car->looks().holder->get_rotation().y, PI, 1e-9);
    EXPECT_NE(car->wheel_fl, nullptr);
    EXPECT_NE(car->wheel_fr, nullptr);
    EXPECT_GT(car->respawn().visual_height, 0.8);
    EXPECT_LT(car->respawn().visual_height, 2.0);
    // Registered as a scene by path.
    ArcadeCar::register_scene();
    // Instantiating by path needs the registration just above. The result is held by the local
    // smart pointer and never enters a tree.
    auto made = SceneRegistry::instantiate(ArcadeCar::SCENE);
    ASSERT_NE(dynamic_cast<ArcadeCar*>(made.get()), nullptr);
}

TEST(CarSetup, UnknownVehicleBuildsTheDefaultRacecar) {
    FlatGround world;
    ArcadeCar* car = world.add_car("hovercraft_xyz");
    // The unknown id is not kept: the car's own vehicle_id is rewritten to the default, so later
    // lookups by id find a catalogue row.
    EXPECT_EQ(car->vehicle_id, "racecar");
    EXPECT_DOUBLE_EQ(car->max_speed, 36.5);
}

TEST(CarSetup, GravityFactorBeforeAndAfterEnteringTheTree) {
    FlatGround world;
    // The callback runs before the car is added to the tree, so the factor has to survive the
    // set-up on entering. The second car takes the other route and changes the factor on a ball
    // that is already in the tree.
    ArcadeCar* before = world.add_car("racecar", Vec3(0.0), [](ArcadeCar& c) { c.set_gravity_factor(0.5); });
    EXPECT_DOUBLE_EQ(before->ball->get_gravity_scale(), ArcadeCar::BALL_GRAVITY_SCALE * 0.5);
    ArcadeCar* after = world.add_car("racecar", Vec3(10, 0, 0));
    EXPECT_DOUBLE_EQ(after->ball->get_gravity_scale(), ArcadeCar::BALL_GRAVITY_SCALE);
    after->set_gravity_factor(2.0);
    EXPECT_DOUBLE_EQ(after->ball->get_gravity_scale(), ArcadeCar::BALL_GRAVITY_SCALE * 2.0);
}

TEST(CarSetup, AiInputIsTakenUnclampedAndTuningReplacesTheTopSpeed) {
    FlatGround world;
    world.pilot.throttle = 1.2;
    world.pilot.steer = -1.5;
    ArcadeCar* car = world.add_car("hatchback");
    world.step();
    // Values beyond the range of -1 to 1 have to arrive unchanged. One step is needed first,
    // because the pilot hands over its input during the step.
    EXPECT_DOUBLE_EQ(car->drive().throttle, 1.2);
    EXPECT_DOUBLE_EQ(car->drive().steer, -1.5);

    const double base = car->max_speed;
    std::vector<std::string> parts = Tuning::default_parts(Vehicles::find("hatchback"), 3);
    car->apply_tuning(parts);
    EXPECT_EQ(car->tuning, parts);
    const VehicleRow tuned = Tuning::tuned(Vehicles::find("hatchback"), parts);
    // The expected top speed is worked out from the tuned row: a speed value of 8, for example,
    // would give 24.0 + 1.25 * 8 = 34.0.
    EXPECT_DOUBLE_EQ(car->max_speed, 24.0 + 1.25 * tuned.speed);
    // An empty list takes the tuning off again. The exact match with base shows that tuning starts
    // from the catalogue values and does not build on the last result.
    car->apply_tuning({});
    EXPECT_DOUBLE_EQ(car->max_speed, base);
}

TEST(CarSetup, SpeedInKmhIsTheAbsoluteForwardSpeed) {
    // No tree or ground is needed, as the result comes from forward_speed alone: -10 m/s * 3.6 =
    // -36, shown as 36 km/h.
    ArcadeCar car;
    car.forward_speed = -10.0;
    EXPECT_DOUBLE_EQ(car.speed_kmh(), 36.0);
}

TEST(ModelChain, ModelIsFittedToTheCatalogueLengthAndAppliedOnce) {
    for (const VehicleRow& row : Vehicles::LIST) {
        // A fresh holder for each row keeps one vehicle's scale and model from affecting the next.
        Node3D holder("Model");
        ASSERT_TRUE(VehicleDetails::apply(&holder, row.id)) << row.id;
        Node3D* root = cast<Node3D>(holder.get_child(0));
        ASSERT_NE(root, nullptr);
        // A bare holder has no kit model to measure: the catalogue length holds.
        EXPECT_NEAR(Kit::_bounds(root, Transform3D()).size.z * holder.get_scale().z, row.length, 1e-6) << row.id;
        // The hover craft floats: it has nothing named like a wheel.
        const bool floats = root->get_meta("antigrav").as_bool(false);
        // A floating model must lack the wheel node and any other must have it, hence the negated
        // flag. The next check runs the opposite way, because it asks whether the wheel list is
        // empty.
        EXPECT_EQ(holder.find_child(row.wheels[0]) != nullptr, !floats) << row.id;
        EXPECT_EQ(WheelLook::apply(&holder).empty(), floats) << row.id;
        // Again with the same id: nothing changes.
        EXPECT_TRUE(VehicleDetails::apply(&holder, row.id));
        // The same child pointer and a count of 1 show that the second call neither rebuilt the
        // model nor added another.
        EXPECT_EQ(holder.get_child(0), root);
        EXPECT_EQ(holder.get_child_count(), 1);
    }
    Node3D holder("Model");
    // An unknown id reports failure and leaves the holder empty. The fallback headlight height and
    // the refused lights are checked on that empty holder, so they have to come before the police
    // model is applied to it.
    EXPECT_FALSE(VehicleDetails::apply(&holder, "nix"));
    EXPECT_EQ(holder.get_child_count(), 0);
    EXPECT_DOUBLE_EQ(VehicleDetails::headlight_height(&holder), 1.2);
    EXPECT_FALSE(VehicleDetails::enable_lights(&holder));
    VehicleDetails::apply(&holder, "police");
    EXPECT_TRUE(holder.get_meta("custom_police").as_bool());
}
