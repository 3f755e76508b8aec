// The inventory, each hit kind with its protections and traits, status effects, powers, shoves.
#include "behaviour_world.h"
#include "items/item_row.h"
#include "vehicle/specials.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The ball's velocity without its vertical part, so that the lift a hit gives does not count in
// the speeds compared below.
Vec3 flat_velocity(const ArcadeCar* car) { return flat(car->ball->get_linear_velocity()); }

}  // namespace

// The inventory has three slots. A name with a number may be stored in two ways: "rocket3" becomes
// "rocket" with 3 uses, while "turbo5" keeps its full name with 5.
TEST(Items, UsesPerKindAndAFullInventoryRefusesWithoutReporting) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.1);
    car->net_server = true;
    int reports = 0;
    // Counts only give_item reports. The fourth item finds no free slot and must leave the count
    // at 3, or clients would be told of an item the server never gave.
    car->net_effect.connect([&](const std::string& m, const VariantArray&) { reports += m == "give_item"; });
    EXPECT_TRUE(car->give_item("rocket3"));
    EXPECT_TRUE(car->give_item("turbo5"));
    EXPECT_TRUE(car->give_item("probierboxen"));
    EXPECT_FALSE(car->give_item("heuballen"));
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(car->inventory().items, (std::vector<std::string>{"rocket", "turbo5", "probierboxen"}));
    EXPECT_EQ(car->inventory().uses, (std::vector<int>{3, 5, 3}));
    EXPECT_EQ(car->inventory().selected, 0);
    EXPECT_EQ(Specials::uses_of("heuballen"), 2);
    EXPECT_EQ(Specials::uses_of("bomb"), 1);
    // A made-up name still gets one use.
    EXPECT_EQ(Specials::uses_of("gibtsnicht"), 1);
}

// The roll runs on the clock that the world moves along with the physics, so the waits here are
// exact simulated times.
TEST(Items, RollThenUseEachKind) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.1);
    int fired = 0, drones = 0;
    std::vector<bool> bombs;
    std::vector<std::string> specials;
    car->fired.connect([&] { ++fired; });
    car->drone_launched.connect([&] { ++drones; });
    car->bomb_thrown.connect([&](bool back) { bombs.push_back(back); });
    car->special_used.connect([&](const std::string& k) { specials.push_back(k); });

    car->give_item("rocket3");
    EXPECT_TRUE(car->is_rolling(0));
    // A roll takes 1.1 s: at 1.0 s the item still refuses to fire, at 1.15 s it is ready.
    world.seconds(1.0);
    car->use_item();  // still rolling
    EXPECT_EQ(fired, 0);
    world.seconds(0.15);
    EXPECT_FALSE(car->is_rolling(0));
    // The uses need no wait between them, and the third one takes the emptied item out of its
    // slot.
    for (int i = 0; i < 3; ++i) car->use_item();
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(car->inventory().items.empty());

    car->give_item("bomb");
    car->give_item("oelspur");
    car->give_item("drohne");
    world.seconds(1.2);
    // The argument reaches bomb_thrown as its flag. The bomb then leaves its slot, so oelspur
    // moves to index 0 and drohne to index 1.
    car->use_item(true);
    EXPECT_EQ(bombs, std::vector<bool>{true});
    car->next_item();  // with two left it moves on
    EXPECT_EQ(car->inventory().selected, 1);
    car->use_item();
    EXPECT_EQ(drones, 1);
    EXPECT_EQ(car->inventory().selected, 0);  // pointed past the end
    car->use_item();
    EXPECT_EQ(specials, std::vector<std::string>{"oelspur"});

    // Five boosts of 1.4 s, one per use.
    car->give_item("turbo5");
    world.seconds(1.2);
    // Each use sets the boost back to 1.4 s and does not add to it: 0.1 s after a use about 1.3 s
    // are left, and the next use must read 1.4, not 2.7.
    for (int i = 0; i < 5; ++i) {
        car->use_item();
        EXPECT_DOUBLE_EQ(car->drift().boost, 1.4);
        world.seconds(0.1);
    }
    EXPECT_TRUE(car->inventory().items.empty());
}

