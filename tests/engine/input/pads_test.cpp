/*
 * Tests how pads get their player numbers, first on PadRegistry alone and then with virtual pads
 * that pass through SDL and Input. The registry ties a number to a pad's model and remembers it
 * after a disconnect, so a returning pad continues under its old number. In the SDL tests, a plug,
 * unplug or button change shows in Input only after the next poll(). Rumble goes the other way,
 * from Input to the virtual pad, and is read back there without a poll.
 */
#include "engine/input/input.h"
#include "engine/input/pad_registry.h"
#include "engine/input/virtual_pad.h"
#include "tests/engine/input/sdl_input_fixture.h"

#include <gtest/gtest.h>

// connect() takes SDL's instance id, which changes on every reconnect, and a model key, which does
// not. Instance 13 thus gets number 0 back from instance 10 because both are "model-a".
TEST(PadRegistry, ReconnectedPadGetsItsNumberBack) {
    PadRegistry r;
    EXPECT_EQ(r.connect(10, "model-a", "Pad A"), 0);
    EXPECT_EQ(r.connect(11, "model-b", "Pad B"), 1);
    EXPECT_EQ(r.connect(10, "model-a", "Pad A"), 0);  // the same instance twice
    EXPECT_EQ(r.disconnect(10), 0);
    // -1 means that no connected pad has this instance id.
    EXPECT_EQ(r.disconnect(10), -1);
    EXPECT_FALSE(r.is_connected(0));
    EXPECT_EQ(r.name_of(0), "");
    // A different model does not take the number the absent pad may come back to.
    EXPECT_EQ(r.connect(12, "model-c", "Pad C"), 2);
    EXPECT_EQ(r.connect(13, "model-a", "Pad A"), 0);
    EXPECT_EQ(r.connected(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.number_of(13), 0);
    EXPECT_EQ(r.instance_of(2), 12);
}

TEST(PadRegistry, TwoAlikePadsAndManyModels) {
    PadRegistry r;
    EXPECT_EQ(r.connect(1, "same", "X"), 0);
    EXPECT_EQ(r.connect(2, "same", "X"), 1);
    // Number 1 leaves first, so the result below shows that alike pads go by the lowest number,
    // not by the time away.
    r.disconnect(2);
    r.disconnect(1);
    EXPECT_EQ(r.connect(3, "same", "X"), 0);  // the lower of the two remembered numbers
    EXPECT_EQ(r.connect(4, "same", "X"), 1);
    // Once every low number is remembered, the one away longest is given to a new model.
    PadRegistry full;
    // Takes the numbers 0 to REMEMBERED - 1, so that none is left unused.
    for (int i = 0; i < PadRegistry::REMEMBERED; ++i) full.connect(i, "m" + std::to_string(i), "");
    full.disconnect(5);
    full.disconnect(2);
    EXPECT_EQ(full.connect(100, "new", ""), 5);
    EXPECT_EQ(full.connect(101, "new2", ""), 2);
    // All those numbers are in use again, so numbering goes on above them and no connected pad is
    // displaced.
    EXPECT_EQ(full.connect(102, "new3", ""), PadRegistry::REMEMBERED);
}

using VirtualPads = SdlInputTest;

TEST_F(VirtualPads, ButtonsAxesAndName) {
    VirtualPad pad("Testpad");
    ASSERT_TRUE(pad.plug_in());
    input.poll();
    auto connections = of_type(InputEvent::Type::PAD_CONNECTION);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0].device, 0);
    EXPECT_TRUE(connections[0].pressed);
    EXPECT_EQ(input.connected_pads(), std::vector<int>{0});
    EXPECT_EQ(input.pad_name(0), "Testpad");

    pad.set_button(PAD_BUTTON_DPAD_LEFT, true);
    pad.set_axis(PAD_AXIS_LEFT_X, 0.8);
    pad.set_axis(PAD_AXIS_TRIGGER_RIGHT, 0.5);
    input.poll();
    EXPECT_TRUE(input.is_pad_button_pressed(0, PAD_BUTTON_DPAD_LEFT));
    EXPECT_NEAR(input.pad_axis(0, PAD_AXIS_LEFT_X), 0.8, 1e-3);
    // The tolerance is wider than for the stick, as a trigger value loses more precision on its
    // way through SDL.
    EXPECT_NEAR(input.pad_axis(0, PAD_AXIS_TRIGGER_RIGHT), 0.5, 2e-3);
    EXPECT_NEAR(input.pad_axis(0, PAD_AXIS_TRIGGER_LEFT), 0.0, 1e-3);
    // Opposite actions can be active together: the D-pad holds left while the stick holds right.
    EXPECT_TRUE(input.is_action_pressed(InputMap::UI_LEFT));
    EXPECT_TRUE(input.is_action_pressed(InputMap::UI_RIGHT));  // stick beyond the menu dead zone

    // Unplugging lets go of everything the pad held.
    pad.unplug();
    input.poll();
    EXPECT_TRUE(input.connected_pads().empty());
    EXPECT_FALSE(input.is_pad_button_pressed(0, PAD_BUTTON_DPAD_LEFT));
    EXPECT_EQ(input.pad_axis(0, PAD_AXIS_LEFT_X), 0.0);
    EXPECT_FALSE(input.is_action_pressed(InputMap::UI_LEFT));
}

TEST_F(VirtualPads, RumbleReachesTheMotors) {
    VirtualPad pad;
    ASSERT_TRUE(pad.plug_in());
    input.poll();
    input.rumble_pad(0, 0.25, 1.0, 0.5);
    EXPECT_NEAR(pad.rumble().weak, 0.25, 1e-4);
    EXPECT_NEAR(pad.rumble().strong, 1.0, 1e-4);
    input.stop_all_rumble();
    EXPECT_EQ(pad.rumble().weak, 0.0);
    EXPECT_EQ(pad.rumble().strong, 0.0);
    // Remembers the count, so that the two invalid calls below show that no request reached the
    // pad, not even one with zero strength.
    int requests = pad.rumble().requests;
    input.rumble_pad(3, 1.0, 1.0, 1.0);  // no such pad
    input.rumble_pad(0, 1.0, 1.0, std::nan(""));
    EXPECT_EQ(pad.rumble().requests, requests);
}

TEST_F(VirtualPads, NumbersSurviveReconnects) {
    // The differing last numbers make the three pads different models; otherwise C could take over
    // A's number.
    VirtualPad a("Pad A", 0x1209, 0x0a0a), b("Pad B", 0x1209, 0x0b0b), c("Pad C", 0x1209, 0x0c0c);
    ASSERT_TRUE(a.plug_in());
    // Polling after each plug_in() fixes the order in which the pads are numbered.
    input.poll();
    ASSERT_TRUE(b.plug_in());
    input.poll();
    EXPECT_EQ(input.connected_pads(), (std::vector<int>{0, 1}));
    EXPECT_EQ(input.pad_name(1), "Pad B");

    a.unplug();
    input.poll();
    // A is away but its number 0 stays reserved, so C becomes 2 although only one pad is
    // connected.
    ASSERT_TRUE(c.plug_in());
    input.poll();
    EXPECT_EQ(input.pad_name(2), "Pad C");
    ASSERT_TRUE(a.plug_in());
    input.poll();
    EXPECT_EQ(input.pad_name(0), "Pad A");
    EXPECT_EQ(input.connected_pads(), (std::vector<int>{0, 1, 2}));

    // Events of the returned pad carry its old number.
    seen.clear();
    a.set_button(PAD_BUTTON_A, true);
    input.poll();
    auto buttons = of_type(InputEvent::Type::PAD_BUTTON);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].device, 0);
}
