#pragma once
// The base of every 2D widget: a rectangle placed by anchors and offsets inside its parent
// control (or the canvas), with a minimum size, size flags for containers, pivot, scale and
// modulate, focus (grab and release, explicit or automatic neighbours), a mouse filter, a tooltip,
// theme lookups and custom drawing.
//
// Drawing is cached: a control draws (its _draw, then the `draw` signal, where listeners call the
// draw_* operations) only when it is new, resized or asked with queue_redraw; each frame the
// cached triangles are placed on the canvas. Input comes through the Gui of its tree: mouse
// events to the control under the pointer (children before parents; STOP consumes, PASS hands on
// to the parent, IGNORE lets the pointer through), keys and pad input to the focused control and
// then its parents, until accept_event.
#include "engine/core/scratch.h"
#include "engine/core/signal.h"
#include "engine/input/input_event.h"
#include "engine/scene/node.h"
#include "engine/ui/canvas_commands.h"
#include "engine/ui/canvas_transform.h"
#include "engine/ui/rect2.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/theme.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Gui;
class CanvasLayer;

class Control : public Node {
public:
    enum Side { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };
    enum SizeFlags {
        SIZE_SHRINK_BEGIN = 0,
        SIZE_FILL = 1,
        SIZE_EXPAND = 2,
        SIZE_EXPAND_FILL = 3,
        SIZE_SHRINK_CENTER = 4,
        SIZE_SHRINK_END = 8,
    };
    enum FocusMode { FOCUS_NONE, FOCUS_CLICK, FOCUS_ALL };
    enum MouseFilter { MOUSE_FILTER_STOP, MOUSE_FILTER_PASS, MOUSE_FILTER_IGNORE };
    enum GrowDirection { GROW_DIRECTION_BEGIN, GROW_DIRECTION_END, GROW_DIRECTION_BOTH };
    enum LayoutPreset {
        PRESET_TOP_LEFT,
        PRESET_TOP_RIGHT,
        PRESET_BOTTOM_LEFT,
        PRESET_BOTTOM_RIGHT,
        PRESET_CENTER_LEFT,
        PRESET_CENTER_TOP,
        PRESET_CENTER_RIGHT,
        PRESET_CENTER_BOTTOM,
        PRESET_CENTER,
        PRESET_LEFT_WIDE,
        PRESET_TOP_WIDE,
        PRESET_RIGHT_WIDE,
        PRESET_BOTTOM_WIDE,
        PRESET_FULL_RECT,
    };

    explicit Control(std::string name = "Control");
    ~Control() override;

    // Every button and slider that enters any tree, right after it entered (the sound service
    // hangs its click and focus sounds on them this way).
    static Signal<Control*>& interactive_entered();
    // For a button or slider: its pressed signal (buttons only, else null) and its focus signal;
    // false for any other node. The sound service's watcher asks this.
    static bool describe_interactive(Node* node, Signal<>*& pressed, Signal<>*& focus_entered);

    Signal<> resized;
    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> visibility_changed;
    // Custom drawing: listeners call the draw_* operations (local pixels) while it runs.
    Signal<> draw;
    // Input that reached this control (positions in local pixels); call accept_event to consume.
    Signal<const InputEvent&> gui_input;

    // --- Visibility
    void set_visible(bool on);
    bool is_visible() const { return _visible; }
    bool is_visible_in_tree() const;
    void show() { set_visible(true); }
    void hide() { set_visible(false); }

