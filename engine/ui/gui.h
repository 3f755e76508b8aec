#pragma once
// The UI of one scene tree: lays out its controls, draws them layer by layer into a canvas
// list, keeps focus, hover, the pressed control and the tooltip, and takes its turn in the
// tree's input routing (after the nodes' _input, before _unhandled_input).
//
// It makes itself when the first control enters a tree. The program draws it after the 3D
// world: `Gui::attach_overlay(renderer, tree)` (or `build` into a list of its own).
// Event positions arrive in window pixels and are converted to canvas pixels.
#include "engine/core/math.h"
#include "engine/core/scratch.h"
#include "engine/input/input_event.h"
#include "engine/render/canvas_list.h"
#include "engine/scene/node_ref.h"
#include "engine/ui/rect2.h"

#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

class CanvasLayer;
class Control;
class InputMap;
class Node;
class Renderer;
class SubViewport;
class SceneTree;

class Gui {
public:
    static constexpr double TOOLTIP_DELAY = 0.5;  // seconds of hovering

    explicit Gui(SceneTree& tree);
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // The tree's Gui, made on first use; find answers null before that.
    static Gui& of(SceneTree& tree);
    static Gui* find(SceneTree& tree);
    // Draws the tree's UI after each frame's 3D picture.
    static void attach_overlay(Renderer& renderer, SceneTree& tree);

    SceneTree& tree() const { return _tree; }

    // The canvas the controls are laid out on (the frame's size once drawn; 1280 x 720 before).
    void set_canvas_size(Vec2 size);
    Vec2 get_canvas_size() const { return _canvas_size; }
    // The window's size in the pixels events use; unset, the input layer's screen size.
    void set_window_size(std::optional<Vec2> size) { _window_size = size; }
    Vec2 to_canvas(Vec2 window_point) const;

    // Pointing at a focusable control gives it focus (menus worked by mouse and by pad alike).
    bool hover_gives_focus = true;
    // The menu actions' bindings; null: the input layer's map.
    InputMap* input_map = nullptr;

    // The tree's UI stage; true when the UI consumed the event.
    bool input(const InputEvent& event);
    // The viewport whose canvas a control draws into: the nearest one above it (null: the screen).
    static SubViewport* viewport_of(const Node* node);
    // Places every control (the draw does it too).
    void update_layout();
    // Lays out and draws everything into `list` (cleared first).
    void build(CanvasList& list);
    void draw(Renderer& renderer, glm::ivec2 size);
    // The same in two halves around the world's drawing: built first, so the views' HUDs show this
    // frame's state, then the window's list drawn over the world (built then if it was not).
    void build_for(glm::ivec2 size);
    void draw_built(Renderer& renderer, glm::ivec2 size);
    // The tree's frame with its UI over it, in that order (the tree may have no UI).
    static void draw_frame(Renderer& renderer, SceneTree& tree, glm::ivec2 size);
    // Frame time for the tooltip (the tree's process pass calls it).
    void process(double delta);

    Control* get_focus_owner() const { return _focus.get(); }
    Control* get_hovered() const { return _hovered.get(); }
    Control* get_pressed_control() const { return _capture.get(); }
    // Topmost control that takes the pointer at a canvas point.
    Control* control_at(Vec2 canvas_point) const;
    // The control whose tooltip shows now (null when none).
    Control* get_tooltip_control() const;

    // Focusable controls of the same layer as `from`, in tree order.
    std::vector<Control*> focus_scope(const Control* from) const;

    // Whether the event presses a menu action now. A pad stick held past the dead zone counts
    // once, not with every small motion; key repeats count only with allow_echo.
    bool is_action_pressed(const InputEvent& event, const char* action, bool allow_echo = false) const;
    InputMap& get_input_map() const;

    // Called by controls.
    void _set_focus(Control* c);
    void _control_entered(Control* c);
    void _control_exiting(Control* c);
    bool _is_accepted_now() const { return _accepted; }
    void _accept() { _accepted = true; }

private:
    struct Layer {
        int level = 0;
        CanvasLayer* node = nullptr;
        // Controls that live inside a viewport are laid out in its 2D size and drawn into its
        // canvas (a player's HUD over that player's picture), never onto the screen.
        SubViewport* viewport = nullptr;
        bool visible = true;
        Vec2 offset{0.0};
        size_t first = 0, count = 0;  // its top controls in Layers::roots
    };
    // The layers by level, each with its top controls in tree order, in borrowed lists.
    struct Layers {
        Scratch<Layer> list;
        Scratch<Control*> roots;
        std::span<Control* const> roots_of(const Layer& l) const { return {roots.get().data() + l.first, l.count}; }
    };
    Layers _layers() const;
    Control* _hit(Control* c, Vec2 canvas_point) const;
    void _draw_control(Control* c, CanvasList& list, const Color& parent_mod, const glm::ivec4& clip);
    bool _deliver(Control* target, const InputEvent& event, bool propagate_all);
    void _set_hovered(Control* c);
    Control* _offer_drag(Control* from, const InputEvent& event);
    bool _navigate(const InputEvent& event);
    void _track_axis(const InputEvent& event);
    void _draw_tooltip(CanvasList& list);

    SceneTree& _tree;
    Vec2 _canvas_size{1280.0, 720.0};
    std::optional<Vec2> _window_size;
    NodeRef<Control> _focus;
    NodeRef<Control> _hovered;
    NodeRef<Control> _capture;
    int _capture_button = 0;
    Vec2 _last_mouse{-1e9};
    double _hover_time = 0.0;
    bool _accepted = false;
    bool _axis_edge = false;
    std::vector<NodeRef<Control>> _controls;
    CanvasList _list;
    bool _built = false;
    uint64_t _process_conn = 0;
    // Pad axes that hold a menu direction now (pad, axis, sign), so a held stick moves once.
    std::set<std::tuple<int, int, int>> _axes_held;
};
