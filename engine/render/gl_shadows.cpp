#include "engine/render/gl_renderer_internal.h"

#include "engine/render/geometry_instance_3d.h"
#include "engine/render/mesh.h"
#include "engine/render/shader_material.h"

#include <algorithm>

using namespace gl_detail;

namespace {

// Texels a side of the tiles in which the places of the moving casters are noted.
constexpr int COVER_TILE = 16;
// More copies than this among the moving casters: they are not placed one by one.
constexpr size_t COVER_COPIES = 4096;

}  // namespace

void GlRenderer::set_shadow_cache(bool on) {
    // Nothing was followed while it was off.
    if (on && !_shadow_cache) _frame.shadow_cache.stale = true;
    _shadow_cache = on;
}

bool GlRenderer::_still_shadow(Material* m, const GeometryInstance3D* params_node) {
    GlProgram* p = _scene_program(m, true, params_node);
    // Corners placed by the program (swaying, turned to the camera) or time in its code move the
    // shadow from one frame to the next.
    return p && !p->moves_vertices && (!p->source || p->source->code.find("TIME") == std::string::npos);
}

void GlRenderer::_draw_still_map() {
    const RenderFrame::ShadowCache& cache = _frame.shadow_cache;
    const glm::ivec2 need = glm::max(cache.box.texels, glm::ivec2(1));
    if (!_still_tex || need.x > _still_size.x || need.y > _still_size.y) {
        // Grown in steps, so that a box a little larger than the last makes no new texture.
        _still_size = glm::max(_still_size, (need + 255) / 256 * 256);
        if (_still_tex) {
            // The old map is gone before the larger one is made: the driver would otherwise hold
            // both for a while, and the two together (some 30 MB) made the race's peak.
            glBindFramebuffer(GL_FRAMEBUFFER, _still_fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            glDeleteTextures(1, &_still_tex);
        }
        glGenTextures(1, &_still_tex);
        // On unit 0, which every pass binds anew: the unit active here holds the frame's light grid.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _still_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, _still_size.x, _still_size.y, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (!_still_fbo) glGenFramebuffers(1, &_still_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _still_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _still_tex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            std::fprintf(stderr, "GlRenderer: Puffer der ruhenden Schatten unvollständig\n");
            glDeleteFramebuffers(1, &_still_fbo);
            glDeleteTextures(1, &_still_tex);
            _still_fbo = _still_tex = 0;
            _still_size = glm::ivec2(0);
            _shadow_cache = false;
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _still_fbo);
    glViewport(0, 0, need.x, need.y);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, need.x, need.y);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // The frame's own matrix stands in for the map's while its casters are drawn.
    const glm::dmat4 frame_vp = _frame.shadow_view_projection;
    _frame.shadow_view_projection = cache.view_projection;
    _drawing_still = true;
    glEnable(GL_POLYGON_OFFSET_FILL);
    _draw_batches(_frame.still_batches, true, false, &_near_still);
    glDisable(GL_POLYGON_OFFSET_FILL);
    _drawing_still = false;
    _frame.shadow_view_projection = frame_vp;
}

bool GlRenderer::_lays_out_kept(const RenderFrame::ShadowCache& cache) const {
    return _still_tex && cache.generation &&
           glm::all(glm::lessThanEqual(cache.box.texels + 2, glm::ivec2(SHADOW_MAP_SIZE)));
}

