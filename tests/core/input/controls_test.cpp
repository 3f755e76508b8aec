/*
 * Checks how key, pad and touch input becomes game actions and how bindings and rumble strength
 * are stored. The fixture's helpers feed key, axis and button events into Input; Controls then
 * answers per device id, such as "pad:0", with strengths, presses and press counts. Bindings live
 * in tables for keys, pad buttons and pad axes, which start() fills from the defaults and the
 * settings file and which rebinding writes back. Several tests therefore build a second Controls
 * on the same file to see what was really saved. The tests with a VirtualPad go through SDL itself
 * and need input.open() first.
 */
#include "core/input/controls.h"
#include "engine/input/key_codes.h"
#include "engine/input/virtual_pad.h"
#include "engine/io/config_file.h"
#include "tests/core/settings/settings_fixture.h"

namespace {

using ControlsTest = SettingsFixture;

const char* KB = Controls::KEYBOARD;

}  // namespace

// Throttle is accelerate minus brake, and steering is left minus right, so opposite keys held
// together cancel to 0.
TEST_F(ControlsTest, KeyboardThrottleAndSteer) {
    key(KEY_W, true);
    EXPECT_EQ(controls.throttle(KB), 1.0);
    key(KEY_S, true);
    EXPECT_EQ(controls.throttle(KB), 0.0);
    key(KEY_W, false);
    EXPECT_EQ(controls.throttle(KB), -1.0);
    key(KEY_A, true);
    key(KEY_D, true);
    EXPECT_EQ(controls.steer(KB), 0.0);
    key(KEY_D, false);
    EXPECT_EQ(controls.steer(KB), 1.0);  // positive steers left
    // Two keys are bound to the same action. Releasing A must not end it while the arrow key is
    // still down.
    key(KEY_LEFT, true);
    key(KEY_A, false);
    EXPECT_TRUE(controls.is_pressed(KB, "left"));
    // Keys drive only the keyboard; a pad and unknown devices read nothing.
    EXPECT_EQ(controls.steer("pad:0"), 0.0);
    EXPECT_EQ(controls.strength("joystick", "left"), 0.0);
    EXPECT_EQ(controls.strength(KB, "no_such_action"), 0.0);
}

// The first 0.2 of travel is dead and the rest is stretched to 0..1: -0.61 gives (0.61 - 0.2) /
// 0.8 = 0.5125. An action is pressed above 0.5, so -0.6, which gives exactly 0.5, is not enough.
// Travel to the other side reads 0.
TEST_F(ControlsTest, PadAxisThroughDeadZone) {
    struct Case {
        double stick, left;
        bool pressed;
    } cases[] = {{-0.2, 0.0, false}, {-0.6, 0.5, false}, {-0.61, 0.5125, true}, {-1.0, 1.0, true}, {0.7, 0.0, false}};
    for (const Case& c : cases) {
        axis(0, PAD_AXIS_LEFT_X, c.stick);
        EXPECT_NEAR(controls.strength("pad:0", "left"), c.left, 1e-9) << c.stick;
        EXPECT_EQ(controls.is_pressed("pad:0", "left"), c.pressed) << c.stick;
    }
    // Another pad's stick is not this pad's.
    EXPECT_EQ(controls.strength("pad:1", "right"), 0.0);
}

TEST_F(ControlsTest, TriggerAndDpadAgainstStick) {
    axis(0, PAD_AXIS_TRIGGER_LEFT, 0.5);
    // Triggers use the same dead zone as sticks: (0.5 - 0.2) / 0.8 = 0.375.
    EXPECT_DOUBLE_EQ(controls.strength("pad:0", "fire"), 0.375);
    EXPECT_FALSE(controls.is_pressed("pad:0", "fire"));
    button(0, PAD_BUTTON_DPAD_LEFT, true);
    axis(0, PAD_AXIS_LEFT_X, 0.8);
    EXPECT_EQ(controls.strength("pad:0", "left"), 1.0);
    EXPECT_DOUBLE_EQ(controls.strength("pad:0", "right"), 0.75);
    // The D-pad gives a full 1.0 to the left and the stick (0.8 - 0.2) / 0.8 = 0.75 to the right,
    // which leaves 0.25.
    EXPECT_DOUBLE_EQ(controls.steer("pad:0"), 0.25);
    // The confirm button of the menus is also the pad's accelerate button.
    button(0, Controls::PAD_CONFIRM, true);
    EXPECT_EQ(controls.throttle("pad:0"), 1.0);
}

