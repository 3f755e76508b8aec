// The bomb: the throw, the fuse, the trigger distance, the thrower's safe time, the blast radius
// with friends and hidden cars, the fall off the world, and a thrower who leaves.
#include "items/bomb.h"
#include "projectile_world.h"

#include <gtest/gtest.h>

namespace {

// Throws bombs in a stepped projectile world and checks where they start, when they go off or get
// lost, and who is hit with which attacker. Further cars are added first, the world settles, and
// only then is the bomb thrown. Most tests pin the bomb with hold before each step, so that
// distances are exact while its age runs on. A finished bomb still exists after the step that ends
// it and is gone after the next, so its pointer must not be read later than that.
struct BombWorld : ProjectileWorld {
    ArcadeCar* thrower = nullptr;
    BombWorld() { thrower = car_at(Vec3(0.0)); }
    Bomb* throw_bomb(bool backwards = false, const std::vector<ArcadeCar*>& friends = {}) {
        // The world owns the bomb; the returned pointer is only borrowed. Friends are entered
        // before launch, so the list is complete when the bomb starts.
        auto* bomb = world()->add_child(std::make_unique<Bomb>());
        for (ArcadeCar* f : friends) bomb->friends.emplace_back(f);
        bomb->launch(thrower, cars, backwards);
        return bomb;
    }
    // Holds a bomb still at a point (no fall, no roll) for the next tick.
    static void hold(Bomb* b, const Vec3& at) {
        b->set_global_position(at);
        // The speed is cleared along with the position, or the bomb would carry its old motion out
        // of the chosen point. The next step moves it again, so hold has to be repeated before
        // each one.
        b->set_linear_velocity(Vec3(0.0));
    }
    Explosion* blast() {
        // Vehicle fires are Explosion nodes too and are skipped. Only direct children of the world
        // are searched, and null means that no bomb blast is there.
        for (int i = 0; i < world()->get_child_count(); ++i)
            if (auto* e = dynamic_cast<Explosion*>(world()->get_child(i)); e && !e->vehicle_fire) return e;
        return nullptr;
    }
};

}  // namespace

TEST(Bomb, ThrownAheadOrDroppedBehind) {
    BombWorld w;
    w.settle();
    const Transform3D model = w.thrower->car_mesh->get_global_transform();
    Bomb* ahead = w.throw_bomb();
    // The offset is added in world axes, which works because the thrower stands unturned and faces
    // -Z: ahead is z -3.2, behind is z +3.2.
    EXPECT_LT(glm::length(ahead->get_global_position() - (model.origin + Vec3(0, 1.6, -3.2))), 0.05);
    EXPECT_LT(glm::length(ahead->get_linear_velocity() - Vec3(0, 7, -14)), 0.1);
    EXPECT_EQ(ahead->get_collision_layer(), 0u);
    EXPECT_TRUE(ahead->is_using_continuous_collision_detection());
    Bomb* behind = w.throw_bomb(true);
    EXPECT_LT(glm::length(behind->get_global_position() - (model.origin + Vec3(0, 1.2, 3.2))), 0.05);
    EXPECT_LT(glm::length(behind->get_linear_velocity() - Vec3(0, 0, 2)), 0.1);
}

TEST(Bomb, GoesOffAtItsFuse) {
    BombWorld w;
    w.settle();
    Bomb* b = w.throw_bomb();
    // Stopping 0.1 s before the fuse ends and then going 0.2 s on brackets the moment of the blast
    // to a tenth of a second either way.
    w.seconds(Bomb::FUSE_TIME - 0.1);
    ASSERT_EQ(w.count<Bomb>(), 1);
    // Beeps every 1 s at first, ever faster.
    EXPECT_GT(b->beeps(), 4);
    w.seconds(0.2);
    EXPECT_EQ(w.count<Bomb>(), 0);
    ASSERT_TRUE(w.blast());
    EXPECT_DOUBLE_EQ(w.blast()->intensity, Bomb::EXPLOSION_SIZE);
    EXPECT_FALSE(w.was_hit(w.thrower)) << "far from its own bomb";
}

