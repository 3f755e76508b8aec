#pragma once
// Draws a world's current camera. Two kinds: the GL renderer, and the null renderer for headless
// runs, which builds the same frame on the CPU (culling, light selection, sorting, statistics)
// and draws nothing. Game code never needs to know which one runs.
#include "engine/render/canvas_list.h"
#include "engine/render/render_frame.h"

#include <glm/glm.hpp>

#include <functional>

class MainLoop;
class Window;
class World3D;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual bool is_null() const = 0;
    // Draws `world` (its current camera) at `size` pixels into the current target.
    virtual void draw_world(World3D* world, glm::ivec2 size) = 0;
    const RenderFrame& get_last_frame() const { return _frame; }
    const RenderFrame::Stats& get_stats() const { return _frame.stats; }
    // Draws 2D triangles over what is drawn so far (after draw_world), in list order.
    virtual void draw_canvas(const CanvasList& list, glm::ivec2 size) = 0;
    // Hooks the loop's render step: the tree's main world every frame, then the overlay, then the
    // window's swap. Without a window the frame size is 1280x720.
    void attach(MainLoop& loop, Window* window);
    // Called after the world is drawn, before the swap (the UI draws its canvas lists here).
    std::function<void(Renderer&, glm::ivec2)> overlay;
    // Canvas statistics of the last frame.
    int get_canvas_draw_calls() const { return _canvas_draw_calls; }
    // Seconds since the renderer started, as shaders see TIME.
    double get_time() const { return _time; }
    void set_time(double t) { _time = t; }

protected:
    RenderFrame _frame;
    int _canvas_draw_calls = 0;
    double _time = 0.0;
};
