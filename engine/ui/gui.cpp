/*
 * Lays out, draws and routes input for the controls of one scene tree. Controls enter and leave a
 * flat registry, from which _layers picks those without a parent control and groups them by canvas
 * layer and viewport. Layout and drawing walk these groups forwards and picking walks them
 * backwards, so what is drawn last is hit first. Pointer events refresh the layout, pick or reuse
 * a target and climb its parents through _deliver; key and pad events start at the focused control
 * and fall back to _navigate. A frame runs build_for, then draw_built, linked by _built.
 */
#include "engine/ui/gui.h"

#include "engine/input/input.h"
#include "engine/input/input_map.h"
#include "engine/render/renderer.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_painter.h"
#include "engine/ui/control.h"

#include <algorithm>
#include <cmath>

namespace {
// Rounds outwards so that partly covered pixels stay inside the clip: x = 10.4 with width 5.2 ends
// at 15.6 and becomes x = 10, width 6.
glm::ivec4 to_clip(const Rect2& r) {
    int x0 = int(std::floor(r.position.x)), y0 = int(std::floor(r.position.y));
    int x1 = int(std::ceil(r.end().x)), y1 = int(std::ceil(r.end().y));
    return glm::ivec4(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}
// A negative width means no clip at all, while zero means nothing is visible. Rectangles that do
// not meet must therefore give zero: x 0..10 against x 20..25 yields 10 - 20 = -10, which would
// read as unlimited without the max.
glm::ivec4 intersect(const glm::ivec4& a, const glm::ivec4& b) {
    if (a.z < 0) return b;
    if (b.z < 0) return a;
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    return glm::ivec4(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}
bool has_position(const InputEvent& e) { return e.is_mouse() || e.is_touch(); }
}  // namespace

// Both callbacks hold `this`, so the destructor has to take them out of the tree again.
Gui::Gui(SceneTree& tree) : _tree(tree) {
    _tree.gui_input = [this](const InputEvent& e) { return input(e); };
    _process_conn = _tree.process_frame.connect([this] { process(_tree.get_process_delta_time()); });
}

Gui::~Gui() {
    _tree.process_frame.disconnect(_process_conn);
    _tree.gui_input = nullptr;
}

Gui& Gui::of(SceneTree& tree) { return tree.get_world_3d()->get_or_create_attachment<Gui>(tree); }

Gui* Gui::find(SceneTree& tree) { return tree.get_world_3d()->attachment<Gui>(); }

// Hooks already set on the renderer are kept and run first. The Gui is looked up in every call
// instead of being captured, because it may not exist yet when this runs; the tree's address is
// captured, so the tree must outlive the hooks.
void Gui::attach_overlay(Renderer& renderer, SceneTree& tree) {
    auto previous = renderer.overlay;
    SceneTree* t = &tree;
    // Built before the world so the views' HUDs are this frame's; the window's list is drawn over it.
    auto before = renderer.before_frame;
    renderer.before_frame = [before, t](glm::ivec2 size) {
        if (before) before(size);
        if (Gui* g = Gui::find(*t)) g->build_for(size);
    };
    renderer.overlay = [previous, t](Renderer& r, glm::ivec2 size) {
        if (previous) previous(r, size);
        if (Gui* g = Gui::find(*t)) g->draw_built(r, size);
    };
}

// A size with a zero or negative side is ignored and the former one kept, so layout and to_canvas
// do not see an empty canvas.
void Gui::set_canvas_size(Vec2 size) {
    if (size.x > 0 && size.y > 0) _canvas_size = size;
}

// With a 1920 x 1080 window and a 1280 x 720 canvas, (960, 540) becomes (640, 360). An empty
// window size returns the point unscaled, which avoids dividing by zero.
Vec2 Gui::to_canvas(Vec2 p) const {
    Vec2 ws = _window_size ? *_window_size : Input::singleton().screen_size();
    if (ws.x <= 0 || ws.y <= 0) return p;
    return p * _canvas_size / ws;
}

InputMap& Gui::get_input_map() const { return input_map ? *input_map : Input::singleton().input_map(); }

// --- Registry and layers

void Gui::_control_entered(Control* c) { _controls.push_back(NodeRef<Control>(c)); }

// Drops the references directly, without the exit callbacks and signals that _set_focus and
// _set_hovered send. Entries whose node is already gone are swept out in the same pass.
void Gui::_control_exiting(Control* c) {
    if (_focus.get() == c) _focus.reset();
    if (_hovered.get() == c) _hovered.reset();
    if (_capture.get() == c) _capture.reset();
    _controls.erase(std::remove_if(_controls.begin(), _controls.end(),
                                   [c](const NodeRef<Control>& r) { return !r || r.get() == c; }),
                    _controls.end());
}

// The result borrows raw pointers and is rebuilt for every use, so it must not be kept across
// changes to the tree. For roots A, B, C with A and C on one layer and B on another, `roots`
// becomes A, C, B and the layers get the ranges (0, 2) and (2, 1).
Gui::Layers Gui::_layers() const {
    Layers out;
    Scratch<Control*> roots;
    for (auto& r : _controls) {
        Control* c = r.get();
        if (c && c->is_inside_tree() && !c->get_parent_control()) roots->push_back(c);
    }
    // The registry is in order of entry, which differs from tree order once nodes are added in the
    // middle or moved.
    std::sort(roots.begin(), roots.end(), [](Control* a, Control* b) { return a->is_before(b); });
    // Each root's layer, the layers in the order they are first met.
    Scratch<size_t> layer_of;
    std::vector<Layer>& layers = out.list.get();
    for (Control* c : roots) {
        CanvasLayer* l = c->get_canvas_layer();
        SubViewport* vp = viewport_of(c);
        // The key is the pair of layer node and viewport: one CanvasLayer can hold roots for the
        // screen and for a viewport, and these need separate canvases.
        auto it = std::find_if(layers.begin(), layers.end(), [l, vp](const Layer& x) { return x.node == l && x.viewport == vp; });
        if (it == layers.end()) {
            Layer layer;
            layer.node = l;
            layer.viewport = vp;
            layer.level = l ? l->get_layer() : 0;
            layer.visible = l ? l->is_visible() : true;
            layer.offset = l ? l->get_offset() : Vec2(0.0);
            layers.push_back(layer);
            it = layers.end() - 1;
        }
        // A layer inside a hidden layer is hidden too.
        for (Node* n = l ? l->get_parent() : nullptr; n; n = n->get_parent())
            if (auto* outer = dynamic_cast<CanvasLayer*>(n); outer && !outer->is_visible()) it->visible = false;
        // An index is stored because `layers` may reallocate while it grows, which would
        // invalidate an iterator or pointer.
        layer_of->push_back(size_t(it - layers.begin()));
    }
    // Group the roots by layer (their tree order kept), then order the layers by level, equal
    // levels as first met. An insertion sort: stable, and the layers are few.
    for (size_t i = 0; i < layers.size(); ++i) {
        layers[i].first = out.roots.size();
        for (size_t k = 0; k < roots.size(); ++k)
            if (layer_of[k] == i) out.roots->push_back(roots[k]);
        layers[i].count = out.roots.size() - layers[i].first;
    }
    // Whole entries are swapped, so each keeps its own first and count and `roots` itself need not
    // move.
    for (size_t i = 1; i < layers.size(); ++i)
        for (size_t j = i; j > 0 && layers[j].level < layers[j - 1].level; --j) std::swap(layers[j], layers[j - 1]);
    return out;
}

// Hidden roots are skipped, but roots on a hidden layer are still laid out, since `visible` is not
// looked at here. The layer's offset goes into the transforms only and does not change the size
// that roots are laid out in.
void Gui::update_layout() {
    Layers layers = _layers();
    // Twice: text that wraps to its width asks for its height only once the width is known.
    for (int round = 0; round < 2; ++round) {
        Control::_begin_layout_pass();
        for (const Layer& l : layers.list) {
            for (Control* c : layers.roots_of(l)) {
                if (!c->_visible) continue;
                c->_layout_from_parent(l.viewport ? Vec2(l.viewport->get_size_2d()) : _canvas_size);
                c->_layout_children();
                c->_update_transforms(CanvasTransform{l.offset, Vec2(1.0)});
            }
        }
        Control::_end_layout_pass();
    }
}

// A null `from` selects the controls that are on no CanvasLayer.
std::vector<Control*> Gui::focus_scope(const Control* from) const {
    CanvasLayer* layer = from ? from->get_canvas_layer() : nullptr;
    std::vector<Control*> out;
    for (auto& r : _controls) {
        Control* c = r.get();
        if (c && c->get_canvas_layer() == layer && c->can_take_focus()) out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->is_before(b); });
    return out;
}

// --- Drawing

SubViewport* Gui::viewport_of(const Node* node) {
    // The search starts at the parent, so a SubViewport passed in finds the one around it and not
    // itself.
    for (Node* n = node ? node->get_parent() : nullptr; n; n = n->get_parent())
        if (auto* vp = dynamic_cast<SubViewport*>(n)) return vp;
    return nullptr;
}

void Gui::build(CanvasList& list) {
    list.clear();
    update_layout();
    Layers layers = _layers();
    // A viewport's canvas is the UI's alone once a control lives in it: cleared, then refilled.
    for (const Layer& l : layers.list)
        if (l.viewport) l.viewport->get_canvas().clear();
    // Kept apart from the clearing loop because two layers can share a viewport: clearing here
    // would wipe what the first had drawn. Hidden layers had their viewport cleared as well, so no
    // old picture stays in it.
    for (const Layer& l : layers.list) {
        if (!l.visible) continue;
        CanvasList& into = l.viewport ? l.viewport->get_canvas() : list;
        for (Control* c : layers.roots_of(l)) _draw_control(c, into, Color(1, 1, 1, 1), glm::ivec4(0, 0, -1, -1));
    }
    // Comes last and goes to the window's list, so the tooltip covers every layer there.
    _draw_tooltip(list);
}

// Draws the control, then its children in order, so later siblings cover earlier ones. _modulate
// passes down to the children and _self_modulate does not: with an alpha of 0.5 in each, the
// control's own commands get 0.25 and its children start from 0.5.
void Gui::_draw_control(Control* c, CanvasList& list, const Color& parent_mod, const glm::ivec4& clip) {
    if (!c->_visible) return;
    Color mod = parent_mod * c->_modulate;
    // Controls scrolled or cut out of view cost nothing (their children may still show).
    Rect2 r = c->get_global_rect();
    // An unlimited clip or a rectangle without area skips the intersection test and counts as
    // shown.
    bool shown = clip.z < 0 || !r.has_area() || r.intersects(Rect2(clip.x, clip.y, clip.z, clip.w));
    if (shown) {
        // The recorded commands are reused until a redraw is requested or the font layout
        // generation moves on. Transform, colour and clip are applied at emit, so changes to those
        // alone need no new recording.
        if (c->_redraw || c->_glyph_layout != Font::layout_generation()) c->_redraw_now();
        if (c->_material) list.set_material(c->_material);
        c->_commands.emit(list, c->_global_xf, mod * c->_self_modulate, clip);
        // The material is state of the list; left set, it would also apply to the children and
        // whatever follows.
        if (c->_material) list.set_material(nullptr);
    }
    glm::ivec4 child_clip = clip;
    // Only the children get the narrowed clip; the control's own commands above used the one it
    // was given.
    if (c->_clip_contents) child_clip = intersect(clip, to_clip(c->get_global_rect()));
    for (Node* n : c->children())
        if (auto* child = dynamic_cast<Control*>(n)) _draw_control(child, list, mod, child_clip);
}

void Gui::draw(Renderer& renderer, glm::ivec2 size) {
    build_for(size);
    draw_built(renderer, size);
}

void Gui::build_for(glm::ivec2 size) {
    set_canvas_size(Vec2(size));
    build(_list);
    _built = true;
}

void Gui::draw_frame(Renderer& renderer, SceneTree& tree, glm::ivec2 size) {
    Gui* gui = find(tree);
    if (gui) gui->build_for(size);
    renderer.draw_frame(tree, size);
    if (gui) gui->draw_built(renderer, size);
}

void Gui::draw_built(Renderer& renderer, glm::ivec2 size) {
    // A Gui made during the frame (a scene change) was not built before it.
    if (!_built) build_for(size);
    // A built list serves one draw. A further call without build_for in between builds anew and
    // does not show a stale list.
    _built = false;
    renderer.draw_canvas(_list, size);
}

// Time gathers only while the hovered control has tooltip text and no button holds a control;
// otherwise it returns to zero, so a press starts the wait again. With frames of 0.25 s the 0.5 s
// delay is reached on the second.
void Gui::process(double delta) {
    Control* h = _hovered.get();
    if (h && !h->get_tooltip_text().empty() && !_capture)
        _hover_time += std::max(0.0, delta);
    else
        _hover_time = 0.0;
}

// Visibility is checked here because _hovered changes only on motion or when the control leaves
// the tree, so a control hidden under a resting pointer is still in it.
Control* Gui::get_tooltip_control() const {
    Control* h = _hovered.get();
    if (!h || h->get_tooltip_text().empty() || _hover_time < TOOLTIP_DELAY || !h->is_visible_in_tree()) return nullptr;
    return h;
}

void Gui::_draw_tooltip(CanvasList& list) {
    Control* h = get_tooltip_control();
    if (!h) return;
    auto theme = Theme::get_default();
    auto font = theme->default_font ? theme->default_font : Font::load(Theme::DEFAULT_FONT);
    int size = theme->find_font_size("font_size", "TooltipLabel").value_or(16);
    auto style = theme->find_stylebox("panel", "TooltipPanel");
    const std::string& text = h->get_tooltip_text();
    Vec2 ts = font->get_string_size(text, size);
    Vec2 margin = style ? Vec2(style->get_margin(0), style->get_margin(1)) : Vec2(6.0);
    Vec2 box = ts + margin * 2.0;
    Vec2 pos = _last_mouse + Vec2(14, 18);
    // Keeps the box on the canvas: with a 1280 wide canvas, a 200 wide box and the pointer at
    // 1200, x goes from 1214 to 1080. The inner max keeps the upper bound from falling below zero,
    // which std::clamp does not allow; a box wider than the canvas starts at 0.
    pos.x = std::clamp(pos.x, 0.0, std::max(0.0, _canvas_size.x - box.x));
    pos.y = std::clamp(pos.y, 0.0, std::max(0.0, _canvas_size.y - box.y));
    CanvasCommands cmds;
    CanvasPainter p(cmds);
    if (style) p.style_box(*style, Rect2(pos, box));
    // Text is placed by its baseline, hence the ascent added to the top margin.
    p.text(*font, pos + margin + Vec2(0, font->get_ascent(size)), text, size, Color(1, 1, 1, 1));
    cmds.emit(list, CanvasTransform{}, Color(1, 1, 1, 1), glm::ivec4(0, 0, -1, -1));
}

// --- Picking

Control* Gui::_hit(Control* c, Vec2 p) const {
    // Searches depth first from the last child, the reverse of _draw_control, and tries the
    // control itself after its children. MOUSE_FILTER_IGNORE excludes only the control; its
    // children can still be hit.
    if (!c->_visible) return nullptr;
    Vec2 local = c->_global_xf.inverse(p);
    // The qualified call uses the base test even if a subclass overrides has_point, so a special
    // hit shape does not change where children are cut off.
    if (c->_clip_contents && !c->Control::has_point(local)) return nullptr;
    auto children = c->get_children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* child = dynamic_cast<Control*>(*it))
            if (Control* hit = _hit(child, p)) return hit;
    if (c->_mouse_filter != Control::MOUSE_FILTER_IGNORE && c->has_point(local)) return c;
    return nullptr;
}

