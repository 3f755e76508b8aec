#include "engine/render/gl_renderer_internal.h"

#include "engine/core/clock.h"
#include "engine/render/camera_3d.h"
#include "engine/render/environment.h"
#include "engine/render/render_world.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/window.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace gl_detail;

namespace gl_detail {

// Hands `bytes` of `data` to the bound array buffer, growing its storage only when it is too small.
// The old contents are given up by mapping the buffer invalidated rather than by a new
// glBufferData: llvmpipe makes (and zeroes) fresh storage for each of those, a GPU driver hands
// over a fresh buffer for either.
void stream_into_bound(size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (!bytes) return;
    void* to = glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (to) std::memcpy(to, data, bytes);
    if (!to || !glUnmapBuffer(GL_ARRAY_BUFFER)) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

}  // namespace gl_detail

std::unique_ptr<GlRenderer> GlRenderer::create() {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->_init()) return nullptr;
    Mesh::set_array_restorer(r.get(), &GlRenderer::_give_back_surface);
    return r;
}

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    // Meshes whose arrays only this renderer held take them back: another renderer may draw them.
    Mesh::set_array_restorer(this, nullptr);
    glBindVertexArray(0);
    for (auto& [key, g] : _meshes) _give_back(*g);
    _meshes.clear();
    _textures.clear();
    _pictures.clear();
    _programs.clear();
    _targets.reset();
    _viewport_targets.clear();
    for (struct __GLsync* f : _flushed_parts)
        if (f) glDeleteSync(f);
    glDeleteBuffers(1, &_instance_vbo);
    glDeleteTextures(1, &_copies_tex);
    glDeleteBuffers(1, &_lights_ubo);
    glDeleteVertexArrays(1, &_empty_vao);
    glDeleteTextures(1, &_white_tex);
    glDeleteTextures(1, &_normal_tex);
    glDeleteFramebuffers(1, &_map.fbo);
    glDeleteTextures(1, &_map.tex);
    glDeleteFramebuffers(1, &_still_fbo);
    glDeleteTextures(1, &_still_tex);
    glDeleteTextures(1, &_light_grid_tex);
    glDeleteVertexArrays(1, &_canvas_vao);
    glDeleteBuffers(1, &_canvas_vbo);
}

bool GlRenderer::_init() {
    if (epoxy_gl_version() < 33) {
        std::fprintf(stderr, "GlRenderer: OpenGL 3.3 fehlt\n");
        return false;
    }
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) {
        const std::string renderer = name;
        for (const char* soft : {"llvmpipe", "softpipe", "SWR", "Software Rasterizer"})
            if (renderer.find(soft) != std::string::npos) _software = true;
    }
    _common_source = ShaderLibrary::get().read_source("lighting.glsl");
    _canvas_source = ShaderLibrary::get().read_source("canvas_item.glsl");
    if (_common_source.empty()) {
        std::fprintf(stderr, "GlRenderer: materials/lighting.glsl fehlt\n");
        return false;
    }
    glGenBuffers(1, &_instance_vbo);
    // The instance stream read as a buffer texture, for calls that draw many copies side by side
    // (see REPLICA_VERTICES): there the vertex number, not the instance, tells the copy.
    static_assert(sizeof(InstanceData) == 7 * 16, "a copy is seven RGBA texels");
    glBindBuffer(GL_TEXTURE_BUFFER, _instance_vbo);
    glBufferData(GL_TEXTURE_BUFFER, sizeof(InstanceData), nullptr, GL_STREAM_DRAW);
    glGenTextures(1, &_copies_tex);
    glBindTexture(GL_TEXTURE_BUFFER, _copies_tex);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, _instance_vbo);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    glGenBuffers(1, &_lights_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, _lights_ubo);
    glBufferData(GL_UNIFORM_BUFFER, MAX_FRAME_LIGHTS * 4 * 16, nullptr, GL_DYNAMIC_DRAW);
    glGenVertexArrays(1, &_empty_vao);
    auto one_pixel = [](unsigned& tex, const uint8_t rgba[4]) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    const uint8_t white[4] = {255, 255, 255, 255}, flat[4] = {128, 128, 255, 255};
    one_pixel(_white_tex, white);
    one_pixel(_normal_tex, flat);
    glGenTextures(1, &_light_grid_tex);
    glBindTexture(GL_TEXTURE_2D, _light_grid_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, LIGHT_GRID_CELLS * 2, LIGHT_GRID_CELLS, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    bool ok = _make_shadow_map(_map.tex, _map.fbo);
    if (!ok) {
        std::fprintf(stderr, "GlRenderer: Schattenpuffer unvollständig\n");
        return false;
    }
    // The built-in passes must work; a broken one means no usable renderer. The plain last pass
    // is only checked here and let go (each linked program holds a megabyte or two of driver
    // memory): views build the one of their tone map and filter when they first need it.
    // The glow pass likewise: most worlds have no glow; and the plain background, which a world
    // with a sky never draws.
    if (!_post_program(0, false, false) || !_glow_program()) return false;
    for (const char* name : {"sky", "canvas", "depth_copy"}) {
        const ShaderLibrary::Program& src = ShaderLibrary::get().program(name);
        const bool canvas = src.has_mode("canvas_item");
        if (!src.ok || !_build_program(std::string("pass:") + name, name, src, "", false, canvas)) return false;
    }
    std::erase_if(_programs, [](const auto& e) {
        return e.first.compare(0, 10, "pass:post:") == 0 || e.first == "pass:glow" || e.first == "pass:sky";
    });
    StandardMaterial probe;
    if (!_scene_program(&probe, false, nullptr, false) || !_programs.count("std:0:n")) {
        std::fprintf(stderr, "GlRenderer: das Standardmaterial lässt sich nicht übersetzen\n");
        return false;
    }
    return true;
}