TEST(Bomb, BlastRadiusSparesFriendsAndHiddenCars) {
    BombWorld w;
    // The cars stand round a point 40 m to the side, where the bomb is held for its last tick.
    const Vec3 spot(40, 0, 0);
    // 6.5 m must be hit and 7.6 m must not, which pins the radius between them. The hidden car and
    // the friend stand at 5 m, nearer than the car that is hit, so distance cannot be what spares
    // them.
    ArcadeCar* inside = w.car_at(spot + Vec3(6.5, 0, 0));
    ArcadeCar* outside = w.car_at(spot + Vec3(0, 0, 7.6));
    ArcadeCar* hidden = w.car_at(spot + Vec3(-5, 0, 0));
    ArcadeCar* mate = w.car_at(spot + Vec3(0, 0, -5));
    w.settle();
    hidden->hide();
    Bomb* b = w.throw_bomb(false, {mate});
    const Vec3 centre = spot + Vec3(0, 1, 0);
    // The loop ends just short of the fuse, while the bomb can still be read. The last hold and
    // 0.05 s more carry it over the end, and b is not touched again.
    while (b->age < Bomb::FUSE_TIME - 0.02) {
        BombWorld::hold(b, centre);
        w.step();
    }
    BombWorld::hold(b, centre);
    w.seconds(0.05);
    ASSERT_EQ(w.count<Bomb>(), 0);
    EXPECT_TRUE(w.was_hit(inside));
    EXPECT_EQ(w.attacker_of(inside), w.thrower);
    EXPECT_FALSE(w.was_hit(outside));
    EXPECT_FALSE(w.was_hit(hidden));
    EXPECT_FALSE(w.was_hit(mate));
}

TEST(Bomb, SetOffByACarWithinTheTriggerDistance) {
    // The two distances enclose the trigger distance. Each case gets a fresh world, because the
    // bomb and the recorded hits of the first would spoil the second.
    const std::pair<double, bool> cases[] = {{2.1, true}, {2.3, false}};
    for (auto [distance, fires] : cases) {
        SCOPED_TRACE(distance);
        BombWorld w;
        ArcadeCar* other = w.car_at(Vec3(40, 0, 0));
        w.settle();
        Bomb* b = w.throw_bomb();
        w.step();
        // The distance is measured from the car's ball. Only one step follows, far too short for
        // the fuse, so going off can only be the trigger's doing.
        BombWorld::hold(b, other->ball->get_global_position() + Vec3(distance, 0, 0));
        w.step();
        EXPECT_EQ(b->is_done(), fires);
        if (fires) {
            EXPECT_EQ(w.attacker_of(other), w.thrower);
        }
    }
}

TEST(Bomb, TheThrowerIsSafeForItsFirstMoments) {
    BombWorld w;
    w.settle();
    Bomb* b = w.throw_bomb(true);
    // 1.5 m is well inside the trigger distance, so nothing but the safe time keeps the bomb quiet
    // here.
    const Vec3 next_to = w.thrower->ball->get_global_position() + Vec3(1.5, 0, 0);
    while (b->age < Bomb::SAFE_TIME - 0.05) {
        BombWorld::hold(b, next_to);
        w.step();
    }
    EXPECT_FALSE(b->is_done()) << "the thrower passes through within the safe time";
    // Ten steps are enough to pass the end of the safe time, and the limit lets a bomb that stays
    // quiet fail the assertion below instead of hanging the test.
    for (int i = 0; i < 10 && !b->is_done(); ++i) {
        BombWorld::hold(b, next_to);
        w.step();
    }
    ASSERT_TRUE(b->is_done());
    EXPECT_TRUE(w.was_hit(w.thrower));
    EXPECT_EQ(w.attacker_of(w.thrower), nullptr) << "its own bomb counts as nobody's";
}

TEST(Bomb, FallsOffTheWorldSilentlyOrBlowsUpOnTheWay) {
    BombWorld w;
    w.settle();
    Bomb* b = w.throw_bomb();
    // The heights -29 and -31 enclose the level at which a bomb is given up.
    BombWorld::hold(b, Vec3(0, -29.0, 0));
    w.step();
    EXPECT_FALSE(b->is_done());
    BombWorld::hold(b, Vec3(0, -31.0, 0));
    w.step();
    EXPECT_TRUE(b->is_done());
    w.step();
    EXPECT_EQ(w.count<Bomb>(), 0);
    EXPECT_FALSE(w.blast()) << "lost, not exploded";
}

TEST(Bomb, AThrowerWhoLeavesStillLetsItGoOff) {
    BombWorld w;
    ArcadeCar* other = w.car_at(Vec3(40, 0, 0));
    w.settle();
    Bomb* b = w.throw_bomb();
    w.step();
    w.remove(w.thrower);
    // 4 m is beyond the trigger distance (2.3 m does not fire) but inside the blast (6.5 m is
    // hit), so the fuse alone must set it off.
    const Vec3 near = other->ball->get_global_position() + Vec3(4, 0, 0);
    // The age limit ends the loop if the fuse has stopped with its thrower gone.
    while (!b->is_done() && b->age < Bomb::FUSE_TIME + 0.5) {
        BombWorld::hold(b, near);
        w.step();
    }
    EXPECT_TRUE(b->is_done()) << "the fuse runs without its thrower";
    EXPECT_TRUE(w.was_hit(other));
    EXPECT_EQ(w.attacker_of(other), nullptr);
}