Control* Gui::control_at(Vec2 p) const {
    Layers layers = _layers();
    for (auto l = layers.list->rbegin(); l != layers.list->rend(); ++l) {
        // Controls in a viewport are placed in that viewport's own 2D size, so a window canvas
        // point cannot be compared with them.
        if (!l->visible || l->viewport) continue;
        std::span<Control* const> roots = layers.roots_of(*l);
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            if (Control* hit = _hit(*it, p)) return hit;
    }
    return nullptr;
}

// --- Focus and hover

void Gui::_set_focus(Control* c) {
    Control* old = _focus.get();
    if (old == c) return;
    // Set before any callback runs, so that handlers asking for the focus owner already get the
    // new one. Null is accepted and leaves nothing focused.
    _focus = NodeRef<Control>(c);
    if (old) {
        old->_focus_changed(false);
        old->queue_redraw();
        old->focus_exited.emit();
    }
    // The old control's handlers may have moved the focus on or removed `c`; then `c` must not be
    // told that it has focus.
    if (c && _focus.get() == c) {
        c->_focus_changed(true);
        c->queue_redraw();
        c->focus_entered.emit();
    }
}

void Gui::_set_hovered(Control* c) {
    Control* old = _hovered.get();
    if (old == c) return;
    _hovered = NodeRef<Control>(c);
    _hover_time = 0.0;
    if (old) {
        old->_mouse_hover_changed(false);
        old->mouse_exited.emit();
    }
    if (c) {
        c->_mouse_hover_changed(true);
        c->mouse_entered.emit();
        // The hover is compared again because the mouse_entered handlers may have changed it.
        if (hover_gives_focus && _hovered.get() == c && c->can_take_focus() && !c->has_focus()) c->grab_focus();
    }
}