TEST_F(ControlsTest, AimsBack) {
    axis(2, PAD_AXIS_LEFT_Y, 0.7);
    EXPECT_TRUE(controls.aims_back("pad:2"));
    // The limit itself does not count; the stick has to go beyond 0.6.
    axis(2, PAD_AXIS_LEFT_Y, 0.6);
    EXPECT_FALSE(controls.aims_back("pad:2"));
    button(2, PAD_BUTTON_DPAD_DOWN, true);
    EXPECT_TRUE(controls.aims_back("pad:2"));
    EXPECT_FALSE(controls.aims_back(KB));
    key(KEY_DOWN, true);
    EXPECT_TRUE(controls.aims_back(KB));
}

TEST_F(ControlsTest, EventsAndDevices) {
    InputEvent unbound = InputEvent::make_key(KEY_F1 + 4, true);
    EXPECT_EQ(controls.event_device(unbound), "");  // cannot join a player
    // A release still tells which device it came from, although it triggers no action.
    EXPECT_EQ(controls.event_device(InputEvent::make_key(KEY_E, false)), KB);
    // Even a slight axis movement names its pad; the 0.6 limit applies to event_is_action(), not
    // here.
    EXPECT_EQ(controls.event_device(InputEvent::make_pad_axis(3, 0, 0.1)), "pad:3");
    EXPECT_EQ(controls.event_device(InputEvent::make_touch(0, true, Vec2(1, 1))), "");

    EXPECT_TRUE(controls.event_is_action(InputEvent::make_key(KEY_SPACE, true), "fire"));
    // The third argument marks a key repeat, which must not fire the action again.
    EXPECT_FALSE(controls.event_is_action(InputEvent::make_key(KEY_SPACE, true, true), "fire"));
    EXPECT_FALSE(controls.event_is_action(InputEvent::make_key(KEY_SPACE, false), "fire"));
    EXPECT_TRUE(controls.event_is_action(InputEvent::make_pad_button(5, PAD_BUTTON_Y, true), "switch"));
    // Axis events count beyond 0.6 in the bound direction only.
    EXPECT_FALSE(controls.event_is_action(InputEvent::make_pad_axis(0, 0, -0.6), "left"));
    EXPECT_TRUE(controls.event_is_action(InputEvent::make_pad_axis(0, 0, -0.61), "left"));
    EXPECT_FALSE(controls.event_is_action(InputEvent::make_pad_axis(0, 0, 0.9), "left"));
    // Far enough, but on axis 1, while "left" is bound to axis 0.
    EXPECT_FALSE(controls.event_is_action(InputEvent::make_pad_axis(0, 1, -0.9), "left"));

    EXPECT_TRUE(Controls::is_back(InputEvent::make_key(KEY_ESCAPE, true)));
    EXPECT_FALSE(Controls::is_back(InputEvent::make_key(KEY_ESCAPE, true, true)));
    EXPECT_TRUE(Controls::is_back(InputEvent::make_pad_button(1, Controls::PAD_BACK, true)));
    EXPECT_FALSE(Controls::is_back(InputEvent::make_pad_button(1, Controls::PAD_CONFIRM, true)));

    // pad_id() takes exactly "pad:" followed by digits that fit an int. A sign, a space, a
    // trailing letter, a capital or a number that overflows all give -1.
    struct IdCase {
        const char* id;
        int pad;
    } ids[] = {{"keyboard", -1}, {"pad:0", 0}, {"pad:12", 12}, {"pad:", -1},  {"pad:-1", -1},
               {"pad:1x", -1},   {"pad: 1", -1}, {"Pad:1", -1}, {"pad:99999999999", -1}};
    for (const IdCase& c : ids) EXPECT_EQ(Controls::pad_id(c.id), c.pad) << c.id;
    EXPECT_EQ(controls.device_name(KB), "Tastatur");
    EXPECT_EQ(controls.device_name(Controls::TOUCH), "Touchscreen");
    // Ids count from 0, the names shown to players from 1, so pad 3 becomes number 4.
    EXPECT_EQ(controls.device_name("pad:3"), "Controller 4") << "a pad without a name: its number alone";
    EXPECT_TRUE(controls.is_keyboard(KB));
    EXPECT_FALSE(controls.is_keyboard("pad:0"));
}

