// The rocket: which car it locks on, the hit along its step, hops over obstacles, the fizzle at
// its time limit, and a shooter who leaves mid-flight.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "items/rocket.h"
#include "projectile_world.h"

#include <gtest/gtest.h>

namespace {

struct RocketWorld : ProjectileWorld {
    ArcadeCar* shooter = nullptr;
    RocketWorld() { shooter = car_at(Vec3(0.0)); }
    Rocket* fire(const std::vector<ArcadeCar*>& friends = {}) {
        auto* rocket = world()->add_child(std::make_unique<Rocket>());
        for (ArcadeCar* f : friends) rocket->friends.emplace_back(f);
        rocket->launch(shooter, cars, nullptr, 1.0);
        rocket->exploded.connect([this](Vec3 where) { blasts.push_back(where); });
        return rocket;
    }
    // Puts a flying rocket somewhere else, heading along `heading`.
    static void place(Rocket* r, const Vec3& at, const Vec3& heading) {
        r->set_global_position(at);
        r->velocity = normalized(heading) * Rocket::SPEED;
    }
    StaticBody3D* wall(const Vec3& center, const Vec3& size) {
        auto* body = world()->create_child<StaticBody3D>("Mauer");
        body->set_position(center);
        body->create_child<CollisionShape3D>()->set_shape(Shape3D::box(size));
        return body;
    }
    std::vector<Vec3> blasts;
};

}  // namespace

TEST(Rocket, LeavesAheadOfTheShooterAtFullSpeed) {
    RocketWorld w;
    w.settle();
    Rocket* r = w.fire();
    const Transform3D model = w.shooter->car_mesh->get_global_transform();
    EXPECT_LT(glm::length(r->get_global_position() - (model.origin + Vec3(0, 1, -3))), 0.05);
    EXPECT_NEAR(glm::length(r->velocity), Rocket::SPEED, 1e-9);
    EXPECT_LT(glm::length(normalized(r->velocity) - Vec3(0, 0, -1)), 0.02);
    EXPECT_TRUE(r->get_node_or_null("Huelle"));
}

TEST(Rocket, LocksOnTheFirstCarInTheConeAndRange) {
    RocketWorld w;
    ArcadeCar* behind = w.car_at(Vec3(0, 0, 12));
    ArcadeCar* far = w.car_at(Vec3(0, 0, -45));
    ArcadeCar* aside = w.car_at(Vec3(22, 0, -8));
    ArcadeCar* mate = w.car_at(Vec3(0, 0, -16));
    ArcadeCar* second = w.car_at(Vec3(4, 0, -26));
    ArcadeCar* nearer = w.car_at(Vec3(-4, 0, -20));
    ArcadeCar* hidden = w.car_at(Vec3(8, 0, -14));
    w.settle();
    hidden->hide();
    // In list order: shooter, behind, far, aside, mate, second, nearer, hidden.
    Rocket* r = w.fire({mate});
    w.step();
    // The first target in the cone wins, not the nearest; the friend is never taken.
    EXPECT_EQ(r->locked(), second);
    (void)behind, (void)far, (void)aside, (void)nearer;

    // Nothing but a car behind it: no lock.
    RocketWorld back;
    back.car_at(Vec3(0, 0, 12));
    back.car_at(Vec3(6, 0, 4));
    back.settle();
    Rocket* b = back.fire();
    back.step();
    EXPECT_EQ(b->locked(), nullptr);
}

TEST(Rocket, FlysThroughAFriendAndHitsTheTargetBehind) {
    RocketWorld w;
    ArcadeCar* mate = w.car_at(Vec3(0, 0, -12));
    ArcadeCar* target = w.car_at(Vec3(0, 0, -24));
    w.settle();
    w.fire({mate});
    w.until([&] { return !w.blasts.empty(); }, 2.0);
    ASSERT_EQ(w.blasts.size(), 1u);
    EXPECT_FALSE(w.was_hit(mate));
    EXPECT_TRUE(w.was_hit(target));
    EXPECT_EQ(w.attacker_of(target), w.shooter);
    EXPECT_FALSE(w.was_hit(w.shooter));
    w.step();
    EXPECT_EQ(w.count<Rocket>(), 0);
    EXPECT_EQ(w.count<Explosion>(), 2) << "the blast and the car's fire";
}

