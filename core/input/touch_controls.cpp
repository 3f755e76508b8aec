/*
 * Draws the on-screen driving buttons and the touch pad, and turns fingers on them into action
 * states in the shared touch values. The nodes are built once, on first entering the tree, and
 * placed again whenever the canvas size changes. Each touch is converted to canvas coordinates and
 * offered to the pad first; what the pad declines is tested against the round buttons, which
 * remember the fingers resting on them. Pause changes and leaving the tree release everything
 * held. The pause button has no action and emits a signal instead.
 */
#include "core/input/touch_controls.h"

#include "core/input/controls.h"
#include "core/input/touch_input.h"
#include "engine/core/features.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"

#include <algorithm>
#include <cmath>

// layout() addresses these rows by position for radii and centres, so a new order here needs the
// same change there. The first field is the action name passed to the touch values.
const std::array<TouchControls::ButtonRow, 3> TouchControls::BUTTONS = {{
    {"drift", "DRIFT", 85, Color(0.4f, 0.7f, 1.0f, 0.4f)},
    {"fire", "ITEM", 65, Color(1.0f, 0.6f, 0.15f, 0.45f)},
    {"switch", "⇄", 42, Color(1.0f, 0.8f, 0.3f, 0.35f)},
}};
// The empty action is what marks this as the menu button for _update_button.
const TouchControls::ButtonRow TouchControls::PAUSE_BUTTON = {"", "❚❚", 34, Color(1, 1, 1, 0.3f)};

TouchControls::TouchControls(TouchInput& touch, Controls* controls)
    : CanvasLayer("TouchControls", LAYER), _touch(touch), _controls(controls), _pad(touch, controls) {
    // _process must keep running while the tree is paused, or it could not notice the change and
    // release what is held.
    set_process_mode(PROCESS_MODE_ALWAYS);
}

TouchControls::TouchControls() : TouchControls(TouchInput::instance(), &Controls::instance()) {}

// The callback holds `this`, and _pad is destroyed only after this body, so it is detached first.
TouchControls::~TouchControls() { _pad.redraw_requested = nullptr; }

// Raises the opacity alone: 0.4 becomes 0.7, with 0.9 as the ceiling.
Color TouchControls::pressed_color(const Color& c) {
    Color p = c;
    p.a = std::min(c.a + 0.3f, 0.9f);
    return p;
}

// Paints a filled disc with a white rim on a square of side 2r, so radius 85 gives 170 by 170
// pixels. The side is held within 1 to 1024.
std::shared_ptr<Image> TouchControls::disc_image(double r, const Color& c) {
    int side = std::clamp(int(std::lround(2 * r)), 1, 1024);
    auto img = Image::create(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
            // The outer 4 pixels form the rim, a little more opaque than the fill: 0.4 becomes
            // 0.65.
            Color px = d > r - 4 ? Color(1, 1, 1, std::min(1.0f, c.a + 0.25f)) : c;
            // The second factor fades the last pixel to smooth the edge: with r = 85, a pixel
            // centre at 84.5 keeps half its alpha, and beyond 85 nothing shows.
            px.a = float(std::clamp(double(px.a), 0.0, 1.0) * std::clamp(r - d, 0.0, 1.0));
            img->set_pixel(x, y, px);
        }
    }
    return img;
}

void TouchControls::_build() {
    auto* root = create_child<Control>("Bedienung");
    root->set_anchors_preset(Control::PRESET_FULL_RECT);
    // The controls ignore the mouse filter's hit test because fingers are read in _input, not
    // through the GUI; otherwise the full-screen nodes could catch input meant for what lies
    // beneath.
    root->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _root = NodeRef<Control>(root);

    auto* pad_view = root->create_child<Control>("Steuerfeld");
    pad_view->set_anchors_preset(Control::PRESET_FULL_RECT);
    pad_view->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    pad_view->draw.connect(pad_view, [this] { _draw_pad(); });
    _pad_view = NodeRef<Control>(pad_view);
    // Looks the view up through its reference on each call, since the node may be gone by then.
    _pad.redraw_requested = [this] {
        if (Control* v = _pad_view.get()) v->queue_redraw();
    };

    auto add = [&](const ButtonRow& row, const std::string& key) {
        Button b;
        b.key = key;
        b.action = row.action;
        b.radius = row.radius;
        b.normal = ImageTexture::create_from_image(disc_image(row.radius, row.color));
        b.pressed = ImageTexture::create_from_image(disc_image(row.radius, pressed_color(row.color)));
        auto* node = root->create_child<TextureRect>(key == "pause" ? "Pause" : row.text);
        node->set_texture(b.normal);
        node->set_ignore_texture_size(true);
        node->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
        node->set_size(Vec2(2 * row.radius));
        auto* label = node->create_child<Label>("Text", row.text);
        label->set_anchors_preset(Control::PRESET_FULL_RECT);
        label->set_horizontal_alignment(Label::ALIGN_CENTER);
        label->set_vertical_alignment(Label::VALIGN_CENTER);
        // A third of the radius, but at least 16: drift gets 28, the switch button 16 instead of
        // 14.
        label->set_font_size(std::max(16, int(row.radius / 3.0)));
        label->set_outline(OUTLINE, Color(0, 0, 0, 0.8f));
        b.node = NodeRef<TextureRect>(node);
        _buttons.push_back(std::move(b));
    };
    for (const ButtonRow& row : BUTTONS) add(row, row.action);
    // Pause goes in last, because layout() pairs _buttons with its centres by index.
    add(PAUSE_BUTTON, "pause");
}

