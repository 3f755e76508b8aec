#pragma once
// The renderer of headless runs: builds every frame on the CPU and draws nothing. Sub-viewports
// are CPU data too: their frames are built (statistics, shown pictures), no pixels exist.
#include "engine/render/renderer.h"

class NullRenderer : public Renderer {
public:
    bool is_null() const override { return true; }
    void draw_world(World3D* world, glm::ivec2 size) override;
    void draw_canvas_scaled(const CanvasList& list, glm::ivec2 pixels, glm::ivec2 units) override;
    // Frame time step for TIME (the null renderer has no clock of its own).
    void set_frame_time_step(double dt) { _dt = dt; }
    // The frame built for the last drawn viewport.
    const RenderFrame& get_last_viewport_frame() const { return _viewport_frame; }

protected:
    void _draw_viewport(SubViewport& viewport, RenderFrame::Stats& stats) override;
    std::shared_ptr<Image> _read_frame(Window* window, std::string& error) override;

private:
    double _dt = 1.0 / 60.0;
    RenderFrame _viewport_frame;
};
