/*
 * Draws the background behind the scene and then turns the finished HDR frame into the output
 * picture, with each step a single triangle that covers the screen and needs no vertex data. The
 * sky is depth-tested against the scene, so it fills just the pixels where the depth is still
 * clear. The post step then reads the frame's colour texture, blurs its bright parts in the
 * smaller glow targets if glow is on, and combines both into the output framebuffer. The programs
 * are built on first use, one per set of defines, and kept in `_programs` under a key that spells
 * out that set.
 */
#include "engine/render/gl_renderer_internal.h"

#include "engine/render/environment.h"
#include "engine/render/render_world.h"

#include <algorithm>
#include <cmath>

using namespace gl_detail;

namespace {

// The filter belongs to the texture, not to the unit or the program: it stays with whatever is
// bound at the call until it is set again.
void sample_bound_with(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

}  // namespace

// Without a camera there is no view to turn pixels into directions, so sky mode then falls back to
// the plain program and a flat colour.
void GlRenderer::_draw_sky() {
    const Environment* env = _frame.environment;
    bool use_sky = env && env->background_mode == Environment::Background::SKY && _frame.has_camera;
    GlProgram* p = use_sky ? _sky_program(env->sky.stars > 0.0, _frame.has_sun, env->fog_enabled)
                           : _pass_variant("pass:sky", "sky", "");
    if (!p) return;
    glUseProgram(p->id);
    _bound = p;
    // Grey also stands in when sky mode has no camera, since only the COLOR mode takes the
    // environment's own colour.
    Color bg = env && env->background_mode == Environment::Background::COLOR ? env->background_color : Color(0.3f, 0.3f, 0.3f);
    glm::vec3 bgl = FrameBuilder::to_linear(bg) * float(env ? env->background_energy : 1.0);
    glUniform3fv(p->u("u_background"), 1, &bgl[0]);
    if (use_sky) {
        // Narrowed to float only after the inversion, so the inverse is taken in the matrices' own
        // precision.
        glm::mat4 ivp = glm::mat4(glm::inverse(_frame.projection * _frame.view));
        glUniformMatrix4fv(p->u("u_inv_view_projection"), 1, GL_FALSE, &ivp[0][0]);
        glm::vec3 cam(_frame.camera_position);
        glUniform3fv(p->u("u_camera_pos"), 1, &cam[0]);
        const ProceduralSky& s = env->sky;
        auto c3 = [&](const char* n, const Color& c) {
            glm::vec3 l = FrameBuilder::to_linear(c);
            glUniform3fv(p->u(n), 1, &l[0]);
        };
        c3("u_sky_top", s.sky_top_color);
        c3("u_sky_horizon", s.sky_horizon_color);
        c3("u_ground_bottom", s.ground_bottom_color);
        c3("u_ground_horizon", s.ground_horizon_color);
        glUniform1f(p->u("u_sky_curve"), float(s.sky_curve));
        glUniform1f(p->u("u_ground_curve"), float(s.ground_curve));
        glUniform1f(p->u("u_sky_energy"), float(s.sky_energy * env->background_energy));
        glUniform3fv(p->u("u_sun_dir"), 1, &_frame.sun_direction[0]);
        glUniform3fv(p->u("u_sun_color"), 1, &_frame.sun_color[0]);
        glUniform1f(p->u("u_sun_angle_min"), float(s.sun_angle_min));
        // Keeps the outer angle at least 0.01 above the inner one, so a falloff between them never
        // has zero width: 30 and 30 become 30 and 30.01.
        glUniform1f(p->u("u_sun_angle_max"), float(std::max(s.sun_angle_max, s.sun_angle_min + 0.01)));
        glUniform1f(p->u("u_sun_curve"), float(s.sun_curve));
        glUniform1f(p->u("u_stars"), float(s.stars));
        glm::vec3 fc = FrameBuilder::to_linear(env->fog_light_color) * float(env->fog_light_energy);
        glUniform3fv(p->u("u_fog_color"), 1, &fc[0]);
        glUniform1f(p->u("u_fog_sky_affect"), float(env->fog_sky_affect));
    }
    // At the far plane: drawn where the depth is still clear.
    glEnable(GL_DEPTH_TEST);
    // A cleared depth equals the far plane's, which GL_LESS would reject; GL_LESS is put back
    // after the draw because other passes count on it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
}

// Reads `t.color` and writes to `out_fbo` at the view's origin. Depth testing, depth writes,
// blending and culling are switched off here and stay off on return.
void GlRenderer::_post(glm::ivec2 size, Targets& t, unsigned out_fbo) {
    const Environment* env = _frame.environment;
    bool glow = env && env->glow_enabled;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_empty_vao);
    if (glow) {
        if (GlProgram* g = _glow_program()) {
            _ensure_glow(t);
            _pass_timer.begin(PassTimer::GLOW);
            glUseProgram(g->id);
            glViewport(0, 0, t.glow_size.x, t.glow_size.y);
            glActiveTexture(GL_TEXTURE0);
            // Threshold pass from the full frame into the first glow target, blending neighbouring
            // texels on its way down (the last pass reads the frame texel for texel).
            glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[0]);
            glBindTexture(GL_TEXTURE_2D, t.color);
            sample_bound_with(GL_LINEAR);
            glUniform1i(g->u("u_threshold_pass"), 1);
            // A step of two frame texels: for a frame 1920 wide, 2/1920 or about 0.00104.
            glUniform2f(g->u("u_texel"), 1.0f / size.x * 2.0f, 1.0f / size.y * 2.0f);
            glUniform1f(g->u("u_threshold"), float(env->glow_hdr_threshold));
            glUniform1f(g->u("u_bloom"), float(env->glow_bloom));
            glDrawArrays(GL_TRIANGLES, 0, 3);
            // Must come before the loop binds the glow textures, while the frame's colour texture
            // is still the bound one.
            sample_bound_with(GL_NEAREST);
            glUniform1i(g->u("u_threshold_pass"), 0);
            glUniform1f(g->u("u_strength"), float(env->glow_strength));
            glUniform2f(g->u("u_texel"), 1.0f / t.glow_size.x, 1.0f / t.glow_size.y);
            // Each round blurs across from texture 0 into target 1, then down from texture 1 back
            // into target 0, so no draw reads the texture it writes. The result ends in texture 0,
            // the one the final pass samples.
            for (int pass = 0; pass < 2; ++pass) {
                glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[1]);
                glBindTexture(GL_TEXTURE_2D, t.glow_tex[0]);
                glUniform2f(g->u("u_direction"), 1, 0);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[0]);
                glBindTexture(GL_TEXTURE_2D, t.glow_tex[1]);
                glUniform2f(g->u("u_direction"), 0, 1);
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
            _pass_timer.end();
        }
    }
    GlProgram* p = _post_program(env ? int(env->tonemap_mode) : 0, glow, t.edge_filter);
    // Set before the program check, so `out_fbo` is bound on return even if there is no program to
    // draw with.
    glBindFramebuffer(GL_FRAMEBUFFER, out_fbo);
    glViewport(_view_origin.x, _view_origin.y, size.x, size.y);
    if (!p) return;
    _pass_timer.begin(PassTimer::POST);
    glUseProgram(p->id);
    _bound = nullptr;
    glUniform1i(p->u("u_flip_y"), _flip_y ? 1 : 0);
    // An amount of 0 turns the filter off where a view without it has been given the shared
    // program that contains it.
    glUniform1f(p->u("u_edge_amount"), t.edge_filter ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, t.glow_tex[0]);
    glUniform1i(p->u("u_color"), 0);
    glUniform1i(p->u("u_glow"), 1);
    glUniform1f(p->u("u_glow_intensity"), float(env ? env->glow_intensity : 0.0));
    glUniform1f(p->u("u_exposure"), float(env ? env->tonemap_exposure : 1.0));
    glUniform1f(p->u("u_white"), float(env ? env->tonemap_white : 1.0));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    _pass_timer.end();
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

