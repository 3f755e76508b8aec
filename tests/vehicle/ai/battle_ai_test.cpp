// The arena autopilot in the real colosseum (platform, ramps, pillars and cover walls) and in a
// bare round one built here: it hunts a standing target round the platform or up a ramp, and
// backs out when a wall blocks it. Also the arena queries it steers by.
#include "battle/arenas/battle_arena.h"
#include "battle/arenas/crater_arena.h"
#include "battle/arenas/harbor_arena.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/arcade_car.h"
#include "vehicle/battle_ai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The colosseum's queries over a bare ring: no platform, pillars or kickers in the way.
class BareArena : public BattleArena {
public:
    using BattleArena::BattleArena;

protected:
    void _build() override {}
};

class Colosseum {
public:
    // The real colosseum builds its whole level as it enters the tree; the bare one gets a floor
    // and a ring wall here.
    enum class Kind { BARE, REAL };
    explicit Colosseum(Kind kind = Kind::BARE) {
        if (kind == Kind::REAL) {
            arena = tree.get_root()->add_child(std::make_unique<BattleArena>("Kolosseum"));
            return;
        }
        auto root = std::make_unique<BareArena>("Kolosseum");
        arena = tree.get_root()->add_child(std::move(root));
        const double h = 90.0;
        const Vec3 a(-h, 0, -h), b(h, 0, -h), c(h, 0, h), d(-h, 0, h);
        auto* floor = arena->create_child<StaticBody3D>("Boden");
        floor->create_child<CollisionShape3D>()->set_shape(Shape3D::concave({a, d, c, a, c, b}));
        // The ring wall: 48 blocks on the arena radius.
        for (int i = 0; i < 48; ++i) {
            const double angle = TAU * i / 48.0;
            auto* block = arena->create_child<StaticBody3D>("Mauer");
            block->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), -angle),
                                             Vec3(std::cos(angle), 0.0, std::sin(angle)) * (arena->radius + 1.0) +
                                                 Vec3(0, 3, 0)));
            block->create_child<CollisionShape3D>()->set_shape(Shape3D::box(Vec3(2.0, 6.0, 11.0)));
        }
    }
    StaticBody3D* add_wall(const Vec3& center, const Vec3& size) {
        auto* wall = arena->create_child<StaticBody3D>("Deckung");
        wall->set_position(center + Vec3(0, size.y / 2, 0));
        wall->create_child<CollisionShape3D>()->set_shape(Shape3D::box(size));
        return wall;
    }
    // A car at `at` whose nose points along `facing` (flat).
    ArcadeCar* add_car(const Vec3& at, const Vec3& facing, Autopilot* pilot) {
        auto car = ArcadeCar::instantiate_scene();
        car->device = "";
        car->autopilot = pilot;
        car->set_transform(Transform3D(basis_looking_at(normalized(facing)), at + Vec3(0, 1.1, 0)));
        return arena->add_child(std::move(car));
    }
    void step() {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
    }
    SceneTree tree;
    BattleArena* arena = nullptr;
};

double flat_distance(const ArcadeCar* a, const ArcadeCar* b) {
    return length(flat(a->ball->get_global_position() - b->ball->get_global_position()));
}

}  // namespace

TEST(BattleAi, HuntsATargetAcrossTheArena) {
    Colosseum world(Colosseum::Kind::REAL);
    Rng rng(3);
    BattleAi ai(rng);
    ai.arena = world.arena;
    ai.difficulty = 2;
    ArcadeCar* hunter = world.add_car(Vec3(40, 0, 0), Vec3(0, 0, 1), &ai);  // facing away from the target
    ArcadeCar* target = world.add_car(Vec3(-30, 0, -10), Vec3(1, 0, 0), nullptr);
    ai.enemies = {target};
    ai.others = {hunter, target};
    double closest = 1e9;
    bool drifted = false;
    for (int i = 0; i < 10 * 60 && closest > 4.0; ++i) {
        world.step();
        closest = std::min(closest, flat_distance(hunter, target));
        drifted = drifted || hunter->drive().drift_held;
    }
    EXPECT_LT(closest, 4.0);
    std::printf("Ziel nach %.2f s erreicht\n", ai._time);
    EXPECT_EQ(ai._chasing, target);
    EXPECT_FALSE(drifted);
}

