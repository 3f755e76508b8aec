/*
 * Gives UI tests a tree with its Gui, and sends the input helpers through one push() that brings
 * the layout up to date before the tree routes the event.
 */
#pragma once
// A scene tree with a 1280 x 720 canvas whose window pixels equal canvas pixels, and helpers
// that push input through the tree's routing as the platform would.
#include "engine/input/input_event.h"
#include "engine/input/input_map.h"
#include "engine/input/key_codes.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"

#include <gtest/gtest.h>

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        gui = &Gui::of(tree);
        gui->set_canvas_size(Vec2(1280, 720));
        gui->set_window_size(Vec2(1280, 720));
        map.load_default_actions();
        // The Gui holds only a pointer to the fixture's own map.
        gui->input_map = &map;
    }
    template <class T, class... A>
    T* add(A&&... args) {
        return tree.get_root()->create_child<T>(std::forward<A>(args)...);
    }
    void layout() { gui->update_layout(); }
    // Laying out before every event lets a test add or resize a control and click it at once,
    // without calling layout() itself.
    void push(const InputEvent& e) {
        layout();
        tree.push_input(e);
    }
    void key(int k) {
        push(InputEvent::make_key(k, true));
        push(InputEvent::make_key(k, false));
    }
    void click(Vec2 p) {
        push(InputEvent::make_mouse_motion(p, Vec2(0.0)));
        push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, true, p));
        push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, false, p));
    }

    SceneTree tree;
    Gui* gui = nullptr;
    InputMap map;
};

// Compares within 4 ULPs, and a failed component does not stop the others from being checked.
inline void expect_rect(const Rect2& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.position.x, x);
    EXPECT_DOUBLE_EQ(r.position.y, y);
    EXPECT_DOUBLE_EQ(r.size.x, w);
    EXPECT_DOUBLE_EQ(r.size.y, h);
}