    // --- Placement
    void set_anchor(Side side, double value) { _anchor[side] = value; }
    double get_anchor(Side side) const { return _anchor[side]; }
    void set_offset(Side side, double value) { _offset[side] = value; }
    double get_offset(Side side) const { return _offset[side]; }
    void set_anchors_preset(LayoutPreset preset);
    // Anchors of the preset, and offsets that put the control at its current size there.
    void set_anchors_and_offsets_preset(LayoutPreset preset, double margin = 0.0);
    void set_grow_direction(GrowDirection horizontal, GrowDirection vertical) {
        _grow[0] = horizontal;
        _grow[1] = vertical;
    }
    // Position and size inside the parent; setting them moves the offsets (the anchors stay).
    void set_position(Vec2 p);
    void set_size(Vec2 s);
    void set_rect(const Rect2& r) {
        set_position(r.position);
        set_size(r.size);
    }
    Vec2 get_position() const { return _rect.position; }
    Vec2 get_size() const { return _rect.size; }
    Rect2 get_rect() const { return _rect; }
    // In canvas pixels, after the last layout (scale of this control and its parents included).
    Vec2 get_global_position() const { return _global_xf.origin; }
    Rect2 get_global_rect() const { return _global_xf.apply(Rect2(Vec2(0.0), _rect.size)); }
    const CanvasTransform& get_global_transform() const { return _global_xf; }
    // The parent's size this control is laid out in (the canvas for a top control).
    Vec2 get_parent_area_size() const;

    void set_custom_minimum_size(Vec2 s) { _custom_min = s; }
    Vec2 get_custom_minimum_size() const { return _custom_min; }
    // The larger of the custom minimum and what the content needs.
    Vec2 get_combined_minimum_size() const;
    // While a layout pass runs, minimum sizes are measured once per control and pass.
    static void _begin_layout_pass();
    static void _end_layout_pass();

    void set_h_size_flags(int flags) { _size_flags[0] = flags; }
    void set_v_size_flags(int flags) { _size_flags[1] = flags; }
    int get_h_size_flags() const { return _size_flags[0]; }
    int get_v_size_flags() const { return _size_flags[1]; }
    void set_stretch_ratio(double r) { _stretch_ratio = r; }
    double get_stretch_ratio() const { return _stretch_ratio; }

    void set_pivot_offset(Vec2 p) { _pivot = p; }
    Vec2 get_pivot_offset() const { return _pivot; }
    void set_scale(Vec2 s) { _scale = s; }
    Vec2 get_scale() const { return _scale; }
    // Multiplies this control and its children; self_modulate only this control.
    void set_modulate(const Color& c) { _modulate = c; }
    Color get_modulate() const { return _modulate; }
    void set_self_modulate(const Color& c) { _self_modulate = c; }
    Color get_self_modulate() const { return _self_modulate; }
    // This control's own drawing (not its children's) goes through a canvas program of
    // materials/ with the material's parameters, read every frame; null: the plain drawing.
    void set_material(std::shared_ptr<ShaderMaterial> m) { _material = std::move(m); }
    const std::shared_ptr<ShaderMaterial>& get_material() const { return _material; }
    // Children are cut to this control's rectangle.
    void set_clip_contents(bool on) { _clip_contents = on; }
    bool is_clipping_contents() const { return _clip_contents; }

    // --- Focus
    void set_focus_mode(FocusMode m);
    FocusMode get_focus_mode() const { return _focus_mode; }
    void grab_focus();
    void release_focus();
    bool has_focus() const;
    // Explicit neighbours by node path (relative to this control); empty: found by geometry.
    void set_focus_neighbor(Side side, const std::string& path) { _focus_neighbor[side] = path; }
    const std::string& get_focus_neighbor(Side side) const { return _focus_neighbor[side]; }
    void set_focus_next(const std::string& path) { _focus_next = path; }
    void set_focus_previous(const std::string& path) { _focus_previous = path; }
    // The control focus goes to from here towards a side (null when none).
    Control* find_focus_neighbor(Side side) const;
    Control* find_next_valid_focus() const;
    Control* find_prev_valid_focus() const;
    // Can take focus now (visible, focus mode ALL, inside a tree).
    bool can_take_focus() const;

    // --- Mouse
    void set_mouse_filter(MouseFilter f) { _mouse_filter = f; }
    MouseFilter get_mouse_filter() const { return _mouse_filter; }
    void set_tooltip_text(const std::string& t) { _tooltip = t; }
    const std::string& get_tooltip_text() const { return _tooltip; }
    // In local pixels; controls with round shapes override it.
    virtual bool has_point(Vec2 local) const;
    bool is_hovered() const;

