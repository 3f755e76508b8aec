// Network hooks (mirroring, echoes, checked input, inventories, puppets) and the looks (smoke,
// skid marks, body animation).
#include "behaviour_world.h"
#include "engine/render/box_mesh.h"
#include "engine/render/gradient.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/shader_library.h"
#include "engine/render/shader_material.h"
#include "vehicle/skid_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// A free car leaving its marks in `marks` (may be null) that runs up for `run_up` seconds at full
// throttle and then turns into a held drift; returns once it slides.
ArcadeCar* drifting_car(BehaviourWorld& world, SkidMarks* marks, double run_up) {
    ArcadeCar* car = world.add_free_car();
    car->skids = marks;
    world.seconds(0.3);
    car->set_net_input(1.0, 0.0, 0);
    world.seconds(run_up);
    car->set_net_input(1.0, 1.0, 1);
    world.until([&] { return car->looks().sliding; }, 2.0);
    return car;
}

}  // namespace

TEST(Net, EffectsAreReportedBeforeTheirChecksAndEchoesAreNotForwarded) {
    BehaviourWorld world;
    ArcadeCar* server_car = world.add_free_car();
    ArcadeCar* client_car = world.add_free_car("racecar", Vec3(10, 0, 0));
    world.seconds(0.2);
    server_car->net_server = true;
    client_car->net_forward = true;
    std::vector<std::string> effects, requests;
    server_car->net_effect.connect([&](const std::string& m, const VariantArray&) { effects.push_back(m); });
    client_car->net_request.connect([&](const std::string& m, const VariantArray&) { requests.push_back(m); });

    server_car->give_shield();
    EXPECT_FALSE(server_car->slow_down(2.0));  // refused by the shield, reported all the same
    EXPECT_EQ(effects, (std::vector<std::string>{"give_shield", "slow_down"}));

    client_car->slip(1.0);
    client_car->apply_net_effect("slow_down", {Variant(2.0)});  // an echo: applied, not sent back
    EXPECT_DOUBLE_EQ(client_car->status().slow, 2.0);
    EXPECT_EQ(requests, std::vector<std::string>{"slip"});

    // A boost applied as an echo never rams; a name outside the list does nothing.
    client_car->apply_net_effect("start_boost", {Variant(1.0), Variant(true)});
    EXPECT_DOUBLE_EQ(client_car->drift().boost, 1.0);
    const int rejected = client_car->net().rejected;
    client_car->apply_net_effect("teleport", {});
    EXPECT_EQ(client_car->net().rejected, rejected + 1);
}

TEST(Net, ArgumentsOutsideTheirRangeAreDroppedAndCounted) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.2);
    const std::pair<std::string, VariantArray> bad[] = {
        {"slow_down", {Variant(NaN)}},
        {"slow_down", {Variant(-1.0)}},
        {"slow_down", {Variant(1e9)}},
        {"slip", {Variant("lange")}},
        {"push_away", {Variant(Vec3(INF, 0, 0)), Variant(5.0)}},
        {"push_away", {Variant(Vec3(1, 0, 0)), Variant(NaN)}},
        {"push_away", {Variant(Vec3(1, 0, 0)), Variant(1e6)}},
        {"push_away", {Variant(Vec3(40, 0, 0)), Variant(5.0)}},  // a direction, not a throw
        {"start_boost", {Variant(INF), Variant(true)}},
        {"give_item", {Variant("goldbarren")}},
        {"give_item", {}},
        {"take_hit", {Variant("niemand"), Variant(false)}},
    };
    for (const auto& [method, args] : bad) {
        SCOPED_TRACE(method);
        const int before = car->net().rejected;
        car->apply_net_effect(method, args);
        EXPECT_EQ(car->net().rejected, before + 1);
    }
    EXPECT_EQ(car->status().slow, 0.0);
    EXPECT_EQ(car->drift().boost, 0.0);
    EXPECT_TRUE(car->inventory().items.empty());
    EXPECT_FALSE(car->is_spinning());
    EXPECT_TRUE(is_finite(car->ball->get_linear_velocity()));

    // Broken poses and inputs change nothing either.
    const Vec3 at = car->ball->get_global_position();
    car->net_set({Variant(Vec3(NaN, 0, 0)), Variant(Vec3(0.0)), Variant(Vec3(0.0)), Variant(Quat(1, 0, 0, 0))});
    car->net_set({Variant(Vec3(1, 2, 3))});
    car->net_set({Variant(at), Variant(Vec3(0.0)), Variant(Vec3(0.0)), Variant(Quat(0, 0, 0, 0))});
    car->set_net_input(NaN, 0.0, 0);
    EXPECT_EQ(car->ball->get_global_position(), at);
    EXPECT_EQ(car->net().rejected, int(std::size(bad)) + 4);
}

