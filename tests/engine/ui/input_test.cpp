/*
 * Pushes mouse, key, pad and text events through the gui and checks who receives them. An event
 * first reaches the nodes' _input, then the controls, and arrives at _unhandled_input only if
 * nothing before consumed it; Probe counts the first and last stage. The tests place controls at
 * fixed rectangles, send events at known points and compare signal counts or logs. Counters run on
 * through a test, so later expectations include what earlier events added.
 */
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// Records what reached the nodes' input stages.
class Probe : public Node {
public:
    // Both stages are switched on here, so one probe can show that an event came in and whether it
    // was left over.
    explicit Probe(bool consume_input = false) : Node("Probe"), consume(consume_input) {
        set_process_input(true);
        set_process_unhandled_input(true);
    }
    void _input(const InputEvent& e) override {
        ++inputs;
        // Only mouse events are swallowed; keys and pad events pass even a consuming probe.
        if (consume && e.is_mouse()) get_tree()->set_input_as_handled();
    }
    void _unhandled_input(const InputEvent&) override { ++unhandled; }
    bool consume;
    // These count events, not gestures: one click adds three, one key helper call adds two.
    int inputs = 0, unhandled = 0;
};

using Routing = UiFixture;

Button* button_at(UiFixture& f, Node* parent, const char* name, Rect2 r) {
    (void)f;
    auto* b = parent->create_child<Button>(name, name);
    // The rectangle is relative to the parent, which matters once the parent is not at the origin.
    b->set_rect(r);
    return b;
}

TEST_F(Routing, ClickPressesAndConsumesElseItFallsThrough) {
    auto* probe = add<Probe>();
    auto* b = button_at(*this, tree.get_root(), "Los", Rect2(100, 100, 120, 40));
    int pressed = 0;
    b->pressed.connect([&] { ++pressed; });
    click(Vec2(150, 120));
    EXPECT_EQ(pressed, 1);
    // The probe sees the events in _input although the button consumes them afterwards; only the
    // unhandled count stays at zero.
    EXPECT_EQ(probe->inputs, 3);
    EXPECT_EQ(probe->unhandled, 0);
    EXPECT_TRUE(b->has_focus());  // clicking gives focus
    // No control lies at this point, so the whole click falls through.
    click(Vec2(600, 500));
    EXPECT_EQ(probe->unhandled, 3);
    EXPECT_EQ(pressed, 1);
}

TEST_F(Routing, InputStageComesFirstAndCanConsume) {
    auto* probe = add<Probe>(true);
    auto* b = button_at(*this, tree.get_root(), "Los", Rect2(100, 100, 120, 40));
    int pressed = 0;
    b->pressed.connect([&] { ++pressed; });
    click(Vec2(150, 120));
    // The probe marks the events as handled before the controls get their turn, so the button
    // never learns of the click.
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(probe->unhandled, 0);
}

TEST_F(Routing, ReleaseOutsideCancelsThePress) {
    auto* b = button_at(*this, tree.get_root(), "Los", Rect2(100, 100, 120, 40));
    int pressed = 0, down = 0, up = 0;
    b->pressed.connect([&] { ++pressed; });
    b->button_down.connect([&] { ++down; });
    b->button_up.connect([&] { ++up; });
    push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, true, Vec2(150, 120)));
    EXPECT_TRUE(b->is_pressing());
    push(InputEvent::make_mouse_motion(Vec2(400, 400), Vec2(250, 280)));
    // The button stops looking pressed as soon as the pointer leaves it, while the mouse button is
    // still held.
    EXPECT_FALSE(b->is_pressing());
    push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, false, Vec2(400, 400)));
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(down, 1);
    // Down and up stay paired even for a cancelled press, so a listener that starts something on
    // button_down gets its matching end.
    EXPECT_EQ(up, 1);
}

TEST_F(Routing, MouseFilters) {
    auto* probe = add<Probe>();
    auto* back = add<Panel>("Hinten");
    back->set_rect(Rect2(0, 0, 400, 400));
    auto* pass = back->create_child<ColorRect>("Durch");
    pass->set_rect(Rect2(10, 10, 100, 100));
    // PASS lets the control see the event and then hands it to its parent as well.
    pass->set_mouse_filter(Control::MOUSE_FILTER_PASS);
    int pass_seen = 0, back_seen = 0;
    pass->gui_input.connect([&](const InputEvent&) { ++pass_seen; });
    back->gui_input.connect([&](const InputEvent& e) {
        ++back_seen;
        // Positions arrive local to the control.
        if (e.type == InputEvent::Type::MOUSE_BUTTON) {
            // The same point is x 40 inside the inner control, which starts at 10, and x 50 inside
            // the outer one. The position is thus converted for the receiving control, not passed
            // on from the child.
            EXPECT_DOUBLE_EQ(e.position.x, 50);
        }
    });
    push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, true, Vec2(50, 50)));
    EXPECT_EQ(pass_seen, 1);
    EXPECT_EQ(back_seen, 1);  // handed on to the parent, which stops it
    EXPECT_EQ(probe->unhandled, 0);
    // Ends the press before the filters change, so the click further down starts from a released
    // button.
    push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, false, Vec2(50, 50)));
    // IGNORE lets the pointer through to what is behind.
    pass->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    back->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    EXPECT_EQ(gui->control_at(Vec2(50, 50)), nullptr);
    click(Vec2(50, 50));
    // The earlier press and release added nothing, so these three come from the last click alone.
    EXPECT_EQ(probe->unhandled, 3);
}