// Each pad button is tried against both menu actions, so a mix-up of confirm and back would show.
TEST_F(ControlsTest, StartMakesPadConfirmAndBackTheMenuButtons) {
    controls.start();
    InputMap& map = input.input_map();
    EXPECT_TRUE(map.event_is_action_pressed(InputEvent::make_pad_button(0, Controls::PAD_CONFIRM, true), InputMap::UI_ACCEPT));
    EXPECT_FALSE(map.event_is_action_pressed(InputEvent::make_pad_button(0, Controls::PAD_BACK, true), InputMap::UI_ACCEPT));
    EXPECT_TRUE(map.event_is_action_pressed(InputEvent::make_pad_button(0, Controls::PAD_BACK, true), InputMap::UI_CANCEL));
    EXPECT_FALSE(map.event_is_action_pressed(InputEvent::make_pad_button(0, Controls::PAD_CONFIRM, true), InputMap::UI_CANCEL));
    // The keyboard keeps the platform's menu keys.
    EXPECT_TRUE(map.event_is_action_pressed(InputEvent::make_key(KEY_ENTER, true), InputMap::UI_ACCEPT));
    EXPECT_TRUE(map.event_is_action_pressed(InputEvent::make_key(KEY_ESCAPE, true), InputMap::UI_CANCEL));
    EXPECT_FALSE(settings_exist());  // start-up reads, never writes
}

TEST_F(ControlsTest, Labels) {
    EXPECT_EQ(controls.key_label("accelerate"), "W / ↑");
    EXPECT_EQ(controls.key_label("drift"), "Shift");
    EXPECT_EQ(controls.key_label("fire"), "Leertaste");
    // Buttons are named before the axis, and an action with both kinds shows both.
    EXPECT_EQ(controls.pad_label("left"), "Steuerkreuz ← / Stick ←");
    EXPECT_EQ(controls.pad_label("fire"), "L / ZL");
    EXPECT_EQ(controls.pad_label("reset"), "−");
    // Numbers without a name of their own fall back to the plain number, and so does axis 7 below.
    EXPECT_EQ(Controls::button_name(5), "Knopf 5");
    EXPECT_EQ(Controls::button_name(15), "Knopf 15");
    // A trigger moves in one direction only, so its name has no arrow and the sign makes no
    // difference here.
    EXPECT_EQ(Controls::axis_name(4, -1.0), "ZL");
    EXPECT_EQ(Controls::axis_name(3, 1.0), "Rechter Stick ↓");
    EXPECT_EQ(Controls::axis_name(7, 1.0), "Achse 7");
    EXPECT_EQ(Controls::key_name(KEY_CTRL), "Strg");
}