GlRenderer::GlProgram* GlRenderer::_glow_program() {
    auto it = _programs.find("pass:glow");
    if (it != _programs.end()) return it->second.get();
    const ShaderLibrary::Program& src = ShaderLibrary::get().program("glow");
    if (!src.ok) {
        _programs["pass:glow"] = nullptr;
        return nullptr;
    }
    return _build_program("pass:glow", "glow", src, "", false);
}

size_t GlRenderer::failed_program_count() const {
    size_t n = 0;
    for (auto& [k, p] : _programs)
        if (!p) ++n;
    return n;
}

size_t GlRenderer::cached_vertex_count() const {
    size_t n = 0;
    for (const auto& [key, g] : _meshes) n += g ? g->counts[0] : 0;
    return n;
}

size_t GlRenderer::program_count() const {
    size_t n = 0;
    for (auto& [k, p] : _programs)
        if (p) ++n;
    return n;
}

void GlRenderer::_purge() {
    // Programs given up last frame (their driver programs are gone already): no longer pointed at.
    _retired.clear();
    // Copies of meshes and textures that are gone (ids are never reused) go at once: when a world
    // gives way to the next (the menu to the race) the old one's copies would otherwise stay
    // through the new one's loading and first frames, which make the peak. Unused ones go after
    // 600 draws.
    const bool sweep = _frame_number % 120 == 0;
    auto stale = [&](uint64_t last_used, const std::weak_ptr<const void>& owner) {
        return owner.expired() || (sweep && _frame_number - last_used > 600);
    };
    for (auto it = _meshes.begin(); it != _meshes.end();)
        it = stale(it->second->owner ? _frame_number : it->second->last_used, it->second->owner_alive)
                 ? _meshes.erase(it)
                 : std::next(it);
    for (auto it = _textures.begin(); it != _textures.end();)
        it = stale(it->second->last_used, it->second->owner_alive) ? _textures.erase(it) : std::next(it);
    if (_frame_number % PROGRAM_SWEEP_RENDERS != 0) return;
    // Only the materials' programs go: they are looked up anew for every draw, the passes' are held.
    int lit_let_go = 0;
    std::erase_if(_programs, [&](const auto& e) {
        const GlProgram* p = e.second.get();
        const bool material = e.first.compare(0, 5, "prog:") == 0 || e.first.compare(0, 4, "std:") == 0;
        if (!p || !material) return false;
        // A lit program that has drawn no lit copy for LIT_HOLD_RENDERS goes, a few a sweep: the
        // copies it drew meanwhile without lights take their program without the loop again.
        const bool unlit_again = p->lit_twin && _frame_number - p->lit_wanted > LIT_HOLD_RENDERS &&
                                 lit_let_go < LIT_RELEASES_PER_SWEEP;
        if (!unlit_again && _frame_number - p->wanted <= IDLE_PROGRAM_RENDERS) return false;
        if (unlit_again) ++lit_let_go;
        if (p->lit_twin) --_lit_held;
        if (_bound == p) _bound = nullptr;
        _trim_after = _frame_number + 1;
        return true;
    });
}

GlRenderer::GlProgram* GlRenderer::_wanted(GlProgram* p) {
    if (p) p->wanted = _frame_number;
    return p;
}