TEST(Items, AnAutopilotWaitsLongerAndBlockedCarsCannotFire) {
    BehaviourWorld world;
    ArcadeCar* ai = world.add_car();
    world.seconds(0.1);
    for (int i = 0; i < 20; ++i) {
        // Empties the inventory each time, so that the new rocket lands in slot 0 and is not
        // refused once three are held.
        ai->set_net_inventory({Variant(VariantArray{}), Variant(VariantArray{}), Variant(0)});
        ai->give_item("rocket");
        const double wait = ai->inventory().usable[0] - world.clock;
        // An autopilot adds a random 0.5 to 1.3 s to the 1.1 s roll, which makes 1.6 to 2.4 s in
        // all. Twenty draws check both bounds.
        EXPECT_GE(wait, 1.1 + 0.5 - 1e-9);
        EXPECT_LE(wait, 1.1 + 1.3 + 1e-9);
    }
    ArcadeCar* car = world.add_free_car("racecar", Vec3(10, 0, 0));
    world.seconds(0.1);
    car->give_item("rocket");
    // Waits out the roll, so that the refusals below can come only from the freeze and the spin.
    world.seconds(1.2);
    int fired = 0;
    car->fired.connect([&] { ++fired; });
    car->frozen = true;
    car->use_item();
    car->frozen = false;
    car->take_hit();
    car->use_item();
    EXPECT_EQ(fired, 0);
    // Just longer than the 1.0 s spin of a plain hit. The rocket is still there to fire, so the
    // refused uses cost nothing.
    world.seconds(1.05);
    car->use_item();
    EXPECT_EQ(fired, 1);
}

// In the table a spinning car's grace outlasts its spin by 1.5 s (1.0 and 2.5, 0.6 and 2.1). A
// blast stuns instead of spinning, and its grace ends 0.25 s after the stun.
TEST(Hits, TimingsPerKindAndTrait) {
    struct Case {
        const char* name;
        const char* trait;
        bool explode;
        double spin, stun, grace, slow;
    } cases[] = {
        {"plain", "", false, 1.0, 0.0, 2.5, 3.0},
        {"stehauf", "stehauf", false, 1.0, 0.0, 2.5, 1.8},
        {"unaufhaltsam", "unaufhaltsam", false, 0.6, 0.0, 2.1, 1.8},
        {"blast", "", true, 0.0, 1.22, 1.47, 1.52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourWorld world;
        ArcadeCar* car = world.add_free_car();
        world.seconds(0.2);
        car->vehicle_trait = c.trait;
        int taken = 0;
        car->hit_taken.connect([&] { ++taken; });
        // The timers are read with no step in between, since they run down with the simulated
        // time.
        car->take_hit(nullptr, c.explode);
        EXPECT_EQ(taken, 1);
        EXPECT_NEAR(car->status().spin, c.spin, 1e-9);
        EXPECT_NEAR(car->status().blast_stun, c.stun, 1e-9);
        EXPECT_NEAR(car->status().grace, c.grace, 1e-9);
        EXPECT_NEAR(car->status().slow, c.slow, 1e-9);
        EXPECT_EQ(car->is_exploding(), c.explode);
        // Spinning or in grace: further hits are ignored entirely.
        world.seconds(c.grace - 0.1);
        car->take_hit(nullptr, true);
        EXPECT_EQ(taken, 1);
        // Passes the end of the grace by 0.05 s. For the plain hit, the blast at 2.4 s is ignored
        // although the spin ended at 1.0 s, and the hit at 2.55 s counts.
        world.seconds(0.15);
        car->take_hit();
        EXPECT_EQ(taken, 2);
    }
}

// The share of speed kept grows evenly with the weight, from 0.42 at 0.5 to 0.55 at 5.0, so 2.75,
// halfway between, keeps 0.485. The trait and the blast replace that share: weight alone would
// give about 0.49 at 3.0.
TEST(Hits, SpeedKeptByWeightTraitAndBlast) {
    struct Case {
        double weight;
        const char* trait;
        bool explode;
        double kept;
    } cases[] = {
        {0.5, "", false, 0.42}, {5.0, "", false, 0.55}, {2.75, "", false, 0.485}, {3.0, "unaufhaltsam", false, 0.75},
        {3.0, "", true, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        BehaviourWorld world;
        ArcadeCar* car = world.add_free_car();
        world.seconds(0.2);
        car->weight = c.weight;
        car->vehicle_trait = c.trait;
        // Set right before the hit and measured without a step, so that neither grip nor drive
        // changes the 20 m/s.
        car->ball->set_linear_velocity(Vec3(0.0, 0.0, -20.0));
        car->take_hit(nullptr, c.explode);
        EXPECT_NEAR(length(flat_velocity(car)), 20.0 * c.kept, 1e-6);
        EXPECT_GE(car->ball->get_linear_velocity().y, c.explode ? 6.0 - 1e-9 : 4.0 - 1e-9);
    }
}

TEST(Hits, ShieldOnlyFlashesAndAPlainHitSetsItsOwnSlowTime) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.2);
    car->give_shield();
    int taken = 0;
    car->hit_taken.connect([&] { ++taken; });
    car->take_hit(nullptr, true);
    EXPECT_EQ(taken, 0);
    EXPECT_DOUBLE_EQ(car->status().shield_flash, 0.25);
    // No step has run since the shield was given, so a full 10 s shows that blocking a hit uses up
    // none of its time.
    EXPECT_DOUBLE_EQ(car->status().shield_time, 10.0);
    EXPECT_FALSE(car->slow_down(2.0));
    EXPECT_FALSE(car->push_away(Vec3(1, 0, 0), 10.0));
    EXPECT_DOUBLE_EQ(car->effective_weight(), 6.0);
    // The shield has to go first, or it would refuse the slow-down and the hit that follow.
    car->strip_powers();
    EXPECT_FALSE(car->has_shield());

    EXPECT_TRUE(car->slow_down(8.0));
    // The hit replaces the running 8 s with its own 3 s; it neither adds to them nor keeps the
    // longer time.
    car->take_hit();
    EXPECT_NEAR(car->status().slow, 3.0, 1e-9);
    // A hidden car cannot be hit.
    ArcadeCar* hidden = world.add_free_car("racecar", Vec3(10, 0, 0));
    world.seconds(0.1);
    hidden->hide();
    hidden->take_hit();
    EXPECT_FALSE(hidden->is_spinning());
}