// --- Input

void Gui::_track_axis(const InputEvent& e) {
    _axis_edge = false;
    if (e.type != InputEvent::Type::PAD_AXIS) return;
    double dz = InputMap::DEFAULT_DEADZONE;
    int sign = e.axis_value > dz ? 1 : (e.axis_value < -dz ? -1 : 0);
    auto plus = std::make_tuple(e.device, e.axis, 1), minus = std::make_tuple(e.device, e.axis, -1);
    if (sign == 0) {
        _axes_held.erase(plus);
        _axes_held.erase(minus);
        return;
    }
    auto key = sign > 0 ? plus : minus;
    // A stick can flip from one side to the other without an event inside the dead zone, so the
    // opposite direction is released here.
    _axes_held.erase(sign > 0 ? minus : plus);
    _axis_edge = _axes_held.insert(key).second;
}

// For an axis the answer depends on the last event given to _track_axis, so it holds only while
// that event is being handled.
bool Gui::is_action_pressed(const InputEvent& e, const char* action, bool allow_echo) const {
    if (e.type == InputEvent::Type::PAD_AXIS && !_axis_edge) return false;
    return get_input_map().event_is_action_pressed(e, action, allow_echo);
}

// Climbs from the target to its ancestors until one accepts. Without propagate_all, IGNORE
// controls are passed over and a STOP control ends the climb and counts as using the event even if
// it did not accept; with it, the filters have no effect.
bool Gui::_deliver(Control* target, const InputEvent& event, bool propagate_all) {
    Vec2 canvas_point = has_position(event) ? to_canvas(event.position) : Vec2(0.0);
    NodeRef<Control> c(target);
    while (c) {
        Control* now = c.get();
        // Read before the handlers run, because they may remove or free this control. For the same
        // reason `c` is tested again before each later use of `now`.
        NodeRef<Control> parent(now->get_parent_control());
        if (propagate_all || now->_mouse_filter != Control::MOUSE_FILTER_IGNORE) {
            InputEvent local = event;
            // Converted anew from the canvas point at each level, since every control expects its
            // own local coordinates.
            if (has_position(event)) local.position = now->_global_xf.inverse(canvas_point);
            _accepted = false;
            now->_gui_input(local);
            if (c) now->gui_input.emit(local);
            if (_accepted) return true;
            if (!propagate_all && c && now->_mouse_filter == Control::MOUSE_FILTER_STOP) return true;
        }
        c = parent;
    }
    return false;
}

