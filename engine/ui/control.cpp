/*
 * Places, themes, focuses and draws controls. Layout runs from parent to child: anchors and
 * offsets give a rectangle, the minimum size may enlarge it, and _update_transforms then turns the
 * finished rectangles into canvas positions. A size change marks the control for redraw, and
 * _redraw_now refills its command list through the draw helpers. Focus and hover are not stored
 * here but asked of the scene tree's Gui, so outside a tree has_focus and is_hovered answer false.
 * Theme lookups try the control's own overrides first, then themes up the tree, then the default
 * theme.
 */
#include "engine/ui/control.h"

#include "engine/render/sub_viewport.h"

#include "engine/scene/scene_tree.h"
#include "engine/ui/base_button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_painter.h"
#include "engine/ui/gui.h"
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

Control::Control(std::string name) : Node(std::move(name)) {}

Control::~Control() = default;

// One signal shared by all controls, built on the first call, so it can be used during static
// initialisation too.
Signal<Control*>& Control::interactive_entered() {
    static Signal<Control*> signal;
    return signal;
}

// Callers must test `pressed` even after a true result, since a slider sets it to null. On false
// neither output is written.
bool Control::describe_interactive(Node* node, Signal<>*& pressed, Signal<>*& focus_entered) {
    if (auto* b = dynamic_cast<BaseButton*>(node)) {
        pressed = &b->pressed;
        focus_entered = &b->focus_entered;
        return true;
    }
    if (auto* s = dynamic_cast<Slider*>(node)) {
        pressed = nullptr;
        focus_entered = &s->focus_entered;
        return true;
    }
    return false;
}

// --- Visibility

void Control::set_visible(bool on) {
    // Returning early on an unchanged value means the hook and the signal run only for real
    // changes.
    if (_visible == on) return;
    _visible = on;
    if (!on) {
        // Focus must not stay on something hidden, so it is dropped when the owner is this control
        // or sits anywhere below it.
        if (Gui* g = get_gui()) {
            Control* f = g->get_focus_owner();
            if (f && (f == this || is_ancestor_of(f))) f->release_focus();
        }
    }
    _visibility_changed_hook();
    visibility_changed.emit();
}

// One hidden control or canvas layer on the way up hides everything below it. Nodes of other types
// are passed over without ending the walk.
bool Control::is_visible_in_tree() const {
    if (!is_inside_tree()) return false;
    for (const Node* n = this; n; n = n->get_parent()) {
        if (auto* c = dynamic_cast<const Control*>(n)) {
            if (!c->_visible) return false;
        } else if (auto* l = dynamic_cast<const CanvasLayer*>(n)) {
            if (!l->is_visible()) return false;
        }
    }
    return true;
}

// --- Placement

void Control::set_anchors_preset(LayoutPreset p) {
    // Anchors are fractions of the parent area, and each case sets only those that differ from 0.
    // PRESET_TOP_WIDE, for one, leaves left, top and bottom at 0 and puts the right edge at 1.
    double l = 0, t = 0, r = 0, b = 0;
    switch (p) {
        case PRESET_TOP_LEFT: break;
        case PRESET_TOP_RIGHT: l = r = 1; break;
        case PRESET_BOTTOM_LEFT: t = b = 1; break;
        case PRESET_BOTTOM_RIGHT: l = r = t = b = 1; break;
        case PRESET_CENTER_LEFT: t = b = 0.5; break;
        case PRESET_CENTER_TOP: l = r = 0.5; break;
        case PRESET_CENTER_RIGHT: l = r = 1; t = b = 0.5; break;
        case PRESET_CENTER_BOTTOM: l = r = 0.5; t = b = 1; break;
        case PRESET_CENTER: l = r = t = b = 0.5; break;
        case PRESET_LEFT_WIDE: b = 1; break;
        case PRESET_TOP_WIDE: r = 1; break;
        case PRESET_RIGHT_WIDE: l = r = 1; b = 1; break;
        case PRESET_BOTTOM_WIDE: t = b = 1; r = 1; break;
        case PRESET_FULL_RECT: r = b = 1; break;
    }
    _anchor[SIDE_LEFT] = l;
    _anchor[SIDE_TOP] = t;
    _anchor[SIDE_RIGHT] = r;
    _anchor[SIDE_BOTTOM] = b;
    // Picks where the extra size goes when the minimum exceeds the anchored size. A control pinned
    // to the right edge (1, 1) grows to the left and so stays inside, a centred one grows both
    // ways, and a stretched one moves its end.
    auto grow = [](double a0, double a1) {
        if (a0 == 0.5 && a1 == 0.5) return GROW_DIRECTION_BOTH;
        if (a0 == 1 && a1 == 1) return GROW_DIRECTION_BEGIN;
        return GROW_DIRECTION_END;
    };
    _grow[0] = grow(l, r);
    _grow[1] = grow(t, b);
}

