#include "engine/render/gl_renderer_internal.h"

#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"

#include <algorithm>
#include <cstdio>

using namespace gl_detail;

GlRenderer::GlProgram* GlRenderer::_canvas_program(const ShaderMaterial& m) {
    std::string key = "canvas:" + m.get_program_name();
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second.get();
    const ShaderLibrary::Program& src = ShaderLibrary::get().program(m.get_program_name());
    if (!src.ok || _canvas_source.empty()) {
        _programs[key] = nullptr;
        return nullptr;
    }
    return _build_program(key, m.get_program_name(), src, "", false, true);
}

void GlRenderer::draw_canvas_scaled(const CanvasList& list, glm::ivec2 size, glm::ivec2 units) {
    if (list.empty() || size.x <= 0 || size.y <= 0 || units.x <= 0 || units.y <= 0) return;
    GlProgram* p = _programs["pass:canvas"].get();
    if (!p) return;
    if (!_canvas_vao) {
        glGenVertexArrays(1, &_canvas_vao);
        glGenBuffers(1, &_canvas_vbo);
        glBindVertexArray(_canvas_vao);
        glBindBuffer(GL_ARRAY_BUFFER, _canvas_vbo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), reinterpret_cast<void*>(8));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), reinterpret_cast<void*>(16));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _target_fbo);
    glViewport(0, 0, size.x, size.y);
    glBindVertexArray(_canvas_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _canvas_vbo);
    stream_into_bound(_canvas_capacity, list.vertices().data(), list.vertices().size() * sizeof(CanvasVertex));
    _bound = nullptr;
    GlProgram* in_use = nullptr;
    auto use = [&](GlProgram* prog) {
        if (prog == in_use) return;
        in_use = prog;
        glUseProgram(prog->id);
        glUniform2f(prog->u("u_target_size"), float(units.x), float(units.y));
        glUniform1i(prog->u("u_texture"), 0);
        glUniform1i(prog->u("u_flip_y"), _flip_y ? 1 : 0);
    };
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    for (const CanvasList::Draw& d : list.draws()) {
        if (d.count == 0) continue;
        if (d.clip.z >= 0) {
            glEnable(GL_SCISSOR_TEST);
            // Scissor boxes count from the bottom row.
            // Clip rectangles are in canvas units.
            double kx = double(size.x) / units.x, ky = double(size.y) / units.y;
            int x0 = int(std::lround(d.clip.x * kx)), y0 = int(std::lround(d.clip.y * ky));
            int x1 = int(std::lround((d.clip.x + std::max(0, d.clip.z)) * kx));
            int y1 = int(std::lround((d.clip.y + std::max(0, d.clip.w)) * ky));
            glScissor(x0, _flip_y ? y0 : size.y - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (d.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // A control's own program (its parameters as they are this frame), else the plain one.
        GlProgram* own = d.material ? _canvas_program(*d.material) : nullptr;
        use(own ? own : p);
        if (own) _apply_material(*own, d.material.get(), nullptr);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D,
                      _texture(d.texture.get(), false, int(StandardMaterial::TextureFilter::LINEAR), false));
        glDrawArrays(GL_TRIANGLES, GLint(d.first), GLsizei(d.count));
        ++_canvas_draw_calls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}