// Starts at the parent, as `from` has had the event through _deliver, and returns the first
// ancestor that claims it. Only motion acts on the result; presses and releases are offered so
// that ancestors can follow the gesture.
Control* Gui::_offer_drag(Control* from, const InputEvent& event) {
    Vec2 canvas_point = to_canvas(event.position);
    for (Control* p = from->get_parent_control(); p; p = p->get_parent_control()) {
        InputEvent local = event;
        local.position = p->_global_xf.inverse(canvas_point);
        if (p->_child_drag(local)) return p;
    }
    return nullptr;
}

bool Gui::_navigate(const InputEvent& e) {
    Control* f = _focus.get();
    if (!f) return false;
    InputMap& map = get_input_map();
    // Echo is allowed, so a held key keeps moving. The event counts as used even if there is no
    // other control to go to, and the same holds for the directions below.
    if (map.has_action(InputMap::UI_FOCUS_NEXT) && is_action_pressed(e, InputMap::UI_FOCUS_NEXT, true)) {
        Control* n = e.shift ? f->find_prev_valid_focus() : f->find_next_valid_focus();
        if (n) n->grab_focus();
        return true;
    }
    static const std::pair<const char*, Control::Side> dirs[] = {{InputMap::UI_LEFT, Control::SIDE_LEFT},
                                                                 {InputMap::UI_RIGHT, Control::SIDE_RIGHT},
                                                                 {InputMap::UI_UP, Control::SIDE_TOP},
                                                                 {InputMap::UI_DOWN, Control::SIDE_BOTTOM}};
    for (auto& [action, side] : dirs) {
        if (!is_action_pressed(e, action, true)) continue;
        if (Control* n = f->find_focus_neighbor(side)) n->grab_focus();
        return true;
    }
    return false;
}

