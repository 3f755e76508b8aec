// The autopilots' item use: aiming and cooldown of rockets, flames before a shield, which way a
// bomb is thrown. The cars stand still; a fake clock makes their items usable at once.
#include "engine/scene/scene_tree.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ItemDriver : public AiDriver {
public:
    using AiDriver::AiDriver;
    using AiDriver::_use_items;
};

class ItemUse : public ::testing::Test {
protected:
    void SetUp() override { ArcadeCar::clock_seconds = [this] { return clock; }; }
    void TearDown() override { ArcadeCar::clock_seconds = nullptr; }

    // A standing car at `at`, facing -Z.
    ArcadeCar* car_at(const Vec3& at) {
        auto car = ArcadeCar::instantiate_scene();
        car->device = "";
        car->set_position(at + Vec3(0, 1.1, 0));
        ArcadeCar* c = tree.get_root()->add_child(std::move(car));
        cars.push_back(c);
        return c;
    }
    void give(ArcadeCar* car, std::initializer_list<const char*> kinds) {
        for (const char* k : kinds) ASSERT_TRUE(car->give_item(k));
        clock += 10.0;  // past the roll
    }
    // One frame of item use for `driver` on `car`, targets all cars, the race's reach and cone.
    void frame(ItemDriver& driver, ArcadeCar* car) {
        clock += DT;
        driver._use_items(*car, cars, 55.0, 0.97, DT);
        time += DT;
    }

    static constexpr double DT = 1.0 / 60.0;
    SceneTree tree;
    CarRefs cars;
    double clock = 0.0;
    double time = 0.0;
};

}  // namespace

TEST_F(ItemUse, RocketsWaitForTheCooldownThenAimByDifficulty) {
    struct Case {
        int difficulty;
        double first, gap;
    } cases[] = {{2, 3.0 + 0.4, 4.0 + 0.4}, {0, 3.0 + 2.5, 8.0 + 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        cars.clear();
        time = 0.0;
        ArcadeCar* own = car_at(Vec3(100.0 * c.difficulty, 0, 0));
        car_at(Vec3(100.0 * c.difficulty, 0, -40));  // in sight, 40 m ahead
        give(own, {"rocket3"});
        std::vector<double> shots;
        own->fired.connect([&] { shots.push_back(time); });
        Rng rng(1);
        ItemDriver driver(rng);
        driver.difficulty = c.difficulty;
        while (time < c.first + c.gap + 0.5) frame(driver, own);
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_NEAR(shots[0], c.first, 2.5 * DT);
        EXPECT_NEAR(shots[1] - shots[0], c.gap, 2.5 * DT);
    }
}

TEST_F(ItemUse, FlamesComeBeforeTheShieldAndNoShieldWhileTheyBurn) {
    ArcadeCar* own = car_at(Vec3(0.0));
    car_at(Vec3(0, 0, -10));
    give(own, {"shield", "flames"});
    Rng rng(2);
    ItemDriver driver(rng);
    driver.difficulty = 2;
    frame(driver, own);
    EXPECT_TRUE(own->has_flames());
    EXPECT_FALSE(own->has_shield());
    // The cars stand still, so the flames keep burning: well past the shield delay, still no shield.
    while (time < 2.0 * AiDriver::SHIELD_DELAY[2]) frame(driver, own);
    EXPECT_TRUE(own->has_flames());
    EXPECT_FALSE(own->has_shield());
    EXPECT_TRUE(own->has_item("shield"));
}

TEST_F(ItemUse, BombGoesForwardsUnlessTheOnlyTargetIsCloseBehind) {
    struct Case {
        std::vector<Vec3> targets;
        int throws;
        bool backwards;
    } cases[] = {
        {{Vec3(0, 0, -15), Vec3(0, 0, 5)}, 1, false},  // one ahead, one close behind: forwards
        {{Vec3(0, 0, 5)}, 1, true},                    // only close behind: backwards
        {{Vec3(0, 0, -30), Vec3(0, 0, 20)}, 0, false}, // nobody in range
    };
    double x = 0.0;
    for (const Case& c : cases) {
        cars.clear();
        x += 100.0;
        ArcadeCar* own = car_at(Vec3(x, 0, 0));
        for (const Vec3& t : c.targets) car_at(Vec3(x, 0, 0) + t);
        give(own, {"bomb"});
        int throws = 0;
        bool backwards = false;
        own->bomb_thrown.connect([&](bool back) {
            ++throws;
            backwards = back;
        });
        Rng seed(4);
        ItemDriver driver(seed);
        driver._fire_cooldown = 0.0;
        frame(driver, own);
        EXPECT_EQ(throws, c.throws);
        if (throws) {
            EXPECT_EQ(backwards, c.backwards);
            EXPECT_NEAR(driver._fire_cooldown, AiDriver::FIRE_COOLDOWN[1] * 0.6, 1e-9);
        }
    }
}