TEST_F(ControlsTest, RebindingRoundTripThroughTheFile) {
    // A section that Controls does not own is written first, to see below that saving bindings
    // leaves it alone.
    write_settings("[audio]\nmaster = 0.5\n");
    controls.bind_key("fire", 'F');
    // The sign of the movement alone is kept: -0.8 is stored as direction -1.0.
    controls.bind_pad("left", InputEvent::make_pad_axis(0, PAD_AXIS_RIGHT_X, -0.8));
    controls.bind_pad("drift", InputEvent::make_pad_button(0, PAD_BUTTON_X, true));
    EXPECT_EQ(controls.KEYS[KB]["fire"], std::vector<int>{'F'});
    EXPECT_EQ(controls.PAD_AXES.at("left"), (Controls::AxisBinding{2, -1.0}));
    // A new pad binding replaces buttons and axis together, so the old D-pad button is gone. The
    // reverse holds for drift, whose trigger goes when a button is bound.
    EXPECT_TRUE(controls.PAD_BUTTONS.at("left").empty());
    EXPECT_EQ(controls.pad_label("left"), "Rechter Stick ←");
    EXPECT_EQ(controls.PAD_BUTTONS.at("drift"), std::vector<int>{PAD_BUTTON_X});
    EXPECT_EQ(controls.PAD_AXES.count("drift"), 0u);
    // Other keys keep their bindings even when they share the key.
    controls.bind_key("brake", 'W');
    EXPECT_EQ(controls.KEYS[KB]["accelerate"], (std::vector<int>{KEY_W, KEY_UP}));

    Input other_input;
    TouchInput other_touch(other_input);
    // Has an Input and a touch input of its own, so what it knows can have come from the file
    // alone.
    Controls reloaded(other_input, other_touch);
    reloaded.path = settings;
    reloaded.start();
    EXPECT_EQ(reloaded.KEYS, controls.KEYS);
    EXPECT_EQ(reloaded.PAD_BUTTONS, controls.PAD_BUTTONS);
    EXPECT_EQ(reloaded.PAD_AXES, controls.PAD_AXES);

    ConfigFile cfg;
    ASSERT_EQ(cfg.load(settings), ConfigFile::LoadResult::OK);
    EXPECT_EQ(cfg.get_value("audio", "master").as_real(), 0.5);  // the other sections survive
    // Keys are saved as numbers in a list; 'F' is 70.
    EXPECT_EQ(cfg.get_value("bindings", "key_fire"), Variant(VariantArray{Variant(70)}));
    EXPECT_EQ(cfg.get_value("bindings", "axis_left"), Variant(VariantArray{Variant(2), Variant(-1.0)}));

    // The reset reaches the file as well. reloaded reads it a second time and must drop the
    // bindings it loaded before.
    controls.reset_bindings();
    reloaded.start();
    EXPECT_EQ(reloaded.KEYS[KB], Controls::DEFAULT_KEYS);
    EXPECT_EQ(reloaded.PAD_AXES, Controls::DEFAULT_PAD_AXES);
}

// A refused binding must leave the tables as they were and must not even create the settings file.
TEST_F(ControlsTest, UnusableBindingsChangeNothing) {
    controls.bind_key("fire", 999);                                        // no such key
    controls.bind_key("fly", 'F');                                         // no such action
    controls.bind_pad("left", InputEvent::make_pad_axis(0, 0, 0.0));       // a stick at rest has no direction
    controls.bind_pad("left", InputEvent::make_key('F', true));            // not a pad event
    EXPECT_FALSE(settings_exist());
    EXPECT_EQ(controls.KEYS[KB], Controls::DEFAULT_KEYS);
    EXPECT_EQ(controls.PAD_AXES, Controls::DEFAULT_PAD_AXES);
}

// An empty list means different things. For keys it is refused and the default returns, so the
// keyboard always keeps a way to act; for the pad it is a valid wish for no binding.
TEST_F(ControlsTest, EmptyListsInTheFile) {
    write_settings("[bindings]\nkey_fire = []\npad_fire = []\naxis_fire = []\n");
    controls.start();
    EXPECT_EQ(controls.KEYS[KB]["fire"], std::vector<int>{KEY_SPACE});
    EXPECT_TRUE(controls.PAD_BUTTONS.at("fire").empty());
    EXPECT_EQ(controls.PAD_AXES.count("fire"), 0u);
    // An action without a pad binding is shown as a dash rather than as an empty label.
    EXPECT_EQ(controls.pad_label("fire"), "—");
    axis(0, PAD_AXIS_TRIGGER_LEFT, 1.0);
    EXPECT_EQ(controls.strength("pad:0", "fire"), 0.0);
}

