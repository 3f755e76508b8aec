/*
 * Shows one option at a time as the button's text and steps through the list. Left and right
 * actions reach step straight from _gui_input, while other presses run through the base Button,
 * whose pressed signal leads to _on_pressed and the side that _gui_input noted. step wraps the
 * index, lets select change the text and then emits item_selected. It also sets _bump, which
 * _process runs down and _draw turns into the arrows' push.
 */
#include "menus/option_stepper.h"

#include "core/audio/sfx.h"
#include "engine/input/input_map.h"
#include "engine/io/assets.h"
#include "engine/render/image_texture.h"
#include "engine/ui/gui.h"

#include <algorithm>
#include <filesystem>

namespace {
std::shared_ptr<Texture> arrow(const char* path) {
    std::string full = Assets::resolve(path);
    // The error code keeps the file check from throwing; a null result makes _draw leave that
    // arrow out.
    std::error_code ec;
    if (full.empty() || !std::filesystem::is_regular_file(full, ec)) return nullptr;
    return ImageTexture::load(full);
}
// Loaded on first use and shared by all steppers; a null result is kept as well.
const std::shared_ptr<Texture>& left_arrow() {
    static const std::shared_ptr<Texture> t = arrow(OptionStepper::ARROW_LEFT);
    return t;
}
const std::shared_ptr<Texture>& right_arrow() {
    static const std::shared_ptr<Texture> t = arrow(OptionStepper::ARROW_RIGHT);
    return t;
}
}  // namespace

OptionStepper::OptionStepper(std::string name) : Button(std::move(name)) {
    set_focus_mode(FOCUS_ALL);
    set_clip_contents(true);
    set_alignment(ALIGN_CENTER);
}

void OptionStepper::add_item(const std::string& label, int) {
    _items.push_back(label);
    // The first option is shown at once, without a signal.
    if (_items.size() == 1) select(0);
    queue_redraw();
}

void OptionStepper::select(int index) {
    int n = get_item_count();
    // The empty list is split off because clamp needs low <= high. With 3 options, 7 becomes 2 and
    // -1 becomes 0.
    selected = n == 0 ? 0 : std::clamp(index, 0, n - 1);
    set_text(n == 0 ? std::string() : _items[size_t(selected)]);
    queue_redraw();
}

void OptionStepper::step(int direction) {
    int n = get_item_count();
    if (is_disabled() || n < 2) return;
    // C++ % keeps the sign, hence the added n: with 4 options, -1 from 0 gives (-1 + 4) % 4 = 3.
    int next = ((selected + direction) % n + n) % n;
    select(next);
    if (Sfx* sfx = Sfx::instance()) sfx->play("confirm", -8.0);
    _bump = 1.0;
    queue_redraw();
    item_selected.emit(selected);
}

void OptionStepper::_enter_tree() {
    Button::_enter_tree();
    // Entering the tree again must not connect twice, or one press would step two options.
    if (_connected) return;
    _connected = true;
    pressed.connect([this] { _on_pressed(); });
    mouse_entered.connect([this] {
        if (!is_disabled()) grab_focus();
    });
    set_process(true);
}

void OptionStepper::_on_pressed() {
    int dir = _clicked_left ? -1 : 1;
    // Cleared so that a later press without a mouse click steps forward.
    _clicked_left = false;
    step(dir);
}

void OptionStepper::_gui_input(const InputEvent& e) {
    // Noted before Button handles the event, since _on_pressed needs the side. At width 300, x
    // below 90 steps back.
    if (e.type == InputEvent::Type::MOUSE_BUTTON && e.button == MOUSE_BUTTON_LEFT && e.pressed)
        _clicked_left = e.position.x < get_size().x * LEFT_SHARE;
    Gui* g = get_gui();
    if (g && has_focus() && !is_disabled()) {
        // Consumed so left and right change the option instead of moving the focus.
        if (g->is_action_pressed(e, InputMap::UI_LEFT, true)) {
            accept_event();
            step(-1);
            return;
        }
        if (g->is_action_pressed(e, InputMap::UI_RIGHT, true)) {
            accept_event();
            step(1);
            return;
        }
    }
    Button::_gui_input(e);
}

void OptionStepper::_process(double delta) {
    if (_bump <= 0.0) return;
    // Falls from 1 to 0 in 0.2 seconds; stopping at exactly 0 ends the redraws.
    _bump = std::max(0.0, _bump - 5.0 * delta);
    queue_redraw();
}

void OptionStepper::_focus_changed(bool on) {
    Button::_focus_changed(on);
    queue_redraw();
}

Color OptionStepper::tint() const {
    if (is_disabled()) return Color(1, 1, 1, 0.2f);
    if (has_focus()) return ACCENT;
    return Color(1, 1, 1, 0.75f);
}

std::vector<OptionStepper::Dot> OptionStepper::dots() const {
    std::vector<Dot> out;
    int n = get_item_count();
    if (n < 2 || n > MAX_DOTS) return out;
    const double gap = 13.0;
    Vec2 size = get_size();
    // Centres the row: 4 dots span 39 px, so at width 300 they run from 130.5 to 169.5.
    double x0 = size.x * 0.5 - gap * (n - 1) * 0.5;
    Color t = tint();
    for (int i = 0; i < n; ++i) {
        bool on = i == selected;
        out.push_back({Vec2(x0 + gap * i, size.y - 7.0), on ? 3.4 : 2.4, on ? t : Color(1, 1, 1, 0.3f)});
    }
    return out;
}

void OptionStepper::_draw() {
    Button::_draw();
    Vec2 size = get_size();
    Color t = tint();
    double side = std::min(size.y * 0.5, 28.0);
    double push = _bump * 4.0;
    double y = (size.y - side) * 0.5;
    if (const auto& l = left_arrow()) draw_texture_rect(l, Rect2(Vec2(14.0 - push, y), Vec2(side, side)), t);
    if (const auto& r = right_arrow())
        draw_texture_rect(r, Rect2(Vec2(size.x - 14.0 - side + push, y), Vec2(side, side)), t);
    for (const Dot& d : dots()) draw_circle(d.centre, d.radius, d.color, true);
}