void TouchControls::_enter_tree() {
    if (!_root) _build();
    Gui& gui = Gui::of(*get_tree());
    _screen = Vec2(0.0);
    layout(gui.get_canvas_size());
    // Taken afresh on each entry, so that _process does not mistake a pause state from before for
    // a change.
    _was_paused = get_tree()->is_paused();
    set_process(true);
    set_process_input(true);
}

void TouchControls::_ready() {}

void TouchControls::_exit_tree() {
    _pad.release();
    _release_buttons();
    // No touch action stays held into the next scene.
    _touch.release_all();
}

// Returns the left inset in x and the right inset in y, not a point. Both are 0 off mobile or
// without usable screen sizes.
Vec2 TouchControls::safe_insets() const {
    if (!Features::mobile()) return Vec2(0.0);
    Input& input = Input::singleton();
    Vec2 window = input.screen_size();
    Input::ScreenRect safe = input.safe_area();
    if (window.x <= 0 || safe.size.x <= 0) return Vec2(0.0);
    double canvas_w = window.x;
    if (SceneTree* t = get_tree())
        if (Gui* g = Gui::find(*t)) canvas_w = g->get_canvas_size().x;
    // Converts window pixels to canvas units: with a window 2400 wide and a canvas of 1200, k is
    // 0.5 and a 100 pixel cutout becomes 50. Without a GUI, k is 1.
    double k = canvas_w / window.x;
    double left = std::max(0.0, safe.position.x);
    double right = std::max(0.0, window.x - (safe.position.x + safe.size.x));
    return Vec2(left * k, right * k);
}

void TouchControls::layout(Vec2 screen) {
    _screen = screen;
    Vec2 insets = safe_insets();
    _pad.layout(screen, MARGIN, insets.x);
    for (Speedo& s : _speedos) {
        Control* c = s.control.get();
        // A speedometer that has been freed stays in the list and is skipped.
        if (!c) continue;
        c->set_anchors_preset(Control::PRESET_TOP_LEFT);
        c->set_grow_direction(Control::GROW_DIRECTION_END, Control::GROW_DIRECTION_END);
        c->set_offset(Control::SIDE_LEFT, SPEEDO_LEFT + insets.x);
        c->set_offset(Control::SIDE_TOP, s.top);
        c->set_offset(Control::SIDE_RIGHT, SPEEDO_LEFT + insets.x + SPEEDO_SIZE);
        c->set_offset(Control::SIDE_BOTTOM, s.top + SPEEDO_SIZE);
    }
    const double drift_r = BUTTONS[0].radius, item_r = BUTTONS[1].radius, switch_r = BUTTONS[2].radius;
    Vec2 drift(screen.x - insets.y - MARGIN - drift_r, screen.y - MARGIN - drift_r);
    // The direction is normalised, so the centres lie both radii plus GAP apart and the rims are
    // exactly GAP apart, up and to the left of drift.
    Vec2 item = drift + normalized(Vec2(-0.75, -0.66)) * (drift_r + item_r + GAP);
    Vec2 sw = drift + Vec2(0.0, -(drift_r + switch_r + MARGIN));
    Vec2 pause(screen.x / 2.0, 50.0);
    const Vec2 centres[4] = {drift, item, sw, pause};
    // Before _build the list is empty, so a layout that early moves no buttons.
    for (size_t i = 0; i < _buttons.size() && i < 4; ++i) {
        if (TextureRect* n = _buttons[i].node.get()) {
            n->set_anchors_preset(Control::PRESET_TOP_LEFT);
            n->set_offset(Control::SIDE_LEFT, centres[i].x - _buttons[i].radius);
            n->set_offset(Control::SIDE_TOP, centres[i].y - _buttons[i].radius);
            n->set_offset(Control::SIDE_RIGHT, centres[i].x + _buttons[i].radius);
            n->set_offset(Control::SIDE_BOTTOM, centres[i].y + _buttons[i].radius);
        }
    }
    if (Control* v = _pad_view.get()) v->queue_redraw();
}

// A control that is already known only gets its new top. Calls before the overlay enters the tree
// are fine, as _enter_tree lays everything out again.
void TouchControls::make_room(Control* speedometer, double top) {
    if (!speedometer) return;
    for (Speedo& s : _speedos)
        if (s.control.get() == speedometer) {
            s.top = top;
            layout(_screen);
            return;
        }
    _speedos.push_back({NodeRef<Control>(speedometer), top});
    layout(_screen);
}

Control* TouchControls::button(const std::string& key) const {
    for (const Button& b : _buttons)
        if (b.key == key) return b.node.get();
    return nullptr;
}