void GlRenderer::_shadow_pass() {
    const RenderFrame::ShadowCache& cache = _frame.shadow_cache;
    _pass_timer.begin(PassTimer::SHADOW);
    const glm::ivec2 used = glm::clamp(_frame.shadow_texels, glm::ivec2(1), glm::ivec2(SHADOW_MAP_SIZE));
    glDepthMask(GL_TRUE);
    // The maps hold 16-bit depth (half the memory of 24). The slope term and the sampling side's
    // bias keep surfaces from shadowing themselves; a constant offset counts in steps of the
    // map's format, and the three 24-bit steps it was are a fifth of a 16-bit one: none now.
    glPolygonOffset(1.5f, 0.0f);
    if (cache.active && cache.rebuild) _draw_still_map();
    const bool keeps = cache.active && _still_tex;
    // The frame's map laid out as the kept one keeps its depth from frame to frame: only where
    // the moving casters of the view drawn before stood is copied back, not the whole map each
    // frame. The view keeping it and one borrowing it (the second of a split screen near the
    // first) share it so; another view draws a map of its own there, after which it is laid out
    // anew. (A second map for such views would hold another 16 MB.)
    FrameMap& map = _map;
    const bool laid_out = (keeps && _lays_out_kept(cache)) || cache.borrowed;
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glm::ivec2 origin(0);
    if (laid_out) {
        origin = cache.frame_box.origin - cache.box.origin;
        _restore_kept_layout(map);
    } else {
        map.keeps = 0;
        glViewport(0, 0, used.x, used.y);
        if (keeps) {
            _copy_depth_rects({glm::ivec4(0, 0, used.x, used.y)}, cache.frame_box.origin - cache.box.origin, used);
            _clear_beyond(used);
        } else {
            // Only the used corner (and the texels beyond, which the filter's taps reach).
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, std::min(used.x + 2, SHADOW_MAP_SIZE), std::min(used.y + 2, SHADOW_MAP_SIZE));
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
    }
    _frame.shadow_origin = origin;
    glViewport(origin.x, origin.y, used.x, used.y);
    glEnable(GL_POLYGON_OFFSET_FILL);
    _draw_batches(_frame.shadow_batches, true, false, &_near_shadow);
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (laid_out) _note_covered(map, origin, used);
    _pass_timer.end();
}

void GlRenderer::_restore_kept_layout(FrameMap& map) {
    const RenderFrame::ShadowCache& cache = _frame.shadow_cache;
    const glm::ivec2 size(SHADOW_MAP_SIZE);
    glViewport(0, 0, size.x, size.y);
    if (map.keeps != cache.generation) {
        // Another map was drawn here, or the kept one was made anew: all of it.
        map.keeps = cache.generation;
        map.covered.assign(1, glm::ivec4(0, 0, cache.box.texels.x, cache.box.texels.y));
        _copy_depth_rects(map.covered, glm::ivec2(0), size);
        _clear_beyond(cache.box.texels);
    } else if (!map.covered.empty()) {
        _copy_depth_rects(map.covered, glm::ivec2(0), size);
    }
    map.covered.clear();
}

void GlRenderer::_clear_beyond(glm::ivec2 used) {
    // Beyond the used corner the filter's taps find nothing in the way, as in a cleared map.
    glEnable(GL_SCISSOR_TEST);
    glScissor(used.x, 0, std::min(2, SHADOW_MAP_SIZE - used.x), std::min(used.y + 2, SHADOW_MAP_SIZE));
    glClear(GL_DEPTH_BUFFER_BIT);
    glScissor(0, used.y, std::min(used.x + 2, SHADOW_MAP_SIZE), std::min(2, SHADOW_MAP_SIZE - used.y));
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::_copy_depth_rects(const std::vector<glm::ivec4>& rects, glm::ivec2 from, glm::ivec2 target) {
    // Drawn, not copied: a software driver copies on the drawing thread, which is the one that
    // is short of time, and first waits for everything queued that touches either map.
    GlProgram* p = _programs["pass:depth_copy"].get();
    glUseProgram(p->id);
    _bound = nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _still_tex);
    glUniform1i(p->u("u_depth"), 0);
    glUniform2i(p->u("u_from"), from.x, from.y);
    glUniform2f(p->u("u_target"), float(target.x), float(target.y));
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glBindVertexArray(_empty_vao);
    glm::vec4 corners[RECTS_PER_COPY];
    for (size_t i = 0; i < rects.size(); i += RECTS_PER_COPY) {
        const size_t n = std::min(rects.size() - i, size_t(RECTS_PER_COPY));
        for (size_t k = 0; k < n; ++k) corners[k] = glm::vec4(rects[i + k]);
        glUniform4fv(p->u("u_rects"), GLsizei(n), &corners[0][0]);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(6 * n));
    }
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
}

