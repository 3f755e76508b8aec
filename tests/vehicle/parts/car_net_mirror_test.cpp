// The checks on what arrives from the network, without a car.
#include "vehicle/car_net_mirror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
}

// effect_ok decides from the method name and the arguments alone. A call passes when the name is
// known and the number, type and range of its arguments fit.
TEST(CarNetMirror, EffectArgumentsAreCheckedBeforeAnythingHappens) {
    struct Case {
        const char* method;
        VariantArray args;
        bool ok;
    };
    // The push direction may be somewhat longer than a unit vector: 1.4 passes and 2 does not. An
    // extra argument is enough to refuse a call, as with start_boost, and so is an item name that
    // is not known.
    const Case cases[] = {
        {"slow_down", {Variant(2.0)}, true},
        {"slow_down", {Variant(-1.0)}, false},
        {"slow_down", {Variant(CarNetMirror::MAX_EFFECT_SECONDS + 1.0)}, false},
        {"slip", {Variant("lange")}, false},
        {"push_away", {Variant(Vec3(1, 0, 0)), Variant(5.0)}, true},
        {"push_away", {Variant(Vec3(1.4, 0, 0)), Variant(5.0)}, true},
        {"push_away", {Variant(Vec3(2, 0, 0)), Variant(5.0)}, false},  // a throw, not a direction
        {"push_away", {Variant(Vec3(1, 0, 0)), Variant(CarNetMirror::MAX_PUSH_STRENGTH + 1.0)}, false},
        {"push_away", {Variant(Vec3(1, 0, 0)), Variant(NaN)}, false},
        {"push_away", {Variant(2.0), Variant(5.0)}, false},
        {"start_boost", {Variant(1.0)}, true},
        {"start_boost", {Variant(1.0), Variant(3)}, false},
        {"take_hit", {}, true},
        {"take_hit", {Variant("niemand")}, false},
        {"give_item", {Variant("rocket")}, true},
        {"give_item", {Variant("goldbarren")}, false},
        {"squash", {}, true},
        {"teleport", {}, false},
    };
    for (const Case& c : cases) {
        // Method names repeat in the table, so the argument count is added to help tell the rows
        // apart in a failure.
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.args.size()));
        EXPECT_EQ(CarNetMirror::effect_ok(c.method, c.args), c.ok);
    }
}

TEST(CarNetMirror, PosesAndLooksMustBeFinite) {
    const VariantArray good = {Variant(Vec3(1, 2, 3)), Variant(Vec3(0.0)), Variant(Vec3(0.0)), Variant(Quat(1, 0, 0, 0))};
    EXPECT_TRUE(CarNetMirror::state_ok(good));
    // Each broken state starts again from the good one, so a refusal has a single cause.
    VariantArray bad = good;
    bad[0] = Variant(Vec3(NaN, 0, 0));
    EXPECT_FALSE(CarNetMirror::state_ok(bad));
    bad = good;
    // All four parts are finite, yet a zero quaternion has no length to normalise and describes no
    // rotation.
    bad[3] = Variant(Quat(0, 0, 0, 0));
    EXPECT_FALSE(CarNetMirror::state_ok(bad));
    // A state needs all its values; a position alone is refused.
    EXPECT_FALSE(CarNetMirror::state_ok({Variant(Vec3(1, 2, 3))}));

    // Unlike a state, a look may be empty. When filled, its third value accepts the sign -1 but
    // not 2.
    EXPECT_TRUE(CarNetMirror::look_ok({}));
    EXPECT_TRUE(CarNetMirror::look_ok({Variant(0.5), Variant(1.0), Variant(-1)}));
    EXPECT_FALSE(CarNetMirror::look_ok({Variant(0.5), Variant(NaN), Variant(0)}));
    EXPECT_FALSE(CarNetMirror::look_ok({Variant(0.5), Variant(1.0), Variant(2)}));
}
