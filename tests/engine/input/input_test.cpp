/*
 * Drives Input from two sides: events injected directly, and SDL events pushed to the queue and
 * fetched with poll(). Either way the tests then look at the held state, the strength of named
 * actions and the handlers that the router calls. The InputActions fixture binds two actions to
 * several sources each, so that mixing keys, buttons and axes can be checked. Frame-based queries
 * such as is_action_just_pressed depend on begin_frame() being called between frames.
 */
#include "engine/input/input.h"
#include "engine/input/key_codes.h"
#include "tests/engine/input/sdl_input_fixture.h"

#include <gtest/gtest.h>

namespace {

// Device -1 in a binding stands for any pad: the tests below trigger these bindings from pads 0, 1
// and 3. The direction is the sign of the half axis that counts.
InputEvent axis_binding(int axis, double direction) { return InputEvent::make_pad_axis(-1, axis, direction); }

class InputActions : public ::testing::Test {
protected:
    // Both actions get a dead zone of 0.2, on which the expected strengths below depend. "fire"
    // mixes an analog trigger with a button, "steer_left" a stick with a key.
    void SetUp() override {
        map().add_action("steer_left", 0.2);
        map().action_add_event("steer_left", axis_binding(PAD_AXIS_LEFT_X, -1.0));
        map().action_add_event("steer_left", InputEvent::make_key('A', true));
        map().add_action("fire", 0.2);
        map().action_add_event("fire", axis_binding(PAD_AXIS_TRIGGER_LEFT, 1.0));
        map().action_add_event("fire", InputEvent::make_pad_button(-1, PAD_BUTTON_LEFT_SHOULDER, true));
    }
    InputMap& map() { return input.input_map(); }
    Input input;
};

}  // namespace

// Strength is rescaled so that it starts at 0 on the edge of the dead zone: (|value| - 0.2) / (1 -
// 0.2). For -0.6 that is 0.4 / 0.8 = 0.5, for -0.21 it is 0.01 / 0.8 = 0.0125. A value exactly on
// the edge is not yet pressed.
TEST_F(InputActions, AxisStrengthThroughDeadZone) {
    struct Case {
        double value, strength;
        bool pressed;
    } cases[] = {
        {0.0, 0.0, false}, {-0.2, 0.0, false}, {-0.21, 0.0125, true}, {-0.6, 0.5, true},
        {-1.0, 1.0, true}, {0.9, 0.0, false},  // the other direction gives nothing
    };
    for (const Case& c : cases) {
        input.inject(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, c.value));
        EXPECT_NEAR(input.action_strength("steer_left"), c.strength, 1e-9) << c.value;
        EXPECT_EQ(input.is_action_pressed("steer_left"), c.pressed) << c.value;
    }
}

// An action takes the maximum over its sources, not the sum or the latest event. Stick at 0.5 and
// key at 1.0 give 1.0, and letting go of the key falls back to the 0.5 that pad 1 still holds.
// This needs the state kept per pad.
TEST_F(InputActions, StrongestSourceWinsAndReleasesOnlyWhenAllLetGo) {
    input.inject(InputEvent::make_pad_axis(1, PAD_AXIS_LEFT_X, -0.6));
    EXPECT_DOUBLE_EQ(input.action_strength("steer_left"), 0.5);
    input.inject(InputEvent::make_key('A', true));
    EXPECT_DOUBLE_EQ(input.action_strength("steer_left"), 1.0);
    input.inject(InputEvent::make_key('A', false));
    EXPECT_DOUBLE_EQ(input.action_strength("steer_left"), 0.5);
    // A second pad at rest does not cancel the first one's stick.
    input.inject(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, 0.0));
    EXPECT_DOUBLE_EQ(input.action_strength("steer_left"), 0.5);
    input.inject(InputEvent::make_pad_axis(1, PAD_AXIS_LEFT_X, 0.0));
    EXPECT_FALSE(input.is_action_pressed("steer_left"));
}

