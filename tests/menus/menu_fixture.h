/*
 * Lets gtest cases drive a whole menu without a real window. Tests push events into the tree, then
 * run a frame for time and deferred work or a layout pass before reading positions.
 */
#pragma once
// A scene tree with its UI on a canvas of a chosen size, and helpers that send input through it.
#include "engine/input/input_event.h"
#include "engine/input/key_codes.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"

#include <gtest/gtest.h>

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override { canvas(Vec2(1280, 720)); }
    // Canvas and window get the same size, so a position passed to click is a canvas position.
    void canvas(Vec2 size) {
        Gui& gui = Gui::of(tree);
        gui.set_canvas_size(size);
        gui.set_window_size(size);
    }
    void frame(double dt = 1.0 / 60) { tree.process_pass(dt); }
    void layout() { Gui::of(tree).update_layout(); }
    // An echo is a press alone, as a held key repeats without a release in between.
    void key(int code, bool echo = false) {
        tree.push_input(InputEvent::make_key(code, true, echo));
        if (!echo) tree.push_input(InputEvent::make_key(code, false));
    }
    void pad_button(int pad, int button) {
        tree.push_input(InputEvent::make_pad_button(pad, button, true));
        tree.push_input(InputEvent::make_pad_button(pad, button, false));
    }
    void click(Vec2 at) {
        tree.push_input(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, true, at));
        tree.push_input(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, false, at));
    }
    Node* root() { return tree.get_root(); }
    SceneTree tree;
};