// The platform's 3 m drum and the ramps' side walls stand between hunter and target: the hunter
// drives round the platform, or up the ramp nearest it when the target stands on the platform,
// and never sits stalled against the drum.
TEST(BattleAi, GetsRoundThePlatformOrUpItsRamp) {
    struct Case {
        const char* what;
        Vec3 hunter, facing, target;
        double seconds;
    };
    const Case cases[] = {
        {"straight at the drum", {45, 0, 8}, {-1, 0, 0}, {-45, 0, -8}, 12.0},
        {"from between two ramps", {17, 0, 17}, {-1, 0, -1}, {-40, 0, -30}, 12.0},
        {"onto the platform", {40, 0, 30}, {0, 0, 1}, {2, 3, -3}, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Colosseum world(Colosseum::Kind::REAL);
        Rng rng(3);
        BattleAi ai(rng);
        ai.arena = world.arena;
        ai.difficulty = 1;
        ArcadeCar* hunter = world.add_car(c.hunter, c.facing, &ai);
        ArcadeCar* target = world.add_car(c.target, Vec3(1, 0, 0), nullptr);
        ASSERT_TRUE(hunter->give_item("rocket"));
        ASSERT_TRUE(hunter->give_item("bomb"));  // armed: it hunts
        ai.enemies = {target};
        double closest = 1e9, stalled = 0.0, longest_stall = 0.0;
        int i = 0;
        for (; i < int(c.seconds * 60) && closest > 5.0; ++i) {
            world.step();
            closest = std::min(closest, flat_distance(hunter, target));
            stalled = std::abs(hunter->forward_speed) < 1.5 ? stalled + 1.0 / 60.0 : 0.0;
            longest_stall = std::max(longest_stall, stalled);
        }
        std::printf("%s: %.1f m nach %.1f s, längster Halt %.1f s\n", c.what, closest, i / 60.0, longest_stall);
        EXPECT_LT(closest, 5.0);
        EXPECT_LT(longest_stall, 1.5);
    }
}

// The hunted car leaves (online: its player goes and the car is freed): the hunter turns to the
// next enemy at once instead of following a car that is no more.
TEST(BattleAi, TurnsToTheNextEnemyWhenTheHuntedCarLeaves) {
    Colosseum world;
    Rng rng(3);
    BattleAi ai(rng);
    ai.arena = world.arena;
    ai.difficulty = 2;
    ArcadeCar* hunter = world.add_car(Vec3(0, 0, 0), Vec3(0, 0, -1), &ai);
    ArcadeCar* near = world.add_car(Vec3(0, 0, -20), Vec3(1, 0, 0), nullptr);
    ArcadeCar* far = world.add_car(Vec3(40, 0, 30), Vec3(1, 0, 0), nullptr);
    ASSERT_TRUE(hunter->give_item("rocket"));
    ASSERT_TRUE(hunter->give_item("bomb"));  // armed: it hunts rather than fetching boxes
    ai.enemies = {near, far};
    ai.others = {hunter, near, far};
    for (int i = 0; i < 30; ++i) world.step();
    ASSERT_EQ(ai._chasing, near);

    near->queue_free();
    world.step();  // freed at the end of this frame
    EXPECT_EQ(ai.enemies[0].get(), nullptr);
    world.step();
    EXPECT_EQ(ai._chasing, far);
    const Vec3 to_far = far->ball->get_global_position() - hunter->ball->get_global_position();
    EXPECT_LT(length(flat(ai._goal - far->ball->get_global_position())), 0.5 * length(flat(to_far)));
    for (int i = 0; i < 60; ++i) world.step();
    EXPECT_EQ(ai._chasing, far);
}

TEST(BattleAi, BacksOutWhenAWallBlocksIt) {
    Colosseum world;
    Rng rng(4);
    BattleAi ai(rng);
    ai.arena = world.arena;
    // A wide wall right ahead, the target straight behind it: the car runs into the wall and stalls.
    world.add_wall(Vec3(0, 0, -6), Vec3(30, 3, 1));
    ArcadeCar* car = world.add_car(Vec3(0, 0, 0), Vec3(0, 0, -1), &ai);
    ArcadeCar* target = world.add_car(Vec3(0, 0, -20), Vec3(1, 0, 0), nullptr);
    ai.enemies = {target};
    int respawns = 0;
    car->respawn_requested.connect([&] { ++respawns; });
    double reverse_start = -1.0, reverse_end = -1.0, least_speed = 0.0;
    bool was_reversing = false;
    for (int i = 0; i < 8 * 60; ++i) {
        world.step();
        const double t = (i + 1) / 60.0;
        // The reverse is ordered in one frame and driven from the next one on.
        if (was_reversing) {
            EXPECT_EQ(car->drive().throttle, -1.0);
            least_speed = std::min(least_speed, car->forward_speed);
        }
        if (reverse_start < 0.0 && ai._reverse_time > 0.0) reverse_start = t;
        if (reverse_start >= 0.0 && reverse_end < 0.0 && ai._reverse_time <= 0.0) reverse_end = t;
        was_reversing = reverse_start >= 0.0 && reverse_end < 0.0;
    }
    std::printf("Rückwärts von %.2f s bis %.2f s, schnellstens %.1f m/s\n", reverse_start, reverse_end, least_speed);
    ASSERT_GT(reverse_start, 0.0) << "never reversed";
    EXPECT_GT(reverse_start, 1.2);
    EXPECT_NEAR(reverse_end - reverse_start, 1.0, 0.05);
    EXPECT_LT(least_speed, -2.0);  // it really backs off the wall
    EXPECT_EQ(respawns, 0);
}

TEST(BattleAi, GoesForItemBoxesWhenShortOfItemsAndToTheCentreWithNothingLeft) {
    struct Boxes : ItemBoxQueries {
        std::vector<Vec3> green, red;
        const std::vector<Vec3>& bomb_positions() const override { return red; }
        const std::vector<Vec3>& green_positions() const override { return green; }
    } boxes;
    boxes.green = {Vec3(30, 0.6, 30), Vec3(-20, 0.6, 0)};
    Colosseum world;
    Rng seed(3);
    BattleAi ai(seed);
    ai.arena = world.arena;
    ai.rows = {&boxes};
    ArcadeCar* car = world.add_car(Vec3(0, 0, 10), Vec3(0, 0, -1), &ai);
    ArcadeCar* enemy = world.add_car(Vec3(5, 0, 10), Vec3(1, 0, 0), nullptr);
    ai.enemies = {enemy};
    world.step();
    EXPECT_EQ(ai._chasing, nullptr);  // no items: the nearest box, though the enemy is closer
    EXPECT_EQ(ai._goal, boxes.green[1]);
    ASSERT_TRUE(car->give_item("rocket"));
    ASSERT_TRUE(car->give_item("bomb"));
    ai._retarget = 0.0;
    world.step();
    EXPECT_EQ(ai._chasing, enemy);
    boxes.green.clear();
    enemy->set_visible(false);
    world.step();
    EXPECT_EQ(ai._chasing, nullptr);  // nothing to hunt, no box left: the centre
    EXPECT_EQ(ai._goal, Vec3(0.0));
}

TEST(ArenaQueries, ColosseumCraterAndHarbour) {
    BattleArena colosseum;
    EXPECT_EQ(colosseum.edge_turn(Vec3(65, 0, 0), Vec3(1, 0, 0)), Vec3(-65, 0, 0));
    EXPECT_EQ(colosseum.edge_turn(Vec3(60, 0, 0), Vec3(1, 0, 0)), Vec3(0.0));  // inside 61 m
    EXPECT_EQ(colosseum.edge_turn(Vec3(65, 0, 0), Vec3(0, 0, 1)), Vec3(0.0));  // along the wall
    EXPECT_FALSE(colosseum.is_hazard(Vec3(0.0)));
    EXPECT_EQ(colosseum.route(Vec3(1, 0, 2), Vec3(5, 0, 6)), Vec3(5, 0, 6));

    CraterArena crater;
    EXPECT_EQ(crater.radius, 68.0);
    struct { Vec3 p; bool hazard; } crater_cases[] = {
        {{50, 0, 3}, true}, {{45, 0, 3}, true}, {{100, 0, 0}, true}, {{50, 0, 5}, false},
        {{20, 0, 0}, false}, {{38, 0, 3}, false}, {{34.5, 0, 3}, false},
    };
    for (auto& c : crater_cases) EXPECT_EQ(crater.is_hazard(c.p), c.hazard) << c.p.x << "," << c.p.z;
    // A neighbouring field far out: to the bridge entry, then over it.
    const Vec3 entry = crater.route(Vec3(40, 0, 20), Vec3(20, 0, -40));
    EXPECT_NEAR(entry.x, 38.0, 1e-9);
    EXPECT_NEAR(entry.z, 13.0, 1e-9);
    const Vec3 exit = crater.route(Vec3(38, 0, 15), Vec3(20, 0, -40));
    EXPECT_NEAR(exit.z, -13.0, 1e-9);
    // The opposite field: into the ring first.
    const Vec3 ring = crater.route(Vec3(40, 0, 40), Vec3(-40, 0, -40));
    EXPECT_NEAR(length(ring), 19.0, 1e-9);
    EXPECT_EQ(crater.route(Vec3(10, 0, 0), Vec3(-40, 0, 40)), Vec3(-40, 0, 40));  // on the island

    HarborArena harbour;
    struct { Vec3 p; bool hazard; } harbour_cases[] = {
        {{0, 0, 0}, true}, {{18.5, 0, 0}, true}, {{12, 0, 5}, true}, {{9, 0, 0}, false},
        {{-9, 0, 10}, false}, {{19.5, 0, 0}, false}, {{0, 0, 12.5}, false},
    };
    for (auto& c : harbour_cases) EXPECT_EQ(harbour.is_hazard(c.p), c.hazard) << c.p.x << "," << c.p.z;
    EXPECT_EQ(harbour.edge_turn(Vec3(55, 0, 0), Vec3(1, 0, 0)), Vec3(-55, 0, 0));
    EXPECT_EQ(harbour.edge_turn(Vec3(55, 0, 0), Vec3(0, 0, 1)), Vec3(0.0));
    EXPECT_EQ(harbour.edge_turn(Vec3(0, 0, 40), Vec3(0, 0, 1)), Vec3(0, 0, -40));
}
