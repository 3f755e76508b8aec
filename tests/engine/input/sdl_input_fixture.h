#pragma once
// An open input layer that records every event it routes, for tests that feed it through SDL's
// real queue (pushed events, virtual pads).
#include "engine/input/input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(input.open());
        input.poll();
        input.router().add_handler(InputRouter::Stage::INPUT, [this](const InputEvent& e) {
            seen.push_back(e);
            return false;
        });
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    std::vector<InputEvent> of_type(InputEvent::Type t) const {
        std::vector<InputEvent> out;
        for (const InputEvent& e : seen)
            if (e.type == t) out.push_back(e);
        return out;
    }
    Input input;  // before anything a test plugs in: that unplugs before the input layer closes
    std::vector<InputEvent> seen;
};
