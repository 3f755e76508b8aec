#include "engine/render/gl_renderer_internal.h"

#include "engine/render/geometry_instance_3d.h"
#include "engine/render/shader_material.h"

#include <algorithm>

using namespace gl_detail;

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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _still_size.x, _still_size.y, 0, GL_DEPTH_COMPONENT,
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

void GlRenderer::_copy_still_map(glm::ivec2 used) {
    const RenderFrame::ShadowCache& cache = _frame.shadow_cache;
    const glm::ivec2 from = cache.frame_box.origin - cache.box.origin;
    // Drawn, not copied: a software driver copies on the drawing thread, which is the one that
    // is short of time, and first waits for everything queued that touches either map.
    GlProgram* p = _programs["pass:depth_copy"].get();
    glBindFramebuffer(GL_FRAMEBUFFER, _shadow_fbo);
    glUseProgram(p->id);
    _bound = nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _still_tex);
    glUniform1i(p->u("u_depth"), 0);
    glUniform2i(p->u("u_from"), from.x, from.y);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glBindVertexArray(_empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
    // Beyond the used corner the filter's taps find nothing in the way, as in a cleared map.
    glEnable(GL_SCISSOR_TEST);
    glScissor(used.x, 0, std::min(2, SHADOW_MAP_SIZE - used.x), std::min(used.y + 2, SHADOW_MAP_SIZE));
    glClear(GL_DEPTH_BUFFER_BIT);
    glScissor(0, used.y, std::min(used.x + 2, SHADOW_MAP_SIZE), std::min(2, SHADOW_MAP_SIZE - used.y));
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

bool GlRenderer::_flushed_part_done() const {
    return !_flushed_part || glClientWaitSync(_flushed_part, 0, 0) != GL_TIMEOUT_EXPIRED;
}