void GlRenderer::draw_world(World3D* world, glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) return;
    size = glm::min(size, glm::ivec2(16384));
    double now = double(Clock::us()) / 1e6;
    if (_last_clock >= 0) _time += std::min(now - _last_clock, 0.25);
    _last_clock = now;
    // Targets of viewports that are gone, and the work targets of those no longer drawn.
    for (auto it = _viewport_targets.begin(); it != _viewport_targets.end();) {
        if (!Object::is_valid(ObjectId{it->first})) {
            it = _viewport_targets.erase(it);
            continue;
        }
        Targets& t = *it->second;
        if (!t.slim && get_frame_count() > t.drawn_frame + IDLE_VIEW_FRAMES) {
            t.release_work();
            auto* vp = dynamic_cast<SubViewport*>(Object::from_id(ObjectId{it->first}));
            if (vp && vp->is_picture_unused()) _drop_picture(t);
        }
        ++it;
    }
    RenderWorld* rw = RenderWorld::of(world);
    Camera3D* cam = rw ? rw->get_current_camera() : nullptr;
    if (cam) {
        _ensure_targets(_targets, size, 1, false);
        _render(world, cam, size, *_targets, _target_fbo, false);
    } else {
        // Without a camera the picture is the background alone, one colour: made on one pixel and
        // spread where no view drawn straight into the window covers it (see _frame_begins). Made
        // after the views, its last pass would wait until theirs is shaded (it reads a target
        // queued after theirs): where they cover the window whole, it is not made at all.
        const std::vector<glm::ivec4> cells = _background_cells(size);
        _background_shown = !cells.empty();
        if (_background_shown && _background_frame != get_frame_count()) {
            _ensure_targets(_targets, glm::ivec2(1), 1, true);
            _render(world, nullptr, glm::ivec2(1), *_targets, _targets->out_fbo, false);
        } else {
            // The window's own frame, as drawing it would leave it.
            ++_frame_number;
            if (rw)
                FrameBuilder::build(*rw, nullptr, glm::ivec2(1), _time, _frame, _fraction);
            else
                _frame.clear();
            _frame.size = glm::ivec2(1);
            _purge();
        }
        if (_background_shown) _fill_background(cells, size);
    }
    _pass_timer.end_frame();
    // The compiler frees its working memory in pieces the heap keeps unless asked: after a frame
    // that built programs (a world's first frames build dozens) the free pages go back, and after
    // the draws that followed letting programs go (the driver frees them at its next draw).
    const bool let_go = _trim_after && _frame_number > _trim_after;
    if (_builds != _trimmed_builds || let_go) {
        _trimmed_builds = _builds;
        if (let_go) _trim_after = 0;
        malloc_trim(0);
    }
    _cpu_ms = double(Clock::us() - uint64_t(now * 1e6)) / 1000.0;
}

const GlRenderer::ViewPlace* GlRenderer::_drawn_direct_at(uint64_t view) const {
    if (_drawn_direct_frame != get_frame_count()) return nullptr;
    for (const ViewPlace& v : _drawn_direct)
        if (v.view == view) return &v;
    return nullptr;
}

std::vector<glm::ivec4> GlRenderer::_background_cells(glm::ivec2 size) const {
    if (_drawn_direct_frame != get_frame_count() || _drawn_direct.empty()) return {glm::ivec4(0, 0, size.x, size.y)};
    // The cells of the grid the views' edges make that no view covers.
    std::vector<int> xs{0, size.x}, ys{0, size.y};
    for (const ViewPlace& v : _drawn_direct) {
        xs.insert(xs.end(), {std::clamp(v.rect.x, 0, size.x), std::clamp(v.rect.x + v.rect.z, 0, size.x)});
        ys.insert(ys.end(), {std::clamp(v.rect.y, 0, size.y), std::clamp(v.rect.y + v.rect.w, 0, size.y)});
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    std::vector<glm::ivec4> cells;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
            const bool covered = std::any_of(_drawn_direct.begin(), _drawn_direct.end(), [&](const ViewPlace& v) {
                return xs[i] >= v.rect.x && xs[i + 1] <= v.rect.x + v.rect.z && ys[j] >= v.rect.y &&
                       ys[j + 1] <= v.rect.y + v.rect.w;
            });
            if (!covered) cells.push_back(glm::ivec4(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]));
        }
    }
    return cells;
}

