/*
 * Checks the path from a finger to action strengths in two stages. TouchInput holds values per
 * action, adds automatic gas and keeps its options in the settings file. TouchPad turns the
 * position of one finger into gas, brake and a steering target, and writes them to TouchInput. Gas
 * and brake change within the event, while steering moves towards its target in process(). Pad
 * tests call handle_input directly and count vibrations on the shared Input.
 */
#include "core/input/touch_pad.h"
#include "engine/io/config_file.h"
#include "tests/core/settings/settings_fixture.h"

#include <cmath>

namespace {

using TouchInputTest = SettingsFixture;

// Adds a pad for a 1280 by 720 canvas to the settings fixture. No options are loaded, so the tests
// run with the default sensitivity of 0.5.
class TouchPadTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        pad.layout(Vec2(1280, 720), 40.0);
    }
    // A point at a deflection (x right, up positive) from the pad's centre.
    Vec2 at(double x, double up) const { return pad.centre() + Vec2(x, -up) * TouchPad::RADIUS; }
    // Positions are fractions of the pad's radius of 95. Screen y grows downwards, so at() negates
    // `up`: press(0, 0.4) lands 38 pixels above the centre.
    void press(double x, double up, int finger = 0) { pad.handle_input(InputEvent::make_touch(finger, true, at(x, up))); }
    void drag(double x, double up, int finger = 0) { pad.handle_input(InputEvent::make_drag(finger, at(x, up), Vec2(0.0))); }
    int ticks() const { return input.vibration_count(); }

    // Declared in the derived class, so it is destroyed before the touch and controls objects it
    // refers to.
    TouchPad pad{touch, &controls};
};

}  // namespace

TEST_F(TouchInputTest, AutoGasAndRelease) {
    EXPECT_EQ(touch.strength("accelerate"), 0.0);
    touch.set_auto_gas(true);
    EXPECT_EQ(touch.strength("accelerate"), 1.0);  // nobody touches the screen
    // Braking suspends automatic gas, as both at once would work against each other in the
    // throttle.
    touch.set_value("brake", 0.7);
    EXPECT_EQ(touch.strength("accelerate"), 0.0);
    touch.set_pressed("drift", true);
    touch.set_value("left", 4.0);
    EXPECT_EQ(touch.strength("left"), 1.0);
    EXPECT_EQ(controls.strength(Controls::TOUCH, "drift"), 1.0);
    // Releasing clears what fingers hold but not the automatic gas option. With the brake gone,
    // "accelerate" returns to 1.
    touch.release_all();
    for (const std::string& action : Controls::ACTION_NAMES)
        EXPECT_EQ(touch.strength(action), action == "accelerate" ? 1.0 : 0.0) << action;
    touch.set_auto_gas(false);
    EXPECT_EQ(controls.throttle(Controls::TOUCH), 0.0);
}

TEST_F(TouchInputTest, StartReadsButNeverWrites) {
    std::string text =
        "[touch]\nauto_gas = true\nsteer_sensitivity = 7\ntilt_steering = true\n[audio]\nmaster = 0.25\n";
    write_settings(text);
    // The 7 is limited to 1.0 in memory only; reading must not write the corrected value back.
    touch.start();
    EXPECT_TRUE(touch.auto_gas());
    EXPECT_EQ(touch.steer_sensitivity(), 1.0);  // clamped
    EXPECT_EQ(read_settings(), text);

    // A player's change writes the section, drops the old tilt key and keeps the rest.
    touch.set_steer_sensitivity(0.25);
    ConfigFile cfg;
    ASSERT_EQ(cfg.load(settings), ConfigFile::LoadResult::OK);
    EXPECT_EQ(cfg.get_value("touch", "steer_sensitivity").as_real(), 0.25);
    EXPECT_EQ(cfg.get_value("touch", "auto_gas"), Variant(true));
    EXPECT_FALSE(cfg.has_section_key("touch", "tilt_steering"));
    EXPECT_EQ(cfg.get_value("audio", "master").as_real(), 0.25);
}

