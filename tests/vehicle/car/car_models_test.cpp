// The last procedural models on a driving car: steered fenders and the fork follow the front
// wheels, fixed fenders stay, and the kart's exhaust flames follow the car's throttle.
#include "flat_ground.h"

#include "models/kart_exhaust.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Depth-first visit: f sees n before any of its children, and the whole subtree is covered. n must
// not be null.
void walk(Node* n, const std::function<void(Node*)>& f) {
    f(n);
    for (Node* c : n->get_children()) walk(c, f);
}

}  // namespace

TEST(CarModels, SteeredFendersTurnWithTheFrontWheelsAndTheOthersStay) {
    struct Case {
        const char* id;
        size_t steered;
    };
    for (const Case& c : {Case{"kart", 2}, Case{"buggy", 2}, Case{"tractor", 2}, Case{"monstertruck", 0}, Case{"motorrad", 1}}) {
        SCOPED_TRACE(c.id);
        FlatGround world;
        world.pilot.throttle = 0.6;
        world.pilot.steer = 1.0;
        ArcadeCar* car = world.add_car(c.id);
        ASSERT_NE(car->wheel_fl, nullptr);
        // The expected count is checked before the loops, since a loop over an empty list would
        // pass without testing anything. The monster truck expects 0, so for it only the fixed
        // fenders are compared.
        ASSERT_EQ(car->looks().steer_fenders.size(), c.steered);
        std::vector<std::pair<Node3D*, Basis>> fixed;
        walk(car->looks().holder, [&](Node* n) {
            const std::string name = n->get_name();
            // rfind with position 0 is a prefix test, so a name such as "FendersRear" matches too.
            // Only direct children of model_root count. The cast is unchecked, so a matching node
            // has to be a Node3D.
            if (name.rfind("Fenders", 0) == 0 && n->get_parent() == car->looks().model_root)
                fixed.emplace_back(static_cast<Node3D*>(n), static_cast<Node3D*>(n)->get_basis());
        });
        world.seconds(0.5);
        const double turn = car->wheel_fl->get_rotation().y;
        // Without a real steering angle the comparison below would also pass for fenders that
        // never move, as both sides would be 0.
        EXPECT_GT(std::abs(turn), 0.1);
        for (Node3D* f : car->looks().steer_fenders) EXPECT_NEAR(f->get_rotation().y, turn, 1e-9) << f->get_name();
        for (const auto& [node, basis] : fixed) EXPECT_EQ(node->get_basis(), basis) << node->get_name();
    }
}

TEST(CarModels, KartFlamesFollowTheCarsThrottle) {
    FlatGround world;
    ArcadeCar* car = world.add_car("kart");
    auto* exhaust = dynamic_cast<KartExhaust*>(car->looks().model_root);
    ASSERT_NE(exhaust, nullptr);
    ASSERT_EQ(exhaust->flames.size(), 2u);
    world.seconds(0.3);
    // The pilot's throttle is still at its default of 0 here, so this covers the idle state before
    // any throttle is given.
    for (Node3D* f : exhaust->flames) EXPECT_FALSE(f->is_visible());
    world.pilot.throttle = 1.0;
    world.seconds(0.5);
    EXPECT_GT(exhaust->power, 0.5);
    for (Node3D* f : exhaust->flames) EXPECT_TRUE(f->is_visible());
    world.pilot.throttle = 0.0;
    world.seconds(1.0);
    for (Node3D* f : exhaust->flames) EXPECT_FALSE(f->is_visible());
}