TEST_F(Routing, HigherLayersAreHitFirstWhateverTheTreeOrder) {
    auto* top = add<CanvasLayer>("Oben", 50);
    auto* low = add<CanvasLayer>("Unten", 10);
    auto* b_top = button_at(*this, top, "Oben", Rect2(100, 100, 100, 100));
    auto* b_low = button_at(*this, low, "Unten", Rect2(100, 100, 100, 100));
    // Added last and directly under the root, so tree order alone would put it in front of both
    // layers.
    auto* plain = button_at(*this, tree.get_root(), "Normal", Rect2(100, 100, 100, 100));
    layout();
    EXPECT_EQ(gui->control_at(Vec2(150, 150)), b_top);
    top->hide();
    EXPECT_EQ(gui->control_at(Vec2(150, 150)), b_low);
    // Controls outside a layer sit between -1 and 10, so the negative layer now falls behind the
    // plain button.
    low->set_layer(-1);
    EXPECT_EQ(gui->control_at(Vec2(150, 150)), plain);
}

TEST_F(Routing, WindowPixelsBecomeCanvasPixels) {
    // Twice the 1280 x 720 canvas in both directions. Without the conversion the click at (300,
    // 240) would miss the button, which ends at (220, 140).
    gui->set_window_size(Vec2(2560, 1440));
    auto* b = button_at(*this, tree.get_root(), "Los", Rect2(100, 100, 120, 40));
    int pressed = 0;
    b->pressed.connect([&] { ++pressed; });
    click(Vec2(300, 240));  // (150, 120) on the canvas
    EXPECT_EQ(pressed, 1);
}

TEST_F(Routing, AcceptPressesTheFocusedButtonOnce) {
    auto* probe = add<Probe>();
    auto* b = button_at(*this, tree.get_root(), "Los", Rect2(100, 100, 120, 40));
    int pressed = 0;
    b->pressed.connect([&] { ++pressed; });
    key(KEY_ENTER);
    EXPECT_EQ(pressed, 0);  // not focused: the game may have Enter
    // The press and the release of Enter both go unhandled.
    EXPECT_EQ(probe->unhandled, 2);
    b->grab_focus();
    key(KEY_ENTER);
    push(InputEvent::make_key(KEY_ENTER, true, true));  // a key repeat does not press again
    EXPECT_EQ(pressed, 1);
    // The pad's A button accepts like Enter and needs the focus just the same.
    push(InputEvent::make_pad_button(0, PAD_BUTTON_A, true));
    EXPECT_EQ(pressed, 2);
    b->set_disabled(true);
    // The button still had the focus when it was disabled; the press must be ignored all the same.
    key(KEY_ENTER);
    EXPECT_EQ(pressed, 2);
}