TEST(Net, InventoriesAreTakenOverOnlyWhenWellFormed) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.2);
    car->give_item("rocket");
    world.seconds(0.5);
    const double roll = car->inventory().roll[0];
    auto list = [](std::vector<std::string> kinds, std::vector<int> uses, int selected) {
        VariantArray k, u;
        for (auto& s : kinds) k.push_back(Variant(s));
        for (int n : uses) u.push_back(Variant(n));
        return VariantArray{Variant(k), Variant(u), Variant(selected)};
    };
    car->set_net_inventory(list({"rocket", "bomb", "shield", "flames"}, {1, 1, 1, 1}, 0));
    car->set_net_inventory(list({"rocket", "bomb", "shield"}, {1, 1}, 0));
    EXPECT_EQ(car->inventory().items.size(), 1u);
    car->set_net_inventory(list({"rocket", "bomb"}, {2, 1}, 7));
    EXPECT_EQ(car->inventory().items, (std::vector<std::string>{"rocket", "bomb"}));
    EXPECT_EQ(car->inventory().uses, (std::vector<int>{2, 1}));
    EXPECT_DOUBLE_EQ(car->inventory().roll[0], roll);  // same kind, same slot: keeps its roll
    EXPECT_EQ(car->inventory().roll[1], 0.0);          // ready at once
    EXPECT_EQ(car->inventory().selected, 1);
    EXPECT_EQ(car->net_inventory()[0].as_array().size(), 2u);
}

TEST(Net, FireMustRiseAgainAfterBeingHeldThroughAFreeze) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.2);
    car->net_items = true;
    car->give_item("rocket");
    car->give_item("bomb");
    world.seconds(1.2);
    int fired = 0;
    car->fired.connect([&] { ++fired; });
    car->frozen = true;
    car->set_net_input(1.0, 0.0, 4);
    car->frozen = false;
    car->set_net_input(1.0, 0.0, 4);
    EXPECT_EQ(fired, 0);
    car->set_net_input(1.0, 0.0, 0);
    car->set_net_input(1.0, 0.0, 4);
    EXPECT_EQ(fired, 1);
    car->set_net_input(1.0, 0.0, 8);  // switch on its rise
    EXPECT_EQ(car->inventory().selected, 0);      // only the bomb is left
}