// A hit is decided by the key alone and `defines` is then ignored, so callers must give each set
// of defines its own key.
GlRenderer::GlProgram* GlRenderer::_pass_variant(const std::string& key, const char* name, const std::string& defines) {
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second.get();
    const ShaderLibrary::Program& src = ShaderLibrary::get().program(name);
    GlProgram* p = src.ok ? _build_program(key, name, src, defines, false) : nullptr;
    // A failed build is remembered as a null entry, which later calls find and return, instead of
    // compiling again every frame.
    if (!p) _programs[key] = nullptr;
    return p;
}

GlRenderer::GlProgram* GlRenderer::_sky_program(bool stars, bool sun, bool fog) {
    std::string defines = "#define SKY_ON\n";
    if (stars) defines += "#define STARS\n";
    if (sun) defines += "#define SUN\n";
    if (fog) defines += "#define FOG\n";
    // Stars and fog without a sun give "pass:sky:sf"; with none of them the key still ends in a
    // colon, which keeps it apart from the plain "pass:sky".
    return _pass_variant(std::string("pass:sky:") + (stars ? "s" : "") + (sun ? "u" : "") + (fog ? "f" : ""), "sky",
                         defines);
}

GlRenderer::GlProgram* GlRenderer::_post_program(int tonemap, bool glow, bool edge_filter) {
    // Modes outside the range take the nearest end, so 7 shares the program and key of 3.
    tonemap = std::clamp(tonemap, 0, 3);
    // On a software rasterizer the views with and without the edge filter share one program (the
    // filter's amount a uniform): the few without it are small or drawn once, and a linked
    // program costs the driver a megabyte or two.
    if (_software) edge_filter = true;
    std::string defines = "#define TONEMAP " + std::to_string(tonemap) + "\n";
    if (glow) defines += "#define GLOW_ON\n";
    if (edge_filter) defines += "#define EDGE_FILTER\n";
    // Built from the adjusted values: mode 2 with glow and no edge filter is "pass:post:2g", but
    // "pass:post:2ge" on a software rasterizer.
    return _pass_variant("pass:post:" + std::to_string(tonemap) + (glow ? "g" : "") + (edge_filter ? "e" : ""), "post",
                         defines);
}