// Only the offsets change here; the rectangle follows at the next layout. The anchors must be set
// first, because the branches below read them to tell stretched, start, end and centred axes
// apart.
void Control::set_anchors_and_offsets_preset(LayoutPreset p, double margin) {
    set_anchors_preset(p);
    Vec2 size = glm::max(_rect.size, get_combined_minimum_size());
    for (int axis = 0; axis < 2; ++axis) {
        // Sides are indexed so that `axis` is left or top and `axis + 2` is right or bottom. The
        // order of the SIDE_ values has to keep this.
        double a0 = _anchor[axis], a1 = _anchor[axis + 2];
        double s = size[axis];
        double lo, hi;
        if (a0 != a1) {
            lo = margin;
            hi = -margin;
        } else if (a0 == 0) {
            lo = margin;
            hi = margin + s;
        } else if (a0 == 1) {
            // With margin 10 and size 100 the offsets are -110 and -10, which leaves a gap of 10
            // to the far edge.
            lo = -margin - s;
            hi = -margin;
        } else {
            // A centred axis ignores the margin.
            lo = -s * 0.5;
            hi = s * 0.5;
        }
        _offset[axis] = lo;
        _offset[axis + 2] = hi;
    }
}

// Only a direct parent control counts. With a plain node in between, the area is that of the
// viewport or the whole canvas, and the fixed size serves controls that have neither.
Vec2 Control::get_parent_area_size() const {
    if (Control* p = get_parent_control()) return p->_rect.size;
    if (SubViewport* vp = Gui::viewport_of(this)) return Vec2(vp->get_size_2d());
    if (Gui* g = get_gui()) return g->get_canvas_size();
    return Vec2(1280, 720);
}

// Solves the formula of _layout_from_parent for the offsets, so the next layout gives the same
// place. At anchors 1 in a parent 800 wide, moving a control of width 50 to 700 stores -100 and
// -50.
void Control::set_position(Vec2 p) {
    Vec2 ps = get_parent_area_size();
    Vec2 size = _rect.size;
    for (int axis = 0; axis < 2; ++axis) {
        _offset[axis] = p[axis] - _anchor[axis] * ps[axis];
        _offset[axis + 2] = p[axis] + size[axis] - _anchor[axis + 2] * ps[axis];
    }
    // Stored at once, so that a set_size before the next layout starts from the new position.
    _rect.position = p;
}

// Keeps the top left corner and moves only the right and bottom offsets. Negative sizes become 0.
// The minimum size is not applied here; the next _layout_from_parent enlarges a size that is too
// small.
void Control::set_size(Vec2 s) {
    Vec2 ps = get_parent_area_size();
    s = glm::max(s, Vec2(0.0));
    for (int axis = 0; axis < 2; ++axis)
        _offset[axis + 2] = _rect.position[axis] + s[axis] - _anchor[axis + 2] * ps[axis];
    if (s != _rect.size) {
        _rect.size = s;
        _redraw = true;
    }
}

namespace {
// Shared by all controls, so one pass covers every control laid out while it runs.
uint64_t layout_pass = 0;  // 0: no pass running
uint64_t layout_pass_counter = 0;
}  // namespace