TEST(Net, ACarMirroredIntoAPuppetAndBack) {
    BehaviourWorld world;
    ArcadeCar* driver = world.add_free_car("racecar", Vec3(0, 0, 0));
    ArcadeCar* puppet = world.add_free_car("racecar", Vec3(30, 0, 0));
    ArcadeCar* back = world.add_free_car("racecar", Vec3(-30, 0, 0));
    world.seconds(0.2);
    puppet->quiet = true;
    puppet->make_puppet();
    // On the server a puppet's ball ignores the others (it is placed on top of the real car here).
    driver->ball->add_collision_exception_with(puppet->ball);
    puppet->ball->add_collision_exception_with(driver->ball);
    EXPECT_TRUE(puppet->net_driven);
    EXPECT_TRUE(puppet->device.empty());
    EXPECT_TRUE(puppet->ball->is_freeze_enabled());
    const int sounds = puppet->sound().one_shots;

    driver->set_net_input(1.0, 0.0, 0);
    world.seconds(1.5);
    driver->set_net_input(1.0, 1.0, 1);  // drift into a left bend
    for (int i = 0; i < 20; ++i) {
        world.step();
        const VariantArray state = driver->net_state();
        puppet->puppet_update(state[0].as_vec3(), state[3].as_quat(), state[1].as_vec3(), driver->net_look(),
                              SceneTree::PHYSICS_STEP);
    }
    ASSERT_EQ(driver->drift().dir, 1);
    EXPECT_LT(length(puppet->ball->get_global_position() - driver->ball->get_global_position()), 1e-9);
    EXPECT_NEAR(puppet->forward_speed,
                glm::dot(driver->ball->get_linear_velocity(), -driver->car_mesh->get_global_basis()[2]), 1e-6);
    EXPECT_EQ(puppet->drift().dir, 1);
    EXPECT_TRUE(puppet->looks().sliding);
    EXPECT_GT(puppet->looks().drift_yaw, 0.3);  // the body swings out as the driver's does
    EXPECT_EQ(puppet->sound().one_shots, sounds);
    EXPECT_EQ(puppet->net_velocity, driver->ball->get_linear_velocity());

    // And back: the puppet's state sets a free car to the same pose.
    back->net_set(puppet->net_state());
    EXPECT_LT(length(back->ball->get_global_position() - driver->ball->get_global_position()), 1e-9);
    const Vec3 f1 = -back->car_mesh->get_global_basis()[2], f2 = -driver->car_mesh->get_global_basis()[2];
    EXPECT_NEAR(glm::dot(f1, f2), 1.0, 1e-6);

    // Broken puppet updates are dropped.
    const int rejected = puppet->net().rejected;
    puppet->puppet_update(Vec3(NaN), Quat(1, 0, 0, 0), Vec3(0.0), {}, 0.016);
    EXPECT_EQ(puppet->net().rejected, rejected + 1);
    EXPECT_TRUE(is_finite(puppet->ball->get_global_position()));
}

TEST(Net, SoftContactPushesApartAndShovesTheLighterCar) {
    BehaviourWorld world;
    ArcadeCar* bot = world.add_free_car("racecar", Vec3(0, 0, 0));
    ArcadeCar* human = world.add_free_car("racecar", Vec3(30, 0, 0));
    world.seconds(0.2);
    human->make_puppet();
    human->puppet_update(bot->ball->get_global_position() + Vec3(1.5, 0, 0), Quat(1, 0, 0, 0), Vec3(-5, 0, 0), {},
                         SceneTree::PHYSICS_STEP);
    bot->weight = 2.0;
    human->weight = 4.0;
    const double x0 = bot->ball->get_global_position().x;
    bot->net_touch(human);
    EXPECT_NEAR(bot->ball->get_global_position().x, x0 - 0.25, 1e-6);
    EXPECT_GT(bot->status().shove, 0.0);
    EXPECT_LT(bot->ball->get_linear_velocity().x, -4.0);
    const double shove = bot->status().shove;
    bot->net_touch(human);  // the same contact does not shove twice
    EXPECT_DOUBLE_EQ(bot->status().shove, shove);
}

TEST(Looks, SmokeSkidMarksAndSandFollowTheGround) {
    struct Case {
        const char* group;
        const char* vehicle;
        bool smoke, marks;
    } cases[] = {
        {"", "racecar", true, true},
        {"sand", "racecar", true, false},  // sand dust while drifting, no skid marks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + c.vehicle);
        BehaviourWorld world(c.group);
        auto* marks = world.tree.get_root()->create_child<SkidMarks>();
        ArcadeCar* car = world.add_free_car(c.vehicle);
        car->skids = marks;
        world.seconds(0.3);
        car->set_net_input(1.0, 0.0, 0);
        world.seconds(1.5);
        car->set_net_input(1.0, 1.0, 1);
        world.seconds(0.4);
        world.until([&] { return car->drive().on_ground; }, 1.0);
        bool smoking = false;
        for (int i = 0; i < 30; ++i) {
            world.step();
            smoking = smoking || car->looks().smoke->is_emitting();
        }
        EXPECT_EQ(smoking, c.smoke);
        EXPECT_EQ(marks->get_shown_count() > 0, c.marks);
    }
}