// The "just" queries compare the action as a whole with the frame, not its single sources.
TEST_F(InputActions, JustPressedLastsOneFrame) {
    input.begin_frame();
    input.inject(InputEvent::make_pad_button(0, PAD_BUTTON_LEFT_SHOULDER, true));
    EXPECT_TRUE(input.is_action_just_pressed("fire"));
    input.begin_frame();
    EXPECT_TRUE(input.is_action_pressed("fire"));
    EXPECT_FALSE(input.is_action_just_pressed("fire"));
    // The trigger joins in while the button is held: no second press.
    input.inject(InputEvent::make_pad_axis(0, PAD_AXIS_TRIGGER_LEFT, 1.0));
    EXPECT_FALSE(input.is_action_just_pressed("fire"));
    input.inject(InputEvent::make_pad_button(0, PAD_BUTTON_LEFT_SHOULDER, false));
    input.inject(InputEvent::make_pad_axis(0, PAD_AXIS_TRIGGER_LEFT, 0.0));
    // The release counts only after both sources are let go; the button alone would leave the
    // trigger holding the action.
    EXPECT_TRUE(input.is_action_just_released("fire"));
    // A tap inside one frame still counts as a press of that frame.
    input.begin_frame();
    input.inject(InputEvent::make_pad_button(0, PAD_BUTTON_LEFT_SHOULDER, true));
    input.inject(InputEvent::make_pad_button(0, PAD_BUTTON_LEFT_SHOULDER, false));
    EXPECT_TRUE(input.is_action_just_pressed("fire"));
    EXPECT_FALSE(input.is_action_pressed("fire"));
}

// Matches single events against the map without touching the input state. An echo belongs to the
// action but is no press unless the third argument admits it, and an unknown action name matches
// nothing.
TEST_F(InputActions, EventMatching) {
    InputEvent repeat = InputEvent::make_key('A', true, true);
    EXPECT_TRUE(map().event_is_action(repeat, "steer_left"));
    EXPECT_FALSE(map().event_is_action_pressed(repeat, "steer_left"));
    EXPECT_TRUE(map().event_is_action_pressed(repeat, "steer_left", true));
    EXPECT_TRUE(map().event_is_action_released(InputEvent::make_key('A', false), "steer_left"));
    EXPECT_FALSE(map().event_is_action(InputEvent::make_key('B', true), "steer_left"));
    EXPECT_FALSE(map().event_is_action(InputEvent::make_key('A', true), "no_such_action"));
    EXPECT_TRUE(map().event_is_action_pressed(InputEvent::make_pad_axis(3, PAD_AXIS_TRIGGER_LEFT, 0.7), "fire"));
    // 0.1 lies inside the dead zone of 0.2, so this event is no press, while 0.7 above is.
    EXPECT_FALSE(map().event_is_action_pressed(InputEvent::make_pad_axis(3, PAD_AXIS_TRIGGER_LEFT, 0.1), "fire"));
    // Adding a binding twice keeps one; erasing it leaves the rest.
    map().action_add_event("fire", InputEvent::make_pad_button(-1, PAD_BUTTON_LEFT_SHOULDER, true));
    // Still the trigger and the button from SetUp, so the repeated binding was recognised by
    // value.
    EXPECT_EQ(map().action_get_events("fire").size(), 2u);
    map().action_erase_event("fire", InputEvent::make_pad_button(-1, PAD_BUTTON_LEFT_SHOULDER, true));
    EXPECT_EQ(map().action_get_events("fire").size(), 1u);
}

// Bad events must neither reach a handler nor change the state. One NaN stored as an axis value
// would otherwise spoil later comparisons.
TEST_F(InputActions, MalformedEventsAreDropped) {
    int seen = 0;
    input.router().add_handler(InputRouter::Stage::INPUT, [&](const InputEvent&) {
        ++seen;
        // Returning false leaves the event unconsumed, so this handler only counts.
        return false;
    });
    input.inject(InputEvent::make_pad_axis(0, 17, 1.0));
    input.inject(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, std::nan("")));
    input.inject(InputEvent::make_pad_button(0, 99, true));
    // The wildcard -1 is valid in a binding, but a real event must name its pad.
    input.inject(InputEvent::make_pad_button(-1, 0, true));
    input.inject(InputEvent::make_key(KEY_NONE, true));
    input.inject(InputEvent::make_touch(-1, true, Vec2(0.0)));
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(input.pad_axis(0, PAD_AXIS_LEFT_X), 0.0);
    // Out-of-range readings are clamped, triggers never go negative.
    input.inject(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_X, -7.0));
    input.inject(InputEvent::make_pad_axis(0, PAD_AXIS_TRIGGER_LEFT, -0.5));
    EXPECT_EQ(input.pad_axis(0, PAD_AXIS_LEFT_X), -1.0);
    EXPECT_EQ(input.pad_axis(0, PAD_AXIS_TRIGGER_LEFT), 0.0);
    // The two clamped events are delivered, unlike the dropped ones, which left the count at 0.
    EXPECT_EQ(seen, 2);
}