// Each pass gets a fresh number, so a minimum cached in an earlier pass cannot match and needs no
// clearing.
void Control::_begin_layout_pass() { layout_pass = ++layout_pass_counter; }
void Control::_end_layout_pass() { layout_pass = 0; }

// The larger of the custom and the content minimum wins on each axis. Containers ask their
// children in turn, so without the cache nested containers would measure the same subtree again at
// every level. Within a pass the first answer stands, even if the content changes before the pass
// ends.
Vec2 Control::get_combined_minimum_size() const {
    if (layout_pass != 0 && _min_pass == layout_pass) return _min_cached;
    Vec2 m = glm::max(_custom_min, _get_minimum_size());
    if (layout_pass != 0) {
        _min_pass = layout_pass;
        _min_cached = m;
    }
    return m;
}

// The rectangle is stored before the signal goes out, so listeners read the new size. A pure move
// needs no redraw, as the commands are in local pixels.
void Control::_apply_rect(const Rect2& r) {
    bool resized_now = r.size != _rect.size;
    _rect = r;
    if (resized_now) {
        _redraw = true;
        resized.emit();
    }
}

// Anchors times parent size plus offsets give both edges, then the minimum is enforced. In a
// parent of 200, anchors 0.5 with offsets -10 and 10 span 90 to 110; a minimum of 60 growing both
// ways makes that 70 to 130, still centred on 100.
void Control::_layout_from_parent(Vec2 ps) {
    Vec2 min = get_combined_minimum_size();
    Rect2 r;
    for (int axis = 0; axis < 2; ++axis) {
        double lo = _anchor[axis] * ps[axis] + _offset[axis];
        double hi = _anchor[axis + 2] * ps[axis] + _offset[axis + 2];
        double size = hi - lo;
        if (size < min[axis]) {
            double grow = min[axis] - size;
            switch (_grow[axis]) {
                case GROW_DIRECTION_BEGIN: lo -= grow; break;
                case GROW_DIRECTION_BOTH: lo -= grow * 0.5; break;
                case GROW_DIRECTION_END: break;
            }
            size = min[axis];
        }
        r.position[axis] = lo;
        r.size[axis] = size;
    }
    _apply_rect(r);
}

void Control::_set_child_rect(Control* child, const Rect2& r) { child->_apply_rect(r); }

// Tests only the child's own flag, so hidden children take no room in a container and keep their
// last rectangle.
Scratch<Control*> Control::_layout_children_list() const {
    Scratch<Control*> out;
    for (Node* n : children())
        if (auto* c = dynamic_cast<Control*>(n))
            if (c->_visible) out->push_back(c);
    return out;
}

// A child needs its own rectangle before its children are laid out, because they measure their
// anchors against it. Controls below a node that is not a control are not reached from here.
void Control::_layout_children() {
    for (Control* c : _layout_children_list()) {
        c->_layout_from_parent(_rect.size);
        c->_layout_children();
    }
}

// Must run after layout, since it reads the finished rectangles. Parents come before children,
// whose transforms build on _global_xf.
void Control::_update_transforms(const CanvasTransform& parent) {
    // Scale about the pivot, then place at the position.
    CanvasTransform local{_rect.position + _pivot - _pivot * _scale, _scale};
    // At position 100 with pivot 50 and scale 2 the origin is 50, so the pivot lands at 50 + 50 *
    // 2 = 150, the same spot as without scaling.
    _global_xf = parent * local;
    for (Node* n : children())
        if (auto* c = dynamic_cast<Control*>(n)) c->_update_transforms(_global_xf);
}

// --- Focus

void Control::set_focus_mode(FocusMode m) {
    _focus_mode = m;
    if (m == FOCUS_NONE && has_focus()) release_focus();
}

// Stricter than grab_focus, which refuses only FOCUS_NONE: keyboard neighbours and next or
// previous links need FOCUS_ALL and a visible control.
bool Control::can_take_focus() const { return _focus_mode == FOCUS_ALL && is_visible_in_tree(); }

