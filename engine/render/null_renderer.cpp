/*
 * Runs the CPU half of rendering: it builds and batches a frame for the main world or a
 * sub-viewport, then fills in the draw call counts from the batch lists and marks what was shown.
 * The main world uses _frame and sub-viewports use _viewport_frame, so neither overwrites the
 * other's result.
 */
#include "engine/render/null_renderer.h"

#include "engine/render/camera_3d.h"
#include "engine/render/render_world.h"
#include "engine/render/sub_viewport.h"

void NullRenderer::draw_world(World3D* world, glm::ivec2 size) {
    RenderWorld* rw = RenderWorld::of(world);
    if (!rw) {
        // Without a render world the frame is emptied, so nothing of the previous one lingers.
        _frame.clear();
        return;
    }
    FrameBuilder::build(*rw, rw->get_current_camera(), size, _time, _frame, _fraction);
    FrameBuilder::batch(_frame);
    _frame.stats.draw_calls = int(_frame.opaque_batches.size() + _frame.transparent_batches.size());
    _frame.stats.shadow_draw_calls = int(_frame.shadow_batches.size());
    _mark_shown(_frame);
    // Advanced after the build, so a frame sees the time before its own step; _draw_viewport reads
    // _time but leaves it as it is.
    _time += _dt;
}

void NullRenderer::draw_canvas_scaled(const CanvasList& list, glm::ivec2, glm::ivec2) {
    _canvas_draw_calls += int(list.draws().size());
    _mark_shown(list);
}

void NullRenderer::_draw_viewport(SubViewport& vp, RenderFrame::Stats& stats) {
    RenderWorld* rw = RenderWorld::of(vp.get_viewport_world_3d());
    if (!rw) {
        _viewport_frame.clear();
        stats = _viewport_frame.stats;
        return;
    }
    Camera3D* cam = vp.get_camera();
    // The camera learns the viewport's size before the frame is built with it.
    if (cam) cam->set_viewport_size(Vec2(vp.get_size()));
    FrameBuilder::build(*rw, cam, vp.get_size(), _time, _viewport_frame, _fraction);
    FrameBuilder::batch(_viewport_frame);
    _viewport_frame.stats.draw_calls = int(_viewport_frame.opaque_batches.size() + _viewport_frame.transparent_batches.size());
    _viewport_frame.stats.shadow_draw_calls = int(_viewport_frame.shadow_batches.size());
    _mark_shown(_viewport_frame);
    if (!vp.get_canvas().empty()) draw_canvas_scaled(vp.get_canvas(), vp.get_size(), vp.get_size_2d());
    stats = _viewport_frame.stats;
}

std::shared_ptr<Image> NullRenderer::_read_frame(Window*, std::string& error) {
    error = "Bildschirmfoto: ohne Grafikausgabe gibt es kein Bild";
    return nullptr;
}