// Each bad value falls back to its own default while the good ones next to it are taken over.
TEST_F(ControlsTest, MalformedValuesAreIgnoredOneByOne) {
    write_settings(
        "[controls]\n"
        "rumble = 3.0\n"
        "[bindings]\n"
        "key_accelerate = \"W\"\n"     // wrong kind
        "key_brake = [83, \"x\"]\n"    // a bad element spoils the list
        "key_left = [99999]\n"         // no such key
        "key_right = [70, 71]\n"       // fine
        "pad_drift = [99]\n"           // no such button
        "pad_fire = [3]\n"             // fine
        "pad_reset = 4\n"              // not a list
        "axis_left = [9, 1.0]\n"       // no such axis
        "axis_right = [2]\n"           // direction missing
        "axis_switch = [1, 0.0]\n"     // no direction
        "axis_drift = [5, -1.0]\n");   // fine
    controls.start();
    const Controls::KeyTable& keys = controls.KEYS[KB];
    // 3.0 in the file is refused and gives the default, unlike set_rumble_strength(), which cuts a
    // value that is too high to 1.0.
    EXPECT_EQ(controls.rumble_strength, Controls::DEFAULT_RUMBLE);
    EXPECT_EQ(keys.at("accelerate"), Controls::DEFAULT_KEYS.at("accelerate"));
    // 83 would be a usable key, but the text beside it makes the whole list invalid.
    EXPECT_EQ(keys.at("brake"), Controls::DEFAULT_KEYS.at("brake"));
    EXPECT_EQ(keys.at("left"), Controls::DEFAULT_KEYS.at("left"));
    EXPECT_EQ(keys.at("right"), (std::vector<int>{70, 71}));
    EXPECT_EQ(controls.PAD_BUTTONS.at("drift"), Controls::DEFAULT_PAD_BUTTONS.at("drift"));
    EXPECT_EQ(controls.PAD_BUTTONS.at("fire"), std::vector<int>{3});
    EXPECT_EQ(controls.PAD_BUTTONS.at("reset"), Controls::DEFAULT_PAD_BUTTONS.at("reset"));
    EXPECT_EQ(controls.PAD_AXES.at("left"), Controls::DEFAULT_PAD_AXES.at("left"));
    EXPECT_EQ(controls.PAD_AXES.at("right"), Controls::DEFAULT_PAD_AXES.at("right"));
    // With no direction the entry is ignored, and since "switch" has no axis by default, none
    // appears.
    EXPECT_EQ(controls.PAD_AXES.count("switch"), 0u);
    EXPECT_EQ(controls.PAD_AXES.at("drift"), (Controls::AxisBinding{5, -1.0}));
}

// Puts the same odd text in for a key, a button, an axis and the rumble strength at once.
// 4294967383 is 2^32 + 87: cut to 32 bits it would become 87, the W key, so the range has to be
// checked before the number is narrowed.
TEST_F(ControlsTest, OddValuesOfEveryKindKeepTheDefaults) {
    for (const char* text : {"null", "87", "[87.0]", "[-5]", "[1e30]", "[[87]]", "{\"a\": 1}", "[4294967383]",
                             "Vector2(1, 2)", "[65536]"}) {
        write_settings(std::string("[bindings]\nkey_fire = ") + text + "\npad_fire = " + text + "\naxis_fire = " +
                       text + "\n[controls]\nrumble = " + text + "\n");
        // A new object for each text, so that nothing loaded from the one before can hide a
        // mistake.
        Controls fresh(input, touch);
        fresh.path = settings;
        fresh.start();
        EXPECT_EQ(fresh.KEYS[KB]["fire"], std::vector<int>{KEY_SPACE}) << text;
        EXPECT_EQ(fresh.PAD_BUTTONS.at("fire"), Controls::DEFAULT_PAD_BUTTONS.at("fire")) << text;
        EXPECT_EQ(fresh.PAD_AXES.at("fire"), Controls::DEFAULT_PAD_AXES.at("fire")) << text;
        EXPECT_EQ(fresh.rumble_strength, Controls::DEFAULT_RUMBLE) << text;
    }
}