void Control::grab_focus() {
    if (_focus_mode == FOCUS_NONE || !is_inside_tree()) return;
    if (Gui* g = get_gui()) g->_set_focus(this);
}

// Does nothing unless this control owns the focus, so it cannot take it away from another.
void Control::release_focus() {
    if (Gui* g = get_gui())
        if (g->get_focus_owner() == this) g->_set_focus(nullptr);
}

bool Control::has_focus() const {
    Gui* g = get_gui();
    return g && g->get_focus_owner() == this;
}

// An explicit neighbour is tried first; a path that leads to no control falls through to the
// search by position. That search drops candidates on the wrong side and keeps the lowest score
// among the rest of the focus scope.
Control* Control::find_focus_neighbor(Side side) const {
    if (!_focus_neighbor[side].empty()) {
        auto* c = dynamic_cast<Control*>(get_node_or_null(_focus_neighbor[side]));
        if (c && c != this && c->can_take_focus()) return c;
        if (c) return nullptr;  // an explicit neighbour that cannot take focus now stops here
    }
    Gui* g = get_gui();
    if (!g) return nullptr;
    const Rect2 a = get_global_rect();
    const Vec2 ac = a.center();
    Control* best = nullptr;
    double best_score = 1e300;
    for (Control* c : g->focus_scope(this)) {
        if (c == this) continue;
        Rect2 b = c->get_global_rect();
        Vec2 bc = b.center();
        // Along: how far the candidate lies in the direction; across: how far off to the side.
        double along, across_gap;
        // Centres less than half a pixel apart count as level, so rounding in the layout does not
        // make one control lie beyond the other.
        const double eps = 0.5;
        switch (side) {
            case SIDE_RIGHT:
                // The centre must lie further right, and the left edge must not start before this
                // control's centre. The second test drops wide controls that reach back over this
                // one. The other sides mirror it.
                if (bc.x <= ac.x + eps || b.position.x < ac.x) continue;
                along = std::max(0.0, b.position.x - a.end().x);
                // Zero when the two overlap vertically, otherwise the height of the gap between
                // them.
                across_gap = std::max({0.0, b.position.y - a.end().y, a.position.y - b.end().y});
                break;
            case SIDE_LEFT:
                if (bc.x >= ac.x - eps || b.end().x > ac.x) continue;
                along = std::max(0.0, a.position.x - b.end().x);
                across_gap = std::max({0.0, b.position.y - a.end().y, a.position.y - b.end().y});
                break;
            case SIDE_BOTTOM:
                if (bc.y <= ac.y + eps || b.position.y < ac.y) continue;
                along = std::max(0.0, b.position.y - a.end().y);
                across_gap = std::max({0.0, b.position.x - a.end().x, a.position.x - b.end().x});
                break;
            default:
                if (bc.y >= ac.y - eps || b.end().y > ac.y) continue;
                along = std::max(0.0, a.position.y - b.end().y);
                across_gap = std::max({0.0, b.position.x - a.end().x, a.position.x - b.end().x});
                break;
        }
        // Overlapping rows or columns win over nearer diagonal ones; the centres break ties.
        bool horizontal = side == SIDE_LEFT || side == SIDE_RIGHT;
        double centre_off = horizontal ? std::abs(bc.y - ac.y) : std::abs(bc.x - ac.x);
        // Lower is better. A candidate 100 away in the same row scores 100, while one only 20 away
        // but 15 off to the side scores 20 + 150 = 170 and loses. Centres 30 apart add just 0.3.
        double score = along + across_gap * 10.0 + centre_off * 0.01;
        // On equal scores the earlier control in the scope stays.
        if (score < best_score) {
            best_score = score;
            best = c;
        }
    }
    return best;
}