TEST_F(TouchInputTest, MissingOrMalformedOptions) {
    // With no file, start() keeps the defaults and does not create one.
    touch.start();
    EXPECT_FALSE(settings_exist());
    EXPECT_EQ(touch.auto_gas(), false);
    EXPECT_EQ(touch.steer_sensitivity(), 0.5);
    write_settings("[touch]\nauto_gas = 1\nsteer_sensitivity = -0.5\n");
    touch.start();
    EXPECT_FALSE(touch.auto_gas());  // an integer is not a switch
    // A number below the range is limited to 0, not replaced by the default.
    EXPECT_EQ(touch.steer_sensitivity(), 0.0);
    write_settings("[touch]\nauto_gas = true\nsteer_sensitivity = \"direkt\"\n");
    touch.start();
    EXPECT_TRUE(touch.auto_gas());
    // A value of the wrong kind leaves the current one in place: 0.0 from the start() before, not
    // the default 0.5.
    EXPECT_EQ(touch.steer_sensitivity(), 0.0);
}

// The amounts follow ((x - deadzone) / (0.9 - deadzone)) ^ curve, with full lock from 0.9 on. At
// sensitivity 0.5, a deflection of 0.5 gives (0.35 / 0.75) ^ 2.1 = 0.2018.
TEST(TouchPadResponse, SteerAmountTable) {
    struct Case {
        double sensitivity, deadzone, curve, at03, at05, at07, at09;
    } cases[] = {
        {0.0, 0.22, 2.8, 0.0025, 0.0834, 0.3771, 1.0},
        {0.5, 0.15, 2.1, 0.0341, 0.2018, 0.5214, 1.0},
        {1.0, 0.08, 1.4, 0.1585, 0.3919, 0.6761, 1.0},
    };
    for (const Case& c : cases) {
        double s = c.sensitivity;
        EXPECT_NEAR(TouchPad::deadzone(s), c.deadzone, 1e-12);
        EXPECT_NEAR(TouchPad::curve(s), c.curve, 1e-12);
        // The table has four decimals, so half of the last digit is the tolerance.
        EXPECT_NEAR(TouchPad::steer_amount(0.3, s), c.at03, 5e-5) << s;
        EXPECT_NEAR(TouchPad::steer_amount(0.5, s), c.at05, 5e-5) << s;
        EXPECT_NEAR(TouchPad::steer_amount(0.7, s), c.at07, 5e-5) << s;
        EXPECT_NEAR(TouchPad::steer_amount(0.9, s), c.at09, 1e-12) << s;
        EXPECT_EQ(TouchPad::steer_amount(TouchPad::deadzone(s), s), 0.0);
        // The typed dead zone may differ from the computed one by rounding and so land just past
        // the edge; it gets a tolerance where the line above demands exactly 0.
        EXPECT_LT(TouchPad::steer_amount(c.deadzone, s), 1e-12);
        EXPECT_EQ(TouchPad::steer_amount(1.0, s), 1.0);
    }
}

TEST_F(TouchPadTest, Layout) {
    EXPECT_EQ(pad.centre(), Vec2(145, 571));
    EXPECT_EQ(pad.knob(), pad.centre());
    // The last argument is the left inset; it moves the centre from 145 to 189 and leaves y alone.
    pad.layout(Vec2(1280, 720), 40.0, 44.0);
    EXPECT_EQ(pad.centre(), Vec2(189, 571));
}

TEST_F(TouchPadTest, NewTouchStartsWithoutGas) {
    press(0.0, 0.4);
    EXPECT_TRUE(pad.gas());
    EXPECT_EQ(touch.strength("accelerate"), 1.0);
    EXPECT_EQ(ticks(), 1);  // gas switching on ticks
    pad.release();
    // 0.2 would keep gas that is already on, but a new touch starts with gas off and has to pass
    // 0.25.
    press(0.0, 0.2);
    EXPECT_FALSE(pad.gas());
    EXPECT_EQ(touch.strength("accelerate"), 0.0);
}