TEST_F(ControlsTest, UnreadableFileLeavesDefaultsAndIsNotOverwritten) {
    // The length is given because the text contains zero bytes; without it the string would end at
    // the first one.
    std::string garbage("\x00\x01\x02\xff\xfe binary \x00", 14);
    write_settings(garbage);
    controls.start();
    EXPECT_EQ(controls.KEYS[KB], Controls::DEFAULT_KEYS);
    EXPECT_EQ(controls.rumble_strength, Controls::DEFAULT_RUMBLE);
    // Rebinding works in memory, but a file that could not be read is not replaced, so whatever
    // the player has in it is not lost.
    controls.bind_key("fire", 'F');
    EXPECT_EQ(controls.KEYS[KB]["fire"], std::vector<int>{'F'});  // in force for this run
    EXPECT_EQ(read_settings(), garbage);
}

TEST_F(ControlsTest, RumbleStrengthIsSavedAndRead) {
    // Values above the range are cut to 1.0.
    controls.set_rumble_strength(1.7);
    EXPECT_EQ(controls.rumble_strength, 1.0);
    controls.set_rumble_strength(0.3);
    Controls reloaded(input, touch);
    reloaded.path = settings;
    reloaded.start();
    EXPECT_DOUBLE_EQ(reloaded.rumble_strength, 0.3);
    // NaN compares false with everything and could slip through a plain range check. It has to be
    // ignored, so the 0.3 stays.
    controls.set_rumble_strength(std::nan(""));
    EXPECT_DOUBLE_EQ(controls.rumble_strength, 0.3);
}

TEST_F(ControlsTest, TouchVibration) {
    // Weak motor, strong motor, seconds. On a touch screen 0.4 for the strong motor is too faint
    // to vibrate at all, while 0.6 below is enough.
    controls.rumble(Controls::TOUCH, 0.0, 0.4, 0.5);
    EXPECT_EQ(input.vibration_count(), 0);
    controls.rumble(Controls::TOUCH, 0.0, 0.6, 0.02);
    ASSERT_EQ(input.vibration_count(), 1);
    EXPECT_EQ(input.last_vibration().milliseconds, 20);
    // The strong value times the default rumble strength of 0.8, so 0.6 becomes 0.48. Seconds
    // become milliseconds: 0.02 gives 20.
    EXPECT_NEAR(input.last_vibration().amplitude, 0.6 * 0.8, 1e-9);
    controls.rumble(Controls::TOUCH, 0.0, 1.0, 0.29);
    EXPECT_EQ(input.last_vibration().milliseconds, 290);
    controls.rumble(KB, 1.0, 1.0, 1.0);  // a keyboard cannot rumble
    controls.rumble_strength = 0.0;
    controls.rumble(Controls::TOUCH, 1.0, 1.0, 1.0);
    // Still 2: neither the keyboard nor a rumble strength of 0 has added a vibration.
    EXPECT_EQ(input.vibration_count(), 2);
}

TEST_F(ControlsTest, PadsThroughTheVirtualPad) {
    ASSERT_TRUE(input.open());
    VirtualPad pad("Testpad");
    ASSERT_TRUE(pad.plug_in());
    // The pad is seen by Input only once a poll has handled SDL's event for it.
    input.poll();
    // Pretends a touch screen is there, so the device list is the same on a machine without one.
    input.set_touch_screen_override(true);
    EXPECT_EQ(controls.available_devices(), (std::vector<std::string>{KB, Controls::TOUCH, "pad:0"}));
    EXPECT_EQ(controls.device_name("pad:0"), "Controller 1 (Testpad)");

    pad.set_axis(PAD_AXIS_TRIGGER_RIGHT, 1.0);
    input.poll();
    EXPECT_TRUE(controls.is_pressed("pad:0", "drift"));

    controls.rumble("pad:0", 0.5, 1.0, 0.2);
    // Both motors are scaled by 0.8. The tolerance is wider than elsewhere because SDL passes
    // rumble on as 16-bit whole numbers.
    EXPECT_NEAR(pad.rumble().weak, 0.4, 1e-4);
    EXPECT_NEAR(pad.rumble().strong, 0.8, 1e-4);
    controls.stop_all_rumble();
    EXPECT_EQ(pad.rumble().strong, 0.0);
    controls.rumble_strength = 0.0;
    int requests = pad.rumble().requests;
    controls.rumble("pad:0", 1.0, 1.0, 1.0);
    // At strength 0 the pad must not even be sent a request, which a look at the motor values
    // alone would not show.
    EXPECT_EQ(pad.rumble().requests, requests);

    // An unplugged pad reads nothing.
    pad.unplug();
    // The trigger was still fully pulled when the pad went. Its last value has to be dropped, or
    // "drift" would stay pressed for good.
    input.poll();
    EXPECT_FALSE(controls.is_pressed("pad:0", "drift"));
    EXPECT_EQ(controls.available_devices(), (std::vector<std::string>{KB, Controls::TOUCH}));
}

