#include "engine/render/null_renderer.h"

#include "engine/render/render_world.h"

void NullRenderer::draw_world(World3D* world, glm::ivec2 size) {
    RenderWorld* rw = RenderWorld::of(world);
    if (!rw) {
        _frame.clear();
        return;
    }
    FrameBuilder::build(*rw, rw->get_current_camera(), size, _time, _frame);
    FrameBuilder::batch(_frame);
    _frame.stats.draw_calls = int(_frame.opaque_batches.size() + _frame.transparent_batches.size());
    _frame.stats.shadow_draw_calls = int(_frame.shadow_batches.size());
    _time += _dt;
}