TEST_F(Routing, ToggleGroupsAndSettingWithoutSignal) {
    auto group = std::make_shared<ButtonGroup>();
    std::vector<Button*> bs;
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        auto* b = button_at(*this, tree.get_root(), ("T" + std::to_string(i)).c_str(), Rect2(100 + i * 150, 100, 120, 40));
        b->set_toggle_mode(true);
        b->set_button_group(group);
        // The index is captured by value because the loop variable is gone by the time the signal
        // fires.
        b->toggled.connect([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
        bs.push_back(b);
    }
    click(Vec2(150, 120));
    click(Vec2(300, 120));
    // The old button reports its release before the new one reports its press, so a listener never
    // sees two pressed at once.
    EXPECT_EQ(log, (std::vector<std::string>{"0+", "0-", "1+"}));
    EXPECT_EQ(group->get_pressed_button(), bs[1]);
    // Pressing the pressed one again keeps it.
    click(Vec2(300, 120));
    EXPECT_TRUE(bs[1]->is_pressed());
    log.clear();
    bs[2]->set_pressed_no_signal(true);
    EXPECT_TRUE(log.empty());
    // The group keeps its rule of one pressed button even on the silent path: the former one is
    // released, also without a signal.
    EXPECT_FALSE(bs[1]->is_pressed());
    EXPECT_EQ(group->get_pressed_button(), bs[2]);
}

TEST_F(Routing, FocusedLineEditKeepsTypingKeysFromTheMenu) {
    auto* edit = add<LineEdit>();
    edit->set_rect(Rect2(100, 100, 200, 40));
    auto* b = button_at(*this, tree.get_root(), "Los", Rect2(100, 200, 120, 40));
    int pressed = 0;
    b->pressed.connect([&] { ++pressed; });
    edit->grab_focus();
    push(InputEvent::make_key(KEY_SPACE, true));
    // The character comes from the text event, not from the key event before it, so exactly one
    // space ends up in the field.
    push(InputEvent::make_text(" "));
    push(InputEvent::make_key(KEY_LEFT, true));
    EXPECT_TRUE(edit->has_focus());
    EXPECT_EQ(edit->get_text(), " ");
    EXPECT_EQ(pressed, 0);
    // The button lies straight below the field, so it is the neighbour that down leads to.
    key(KEY_DOWN);  // up and down still leave the field
    EXPECT_TRUE(b->has_focus());
}

TEST_F(Routing, SliderDragChangesAndReportsTheEnd) {
    auto* s = add<HSlider>();
    s->set_rect(Rect2(100, 100, 222, 30));
    s->set_range(0, 100);
    s->set_step(10);
    std::vector<bool> ends;
    std::vector<double> values;
    s->drag_ended.connect([&](bool changed) { ends.push_back(changed); });
    s->value_changed.connect([&](double v) { values.push_back(v); });
    double r = s->get_theme_constant("grabber_radius");
    // The grabber's centre travels between the ends inset by its radius, so this is the length
    // that stands for 0..100.
    double w = 222 - 2 * r;
    // 52 % of the way gives 52, which snaps to 50 with a step of 10.
    push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, true, Vec2(100 + r + w * 0.52, 115)));
    push(InputEvent::make_mouse_motion(Vec2(100 + r + w * 0.9, 60), Vec2(0.0)));  // off the slider: still dragging
    // Far beyond the right end: the value stops at the maximum.
    push(InputEvent::make_mouse_motion(Vec2(2000, 60), Vec2(0.0)));
    push(InputEvent::make_mouse_button(MOUSE_BUTTON_LEFT, false, Vec2(2000, 60)));
    EXPECT_EQ(values, (std::vector<double>{50, 90, 100}));
    // One report for the whole drag, true because the value changed in its course.
    EXPECT_EQ(ends, std::vector<bool>{true});
    s->set_value(1e9);
    EXPECT_EQ(s->get_value(), 100);
    s->set_value(std::nan(""));
    // NaN must not stick, since clamping by comparison lets it through; the slider ends at 0.
    EXPECT_EQ(s->get_value(), 0);
}

TEST_F(Routing, InteractiveControlsAreAnnounced) {
    std::vector<Control*> seen;
    auto id = Control::interactive_entered().connect([&](Control* c) { seen.push_back(c); });
    auto* b = add<Button>();
    add<ColorRect>();
    auto* s = add<HSlider>();
    // The signal is shared by all controls and outlives this test, while the handler refers to a
    // local vector.
    Control::interactive_entered().disconnect(id);
    // Listed in the order they were added; the colour rectangle between them is not interactive
    // and does not appear.
    EXPECT_EQ(seen, (std::vector<Control*>{b, s}));
    Signal<>* pressed = nullptr;
    Signal<>* focus = nullptr;
    EXPECT_TRUE(Control::describe_interactive(b, pressed, focus));
    EXPECT_EQ(pressed, &b->pressed);
    EXPECT_EQ(focus, &b->focus_entered);
    EXPECT_TRUE(Control::describe_interactive(s, pressed, focus));
    // The pointer still held the button's signal from the call before, so null must be written,
    // not just left alone.
    EXPECT_EQ(pressed, nullptr);
    EXPECT_EQ(focus, &s->focus_entered);
    EXPECT_FALSE(Control::describe_interactive(tree.get_root(), pressed, focus));
}

TEST_F(Routing, TooltipShowsAfterHovering) {
    auto* b = button_at(*this, tree.get_root(), "Los", Rect2(100, 100, 120, 40));
    b->set_tooltip_text("Hilfe");
    push(InputEvent::make_mouse_motion(Vec2(150, 120), Vec2(0.0)));
    // 0.3 seconds is too short and 0.6 is enough, so the delay must stay between the two.
    gui->process(0.3);
    EXPECT_EQ(gui->get_tooltip_control(), nullptr);
    gui->process(0.3);
    EXPECT_EQ(gui->get_tooltip_control(), b);
    push(InputEvent::make_mouse_motion(Vec2(600, 600), Vec2(0.0)));
    // Leaving the control removes the tooltip at once, without another process call.
    EXPECT_EQ(gui->get_tooltip_control(), nullptr);
}

}  // namespace
