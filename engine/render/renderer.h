#pragma once
// Draws a world's current camera. Two kinds: the GL renderer, and the null renderer for headless
// runs, which builds the same frame on the CPU (culling, light selection, sorting, statistics)
// and draws nothing. Game code never needs to know which one runs.
#include "engine/render/canvas_list.h"
#include "engine/render/image.h"
#include "engine/render/render_frame.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>

class MainLoop;
class SceneTree;
class SubViewport;
class Window;
class World3D;

class Renderer {
public:
    using ScreenshotCallback = std::function<void(bool ok, const std::string& error)>;

    virtual ~Renderer() = default;
    virtual bool is_null() const = 0;
    // Shades on the CPU (a software rasterizer).
    virtual bool is_software() const { return false; }
    // Draws `world` (its current camera) at `size` pixels into the current target.
    virtual void draw_world(World3D* world, glm::ivec2 size) = 0;
    const RenderFrame& get_last_frame() const { return _frame; }
    const RenderFrame::Stats& get_stats() const { return _frame.stats; }
    // What the last draw_frame drew in all: every view drawn that frame and the window's world
    // (get_stats holds only the last world drawn, the window's, which shows no camera of its own).
    const RenderFrame::Stats& get_drawn_stats() const { return _drawn; }
    // Counts the triangles of each batch into the frame's tallies (the GL renderer only).
    void set_tally_batches(bool on) { _frame.tally_batches = on; }
    // Draws 2D triangles over what is drawn so far (after draw_world), in list order. `size` is
    // in 2D units; they cover the target's pixels at the content scale (1: units are pixels).
    void draw_canvas(const CanvasList& list, glm::ivec2 size);
    // The same with the target's pixels and the canvas units given apart.
    virtual void draw_canvas_scaled(const CanvasList& list, glm::ivec2 pixels, glm::ivec2 units) = 0;
    void set_content_scale(double scale);
    double get_content_scale() const { return _content_scale; }

    // One frame of a tree: the sub-viewports that want drawing (each with its 3D world, its
    // camera and its canvas, inner ones first), then the tree's main world at `size`.
    void draw_frame(SceneTree& tree, glm::ivec2 size);
    // Draws one viewport now, whatever its update mode (tests, tools).
    void draw_viewport(SubViewport& viewport);
    // Frames started by draw_frame so far.
    uint64_t get_frame_count() const { return _frame_count; }
    // Viewports drawn in the last frame.
    int get_viewport_draws() const { return _viewport_draws; }
    // Called after each viewport is drawn, with the frame it drew (benchmarks look at where its
    // triangles went).
    std::function<void(const SubViewport&, const RenderFrame&)> viewport_drawn;
    // Shows `window`'s last frame (Window::present) just before this frame's first GL work, at the
    // latest when draw_frame ends: a swap waits for all work queued, and on a software rasterizer
    // the frame's CPU work before it (building the views' lists) runs while the last frame is
    // still being shaded.
    void present_when_drawing(Window* window) { _to_present = window; }

    // Where between the last two physics steps the frame is drawn (the loop passes it).
    void set_physics_interpolation_fraction(double f) { _fraction = f; }
    double get_physics_interpolation_fraction() const { return _fraction; }

    // Hooks the loop's render step: the tree's viewports and main world every frame, then the
    // overlay, then a requested screenshot, then the window's swap. The window's frame-rate cap
    // goes to the loop once set (Window::set_max_fps). Without a window the frame size is 1280x720.
    void attach(MainLoop& loop, Window* window);
    // Called after the world is drawn, before the swap (the UI draws its canvas lists here); the
    // size is the 2D canvas size (the window's pixels over its content scale).
    std::function<void(Renderer&, glm::ivec2)> overlay;
    // Called before the world is drawn, with the same size: the UI fills the views' canvases here,
    // so a view's HUD shows this frame's state, not the last one's.
    std::function<void(glm::ivec2)> before_frame;

    // Saves the window's next finished frame (after the overlay, before the swap) as PNG and then
    // calls `done` with the outcome; the error text says what failed. A second request before the
    // first is served replaces it (the first is told so).
    void request_screenshot(const std::string& path, ScreenshotCallback done);
    bool has_screenshot_request() const { return static_cast<bool>(_shot_done); }
    // Serves a pending screenshot from the finished frame (attach's step calls it).
    void finish_frame(Window* window);

    // Canvas statistics of the last frame.
    int get_canvas_draw_calls() const { return _canvas_draw_calls; }
    // Seconds since the renderer started, as shaders see TIME.
    double get_time() const { return _time; }
    void set_time(double t) { _time = t; }

protected:
    // Called as draw_frame begins, before the views.
    virtual void _frame_begins(World3D* /*window_world*/, glm::ivec2 /*size*/) {}
    // Draws the viewport's world, then its canvas, into its picture.
    virtual void _draw_viewport(SubViewport& viewport, RenderFrame::Stats& stats) = 0;
    // The finished frame's pixels (top row first), or null with the reason.
    virtual std::shared_ptr<Image> _read_frame(Window* window, std::string& error) = 0;
    // Notes the viewport pictures a frame or canvas shows (renderers that do not sample them).
    void _mark_shown(const RenderFrame& frame);
    void _mark_shown(const CanvasList& list);
    void _present_pending();
    void _add_drawn(const RenderFrame::Stats& s);

    RenderFrame _frame;
    RenderFrame::Stats _drawn;
    int _canvas_draw_calls = 0;
    double _time = 0.0;
    double _fraction = 1.0;
    double _content_scale = 1.0;
    uint64_t _frame_count = 0;
    int _viewport_draws = 0;
    std::string _shot_path;
    ScreenshotCallback _shot_done;
    Window* _to_present = nullptr;
};