void GlRenderer::_note_covered(FrameMap& map, glm::ivec2 origin, glm::ivec2 used) {
    const glm::ivec2 kept = _frame.shadow_cache.box.texels;
    const glm::ivec2 tiles = (kept + COVER_TILE - 1) / COVER_TILE;
    _covered_tiles.assign(size_t(tiles.x) * size_t(tiles.y), 0);
    const glm::ivec2 lo_in = origin, hi_in = glm::min(origin + used, kept);
    auto cover = [&](glm::ivec2 lo, glm::ivec2 hi) {
        lo = glm::max(lo, lo_in);
        hi = glm::min(hi, hi_in);
        if (lo.x >= hi.x || lo.y >= hi.y) return;
        const glm::ivec2 a = lo / COVER_TILE, b = (hi - 1) / COVER_TILE;
        for (int y = a.y; y <= b.y; ++y)
            std::fill_n(_covered_tiles.begin() + (size_t(y) * size_t(tiles.x) + size_t(a.x)), b.x - a.x + 1, 1);
    };
    size_t copies = 0;
    for (const RenderFrame::Batch& b : _frame.shadow_batches) copies += b.count;
    const glm::dmat4& svp = _frame.shadow_view_projection;
    const glm::dvec2 half = glm::dvec2(used) * 0.5;
    for (const RenderFrame::Batch& b : _frame.shadow_batches) {
        const DrawItem& it = *b.item;
        const Mesh::Surface* surf = it.mesh->get_surface(it.surface);
        GlProgram* p = _scene_program(it.material, true, it.params_node);
        // Corners the program places may lie anywhere in the map.
        if (copies > COVER_COPIES || !surf || !p || p->moves_vertices) {
            cover(lo_in, hi_in);
            break;
        }
        for (uint32_t k = 0; k < b.count; ++k) {
            const glm::dmat4 m = svp * glm::dmat4(_frame.batched_instances[b.first + k].model);
            glm::dvec2 lo(1e300), hi(-1e300);
            for (int c = 0; c < 8; ++c) {
                const Vec3 corner = surf->aabb.position + Vec3(c & 1 ? surf->aabb.size.x : 0.0,
                                                               c & 2 ? surf->aabb.size.y : 0.0,
                                                               c & 4 ? surf->aabb.size.z : 0.0);
                const glm::dvec4 q = m * glm::dvec4(corner, 1.0);
                const glm::dvec2 t = glm::dvec2(origin) + (glm::dvec2(q) / q.w + 1.0) * half;
                lo = glm::min(lo, t);
                hi = glm::max(hi, t);
            }
            // A texel of margin for the rasterizer's rounding, one more for safety (held near the
            // map, so that a far corner makes no overflowing texel number).
            const glm::dvec2 near_lo(lo_in - 4), near_hi(hi_in + 4);
            cover(glm::ivec2(glm::floor(glm::clamp(lo, near_lo, near_hi))) - 2,
                  glm::ivec2(glm::ceil(glm::clamp(hi, near_lo, near_hi))) + 2);
        }
    }
    // Runs of covered tiles in a row; a run the row below had too grows downwards.
    std::vector<glm::ivec4>& runs = map.covered;
    for (int y = 0; y < tiles.y; ++y) {
        for (int x = 0; x < tiles.x;) {
            if (!_covered_tiles[size_t(y) * size_t(tiles.x) + size_t(x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < tiles.x && _covered_tiles[size_t(y) * size_t(tiles.x) + size_t(end)]) ++end;
            const glm::ivec4 r(x * COVER_TILE, y * COVER_TILE, std::min(end * COVER_TILE, kept.x),
                               std::min((y + 1) * COVER_TILE, kept.y));
            auto same = std::find_if(runs.begin(), runs.end(),
                                     [&](const glm::ivec4& o) { return o.x == r.x && o.z == r.z && o.w == r.y; });
            if (same != runs.end())
                same->w = r.w;
            else
                runs.push_back(r);
            x = end;
        }
    }
}

bool GlRenderer::_make_shadow_map(unsigned& tex, unsigned& fbo) {
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &tex);
        fbo = tex = 0;
    }
    return ok;
}

struct __GLsync** GlRenderer::_room_for_part() {
    struct __GLsync** room = nullptr;
    for (struct __GLsync*& f : _flushed_parts) {
        if (f && glClientWaitSync(f, 0, 0) != GL_TIMEOUT_EXPIRED) {
            glDeleteSync(f);
            f = nullptr;
        }
        if (!f && !room) room = &f;
    }
    return room;
}

struct __GLsync** GlRenderer::_wait_for_part() {
    size_t oldest = PARTS_IN_FLIGHT;
    for (size_t i = 0; i < PARTS_IN_FLIGHT; ++i)
        if (_flushed_parts[i] && (oldest == PARTS_IN_FLIGHT || _part_serial[i] < _part_serial[oldest])) oldest = i;
    if (oldest == PARTS_IN_FLIGHT) return nullptr;
    // Flushed when it was handed over; a second is far beyond any part's shading.
    glClientWaitSync(_flushed_parts[oldest], 0, 1000000000ull);
    return _room_for_part();
}