// The mean of opposite offsets is the centre only because layout() anchors the buttons top left.
// Offsets 1000 and 1170 give 1085. An unknown key gives (0, 0).
Vec2 TouchControls::button_centre(const std::string& key) const {
    Control* c = button(key);
    if (!c) return Vec2(0.0);
    return Vec2(c->get_offset(Control::SIDE_LEFT) + c->get_offset(Control::SIDE_RIGHT),
                c->get_offset(Control::SIDE_TOP) + c->get_offset(Control::SIDE_BOTTOM)) *
           0.5;
}

bool TouchControls::is_button_pressed(const std::string& key) const {
    for (const Button& b : _buttons)
        if (b.key == key) return b.down;
    return false;
}

// Acts on changes only: a second finger on a held button does nothing, and the button lets go when
// the last finger leaves. The signal comes last because a listener may destroy the overlay, after
// which no member may be touched.
void TouchControls::_update_button(Button& b) {
    bool down = !b.fingers.empty();
    if (down == b.down) return;
    b.down = down;
    if (TextureRect* n = b.node.get()) n->set_texture(down ? b.pressed : b.normal);
    if (!b.action.empty()) {
        _touch.set_pressed(b.action, down);
    } else if (down) {
        menu_requested.emit();
    }
}

// Only releases can result, so this never requests the menu.
void TouchControls::_release_buttons() {
    for (Button& b : _buttons) {
        b.fingers.clear();
        _update_button(b);
    }
}

void TouchControls::_set_fingers(int finger, Vec2 p, bool lifted) {
    NodeRef<Node> self(this);
    for (size_t i = 0; i < _buttons.size(); ++i) {
        Button& b = _buttons[i];
        // The finger sets are all updated first, without side effects; the passes below then
        // report the changes.
        bool inside = !lifted && glm::distance(p, button_centre(b.key)) <= b.radius;
        if (inside)
            b.fingers.insert(finger);
        else
            b.fingers.erase(finger);
    }
    // Releases first, so that a finger sliding from one button to the next lets go before it presses.
    for (int pass = 0; pass < 2 && self; ++pass)
        for (size_t i = 0; i < _buttons.size() && self; ++i) {
            bool down = !_buttons[i].fingers.empty();
            // Pass 0 handles buttons without fingers, pass 1 those with one. `self` is checked
            // each time because a press can remove the overlay.
            if ((pass == 0) == !down) _update_button(_buttons[i]);
        }
}

void TouchControls::_input(const InputEvent& event) {
    if (!event.is_touch() || !is_visible()) return;
    SceneTree* tree = get_tree();
    // Lifts during a pause are missed here, which does no harm because _process clears all fingers
    // when the pause state changes.
    if (!tree || tree->is_paused()) return;
    InputEvent e = event;
    e.position = Gui::of(*tree).to_canvas(event.position);
    if (_pad.handle_input(e)) {
        tree->set_input_as_handled();
        return;
    }
    bool lifted = e.type == InputEvent::Type::TOUCH && !e.pressed;
    bool was_on = false;
    // Must be read before the update: a finger that lifts or slides off is on no button
    // afterwards, yet its event still belongs to the overlay. Touches that hit nothing pass on.
    for (const Button& b : _buttons) was_on |= b.fingers.count(e.index) > 0;
    NodeRef<Node> self(this);
    _set_fingers(e.index, e.position, lifted);
    if (!self || !get_tree()) {
        // The pause button's listener took the overlay away; the touch was still ours.
        tree->set_input_as_handled();
        return;
    }
    bool is_on = false;
    for (const Button& b : _buttons) is_on |= b.fingers.count(e.index) > 0;
    if (was_on || is_on) tree->set_input_as_handled();
}

void TouchControls::_process(double delta) {
    SceneTree* tree = get_tree();
    if (!tree) return;
    bool paused = tree->is_paused();
    if (paused != _was_paused) {
        // Nothing held survives the pause menu, either way.
        _was_paused = paused;
        _pad.release();
        _release_buttons();
    }
    Vec2 screen = Gui::of(*tree).get_canvas_size();
    if (screen != _screen) layout(screen);
    _pad.process(delta);
}

// Primitives are drawn in list order, so later ones cover earlier ones.
void TouchControls::_draw_pad() {
    Control* v = _pad_view.get();
    if (!v) return;
    for (const TouchPad::Primitive& p : _pad.drawing()) {
        switch (p.kind) {
            case TouchPad::Primitive::Kind::ROUNDED_RECT: {
                StyleBoxFlat s;
                s.bg_color = p.color;
                s.set_corner_radius_all(p.radius);
                s.set_border_width_all(p.border_width);
                s.border_color = p.border_color;
                s.corner_detail = 10;
                v->draw_style_box(s, Rect2(p.position, p.size));
                break;
            }
            case TouchPad::Primitive::Kind::RECT: v->draw_rect(Rect2(p.position, p.size), p.color); break;
            case TouchPad::Primitive::Kind::TRIANGLE:
                v->draw_colored_polygon({p.points[0], p.points[1], p.points[2]}, p.color);
                break;
            case TouchPad::Primitive::Kind::DISC: v->draw_circle(p.position, p.radius, p.color); break;
        }
    }
}
