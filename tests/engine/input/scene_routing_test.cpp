/*
 * Sends key events through an Input whose router feeds a MainLoop's scene tree, and checks in
 * which order the nodes, the UI callback and a handler behind the tree see them. The listeners and
 * the UI callback append to one shared log, cleared between events so that each comparison covers
 * a single one. The last part goes through SDL's queue instead of inject, and one loop step
 * carries the event to the tree.
 */
#include "engine/input/input.h"
#include "engine/input/scene_input.h"
#include "engine/scene/main_loop.h"

#include <gtest/gtest.h>

namespace {

// Records what reaches it; consumes key presses of its own key in the chosen stage.
class Listener : public Node {
public:
    Listener(std::string name, std::vector<std::string>& log, int eats_in_input, int eats_unhandled)
        : Node(name), _log(log), _eats_in_input(eats_in_input), _eats_unhandled(eats_unhandled) {}
    void _input(const InputEvent& e) override {
        _log.push_back(get_name() + ":input");
        if (e.is_key() && e.key == _eats_in_input) get_tree()->set_input_as_handled();
    }
    void _unhandled_input(const InputEvent& e) override {
        _log.push_back(get_name() + ":unhandled");
        if (e.is_key() && e.key == _eats_unhandled) get_tree()->set_input_as_handled();
    }

private:
    // The loop is declared before this vector and so destroyed after it; a listener must not log
    // while it is being torn down.
    std::vector<std::string>& _log;
    int _eats_in_input, _eats_unhandled;
};

}  // namespace

TEST(SceneRouting, InputThenUiThenUnhandledUntilConsumed) {
    Input input;
    MainLoop loop;
    std::vector<std::string> log;
    SceneInput::attach(input, loop);
    // Key 0 means that nothing is consumed in that stage, since no key event here carries it.
    loop.tree().get_root()->add_child(std::make_unique<Listener>("game", log, 0, 'U'));
    loop.tree().get_root()->add_child(std::make_unique<Listener>("hud", log, 'I', 0));
    bool ui_eats = false;
    loop.tree().gui_input = [&](const InputEvent&) {
        log.push_back("ui");
        return ui_eats;
    };
    int after_tree = 0;
    input.router().add_handler(InputRouter::Stage::UNHANDLED, [&](const InputEvent&) {
        ++after_tree;
        return false;
    });

    // Nobody takes it: every stage sees it, the last child first.
    EXPECT_FALSE(input.inject(InputEvent::make_key('A', true)));
    EXPECT_EQ(log, (std::vector<std::string>{"hud:input", "game:input", "ui", "hud:unhandled", "game:unhandled"}));
    EXPECT_EQ(after_tree, 1);

    log.clear();
    EXPECT_TRUE(input.inject(InputEvent::make_key('I', true)));  // the hud takes it first
    EXPECT_EQ(log, std::vector<std::string>{"hud:input"});

    log.clear();
    ui_eats = true;
    EXPECT_TRUE(input.inject(InputEvent::make_key('U', true)));
    EXPECT_EQ(log, (std::vector<std::string>{"hud:input", "game:input", "ui"}));

    log.clear();
    ui_eats = false;
    // The listener compares only the key, so a release is consumed as well: the game takes it in
    // the unhandled stage and after_tree stays at 1.
    EXPECT_TRUE(input.inject(InputEvent::make_key('U', false)));
    EXPECT_EQ(log.back(), "game:unhandled");
    EXPECT_EQ(after_tree, 1);

    // The loop's input poll drains SDL's queue into the tree.
    ASSERT_TRUE(input.open());
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    SDL_PushEvent(&e);
    log.clear();
    loop.step(1.0 / 60.0);
    EXPECT_EQ(log.front(), "hud:input");
    // The first finger down gets index 0, although SDL's id for it is 3.
    EXPECT_TRUE(input.is_touch_pressed(0));
}