TEST_F(TouchPadTest, GasHysteresis) {
    press(0.0, 0.4);
    const struct {
        double up;
        bool gas;
    } steps[] = {{0.0, true}, {-0.05, true}, {-0.15, false}, {0.2, false}, {0.25, false}, {0.26, true}};
    // Gas holds at 0.0 and -0.05, drops by -0.15, and returns only above 0.25. The gap keeps a
    // finger resting near the centre from flickering.
    for (const auto& s : steps) {
        drag(0.0, s.up);
        EXPECT_EQ(pad.gas(), s.gas) << s.up;
        EXPECT_EQ(touch.strength("accelerate"), s.gas ? 1.0 : 0.0) << s.up;
    }
    // One tick for the first press and one for the return at 0.26; switching off is silent.
    EXPECT_EQ(ticks(), 2);
}

TEST_F(TouchPadTest, BrakeAndAutoGas) {
    touch.set_auto_gas(true);
    press(0.0, 0.4);
    EXPECT_EQ(ticks(), 0);  // with automatic gas the gas switch does not tick
    drag(0.0, -0.6);
    EXPECT_TRUE(pad.braking());
    EXPECT_EQ(touch.strength("brake"), 1.0);
    // The brake wins over automatic gas, so the throttle is fully negative and not 0.
    EXPECT_EQ(controls.throttle(Controls::TOUCH), -1.0);
    drag(0.0, -0.5);  // not beyond 0.5
    EXPECT_FALSE(pad.braking());
    EXPECT_EQ(controls.throttle(Controls::TOUCH), 1.0);
}

TEST_F(TouchPadTest, SteeringWithDeadZoneAndFullLockTick) {
    // The dead zone of 0.15 and the 0.2018 below hold for this sensitivity only.
    ASSERT_EQ(touch.steer_sensitivity(), 0.5);
    press(0.15, 0.0);
    EXPECT_EQ(pad.steer_target(), 0.0);
    drag(-0.5, 0.0);
    EXPECT_NEAR(pad.steer_target(), -0.2018, 5e-5);
    EXPECT_EQ(ticks(), 0);
    drag(0.9, 0.0);
    EXPECT_EQ(pad.steer_target(), 1.0);
    EXPECT_EQ(ticks(), 1);
    drag(1.0, 0.0);
    EXPECT_EQ(ticks(), 1);  // still at full lock
    // Leaving full lock arms the tick again, so the next drag past 0.9 counts as a second one.
    drag(0.5, 0.0);
    drag(0.95, 0.0);
    EXPECT_EQ(ticks(), 2);
    EXPECT_NEAR(input.last_vibration().amplitude, 0.6 * 0.8, 1e-9);
    EXPECT_EQ(input.last_vibration().milliseconds, 20);
}

TEST_F(TouchPadTest, SmoothingTowardsTheTarget) {
    press(1.0, 0.0);
    pad.process(1.0 / 60.0);
    // Each step closes the share 1 - exp(-dt / STEER_SMOOTH) of the gap to the target, about 0.24
    // for one frame at 60 Hz.
    double first = 1.0 - std::exp(-1.0 / 60.0 / TouchPad::STEER_SMOOTH);
    EXPECT_NEAR(pad.steer_value(), first, 1e-12);
    EXPECT_NEAR(first, 0.24, 0.005);
    EXPECT_NEAR(touch.strength("right"), first, 1e-12);
    EXPECT_EQ(touch.strength("left"), 0.0);
    for (int i = 0; i < 120; ++i) pad.process(1.0 / 60.0);
    // The signs differ: right is positive in the pad's steer_value but negative in
    // Controls::steer.
    EXPECT_NEAR(controls.steer(Controls::TOUCH), -1.0, 1e-6);
    pad.process(std::nan(""));  // a broken frame time changes nothing
    EXPECT_NEAR(pad.steer_value(), 1.0, 1e-6);
}

