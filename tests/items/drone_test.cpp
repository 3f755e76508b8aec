// The drone: its route along the centre line to the leader, the warning, the dive and the strike
// with its blast around the target, the laser passes and their chances, a launch by the leader,
// the give-up, and a shooter who leaves.
#include "items/drone.h"
#include "projectile_world.h"
#include "tests/track/track/track_fixture.h"
#include "vehicle/drone_airframe.h"

#include <gtest/gtest.h>

namespace {

// Flies a drone round a circular track and checks its cruise, warning, laser passes, strike and
// give-up. Cars are placed by their metres along the lap, the world settles, launch starts the
// drone, and the test steps on until a blast is recorded. Blasts and warnings are collected
// through the drone's signals, so they can still be judged once the drone itself has left the
// world.
struct DroneWorld : ProjectileWorld {
    double lap;
    double radius;
    RaceTrack* track = nullptr;
    ArcadeCar* shooter = nullptr;
    std::vector<Vec3> blasts;
    std::vector<std::pair<ArcadeCar*, double>> warnings;

    // The radius follows from the lap, so a metre of lap is a metre of arc: 800 m gives about
    // 127.3 m.
    explicit DroneWorld(double lap_length = 800.0) : lap(lap_length), radius(lap_length / TAU) {
        track = make_track(tree, circle_curve(lap), circle_point(lap, 0.0));
        shooter = car_at(on_line(0.0));
    }
    // The point `metres` along the lap from the start, `out` metres outside the circle.
    Vec3 on_line(double metres, double out = 0.0) const {
        // With a lap of 800 m, 260 m is 260 / 127.3 = 2.04 radians, or 117 degrees round the
        // circle from +X towards +Z.
        const double a = metres / radius;
        return Vec3(std::cos(a), 0.0, std::sin(a)) * (radius + out);
    }
    Drone* launch(ArcadeCar* leader, const std::function<double()>& roll = nullptr) {
        auto* drone = world()->add_child(std::make_unique<Drone>());
        // The leader must be set before launch, which picks the target at once: a test reads it
        // before any step. The dice function is in place by then as well.
        drone->leader = [leader] { return leader; };
        drone->roll = roll;
        drone->launch(shooter, cars, track, 1.0);
        // Connecting after launch loses nothing, as even a drone without a usable target only
        // blows up in the next step.
        drone->exploded.connect([this](Vec3 where) { blasts.push_back(where); });
        drone->warn.connect([this, drone](ArcadeCar* target) {
            // The distance is taken inside the signal, because the drone has moved on by the time
            // a test looks.
            warnings.emplace_back(target, glm::length(target->ball->get_global_position() - drone->get_global_position()));
        });
        return drone;
    }
};

}  // namespace

TEST(Drone, PassChanceShrinksWithTheDistanceStillToGo) {
    // 195 m lies halfway between 90 and 300, so its share lies halfway between 1 and 0.25, at
    // 0.625. Beyond 300 m the share stays at 0.25.
    const std::pair<double, double> cases[] = {{0.0, 1.0},   {90.0, 1.0},  {195.0, 0.625},
                                               {300.0, 0.25}, {900.0, 0.25}};
    for (auto [gap, share] : cases) EXPECT_NEAR(Drone::pass_share(gap), share, 1e-9) << gap;
}

TEST(Drone, FollowsTheLineToTheLeaderWarnsOnceDivesAndStrikes) {
    DroneWorld w;
    ArcadeCar* leader = w.car_at(w.on_line(260.0));
    // These two cars stand about 14.2 m and 24.1 m from the leader, one on each side of the 20 m
    // blast radius.
    ArcadeCar* close_by = w.car_at(w.on_line(262.0, 14.0));
    ArcadeCar* far_off = w.car_at(w.on_line(262.0, 24.0));
    w.settle();
    Drone* d = w.launch(leader);
    EXPECT_LT(glm::length(d->get_global_position() - (w.shooter->ball->get_global_position() + Vec3(0, 4.5, 0))), 1e-6);
    EXPECT_EQ(d->target.get(), leader);
    ASSERT_TRUE(d->airframe());

    // Cruising: 4.5 m over the centre line, onwards along the lap.
    w.seconds(1.5);
    const Vec3 p = d->get_global_position();
    EXPECT_NEAR(p.y, Drone::HEIGHT, 0.3);
    EXPECT_NEAR(glm::length(flat(p)), w.radius, 1.5);
    EXPECT_NEAR(w.track->closest_offset(p), 1.5 * Drone::SPEED, 6.0);
    EXPECT_FALSE(d->is_diving());
    EXPECT_TRUE(w.warnings.empty()) << "still more than 124 m to go";

    bool dived = false;
    w.until([&] {
        // Diving is noted as it happens, since it cannot be asked for later. Reading d is valid
        // here because the drone stays in the world until the step after its blast.
        dived = dived || d->is_diving();
        return !w.blasts.empty();
    }, 10.0);
    EXPECT_TRUE(dived);
    ASSERT_EQ(w.warnings.size(), 1u);
    EXPECT_EQ(w.warnings[0].first, leader);
    EXPECT_LE(w.warnings[0].second, Drone::WARN_RANGE + 1.0);
    // The drone moves in steps, so the warning comes a little inside the range. The lower bound
    // catches one that comes too late.
    EXPECT_GT(w.warnings[0].second, Drone::WARN_RANGE - 3.0);
    ASSERT_EQ(w.blasts.size(), 1u);
    EXPECT_EQ(w.attacker_of(leader), w.shooter);
    EXPECT_TRUE(w.was_hit(close_by)) << "within 20 m of the target";
    EXPECT_FALSE(w.was_hit(far_off));
    EXPECT_FALSE(w.was_hit(w.shooter));
    w.step();
    EXPECT_EQ(w.count<Drone>(), 0);
    bool strike = false;
    // Other explosions may be in the world as well, so the strike is recognised by its intensity
    // and not by its place among the children.
    for (int i = 0; i < w.world()->get_child_count(); ++i)
        if (auto* e = dynamic_cast<Explosion*>(w.world()->get_child(i)))
            strike = strike || e->intensity == Drone::BLAST_SIZE;
    EXPECT_TRUE(strike);
}