// The explicit link wins if it can take focus; otherwise the scope is walked in order and wraps
// from the last control to the first.
Control* Control::find_next_valid_focus() const {
    if (!_focus_next.empty())
        if (auto* c = dynamic_cast<Control*>(get_node_or_null(_focus_next)); c && c->can_take_focus()) return c;
    Gui* g = get_gui();
    if (!g) return nullptr;
    auto scope = g->focus_scope(this);
    if (scope.empty()) return nullptr;
    auto it = std::find(scope.begin(), scope.end(), this);
    // This control may be missing from the scope, for instance when it cannot take focus itself.
    // The search then goes on from its place in the tree, and wraps if nothing follows.
    if (it == scope.end()) {
        for (Control* c : scope)
            if (is_before(c)) return c;
        return scope.front();
    }
    ++it;
    return it == scope.end() ? scope.front() : *it;
}

Control* Control::find_prev_valid_focus() const {
    if (!_focus_previous.empty())
        if (auto* c = dynamic_cast<Control*>(get_node_or_null(_focus_previous)); c && c->can_take_focus()) return c;
    Gui* g = get_gui();
    if (!g) return nullptr;
    auto scope = g->focus_scope(this);
    if (scope.empty()) return nullptr;
    auto it = std::find(scope.begin(), scope.end(), this);
    // Stepping back from the first control wraps to the last, and a control outside the scope
    // starts there too.
    if (it == scope.end() || it == scope.begin()) return scope.back();
    return *(it - 1);
}

// --- Mouse

bool Control::has_point(Vec2 p) const { return p.x >= 0 && p.y >= 0 && p.x < _rect.size.x && p.y < _rect.size.y; }

bool Control::is_hovered() const {
    Gui* g = get_gui();
    return g && g->get_hovered() == this;
}

// --- Theme

namespace {
// Calls `fn` for each theme from the control upwards until a result tests true, so `fn` must
// return something empty for "not here". Each theme is asked for the control's type and then for
// "Control" before the walk moves up, so a general entry in a near theme beats a specific one
// further away.
template <class F>
auto theme_walk(const Control* self, F&& fn) -> decltype(fn(std::declval<const Theme&>(), std::string())) {
    std::string type = self->get_theme_type();
    for (const Node* n = self; n; n = n->get_parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (!c || !c->get_theme()) continue;
        if (auto r = fn(*c->get_theme(), type)) return r;
        if (auto r = fn(*c->get_theme(), std::string("Control"))) return r;
    }
    auto def = Theme::get_default();
    if (auto r = fn(*def, type)) return r;
    return fn(*def, std::string("Control"));
}
}  // namespace

Color Control::get_theme_color(const std::string& name) const {
    if (auto it = _color_over.find(name); it != _color_over.end()) return it->second;
    auto r = theme_walk(this, [&](const Theme& t, const std::string& type) { return t.find_color(name, type); });
    return r.value_or(Color(1, 1, 1, 1));
}

double Control::get_theme_constant(const std::string& name) const {
    if (auto it = _const_over.find(name); it != _const_over.end()) return it->second;
    auto r = theme_walk(this, [&](const Theme& t, const std::string& type) { return t.find_constant(name, type); });
    return r.value_or(0.0);
}

int Control::get_theme_font_size(const std::string& name) const {
    if (auto it = _size_over.find(name); it != _size_over.end()) return it->second;
    auto r = theme_walk(this, [&](const Theme& t, const std::string& type) -> std::optional<int> {
        if (auto v = t.find_font_size(name, type)) return v;
        // Answering only to "Control" puts a theme's default size behind its named entries, yet
        // still ahead of any theme higher up.
        if (t.default_font_size > 0 && type == "Control") return t.default_font_size;
        return std::nullopt;
    });
    return r.value_or(Theme::DEFAULT_FONT_SIZE);
}

std::shared_ptr<Font> Control::get_theme_font(const std::string& name) const {
    // A null font override is ignored and the lookup goes on, unlike a null style box override,
    // which is returned as it is.
    if (auto it = _font_over.find(name); it != _font_over.end() && it->second) return it->second;
    auto r = theme_walk(this, [&](const Theme& t, const std::string& type) -> std::shared_ptr<Font> {
        if (auto f = t.find_font(name, type)) return f;
        if (type == "Control") return t.default_font;
        return nullptr;
    });
    return r ? r : Font::load(Theme::DEFAULT_FONT);
}