// The first two traits each halve one effect: dienstwagen turns a slow-down of 2.0 s into 1.0 s,
// stabil does the same to a slip.
TEST(StatusEffects, SlowPushSlipWheelieAndSpring) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.2);
    car->vehicle_trait = "dienstwagen";
    EXPECT_TRUE(car->slow_down(2.0));
    EXPECT_DOUBLE_EQ(car->status().slow, 1.0);
    car->vehicle_trait = "stabil";
    const Vec3 v0 = flat_velocity(car);
    car->slip(2.0);
    EXPECT_NEAR(length(flat_velocity(car) - v0), 5.0, 1e-6);  // one sideways kick
    EXPECT_DOUBLE_EQ(car->status().slip, 1.0);
    const Vec3 v1 = flat_velocity(car);
    car->slip(4.0);  // already slipping: no kick, but longer
    EXPECT_NEAR(length(flat_velocity(car) - v1), 0.0, 1e-9);
    // The halved 4.0 s replaces the shorter rest; adding the two would give 3.0.
    EXPECT_DOUBLE_EQ(car->status().slip, 2.0);
    car->vehicle_trait = "";

    EXPECT_TRUE(car->push_away(Vec3(1, 0, 0), 3.0));
    EXPECT_DOUBLE_EQ(car->status().shove, 0.5);

    car->start_wheelie();
    EXPECT_DOUBLE_EQ(car->status().wheelie, 2.5);
    // A car on its rear wheels refuses to be slowed, just as a shielded one does.
    EXPECT_FALSE(car->slow_down(3.0));
    // Outlasts the 2.5 s wheelie, so that the spring starts from a car that has settled again.
    world.seconds(2.6);

    const double vy = car->ball->get_linear_velocity().y;
    car->spring_jump();
    EXPECT_NEAR(car->ball->get_linear_velocity().y - vy, 13.0, 1e-5);
    EXPECT_DOUBLE_EQ(car->status().spring, 1.0);
    world.step();
    EXPECT_LE(car->ball->get_linear_velocity().y, 13.0 + 1e-9);
    EXPECT_GT(car->ball->get_linear_velocity().y, 12.0);  // the spring's own rise limit
}

