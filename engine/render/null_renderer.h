#pragma once
// The renderer of headless runs: builds every frame on the CPU and draws nothing.
#include "engine/render/renderer.h"

class NullRenderer : public Renderer {
public:
    bool is_null() const override { return true; }
    void draw_world(World3D* world, glm::ivec2 size) override;
    void draw_canvas(const CanvasList& list, glm::ivec2) override { _canvas_draw_calls += int(list.draws().size()); }
    // Frame time step for TIME (the null renderer has no clock of its own).
    void set_frame_time_step(double dt) { _dt = dt; }

private:
    double _dt = 1.0 / 60.0;
};