// A type variation replaces the control's type in every theme on the way up and in the default
// theme; the plain type is tried only at the very end, in the default theme. There is no "Control"
// step here.
std::shared_ptr<StyleBoxFlat> Control::get_theme_stylebox(const std::string& name) const {
    if (auto it = _style_over.find(name); it != _style_over.end()) return it->second;
    std::string type = _type_variation.empty() ? get_theme_type() : _type_variation;
    for (const Node* n = this; n; n = n->get_parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (!c || !c->get_theme()) continue;
        bool found = false;
        // `found` tells an entry that holds null from a missing one, so a theme can set an empty
        // style box and stop the search.
        auto s = c->get_theme()->find_stylebox(name, type, &found);
        if (found) return s;
    }
    auto def = Theme::get_default();
    bool found = false;
    auto s = def->find_stylebox(name, type, &found);
    if (found) return s;
    return def->find_stylebox(name, get_theme_type());
}

// --- Drawing

void Control::_redraw_now() {
    // Cleared before drawing, so a size change made while drawing marks the control again instead
    // of being lost.
    _redraw = false;
    Font::lay_out_stably(_glyph_layout, [this] {
        // Clearing inside the callback makes each run of it start from an empty list, so no shapes
        // are doubled if it runs again.
        _commands.clear();
        _draw();
        draw.emit();
    });
}

// The draw helpers append to _commands, which the next _redraw_now empties. Shapes meant to last
// must therefore be drawn in _draw or from the draw signal.
void Control::draw_line(Vec2 a, Vec2 b, const Color& c, double width, bool aa) { CanvasPainter(_commands).line(a, b, c, width, aa); }
void Control::draw_polyline(std::span<const Vec2> pts, const Color& c, double width, bool aa) {
    CanvasPainter(_commands).polyline(pts, c, width, aa);
}
void Control::draw_arc(Vec2 centre, double radius, double start, double end, int n, const Color& c, double width, bool aa) {
    CanvasPainter(_commands).arc(centre, radius, start, end, n, c, width, aa);
}
void Control::draw_circle(Vec2 centre, double radius, const Color& c, bool aa) { CanvasPainter(_commands).circle(centre, radius, c, aa); }
void Control::draw_rect(const Rect2& r, const Color& c, bool filled, double width) {
    if (filled)
        CanvasPainter(_commands).rect(r, c);
    else
        CanvasPainter(_commands).rect_outline(r, c, width);
}
void Control::draw_rounded_rect(const Rect2& r, double radius, const Color& c, bool aa) {
    CanvasPainter(_commands).rounded_rect(r, radius, c, aa);
}
void Control::draw_style_box(const StyleBoxFlat& s, const Rect2& r) { CanvasPainter(_commands).style_box(s, r); }
void Control::draw_colored_polygon(std::span<const Vec2> pts, const Color& c, bool aa) {
    CanvasPainter(_commands).polygon(pts, c, aa);
}
void Control::draw_polygon(std::span<const Vec2> pts, std::span<const Color> colors) {
    CanvasPainter(_commands).polygon_colors(pts, colors);
}
double Control::draw_string(const std::shared_ptr<Font>& font, Vec2 pos, std::string_view text, int size, const Color& c,
                            int outline_size, const Color& outline_color) {
    // Without a font nothing is drawn and the advance is 0, so text placed after it does not move.
    if (!font) return 0.0;
    return CanvasPainter(_commands).text(*font, pos, text, size, c, outline_size, outline_color);
}
void Control::draw_texture(const std::shared_ptr<Texture>& tex, Vec2 pos, const Color& m) {
    if (!tex) return;
    CanvasPainter(_commands).texture_rect(tex, Rect2(pos, Vec2(tex->get_width(), tex->get_height())), m);
}
// Goes through the texture path with a null texture, because that path takes UVs, by default (0,
// 0) to (1, 1).
void Control::draw_rect_uv(const Rect2& r, const Color& c) { CanvasPainter(_commands).texture_rect(nullptr, r, c); }
void Control::draw_texture_rect(const std::shared_ptr<Texture>& tex, const Rect2& r, const Color& m) {
    if (!tex) return;
    CanvasPainter(_commands).texture_rect(tex, r, m);
}
void Control::draw_texture_rect_region(const std::shared_ptr<Texture>& tex, const Rect2& r, const Rect2& src, const Color& m) {
    if (!tex) return;
    CanvasPainter(_commands).texture_region(tex, r, src, m);
}