TEST(Rocket, HitsACarPassedBetweenTwoTicks) {
    // The car's centre lies 2.25 m beside the step: farther than 2.3 m from both of the step's
    // ends, so only the segment test finds it; the ray misses its ball.
    RocketWorld w;
    ArcadeCar* target = w.car_at(Vec3(60, 0, -50.6));
    w.settle();
    Rocket* r = w.fire();
    const Vec3 centre = target->ball->get_global_position();
    RocketWorld::place(r, Vec3(centre.x - 2.25, centre.y, -50.0), Vec3(0, 0, -1));
    r->direction = 1.0;
    w.step();
    EXPECT_EQ(w.blasts.size(), 1u);
    EXPECT_TRUE(w.was_hit(target));
    EXPECT_TRUE(target->is_exploding());
}

TEST(Rocket, HopsOverObstaclesAndIgnoresThemAfterwards) {
    RocketWorld w;
    // A tall wall across the path: after a hop the rocket is still in front of it.
    StaticBody3D* wall = w.wall(Vec3(0, 4, -12), Vec3(30, 8, 1));
    w.settle();
    Rocket* r = w.fire();
    std::vector<double> rolls = {0.5};
    r->roll = [&] {
        double v = rolls.empty() ? 0.99 : rolls.front();
        if (!rolls.empty()) rolls.erase(rolls.begin());
        return v;
    };
    double last_y = r->get_global_position().y;
    bool hopped = false;
    for (int i = 0; i < 30 && !hopped; ++i) {
        w.step();
        if (!r->hopped().empty()) {
            hopped = true;
            EXPECT_NEAR(r->get_global_position().y - last_y, Rocket::HOP_LIFT, 1e-6);
            EXPECT_EQ(r->hopped().front().get(), wall);
            EXPECT_GT(r->velocity.y, 0.0) << "tilted upwards";
            EXPECT_NEAR(glm::length(r->velocity), Rocket::SPEED, 1e-9);
        }
        last_y = r->get_global_position().y;
    }
    ASSERT_TRUE(hopped);
    // The wall is transparent for the rest of the flight, even at 0.99.
    w.seconds(0.5);
    EXPECT_TRUE(w.blasts.empty());
    EXPECT_LT(r->get_global_position().z, -20.0);

    // One of four obstacles stops it: it explodes on the wall, hurting nobody.
    RocketWorld stop;
    stop.wall(Vec3(0, 4, -12), Vec3(30, 8, 1));
    stop.settle();
    Rocket* s = stop.fire();
    s->roll = [] { return 0.8; };
    stop.seconds(0.5);
    ASSERT_EQ(stop.blasts.size(), 1u);
    EXPECT_NEAR(stop.blasts[0].z, -11.5, 0.1);
    EXPECT_TRUE(stop.hits.empty());
}

TEST(Rocket, FizzlesAfterItsTimeLimit) {
    RocketWorld w;
    w.settle();
    const int before = ProjectileWorld::nodes(w.world());
    Rocket* r = w.fire();
    w.seconds(Rocket::LIFETIME - 0.05);
    EXPECT_EQ(w.count<Rocket>(), 1);
    w.seconds(0.1);
    EXPECT_EQ(w.count<Rocket>(), 0);
    EXPECT_TRUE(w.blasts.empty()) << "a fizzle is no explosion";
    EXPECT_EQ(w.count<Explosion>(), 0);
    (void)r;
    // The puff and the smoke trail go by themselves.
    w.seconds(1.0);
    EXPECT_EQ(ProjectileWorld::nodes(w.world()), before);
}

TEST(Rocket, AShooterWhoLeavesCountsAsNoAttacker) {
    RocketWorld w;
    ArcadeCar* target = w.car_at(Vec3(0, 0, -40));
    w.settle();
    w.fire();
    w.step();
    ArcadeCar* gone = w.shooter;
    w.remove(gone);
    w.until([&] { return !w.blasts.empty(); }, 2.0);
    ASSERT_TRUE(w.was_hit(target));
    EXPECT_EQ(w.attacker_of(target), nullptr);

    // Nothing to hit: it still ends at its time limit.
    RocketWorld lone;
    lone.settle();
    lone.fire();
    lone.step();
    lone.remove(lone.shooter);
    lone.seconds(Rocket::LIFETIME + 0.1);
    EXPECT_EQ(lone.count<Rocket>(), 0);
}