// These actions are not added in SetUp: a new Input brings them along. Stick up is negative Y.
TEST_F(InputActions, DefaultMenuActions) {
    EXPECT_TRUE(map().event_is_action_pressed(InputEvent::make_key(KEY_ENTER, true), InputMap::UI_ACCEPT));
    EXPECT_TRUE(map().event_is_action_pressed(InputEvent::make_key(KEY_ESCAPE, true), InputMap::UI_CANCEL));
    EXPECT_TRUE(map().event_is_action_pressed(InputEvent::make_pad_axis(0, PAD_AXIS_LEFT_Y, -0.8), InputMap::UI_UP));
    EXPECT_TRUE(map().event_is_action_pressed(InputEvent::make_pad_button(2, PAD_BUTTON_DPAD_DOWN, true), InputMap::UI_DOWN));
}

// Stage order decides before the order of registration: "game" is added first yet runs last.
// Within a stage, the handler with priority 10 runs ahead of the one with the default. inject()
// returns whether some handler consumed the event, which is why it turns false once "ui" is
// removed.
TEST(InputRouting, StagesRunInOrderAndConsumingStops) {
    Input input;
    std::vector<std::string> order;
    auto handler = [&](const std::string& name, bool consume) {
        // Copies name and consume, because the returned lambda outlives this call; only order is
        // shared by reference.
        return [&order, name, consume](const InputEvent&) {
            order.push_back(name);
            return consume;
        };
    };
    input.router().add_handler(InputRouter::Stage::UNHANDLED, handler("game", false));
    int ui = input.router().add_handler(InputRouter::Stage::UI, handler("ui", true));
    input.router().add_handler(InputRouter::Stage::INPUT, handler("input", false));
    input.router().add_handler(InputRouter::Stage::INPUT, handler("urgent", false), 10);

    EXPECT_TRUE(input.inject(InputEvent::make_key('Q', true)));
    EXPECT_EQ(order, (std::vector<std::string>{"urgent", "input", "ui"}));
    // The state changes even for a consumed event.
    EXPECT_TRUE(input.is_key_pressed('Q'));

    order.clear();
    input.router().remove_handler(ui);
    EXPECT_FALSE(input.inject(InputEvent::make_key('Q', false)));
    EXPECT_EQ(order, (std::vector<std::string>{"urgent", "input", "game"}));
}

// The router must cope with its handler list changing during a call. A handler removed by an
// earlier one must not run any more, even for the event already under way.
TEST(InputRouting, HandlerMayRemoveAnotherWhileRouting) {
    Input input;
    int later_calls = 0;
    int later = 0;
    input.router().add_handler(InputRouter::Stage::INPUT, [&](const InputEvent&) {
        // Captured by reference, as the id is assigned only after this handler has been
        // registered.
        input.router().remove_handler(later);
        return false;
    });
    later = input.router().add_handler(InputRouter::Stage::UI, [&](const InputEvent&) {
        ++later_calls;
        return false;
    });
    input.inject(InputEvent::make_key('Q', true));
    EXPECT_EQ(later_calls, 0);
}

// Events that SDL delivers, through the real queue.
class InputFromSdl : public SdlInputTest {
protected:
    // SDL gives finger positions as fractions of the window, from 0 to 1. The event is zeroed
    // first so that unset fields hold no garbage.
    SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
};

// Only the first key-down counts; the echo and the key-up add no request, and none of the three
// turns into a KEY event.
TEST_F(InputFromSdl, BackKeyIsOneRequestPerPressAndNoKeyEvent) {
    int requests = 0;
    input.set_back_request_handler([&requests] { ++requests; });
    push(key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK));
    push(key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, true));
    push(key(SDL_KEYUP, SDL_SCANCODE_AC_BACK));
    input.poll();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(of_type(InputEvent::Type::KEY).empty());
    // Without a handler the press is simply dropped.
    input.set_back_request_handler(nullptr);
    push(key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK));
    input.poll();
    EXPECT_EQ(requests, 1);
}