TEST(Looks, SkidMarksAreHalfAMetreApart) {
    BehaviourWorld world;
    auto* marks = world.tree.get_root()->create_child<SkidMarks>();
    ArcadeCar* car = drifting_car(world, marks, 1.5);
    double slid = 0.0;
    const int before = marks->get_shown_count();
    for (int i = 0; i < 60; ++i) {
        world.step();
        if (car->looks().sliding) slid += length(car->ball->get_linear_velocity()) / 60.0;
    }
    const int pairs = (marks->get_shown_count() - before) / 2;
    // One pair per 0.5 m slid, whatever the distance covered in one step.
    EXPECT_NEAR(pairs, slid / 0.5, slid / 0.5 * 0.05 + 2);
}

TEST(Looks, ADriftLaysAContinuousBandAlongEachWheelsPath) {
    BehaviourWorld world;
    auto* marks = world.tree.get_root()->create_child<SkidMarks>();
    ArcadeCar* car = drifting_car(world, marks, 2.0);
    // The bands laid while the car slid without a break: [first, last) mark slots each.
    std::vector<std::pair<int, int>> bands;
    bool was_sliding = false;
    for (int i = 0; i < 90; ++i) {
        const int before = marks->get_shown_count();
        world.step();
        if (!car->looks().sliding) {
            was_sliding = false;
            continue;
        }
        if (!was_sliding) bands.push_back({before, before});
        bands.back().second = marks->get_shown_count();
        was_sliding = true;
    }
    ASSERT_GT(car->forward_speed, 12.0);  // fast enough that a step covers most of a mark spacing
    int judged = 0;
    for (int wheel = 0; wheel < 2; ++wheel) {
        SCOPED_TRACE(wheel);
        double widest_gap = 0.0, worst_turn = 0.0;
        for (const auto& [first, last] : bands)
            for (int i = first + wheel; i + 2 < last; i += 2, ++judged) {
                const Transform3D a = marks->get_marks()->get_instance_transform(i);
                const Transform3D b = marks->get_marks()->get_instance_transform(i + 2);
                const Vec3 step = flat(b.origin - a.origin);
                widest_gap = std::max(widest_gap, length(step));
                // The mark's long axis (its Z) lies along the way to the next mark, not askew.
                const Vec3 along = normalized(flat(a.basis[2]));
                worst_turn =
                    std::max(worst_turn, std::acos(std::min(1.0, std::abs(glm::dot(along, normalized(step))))));
            }
        // Marks 0.7 m long every 0.5 m of the ball's path overlap: no gap opens between them.
        EXPECT_LT(widest_gap, 0.57);  // an outer wheel slides a little further than the ball
        EXPECT_LT(worst_turn, deg_to_rad(10.0));
    }
    EXPECT_GT(judged, 40) << "the drift laid too few marks to judge";
}

TEST(Looks, TyreSmokeIsSoftAndFadesOverItsLife) {
    BehaviourWorld world;
    ArcadeCar* car = drifting_car(world, nullptr, 1.5);
    world.seconds(0.7);
    CpuParticles3D* smoke = car->looks().smoke;
    ASSERT_TRUE(smoke->is_emitting());
    auto puff = std::dynamic_pointer_cast<PrimitiveMesh>(smoke->get_mesh());
    ASSERT_TRUE(puff);
    auto* look = dynamic_cast<ShaderMaterial*>(puff->get_material().get());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->get_program_name(), "tyre_smoke");
    const ShaderLibrary::Program& program = ShaderLibrary::get().program("tyre_smoke");
    ASSERT_TRUE(program.ok);
    EXPECT_TRUE(program.has_mode("blend_mix"));
    EXPECT_TRUE(program.has_mode("unshaded"));
    int young = 0, old = 0;
    for (const auto& p : smoke->get_particles()) {
        if (!p.active) continue;
        const double life = p.age / p.lifetime;
        // Grey tyre smoke at 0.6, times the fade from 0.8 to nothing over the puff's life.
        EXPECT_NEAR(p.color.a, 0.6 * 0.8 * (1.0 - life), 1e-3);
        young += life < 0.3;
        old += life > 0.6;
    }
    EXPECT_GT(young, 0);
    EXPECT_GT(old, 0);
    // What is drawn is what was simulated: the instance colours carry the fade.
    const int shown = smoke->get_multimesh()->get_visible_instance_count();
    ASSERT_GT(shown, 0);
    for (int i = 0; i < shown; ++i) EXPECT_LE(smoke->get_multimesh()->get_instance_color(i).a, 0.48 + 1e-3);
}