bool Gui::input(const InputEvent& event) {
    _accepted = false;
    switch (event.type) {
        case InputEvent::Type::MOUSE_BUTTON: {
            // Picking reads the transforms that layout writes, so changes made since the last
            // frame must be applied before a target is chosen.
            update_layout();
            Vec2 p = to_canvas(event.position);
            _last_mouse = p;
            if (event.pressed) {
                Control* target = control_at(p);
                if (!target) return false;
                // Focus moves before delivery, so the control's handler already runs with it. A
                // press that hits no control returns above and leaves the focus as it is.
                if (target->get_focus_mode() != Control::FOCUS_NONE) target->grab_focus();
                // Only the first button takes the capture. A second one pressed meanwhile still
                // goes to the control under the pointer but does not replace the holder.
                if (!_capture) {
                    _capture = NodeRef<Control>(target);
                    _capture_button = event.button;
                }
                bool used = _deliver(target, event, false);
                _offer_drag(target, event);
                return used;
            }
            if (Control* c = _capture.get()) {
                // Other buttons' releases also go to the holder without ending the capture. It is
                // cleared before delivery, so get_pressed_control is already null in the release
                // handler.
                if (event.button == _capture_button) _capture.reset();
                _deliver(c, event, false);
                _offer_drag(c, event);
                return true;
            }
            Control* target = control_at(p);
            return target ? _deliver(target, event, false) : false;
        }
        case InputEvent::Type::MOUSE_WHEEL: {
            // The wheel climbs to the first control that uses it (a scroll area behind buttons).
            update_layout();
            Vec2 p = to_canvas(event.position);
            _last_mouse = p;
            Control* target = control_at(p);
            if (!target) return false;
            // With propagate_all a STOP filter does not end the climb, so the target's filter is
            // checked here to keep an unused wheel event from passing through it.
            return _deliver(target, event, true) || target->get_mouse_filter() == Control::MOUSE_FILTER_STOP;
        }
        case InputEvent::Type::MOUSE_MOTION: {
            update_layout();
            Vec2 p = to_canvas(event.position);
            _last_mouse = p;
            // While a button holds a control, motion goes there wherever the pointer is, and the
            // hover stays unchanged.
            if (Control* c = _capture.get()) {
                _deliver(c, event, false);
                if (Control* taker = _offer_drag(c, event)) {
                    // An ancestor such as a scroll area takes over the gesture, and later motion
                    // goes straight to it. _capture_button stays, so releasing the same button
                    // still ends the drag.
                    _capture = NodeRef<Control>(taker);
                    if (c != taker) c->_capture_lost();
                }
                return true;
            }
            Control* target = control_at(p);
            _set_hovered(target);
            return target ? _deliver(target, event, false) : false;
        }
        case InputEvent::Type::KEY:
        case InputEvent::Type::TEXT:
        case InputEvent::Type::PAD_BUTTON:
        case InputEvent::Type::PAD_AXIS: {
            // Runs before the focus test so that the held directions stay current without a focus;
            // a stick already pushed when a control gains focus is then no new press.
            _track_axis(event);
            Control* f = _focus.get();
            if (!f || !f->is_visible_in_tree()) return false;
            if (event.type == InputEvent::Type::KEY && !event.pressed) {
                // Releases still reach the focused control (a held button lets go) but are not menu moves.
                return _deliver(f, event, true);
            }
            // The focused control and its ancestors come first, so a control can use the arrow
            // keys itself; navigation gets only what none of them accepted.
            if (_deliver(f, event, true)) return true;
            return _navigate(event);
        }
        default:
            return false;
    }
}