TEST(Drone, LasersTheCarsItPassesWithTheirChances) {
    // 1.6 km lap, target 520 m ahead: the first car is passed with 480 m still to go (share
    // 0.25), the last two near the target (share 1), within the shield's time.
    DroneWorld w(1600.0);
    ArcadeCar* early = w.car_at(w.on_line(40.0));
    ArcadeCar* late = w.car_at(w.on_line(450.0));
    ArcadeCar* shielded = w.car_at(w.on_line(470.0));
    ArcadeCar* leader = w.car_at(w.on_line(520.0));
    w.settle();
    shielded->give_shield();
    int rolls = 0;
    // 0.2: above the far zap chance (0.1), below the near one (0.4) and the shield chance (1).
    Drone* d = w.launch(leader, [&] {
        ++rolls;
        return 0.2;
    });
    int spins_early = 0, spins_late = 0;
    early->hit_taken.connect([&] { ++spins_early; });
    late->hit_taken.connect([&] { ++spins_late; });
    bool judged_early = false;
    // The reference yields null once the drone is gone, and judged_early keeps the answer beyond
    // that.
    NodeRef<Drone> ref(d);
    w.until([&] {
        if (Drone* live = ref.get()) judged_early = judged_early || live->judged(early);
        return !w.blasts.empty();
    }, 20.0);
    ASSERT_EQ(w.blasts.size(), 1u);
    EXPECT_TRUE(judged_early);
    EXPECT_EQ(spins_early, 0);
    EXPECT_EQ(spins_late, 1) << "zapped: a plain spin";
    EXPECT_FALSE(w.was_hit(early));
    EXPECT_FALSE(shielded->has_shield()) << "stripped as it was passed";
    EXPECT_FALSE(w.was_hit(shielded));
    // The three rolls belong to the early, late and shielded cars; the leader is the target and
    // gets none.
    EXPECT_EQ(rolls, 3) << "each car judged once, the shooter never";
    EXPECT_FALSE(w.was_hit(w.shooter));
    EXPECT_EQ(w.attacker_of(leader), w.shooter);
}

TEST(Drone, TheLeaderWhoFiresItOrNoLeaderBlowsUpAtOnce) {
    for (bool own : {true, false}) {
        SCOPED_TRACE(own);
        DroneWorld w;
        // This car is about 7 m away along the ground, well within the range of a strike, so the
        // empty hit list shows that this kind of blast hurts nobody.
        ArcadeCar* other = w.car_at(w.on_line(6.0, 3.0));
        w.settle();
        const Vec3 start = w.shooter->ball->get_global_position() + Vec3(0, Drone::HEIGHT, 0);
        w.launch(own ? w.shooter : nullptr);
        w.step();
        ASSERT_EQ(w.blasts.size(), 1u);
        EXPECT_LT(glm::length(w.blasts[0] - start), 1e-6);
        EXPECT_TRUE(w.hits.empty());
        (void)other;
    }
}

TEST(Drone, GivesUpAfterItsTimeOrWhenTheTargetIsHidden) {
    DroneWorld w;
    ArcadeCar* leader = w.car_at(w.on_line(500.0));
    w.settle();
    Drone* d = w.launch(leader);
    w.seconds(1.0);
    // The age is moved forward by hand to avoid flying the whole lifetime. One step stays below
    // the limit, and the next 0.05 s crosses it, with the leader still far ahead.
    d->age = Drone::LIFETIME - 0.04;
    w.step();
    EXPECT_TRUE(w.blasts.empty());
    w.seconds(0.05);
    ASSERT_EQ(w.blasts.size(), 1u);
    EXPECT_FALSE(w.was_hit(leader));
    EXPECT_GT(w.blasts[0].y, 3.0) << "in the air";

    // A second world keeps the blasts and hits of the two ways of giving up apart.
    DroneWorld hide;
    ArcadeCar* benched = hide.car_at(hide.on_line(500.0));
    hide.settle();
    hide.launch(benched);
    hide.seconds(1.0);
    benched->hide();
    hide.step();
    ASSERT_EQ(hide.blasts.size(), 1u);
    EXPECT_FALSE(hide.was_hit(benched));
}

TEST(Drone, AShooterWhoLeavesCountsAsNoAttacker) {
    DroneWorld w;
    ArcadeCar* leader = w.car_at(w.on_line(200.0));
    w.settle();
    w.launch(leader);
    w.step();
    // The shooter goes only after a step, when the drone is already on its way. The strike must
    // still land, but without an attacker.
    w.remove(w.shooter);
    w.until([&] { return !w.blasts.empty(); }, 10.0);
    ASSERT_TRUE(w.was_hit(leader));
    EXPECT_EQ(w.attacker_of(leader), nullptr);
}