    // --- Theme
    void set_theme(std::shared_ptr<Theme> theme) { _theme = std::move(theme); queue_redraw(); }
    const std::shared_ptr<Theme>& get_theme() const { return _theme; }
    // The type name whose entries this control reads ("Button"); a theme type variation replaces it.
    virtual const char* get_theme_type() const { return "Control"; }
    void set_theme_type_variation(const std::string& v) { _type_variation = v; queue_redraw(); }
    Color get_theme_color(const std::string& name) const;
    double get_theme_constant(const std::string& name) const;
    int get_theme_font_size(const std::string& name = "font_size") const;
    std::shared_ptr<Font> get_theme_font(const std::string& name = "font") const;
    std::shared_ptr<StyleBoxFlat> get_theme_stylebox(const std::string& name) const;
    void add_theme_color_override(const std::string& name, const Color& c) { _color_over[name] = c; queue_redraw(); }
    void add_theme_constant_override(const std::string& name, double v) { _const_over[name] = v; queue_redraw(); }
    void add_theme_font_size_override(const std::string& name, int v) { _size_over[name] = v; queue_redraw(); }
    void add_theme_font_override(const std::string& name, std::shared_ptr<Font> f) { _font_over[name] = std::move(f); queue_redraw(); }
    // Null draws nothing for that style.
    void add_theme_stylebox_override(const std::string& name, std::shared_ptr<StyleBoxFlat> s) {
        _style_over[name] = std::move(s);
        queue_redraw();
    }
    void remove_theme_color_override(const std::string& name) { _color_over.erase(name); queue_redraw(); }

    // --- Drawing (local pixels; valid inside _draw and the `draw` signal)
    void queue_redraw() { _redraw = true; }
    bool is_redraw_queued() const { return _redraw; }
    void draw_line(Vec2 a, Vec2 b, const Color& c, double width = 1.0, bool antialiased = true);
    // Point lists are read, not kept: a span of any array, a vector or a braced list.
    void draw_polyline(std::span<const Vec2> points, const Color& c, double width = 1.0, bool antialiased = true);
    void draw_polyline(std::initializer_list<Vec2> points, const Color& c, double width = 1.0, bool antialiased = true) {
        draw_polyline(std::span<const Vec2>(points.begin(), points.size()), c, width, antialiased);
    }
    void draw_arc(Vec2 centre, double radius, double start, double end, int point_count, const Color& c,
                  double width = 1.0, bool antialiased = true);
    void draw_circle(Vec2 centre, double radius, const Color& c, bool antialiased = true);
    void draw_rect(const Rect2& r, const Color& c, bool filled = true, double width = 1.0);
    void draw_rounded_rect(const Rect2& r, double radius, const Color& c, bool antialiased = true);
    void draw_style_box(const StyleBoxFlat& style, const Rect2& r);
    void draw_colored_polygon(std::span<const Vec2> points, const Color& c, bool antialiased = true);
    void draw_colored_polygon(std::initializer_list<Vec2> points, const Color& c, bool antialiased = true) {
        draw_colored_polygon(std::span<const Vec2>(points.begin(), points.size()), c, antialiased);
    }
    void draw_polygon(std::span<const Vec2> points, std::span<const Color> colors);
    // Text whose baseline starts at `pos`; returns its width.
    double draw_string(const std::shared_ptr<Font>& font, Vec2 pos, std::string_view text, int size,
                       const Color& c, int outline_size = 0, const Color& outline_color = Color(0, 0, 0, 1));
    void draw_texture(const std::shared_ptr<Texture>& tex, Vec2 pos, const Color& modulate = Color(1, 1, 1, 1));
    void draw_texture_rect(const std::shared_ptr<Texture>& tex, const Rect2& r, const Color& modulate = Color(1, 1, 1, 1));
    // A filled rectangle whose UV runs from (0, 0) at its top left to (1, 1), for canvas programs.
    void draw_rect_uv(const Rect2& r, const Color& c);
    void draw_texture_rect_region(const std::shared_ptr<Texture>& tex, const Rect2& r, const Rect2& src,
                                  const Color& modulate = Color(1, 1, 1, 1));
    // The whole texture on any four corners (top left, top right, bottom right, bottom left): a
    // turned picture, since controls themselves never rotate.
    void draw_texture_quad(const std::shared_ptr<Texture>& tex, const Vec2 corners[4], const Color& modulate = Color(1, 1, 1, 1));
    // Triangles drawn earlier (in this control's local pixels) placed again as they are.
    void draw_commands(const CanvasCommands& kept) { _commands.append(kept); }
    // What this draw has drawn so far is kept as one picture (see CanvasCommands::keep_as_picture):
    // for drawings kept between frames with many triangles.
    void keep_drawn_as_picture() { _commands.keep_as_picture(); }
    const CanvasCommands& get_canvas_commands() const { return _commands; }

