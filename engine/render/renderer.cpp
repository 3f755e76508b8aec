/*
 * Runs the part of a frame that the GL and null renderers share and leaves the drawing itself to
 * their virtual methods. attach hooks one step into the loop: before_frame, draw_frame, overlay,
 * screenshot, swap, in that order. draw_frame draws the sub-viewports that want it, then the main
 * world, and adds up the statistics of both in _drawn. The frame count it raises first is the
 * number by which viewports are asked whether to draw and are marked as shown. A screenshot
 * request waits in _shot_path and _shot_done until finish_frame serves it.
 */
#include "engine/render/renderer.h"

#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"
#include "engine/render/window.h"
#include "engine/scene/main_loop.h"

#include <algorithm>
#include <cmath>
#include <utility>

void Renderer::set_content_scale(double scale) {
    // The finite check comes first because clamp would hand a NaN straight through; NaN and
    // infinity give 1, while 20 gives 8.
    _content_scale = std::isfinite(scale) ? std::clamp(scale, 0.25, 8.0) : 1.0;
}

void Renderer::draw_canvas(const CanvasList& list, glm::ivec2 size) {
    glm::ivec2 pixels = size;
    // Rounds to whole pixels: 1281 units at scale 1.25 are 1601.25, so 1601 pixels.
    if (_content_scale != 1.0) pixels = glm::ivec2(glm::round(glm::dvec2(size) * _content_scale));
    draw_canvas_scaled(list, pixels, size);
}

void Renderer::draw_frame(SceneTree& tree, glm::ivec2 size) {
    ++_frame_count;
    _viewport_draws = 0;
    _canvas_draw_calls = 0;
    _drawn = {};
    _frame_begins(tree.get_world_3d(), size);
    const std::vector<SubViewport*>& list = SubViewport::get_viewports(&tree);
    for (size_t i = 0; i < list.size(); ++i) {
        SubViewport* vp = list[i];
        // Runs before the check below, so a viewport that skips this frame still updates its
        // listener.
        vp->update_audio_listener();
        if (!vp->wants_render(_frame_count)) continue;
        draw_viewport(*vp);
    }
    draw_world(tree.get_world_3d(), size);
    // _frame.stats now holds the main world alone; draw_viewport has already added the views' own.
    _add_drawn(_frame.stats);
    _present_pending();
}

void Renderer::_add_drawn(const RenderFrame::Stats& s) {
    _drawn.geometries += s.geometries;
    _drawn.visible += s.visible;
    _drawn.draw_items += s.draw_items;
    _drawn.instances += s.instances;
    _drawn.lights = std::max(_drawn.lights, s.lights);  // the views share the world's lights
    _drawn.max_lights_per_object = std::max(_drawn.max_lights_per_object, s.max_lights_per_object);
    _drawn.draw_calls += s.draw_calls;
    _drawn.shadow_draw_calls += s.shadow_draw_calls;
    _drawn.program_switches += s.program_switches;
    _drawn.triangles += s.triangles;
    _drawn.triangles_left_out += s.triangles_left_out;
    _drawn.shadow_triangles += s.shadow_triangles;
    _drawn.still_shadow_triangles += s.still_shadow_triangles;
}

void Renderer::_present_pending() {
    // The pointer is cleared as it is taken, so a request is presented once even if a renderer
    // calls this earlier in the frame and draw_frame calls it again.
    if (Window* w = std::exchange(_to_present, nullptr)) w->present();
}

void Renderer::draw_viewport(SubViewport& vp) {
    RenderFrame::Stats stats;
    _draw_viewport(vp, stats);
    _add_drawn(stats);
    if (viewport_drawn) viewport_drawn(vp, _frame);
    vp.rendered(_frame_count, stats);
    ++_viewport_draws;
}