// Corners go top left, top right, bottom right, bottom left, to match the UVs. The quad is split
// from corner 0 to corner 2, and each triangle interpolates on its own, so a shape that is not a
// parallelogram shows a bend in the image along that diagonal.
void Control::draw_texture_quad(const std::shared_ptr<Texture>& tex, const Vec2 corners[4], const Color& m) {
    if (!tex) return;
    const glm::vec4 c(m.r, m.g, m.b, m.a);
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    CanvasVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {glm::vec2(corners[i]), uv[i], c};
    _commands.add_triangle(v[0], v[1], v[2], tex);
    _commands.add_triangle(v[0], v[2], v[3], tex);
}

// --- Input and tree

void Control::accept_event() {
    if (Gui* g = get_gui()) g->_accept();
}

// Null outside a scene tree or when the tree has no Gui, so callers check the result.
Gui* Control::get_gui() const {
    SceneTree* t = get_tree();
    return t ? Gui::find(*t) : nullptr;
}

CanvasLayer* Control::get_canvas_layer() const {
    for (Node* n = get_parent(); n; n = n->get_parent())
        if (auto* l = dynamic_cast<CanvasLayer*>(n)) return l;
    return nullptr;
}

Control* Control::get_parent_control() const { return dynamic_cast<Control*>(get_parent()); }

void Control::_enter_tree() {
    Gui::of(*get_tree())._control_entered(this);
    _redraw = true;
}

// Uses `find` and not `of`, as the Gui may no longer be there when the tree is taken down.
void Control::_exit_tree() {
    if (SceneTree* t = get_tree())
        if (Gui* g = Gui::find(*t)) g->_control_exiting(this);
}

// Subclasses override this to build their own type and then call Control::_copy_into for the
// shared settings.
std::unique_ptr<Node> Control::_copy_self() const {
    auto c = std::make_unique<Control>(get_name());
    _copy_into(*c);
    return c;
}

// Every new setting has to be added here by hand, or copies fall back to its default. The draw
// commands, the global transform and the cached minimum are left out, since drawing and layout
// produce them again.
void Control::_copy_into(Control& c) const {
    Node::_copy_into(c);
    c._rect = _rect;
    std::copy(std::begin(_anchor), std::end(_anchor), c._anchor);
    std::copy(std::begin(_offset), std::end(_offset), c._offset);
    c._grow[0] = _grow[0];
    c._grow[1] = _grow[1];
    c._custom_min = _custom_min;
    c._size_flags[0] = _size_flags[0];
    c._size_flags[1] = _size_flags[1];
    c._stretch_ratio = _stretch_ratio;
    c._pivot = _pivot;
    c._scale = _scale;
    c._modulate = _modulate;
    c._self_modulate = _self_modulate;
    c._material = _material;
    c._visible = _visible;
    c._clip_contents = _clip_contents;
    c._focus_mode = _focus_mode;
    for (int i = 0; i < 4; ++i) c._focus_neighbor[i] = _focus_neighbor[i];
    c._focus_next = _focus_next;
    c._focus_previous = _focus_previous;
    c._mouse_filter = _mouse_filter;
    c._tooltip = _tooltip;
    c._theme = _theme;
    c._type_variation = _type_variation;
    c._color_over = _color_over;
    c._const_over = _const_over;
    c._size_over = _size_over;
    c._font_over = _font_over;
    c._style_over = _style_over;
}