TEST(StatusEffects, AWheelieRaisesTheTopSpeedWhileItLasts) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.3);
    car->set_net_input(1.0, 0.0, 0);
    // The top speed is worked out during a step, so every change needs one before it can be read.
    // The throttle stays down, as the net input holds until it is replaced.
    world.step();
    EXPECT_NEAR(car->drive().top_speed, car->max_speed, 1e-6);
    car->start_wheelie();
    world.step();
    EXPECT_NEAR(car->drive().top_speed, car->max_speed * ArcadeCar::WHEELIE_SPEED, 1e-6);
    world.seconds(2.6);
    EXPECT_NEAR(car->drive().top_speed, car->max_speed, 1e-6);
}

TEST(Powers, ShieldAndFlamesLastTenSecondsBlinkAndExcludeEachOther) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_free_car();
    world.seconds(0.2);
    car->give_flames();
    ASSERT_NE(car->looks().flames, nullptr);
    EXPECT_TRUE(car->has_flames());
    // Giving one power ends the other at once and hides its aura, without waiting for a step.
    car->give_shield();
    EXPECT_FALSE(car->has_flames());
    EXPECT_FALSE(car->looks().flames->is_visible());
    ASSERT_NE(car->looks().shield_mesh, nullptr);
    // Leaves 3.1 s of the shield, just before the blinking starts.
    world.seconds(6.9);
    EXPECT_TRUE(car->looks().shield_mesh->is_visible());
    // In the last 3 s the aura blinks.
    int shown = 0, hidden = 0;
    // Two seconds of steps, nearly all within the blinking time. Only that both states occur is
    // checked, not the rhythm.
    for (int i = 0; i < 120; ++i) {
        world.step();
        (car->looks().shield_mesh->is_visible() ? shown : hidden)++;
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0);
    world.until([&] { return !car->has_shield(); }, 5.0);
    // The clock starts at 100, and the shield was given after 0.2 s of settling.
    EXPECT_NEAR(world.clock - 100.0, 0.2 + 10.0, 0.05);
    EXPECT_EQ(car->sound().last_one_shot, "power_off");
    EXPECT_FALSE(car->looks().shield_mesh->is_visible());

    car->give_flames();
    world.seconds(9.9);
    EXPECT_TRUE(car->has_flames());
    world.seconds(0.15);
    EXPECT_FALSE(car->has_flames());
    EXPECT_FALSE(car->looks().flames->is_visible());
    car->give_flames();
    car->put_out_flames();
    EXPECT_FALSE(car->has_flames());
}

TEST(Shove, OnlyTheLighterCarIsPushedAndTheHeavierRecoils) {
    BehaviourWorld world;
    ArcadeCar* light = world.add_free_car("racecar", Vec3(0, 0, 0));
    ArcadeCar* heavy = world.add_free_car("racecar", Vec3(0, 0, 4));
    world.seconds(0.3);
    light->weight = 2.0;
    heavy->weight = 4.0;
    heavy->ball->set_linear_velocity(Vec3(0.0, 0.0, -8.0));  // rolling into it from behind
    // Stops at the first step that shows a shove, before the timer runs down; the tolerance of
    // 0.02 s covers about one step of 1/60 s.
    world.until([&] { return light->status().shove > 0.0; }, 2.0);
    // The shove time grows with the difference in weight: 4.0 - 2.0 = 2.0 gives 0.45 s, still
    // below the cap of 0.6 s.
    EXPECT_NEAR(light->status().shove, std::min(0.15 * 2.0 + 0.15, 0.6), 0.02);
    EXPECT_LT(light->ball->get_linear_velocity().z, -6.0);  // pushed away from the heavy car
    EXPECT_EQ(heavy->status().shove, 0.0);
    // Equal weights do nothing.
    BehaviourWorld world2;
    ArcadeCar* a = world2.add_free_car("racecar", Vec3(0, 0, 0));
    ArcadeCar* b = world2.add_free_car("racecar", Vec3(0, 0, 4));
    world2.seconds(0.3);
    b->ball->set_linear_velocity(Vec3(0.0, 0.0, -8.0));
    world2.seconds(1.0);
    EXPECT_EQ(a->status().shove, 0.0);
    EXPECT_EQ(b->status().shove, 0.0);
}