TEST_F(TouchPadTest, ReachAndClamping) {
    press(1.6, 0.0);
    EXPECT_EQ(pad.finger(), -1);  // outside the 285 x 285 square
    // The reach is 142.5 from the centre on each axis. 1.6 * 95 = 152 misses it; 1.4 * 95 = 133 is
    // inside, even on the diagonal.
    press(1.4, 1.4);
    EXPECT_EQ(pad.finger(), 0);
    // Each axis is clamped on its own, and y keeps the screen's direction, so up is -1.
    EXPECT_EQ(pad.deflection(), Vec2(1.0, -1.0));
    EXPECT_EQ(pad.steer_target(), 1.0);
    EXPECT_TRUE(pad.gas());
}

TEST_F(TouchPadTest, OtherFingersAreIgnored) {
    press(-0.6, 0.4, 0);
    double target = pad.steer_target();
    // While finger 0 holds the pad, events of other fingers return false and change nothing, not
    // even when such a finger lifts.
    EXPECT_FALSE(pad.handle_input(InputEvent::make_touch(1, true, at(0.8, -0.8))));
    EXPECT_FALSE(pad.handle_input(InputEvent::make_drag(1, at(0.9, -0.9), Vec2(0.0))));
    EXPECT_FALSE(pad.handle_input(InputEvent::make_touch(1, false, at(0.9, -0.9))));
    EXPECT_EQ(pad.finger(), 0);
    EXPECT_EQ(pad.steer_target(), target);
    EXPECT_TRUE(pad.gas());
    EXPECT_FALSE(pad.braking());
}

TEST_F(TouchPadTest, ReleaseDropsEverythingAtOnce) {
    press(-1.0, 0.4);
    // Half a second of smoothing brings the steering close to full, so the drop to 0 below is a
    // real jump.
    pad.process(0.5);
    ASSERT_GT(touch.strength("left"), 0.9);
    pad.release();  // the pause menu opens
    for (const char* action : {"left", "right", "accelerate", "brake"}) EXPECT_EQ(touch.strength(action), 0.0) << action;
    EXPECT_EQ(pad.knob(), pad.centre());
    EXPECT_EQ(pad.steer_value(), 0.0);
    // Lifting the finger does the same.
    press(0.0, -0.8);
    EXPECT_EQ(touch.strength("brake"), 1.0);
    pad.handle_input(InputEvent::make_touch(0, false, at(0.0, -0.8)));
    EXPECT_EQ(touch.strength("brake"), 0.0);
    EXPECT_EQ(pad.finger(), -1);
}

TEST_F(TouchPadTest, Drawing) {
    auto idle = pad.drawing();
    ASSERT_EQ(idle.size(), 7u);  // pad, dead-zone band, four arrows, knob
    EXPECT_EQ(idle[0].position, Vec2(50, 476));
    EXPECT_NEAR(idle[0].color.a, 0.08, 1e-6);
    // The band is as wide as the dead zone on both sides: 2 * 0.15 * 95 = 28.5 pixels.
    EXPECT_NEAR(idle[1].size.x, 2 * 0.15 * 95, 1e-9);
    EXPECT_EQ(idle[6].position, pad.centre());
    EXPECT_NEAR(idle[6].color.a, 0.25, 1e-6);
    // Up arrow: tip 11 px beyond an anchor 16 px inside the top edge.
    EXPECT_EQ(idle[2].points[0], Vec2(145, 571 - 95 + 16 - 11));

    int redraws = 0;
    pad.redraw_requested = [&] { ++redraws; };
    press(0.0, -0.8);
    // One event asks for one redraw, though the brake, the arrow and the knob all change.
    EXPECT_EQ(redraws, 1);
    auto braking = pad.drawing();
    EXPECT_EQ(braking[3].color, Color(1, 0.45f, 0.4f, 0.65f));  // the down arrow lights up red
    EXPECT_EQ(braking[6].position, at(0.0, -0.8));
    EXPECT_NEAR(braking[6].color.a, 0.75, 1e-6);
}