TEST(Looks, BurnoutOnlyOnTheGridAndTheBodyLeansAndRears) {
    for (bool grid : {true, false}) {
        BehaviourWorld world;
        ArcadeCar* car = world.add_car("racecar", Vec3(0.0), [&](ArcadeCar& c) {
            c.autopilot = nullptr;
            c.device = "keyboard";
            c.frozen = true;
            c.on_grid = grid;
        });
        world.seconds(0.3);
        // No key is down: the rev stays 0, so neither car smokes; with the rev above 0.6 only
        // the grid car would (the rev comes from the device).
        EXPECT_FALSE(car->looks().smoke->is_emitting());
    }
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.3);
    car->set_net_input(1.0, 0.0, 0);
    world.seconds(2.0);
    car->set_net_input(1.0, 1.0, 0);
    world.seconds(1.0);
    // Turning left at speed: the body rolls (positive tilt rolls it outwards).
    const double ratio = std::min(std::abs(car->forward_speed) / car->max_speed, 1.0);
    EXPECT_NEAR(car->body->get_rotation().z, -1.0 * ratio * deg_to_rad(car->body_tilt), 0.01);
    car->set_net_input(1.0, 0.0, 0);
    car->start_wheelie();
    world.seconds(1.0);
    EXPECT_NEAR(car->body->get_rotation().x, ArcadeCar::WHEELIE_PITCH, 0.01);
    const double pitch = car->body->get_rotation().x;
    EXPECT_NEAR(car->body->get_position().y, 0.95 * std::sin(pitch), 1e-6);
    EXPECT_NEAR(car->body->get_position().z, 0.95 * (1.0 - std::cos(pitch)), 1e-6);
    // A hit spins the body twice over the spin time.
    car->take_hit();
    for (int i = 0; i < 6; ++i) world.step();
    EXPECT_NEAR(car->body->get_rotation().y, 6.0 / 60.0 * 4.0 * PI, 1e-6);
}

TEST(Looks, LampsLeafWakeAndTheHolderStaysFirst) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.1);
    const int children = car->body->get_child_count();
    car->add_headlights(true);
    EXPECT_EQ(car->body->get_child(0), car->looks().holder);
    // Lamp spheres only where the model has no lamp meshes of its own; the spot light always.
    const int added = car->body->get_child_count() - children;
    EXPECT_TRUE(added == 1 || added == 5) << added;
    EXPECT_NE(car->body->find_child("Fernlicht"), nullptr);

    car->setup_wet_leaves([](const Vec3&) { return 0.8; }, std::make_shared<BoxMesh>(Vec3(0.1, 0.01, 0.1)),
                          std::make_shared<Gradient>());
    ASSERT_NE(car->looks().leaf_wake, nullptr);
    EXPECT_EQ(car->looks().leaf_wake->get_name(), "Aufgewirbeltes Laub");
    EXPECT_FALSE(car->looks().leaf_wake->is_emitting());
    car->set_net_input(1.0, 0.0, 0);
    world.seconds(1.0);  // fast over a thick leaf cover
    EXPECT_TRUE(car->looks().leaf_wake->is_emitting());
}