// Left and right Shift share one code and one held state. That is why releasing the right one ends
// the press begun with the left.
TEST_F(InputFromSdl, KeysArePhysicalWithEcho) {
    push(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
    push(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, true));
    push(key(SDL_KEYUP, SDL_SCANCODE_RSHIFT));
    input.poll();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].key, KEY_SHIFT);
    EXPECT_TRUE(seen[0].pressed);
    EXPECT_FALSE(seen[0].echo);
    EXPECT_TRUE(seen[1].echo);
    EXPECT_FALSE(seen[2].pressed);
    EXPECT_FALSE(input.is_key_pressed(KEY_SHIFT));
}

// SDL's finger ids can be any number, so each finger gets the lowest free index while it is down.
// Positions are scaled by the screen size: 0.1 * 1000 = 100 and 0.5 * 500 = 250. Six events go in
// and five come out, as the motion of the unknown finger is dropped.
TEST_F(InputFromSdl, FingersGetSmallIndicesAndWindowPixels) {
    input.set_screen_size(Vec2(1000, 500));
    push(finger(SDL_FINGERDOWN, 1001, 0.1f, 0.5f));
    push(finger(SDL_FINGERDOWN, 1002, 0.5f, 0.5f));
    push(finger(SDL_FINGERMOTION, 1002, 0.6f, 0.4f));
    push(finger(SDL_FINGERUP, 1001, 0.1f, 0.5f));
    push(finger(SDL_FINGERDOWN, 1003, 0.9f, 0.9f));  // takes the index the first finger left
    push(finger(SDL_FINGERMOTION, 4711, 0.9f, 0.9f));  // never went down: dropped
    input.poll();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].type, InputEvent::Type::TOUCH);
    EXPECT_EQ(seen[0].index, 0);
    EXPECT_NEAR(seen[0].position.x, 100.0, 1e-3);
    EXPECT_NEAR(seen[0].position.y, 250.0, 1e-3);
    EXPECT_EQ(seen[1].index, 1);
    EXPECT_EQ(seen[2].type, InputEvent::Type::DRAG);
    EXPECT_EQ(seen[2].index, 1);
    EXPECT_NEAR(seen[2].position.x, 600.0, 1e-3);
    EXPECT_EQ(seen[3].index, 0);
    EXPECT_FALSE(seen[3].pressed);
    // Finger 1003 reuses index 0, which finger 1001 gave up one event earlier; finger 1002 keeps
    // index 1 throughout.
    EXPECT_EQ(seen[4].index, 0);
    EXPECT_TRUE(input.is_touch_pressed(0));
    EXPECT_TRUE(input.is_touch_pressed(1));
    EXPECT_NEAR(input.touch_position(1).y, 200.0, 1e-3);
}

// After the focus is lost, the key-up may go to another window, so the key would stay held for
// good. Input therefore sends the release itself.
TEST_F(InputFromSdl, LosingFocusReleasesHeldKeys) {
    input.inject(InputEvent::make_key('W', true));
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    int others = 0;
    // Setting it after push() is early enough, since the event waits in SDL's queue until poll().
    input.set_other_event_handler([&](const SDL_Event&) { ++others; });
    input.poll();
    EXPECT_FALSE(input.is_key_pressed('W'));
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.back().pressed);
    EXPECT_EQ(others, 1);  // the window owner still hears of it
}

// Without an override, the safe area is the whole screen. A vibration of zero length is not
// counted, and an amplitude above 1 is clamped, here 1.7 to 1.0.
TEST(InputHandheld, SafeAreaAndVibration) {
    Input input;
    input.set_screen_size(Vec2(800, 600));
    EXPECT_EQ(input.safe_area().size, Vec2(800, 600));
    input.set_safe_area_override(Input::ScreenRect{Vec2(44, 0), Vec2(700, 600)});
    EXPECT_EQ(input.safe_area().position.x, 44.0);
    input.vibrate_handheld(0, 1.0);
    EXPECT_EQ(input.vibration_count(), 0);
    input.vibrate_handheld(20, 1.7);
    EXPECT_EQ(input.vibration_count(), 1);
    EXPECT_EQ(input.last_vibration().milliseconds, 20);
    EXPECT_EQ(input.last_vibration().amplitude, 1.0);
}