void GlRenderer::_frame_begins(World3D* world, glm::ivec2 size) {
    RenderWorld* rw = RenderWorld::of(world);
    if (!_background_shown || size.x <= 0 || size.y <= 0 || (rw && rw->get_current_camera())) return;
    // The window's background, shown around the views last frame: made now, its last pass finds
    // nothing queued before it to wait for.
    _ensure_targets(_targets, glm::ivec2(1), 1, true);
    _render(world, nullptr, glm::ivec2(1), *_targets, _targets->out_fbo, false);
    _background_frame = get_frame_count();
}

void GlRenderer::_fill_background(const std::vector<glm::ivec4>& cells, glm::ivec2 size) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _targets->out_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _target_fbo);
    // The one pixel spread over where no view lies.
    glEnable(GL_SCISSOR_TEST);
    for (const glm::ivec4& c : cells) {
        glScissor(c.x, c.y, c.z, c.w);
        glBlitFramebuffer(0, 0, 1, 1, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, _target_fbo);
    glViewport(0, 0, size.x, size.y);
}

void GlRenderer::_draw_viewport(SubViewport& vp, RenderFrame::Stats& stats) {
    glm::ivec2 size = vp.get_size();
    std::unique_ptr<Targets>& slot = _viewport_targets[vp.get_instance_id().value];
    int samples = int(vp.get_msaa());
    // Drawn every frame: always, or whenever it is shown (the player views are).
    const bool every_frame = vp.get_update_mode() == SubViewport::UpdateMode::ALWAYS ||
                             vp.get_update_mode() == SubViewport::UpdateMode::WHEN_VISIBLE;
    const bool filtered = _software && samples > 1 && every_frame &&
                          long(size.x) * long(size.y) >= SOFTWARE_MSAA_PIXELS;
    if (filtered) samples = 1;
    _ensure_targets(slot, size, samples, true);
    Targets& t = *slot;
    t.edge_filter = filtered;
    _drawing_viewport = &vp;
    // Where the window's layer shows the view whole and unscaled, it goes straight into the
    // window; else into its sampled picture, the right way up (no turning copy afterwards).
    const ViewPlace* place = nullptr;
    for (const ViewPlace& v : _direct_views)
        if (v.view == vp.get_instance_id().value && glm::ivec2(v.rect.z, v.rect.w) == size &&
            v.frame + 1 >= get_frame_count())
            place = &v;
    if (place && (vp.has_transparent_background() || vp.get_update_mode() == SubViewport::UpdateMode::ONCE))
        place = nullptr;
    if (place)
        _drop_picture(t);
    else
        _ensure_picture(t);
    const unsigned out = place ? _target_fbo : t.out_fbo;
    _flip_y = !place;
    _view_origin = place ? glm::ivec2(place->rect.x, place->rect.y) : glm::ivec2(0);
    _render(vp.get_viewport_world_3d(), vp.get_camera(), size, t, out, vp.has_transparent_background());
    stats = _frame.stats;
    if (!vp.get_canvas().empty()) {
        unsigned keep = _target_fbo;
        _target_fbo = out;
        draw_canvas_scaled(vp.get_canvas(), size, vp.get_size_2d());
        _target_fbo = keep;
    }
    _flip_y = false;
    _view_origin = glm::ivec2(0);
    glBindFramebuffer(GL_FRAMEBUFFER, _target_fbo);
    t.rendered = !place;
    t.drawn_frame = get_frame_count();
    if (place) {
        if (_drawn_direct_frame != get_frame_count()) _drawn_direct.clear();
        _drawn_direct_frame = get_frame_count();
        _drawn_direct.push_back(*place);
    }
    _drawing_viewport = nullptr;
    // Drawn once: only the picture is needed from now on.
    if (vp.get_update_mode() == SubViewport::UpdateMode::ONCE) t.release_work();
}