TEST(Warning, HumanCarsBeepAndTintQuietAndAiCarsNever) {
    BehaviourWorld world;
    // Without an autopilot but with a device, this car counts as a player's.
    ArcadeCar* human = world.add_car("racecar", Vec3(0, 0, 0), [](ArcadeCar& c) {
        c.autopilot = nullptr;
        c.device = "keyboard";
    });
    ArcadeCar* ai = world.add_car("racecar", Vec3(10, 0, 0));
    world.seconds(0.1);
    int tints = 0, ai_tints = 0;
    human->screen_tint.connect([&](Color, double) { ++tints; });
    ai->screen_tint.connect([&](Color, double) { ++ai_tints; });
    // One second of warnings, renewed at every step. At one beep per 0.2 s that makes five, or six
    // if the first comes at once.
    for (int i = 0; i < 60; ++i) {
        human->warn_incoming(14.0);  // beeps every 0.2 s
        ai->warn_incoming(14.0);
        world.step();
    }
    EXPECT_GE(tints, 5);
    EXPECT_LE(tints, 6);
    EXPECT_EQ(ai_tints, 0);
    world.seconds(0.15);  // the projectile stopped calling: the warning runs out
    // Read only after the warning has had time to run out. One that lingered would tint again
    // within the next 0.5 s.
    const int before = tints;
    world.seconds(0.5);
    EXPECT_EQ(tints, before);
}

TEST(ItemServices, AiWantsByRangeAndSideAndRowPositions) {
    BehaviourWorld world;
    ArcadeCar* car = world.add_car("racecar", Vec3(0, 0, 0));
    ArcadeCar* ahead = world.add_car("racecar", Vec3(0, 0, -20));
    ArcadeCar* behind = world.add_car("racecar", Vec3(0, 0, 10));
    world.seconds(0.1);
    const Vec3 heading(0, 0, -1);
    EXPECT_TRUE(Specials::ai_wants("korken", *car, heading, {car, ahead, behind}, 0.0));
    // The car itself is in the list and must not count as its own target.
    EXPECT_FALSE(Specials::ai_wants("korken", *car, heading, {car, behind}, 0.0));
    EXPECT_TRUE(Specials::ai_wants("oelspur", *car, heading, {behind}, 0.0));
    // The nearest car is 10 m away.
    EXPECT_FALSE(Specials::ai_wants("hupkonzert", *car, heading, {ahead, behind}, 0.0));  // 7 m reach
    ahead->hide();
    EXPECT_FALSE(Specials::ai_wants("korken", *car, heading, {ahead}, 0.0));
    // With no cars around, turbo depends on the last argument alone, and the limit lies above 1.5.
    EXPECT_FALSE(Specials::ai_wants("turbo", *car, heading, {}, 1.5));
    EXPECT_TRUE(Specials::ai_wants("turbo", *car, heading, {}, 1.6));
    EXPECT_FALSE(Specials::ai_wants("rocket", *car, heading, {behind}, 5.0));
    EXPECT_EQ(Specials::INFO.size(), 16u);

    auto* row = world.tree.get_root()->create_child<ItemRow>();
    row->setup(Transform3D(Basis(1.0), Vec3(5, 0, 0)));
    // Stays -1 if no box is a trap, and the assertion below then stops the test before the value
    // is used as an index.
    int trap = -1;
    for (int i = 0; i < ItemRow::BOXES; ++i)
        if (row->is_trap(i)) trap = i;
    ASSERT_GE(trap, 0);
    ASSERT_EQ(row->bomb_positions().size(), 1u);
    // Positions are in world space: the row's own x of 5 plus the offset of the trap's lane.
    EXPECT_EQ(row->bomb_positions()[0], Vec3(5 + ItemRow::LANES[size_t(trap)], ItemRow::HEIGHT, 0));
    ASSERT_EQ(row->green_positions().size(), 4u);
    EXPECT_LT(row->green_positions()[0].x, row->green_positions()[3].x);
    // After this the trap box must no longer be listed among the bombs.
    row->set_box(trap, false, true);
    EXPECT_TRUE(row->bomb_positions().empty());
}