void Renderer::attach(MainLoop& loop, Window* window) {
    MainLoop* l = &loop;
    // The window's cap reaches the loop when it is set or changed; an unset one (0) leaves a cap
    // the loop has of its own.
    int forwarded = window && window->get_max_fps() > 0 ? window->get_max_fps() : -1;
    if (forwarded > 0) loop.set_max_fps(forwarded);
    if (window && is_software()) window->set_swap_late(true);
    // The step keeps plain pointers to the renderer, the loop and the window, so all three must
    // live as long as it can be called.
    loop.render = [this, l, window, forwarded](double fraction) mutable {
        glm::ivec2 size = window ? window->get_drawable_size() : glm::ivec2(1280, 720);
        if (window) {
            present_when_drawing(window);
            int cap = window->get_max_fps();
            // -1 means no cap was sent yet, and then an unset cap (0) stays unsent. After a cap of
            // 60 went out, 0 is sent too, so clearing the window's cap reaches the loop.
            if (cap != forwarded && (forwarded >= 0 || cap > 0)) {
                l->set_max_fps(cap);
                forwarded = cap;
            }
            set_content_scale(window->get_content_scale());
        }
        _fraction = fraction;
        glm::ivec2 units = window ? window->get_canvas_size() : size;
        if (before_frame) before_frame(units);
        draw_frame(l->tree(), size);
        if (overlay) overlay(*this, units);
        finish_frame(window);
        if (window) window->swap();
    };
}

void Renderer::request_screenshot(const std::string& path, ScreenshotCallback done) {
    if (_shot_done) {
        ScreenshotCallback old = std::move(_shot_done);
        _shot_done = nullptr;
        old(false, "Bildschirmfoto ersetzt durch eine neuere Anfrage");
    }
    _shot_path = path;
    // _shot_done doubles as the pending flag, so a request without a callback gets one that does
    // nothing; a null would never be served.
    _shot_done = done ? std::move(done) : [](bool, const std::string&) {};
}

void Renderer::finish_frame(Window* window) {
    if (!_shot_done) return;
    // Both fields are emptied before the callback runs, so it may ask for another screenshot,
    // which a later call serves.
    ScreenshotCallback done = std::move(_shot_done);
    _shot_done = nullptr;
    std::string path = std::move(_shot_path);
    std::string error;
    if (path.empty()) {
        done(false, "Bildschirmfoto: kein Dateiname");
        return;
    }
    std::shared_ptr<Image> img = _read_frame(window, error);
    if (!img) {
        done(false, error.empty() ? "Bildschirmfoto: kein Bild" : error);
        return;
    }
    if (!img->save_png(path)) {
        done(false, "Bildschirmfoto lässt sich nicht speichern: " + path);
        return;
    }
    done(true, "");
}

void Renderer::_mark_shown(const RenderFrame& frame) {
    // Empty texture slots need no check: dynamic_cast of null gives null.
    auto note = [&](const Texture* t) {
        if (auto* vt = dynamic_cast<const ViewportTexture*>(t))
            if (SubViewport* vp = vt->get_viewport()) vp->mark_shown(_frame_count);
    };
    auto scan = [&](const std::vector<RenderFrame::Batch>& batches) {
        for (const RenderFrame::Batch& b : batches) {
            Material* m = b.item->material;
            if (m->kind() == Material::Kind::SHADER) {
                for (const auto& [name, value] : static_cast<ShaderMaterial*>(m)->get_shader_parameters())
                    if (value.type() == ShaderParam::Type::TEXTURE) note(value.as_texture().get());
                continue;
            }
            auto* sm = static_cast<StandardMaterial*>(m);
            note(sm->albedo_texture.get());
            note(sm->emission_texture.get());
        }
    };
    scan(frame.opaque_batches);
    scan(frame.transparent_batches);
}

void Renderer::_mark_shown(const CanvasList& list) {
    for (const CanvasList::Draw& d : list.draws())
        if (auto* vt = dynamic_cast<const ViewportTexture*>(d.texture.get()))
            if (SubViewport* vp = vt->get_viewport()) vp->mark_shown(_frame_count);
}