void GlRenderer::_render(World3D* world, Camera3D* cam, glm::ivec2 size, Targets& targets, unsigned out_fbo,
                         bool transparent) {
    ++_frame_number;
    _program_switches = 0;
    RenderWorld* rw = RenderWorld::of(world);
    // One view keeps a map of still casters: the first one with a camera that draws every frame
    // (the window's, or a player's view over a window without a camera of its own). Two views
    // sharing it would make it anew for each.
    RenderFrame::ShadowCache& cache = _frame.shadow_cache;
    const uint64_t view_id = _drawing_viewport ? _drawing_viewport->get_instance_id().value : 0;
    if (cam && view_id != _shadow_view && (_shadow_view == NO_VIEW || get_frame_count() > _shadow_view_frame + 1)) {
        _shadow_view = view_id;
        cache.stale = true;
    }
    if (view_id == _shadow_view) _shadow_view_frame = get_frame_count();
    cache.wanted = _shadow_cache && view_id == _shadow_view;
    // Another view near the one keeping the map may take its still casters from it.
    cache.lend = _shadow_cache && cam && !cache.wanted && _lays_out_kept(cache);
    if (!cache.still_material)
        cache.still_material = [this](Material* m, const GeometryInstance3D* g) { return _still_shadow(m, g); };
    if (rw) {
        if (cam) cam->set_viewport_size(Vec2(size));
        FrameBuilder::build(*rw, cam, size, _time, _frame, _fraction);
    } else {
        _frame.clear();
        _frame.size = size;
    }
    FrameBuilder::batch(_frame);
    _split_far(_frame.opaque_batches, _near_opaque);
    _split_far(_frame.shadow_batches, _near_shadow);
    _split_far(_frame.still_batches, _near_still);
    _split_far(_frame.transparent_batches, _near_transparent);
    _view_planes = frustum_planes(_frame.projection * _frame.view);
    _shadow_planes = frustum_planes(_frame.shadow_view_projection);
    _still_planes = frustum_planes(_frame.shadow_cache.view_projection);
    _present_pending();
    // Stream of instances and the light table for this frame.
    glBindBuffer(GL_ARRAY_BUFFER, _instance_vbo);
    stream_into_bound(_instance_capacity, _frame.batched_instances.data(),
                      _frame.batched_instances.size() * sizeof(InstanceData));
    {
        std::vector<glm::vec4>& table = _light_table;
        table.assign(size_t(MAX_FRAME_LIGHTS) * 4, glm::vec4(0.0f));
        for (size_t i = 0; i < _frame.lights.size(); ++i) {
            const FrameLight& l = _frame.lights[i];
            table[i] = glm::vec4(l.position, l.range);
            table[MAX_FRAME_LIGHTS + i] = glm::vec4(l.color, l.attenuation);
            table[MAX_FRAME_LIGHTS * 2 + i] = glm::vec4(l.direction, l.spot_cos);
            table[MAX_FRAME_LIGHTS * 3 + i] = glm::vec4(float(l.type), l.spot_attenuation, l.specular, 0.0f);
        }
        glBindBuffer(GL_UNIFORM_BUFFER, _lights_ubo);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(table.size() * 16), table.data());
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, _lights_ubo);
    }
    glActiveTexture(GL_TEXTURE0 + UNIT_COPIES);
    glBindTexture(GL_TEXTURE_BUFFER, _copies_tex);
    glActiveTexture(GL_TEXTURE0 + UNIT_LIGHT_GRID);
    glBindTexture(GL_TEXTURE_2D, _light_grid_tex);
    if (!_frame.light_grid.empty())
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, LIGHT_GRID_CELLS * 2, LIGHT_GRID_CELLS, GL_RGBA, GL_FLOAT,
                        _frame.light_grid.data());
    // A texture first uploaded in a pass goes up on the active unit: left on one of the units
    // bound once a frame, it would take the light grid's or the sun map's place for the rest of
    // the frame (and give every program drawn after it a driver variant of its own).
    glActiveTexture(GL_TEXTURE0 + UNIT_ALBEDO);
    glFrontFace(GL_CW);
    _bound = nullptr;

    if (_frame.sun_shadow) _shadow_pass();
    glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
    glBindTexture(GL_TEXTURE_2D, _map.tex);
    glActiveTexture(GL_TEXTURE0 + UNIT_ALBEDO);

    // Scene into the HDR target (multisampled, then resolved, with MSAA).
    _pass_timer.begin(PassTimer::SCENE);
    glBindFramebuffer(GL_FRAMEBUFFER, targets.ms_fbo ? targets.ms_fbo : targets.fbo);
    glViewport(0, 0, size.x, size.y);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, transparent ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The sky after the opaque scene, only where nothing covers it.
    _unflushed_triangles = 0;
    if (_frame.has_camera) _draw_batches(_frame.opaque_batches, false, false, &_near_opaque);
    if (!transparent) _draw_sky();
    if (_frame.has_camera) _draw_batches(_frame.transparent_batches, false, true, &_near_transparent);
    glDepthMask(GL_TRUE);
    if (targets.ms_fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.ms_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets.fbo);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    _pass_timer.end();
    _post(size, targets, out_fbo);
    _frame.stats.program_switches = _program_switches;
    _purge();
}