// Presses counted from the events, so that a tap between two frames is not lost: each time an
// action goes down counts once; repeats, a second key of a held action and releases count nothing.
TEST_F(ControlsTest, PressesAreCountedFromTheEvents) {
    EXPECT_EQ(controls.press_count(KB, "fire"), 0u);
    key(KEY_SPACE, true);
    key(KEY_SPACE, false);
    EXPECT_EQ(controls.press_count(KB, "fire"), 1u);
    EXPECT_EQ(controls.press_count(KB, "reset"), 0u);
    key(KEY_SPACE, true);
    input.inject(InputEvent::make_key(KEY_SPACE, true, true));  // the key repeats
    EXPECT_EQ(controls.press_count(KB, "fire"), 2u);
    key(KEY_SPACE, false);
    key(KEY_W, true);
    key(KEY_UP, true);  // the second key of a held action
    EXPECT_EQ(controls.press_count(KB, "accelerate"), 1u);

    // A pad's button and a trigger past the half of its travel, on that pad alone.
    button(1, PAD_BUTTON_BACK, true);
    button(1, PAD_BUTTON_BACK, false);
    EXPECT_EQ(controls.press_count("pad:1", "reset"), 1u);
    EXPECT_EQ(controls.press_count("pad:0", "reset"), 0u);
    // Counts at 0.7 and again at 0.9. 0.65 stays above the limit of 0.6 and is still the same
    // press; the 0.3 in between is what ends it.
    for (double t : {0.3, 0.7, 0.65, 0.3, 0.9, 0.0}) axis(1, PAD_AXIS_TRIGGER_LEFT, t);
    EXPECT_EQ(controls.press_count("pad:1", "fire"), 2u);

    // The touch buttons, and devices that have none.
    touch.set_pressed("switch", true);
    touch.set_pressed("switch", false);
    // A partial value on a touch button is below a press and must not raise the count.
    touch.set_value("switch", 0.4);
    EXPECT_EQ(controls.press_count(Controls::TOUCH, "switch"), 1u);
    // Unknown devices and actions answer 0 instead of failing.
    EXPECT_EQ(controls.press_count("joystick", "fire"), 0u);
    EXPECT_EQ(controls.press_count(KB, "no_such_action"), 0u);
}

TEST_F(ControlsTest, AVirtualPadTapBetweenTwoPollsCounts) {
    ASSERT_TRUE(input.open());
    VirtualPad pad("Testpad");
    ASSERT_TRUE(pad.plug_in());
    input.poll();
    // Both events wait in SDL's queue when the frame polls (the pump queues the press).
    pad.set_button(PAD_BUTTON_LEFT_SHOULDER, true);
    // SDL reads a virtual pad's state when it pumps. Without this call the press and the release
    // would merge into no change, and no event would be queued.
    SDL_PumpEvents();
    pad.set_button(PAD_BUTTON_LEFT_SHOULDER, false);
    input.poll();
    // The button is up again by the time the frame looks, so the state alone has lost the tap; the
    // count has not.
    EXPECT_FALSE(controls.is_pressed("pad:0", "fire"));
    EXPECT_EQ(controls.press_count("pad:0", "fire"), 1u);
    pad.unplug();
    input.poll();
}