    // --- Input
    // Consumes the event being delivered.
    void accept_event();

    // The Gui of the tree this control is in (null outside a tree).
    Gui* get_gui() const;
    // The canvas layer this control draws in (null: the default layer).
    CanvasLayer* get_canvas_layer() const;
    // The parent, when it is a control.
    Control* get_parent_control() const;

protected:
    virtual Vec2 _get_minimum_size() const { return Vec2(0.0); }
    virtual void _draw() {}
    virtual void _gui_input(const InputEvent&) {}
    // Places the children; the base places each by its anchors and offsets.
    virtual void _layout_children();
    virtual void _focus_changed(bool) {}
    virtual void _mouse_hover_changed(bool) {}
    virtual void _visibility_changed_hook() {}
    // Pointer presses, drags and releases that a descendant took; true takes the pointer over
    // (a scroll area that starts dragging). Positions are local to this control.
    virtual bool _child_drag(const InputEvent&) { return false; }
    // The pointer was taken away mid-press (a press in progress ends without effect).
    virtual void _capture_lost() {}
    void _enter_tree() override;
    void _exit_tree() override;
    std::unique_ptr<Node> _copy_self() const override;
    void _copy_into(Control& c) const;

    // Sets a child's rectangle (containers use it); the child is laid out from there.
    static void _set_child_rect(Control* child, const Rect2& r);
    // Lays out a child's own children (after its rectangle is set).
    static void _relayout(Control* child) { child->_layout_children(); }
    // Children that take part in layout: visible controls (in a borrowed list, kept for reuse).
    Scratch<Control*> _layout_children_list() const;

private:
    friend class Gui;
    void _layout_from_parent(Vec2 parent_size);
    void _apply_rect(const Rect2& r);
    void _update_transforms(const CanvasTransform& parent);
    void _redraw_now();
    double _theme_lookup_constant(const std::string& name, bool* found) const;

    Rect2 _rect;
    double _anchor[4] = {0, 0, 0, 0};
    double _offset[4] = {0, 0, 0, 0};
    GrowDirection _grow[2] = {GROW_DIRECTION_END, GROW_DIRECTION_END};
    Vec2 _custom_min{0.0};
    int _size_flags[2] = {SIZE_FILL, SIZE_FILL};
    double _stretch_ratio = 1.0;
    Vec2 _pivot{0.0};
    Vec2 _scale{1.0};
    Color _modulate{1, 1, 1, 1};
    Color _self_modulate{1, 1, 1, 1};
    std::shared_ptr<ShaderMaterial> _material;
    bool _visible = true;
    bool _clip_contents = false;
    bool _redraw = true;
    uint64_t _glyph_layout = 0;  // the fonts' glyph layout the cached drawing was made with
    FocusMode _focus_mode = FOCUS_NONE;
    std::string _focus_neighbor[4];
    std::string _focus_next, _focus_previous;
    MouseFilter _mouse_filter = MOUSE_FILTER_STOP;
    std::string _tooltip;
    std::shared_ptr<Theme> _theme;
    std::string _type_variation;
    std::map<std::string, Color> _color_over;
    std::map<std::string, double> _const_over;
    std::map<std::string, int> _size_over;
    std::map<std::string, std::shared_ptr<Font>> _font_over;
    std::map<std::string, std::shared_ptr<StyleBoxFlat>> _style_over;
    CanvasCommands _commands;
    CanvasTransform _global_xf;
    // Minimum size remembered within one layout pass (pass number, value).
    mutable uint64_t _min_pass = 0;
    mutable Vec2 _min_cached{0.0};
    bool _accepted = false;
};
