// A player's taps of fire, switch and reset that begin and end between two frames (a low frame
// rate, a quick finger) still act once each, on the keyboard (as SDL sends the keys), a pad and
// the touch buttons; taps while the car may not drive do nothing afterwards.
#include "behaviour_world.h"
#include "core/input/controls.h"
#include "core/input/touch_input.h"
#include "engine/input/input.h"
#include "engine/input/key_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

SDL_Event sdl_key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

struct TapWorld {
    std::string device;
    BehaviourWorld world;
    ArcadeCar* car = nullptr;
    int respawns = 0;  // the race's respawn asked for

    explicit TapWorld(const std::string& d) : device(d) {
        Input::singleton().reset();
        car = world.add_car("racecar", Vec3(0.0), [&](ArcadeCar& c) {
            c.autopilot = nullptr;
            c.device = device;
        });
        car->respawn_requested.connect([this] { ++respawns; });
        world.seconds(0.2);
    }
    ~TapWorld() {
        Input::singleton().reset();
        TouchInput::instance().release_all();
    }

    // The action's first binding goes down (and up again unless `hold`), all before the next frame.
    void press(const std::string& action, bool down) {
        Controls& c = Controls::instance();
        Input& input = Input::singleton();
        if (device == Controls::TOUCH) {
            TouchInput::instance().set_pressed(action, down);
        } else if (Controls::pad_id(device) >= 0) {
            input.inject(InputEvent::make_pad_button(Controls::pad_id(device), c.PAD_BUTTONS[action].front(), down));
        } else {
            const int key = c.KEYS[Controls::KEYBOARD][action].front();
            const SDL_Scancode code = action == "fire" ? SDL_SCANCODE_SPACE : action == "reset" ? SDL_SCANCODE_R : SDL_SCANCODE_E;
            ASSERT_EQ(KeyCodes::from_scancode(code), key);
            input.handle_sdl_event(sdl_key(code, down));
        }
    }
    void tap(const std::string& action) {
        press(action, true);
        press(action, false);
    }
    size_t items() const { return car->inventory().items.size(); }
};

}  // namespace

class DeviceTaps : public ::testing::TestWithParam<const char*> {};

TEST_P(DeviceTaps, ATapWithinOneFrameFiresSwitchesAndResetsOnce) {
    TapWorld w(GetParam());
    ArcadeCar& car = *w.car;
    ASSERT_TRUE(car.give_item("turbo"));
    ASSERT_TRUE(car.give_item("korken"));
    w.world.seconds(1.5);  // both have stopped rolling
    ASSERT_EQ(car.inventory().selected, 0);

    w.tap("switch");
    w.world.step();
    EXPECT_EQ(car.inventory().selected, 1) << "switched by a tap inside one frame";

    w.tap("fire");
    w.world.step();
    EXPECT_EQ(w.items(), 1u) << "fired by a tap inside one frame";

    // Held over many frames: one press, one use.
    ASSERT_TRUE(car.give_item("turbo"));
    w.world.seconds(1.5);
    w.press("fire", true);
    w.world.seconds(0.5);
    w.press("fire", false);
    w.world.step();
    EXPECT_EQ(w.items(), 1u);

    w.tap("reset");
    w.world.seconds(0.1);
    EXPECT_EQ(w.respawns, 1) << "put back by a tap inside one frame";
}

TEST_P(DeviceTaps, TapsWhileFrozenDoNothingButAHeldButtonActsWhenFree) {
    TapWorld w(GetParam());
    ArcadeCar& car = *w.car;
    ASSERT_TRUE(car.give_item("turbo"));
    ASSERT_TRUE(car.give_item("korken"));
    w.world.seconds(1.5);
    car.frozen = true;
    w.tap("fire");
    w.tap("reset");
    w.world.step();
    w.tap("switch");
    w.world.step();
    car.frozen = false;
    w.world.seconds(0.2);
    EXPECT_EQ(w.items(), 2u);
    EXPECT_EQ(car.inventory().selected, 0);
    EXPECT_EQ(w.respawns, 0);
    // Pressed while frozen and still held: it counts on the first free frame.
    car.frozen = true;
    w.press("switch", true);
    w.world.step();
    car.frozen = false;
    w.world.step();
    EXPECT_EQ(car.inventory().selected, 1);
    w.press("switch", false);
}

// The two local players' usual devices and the touch buttons.
INSTANTIATE_TEST_SUITE_P(Devices, DeviceTaps, ::testing::Values("keyboard", "pad:0", "touch"));
