/*
 * Builds the off-screen framebuffers a world is drawn into and reads finished pictures back into
 * main memory. A Targets slot is kept while size, sample count and kind match, and otherwise
 * replaced whole: float colour, depth, multisampled buffers where the driver grants them, and for
 * viewports an 8-bit picture. Glow buffers and the picture can also be made later, with a nonzero
 * framebuffer name marking them as present. Viewport lookups go by instance id, and pixels are
 * handed out only once the targets are flagged as rendered.
 */
#include "engine/render/gl_renderer_internal.h"

#include "engine/render/sub_viewport.h"
#include "engine/render/window.h"

#include <algorithm>
#include <cstdio>

using namespace gl_detail;

namespace {

// Leaves the new texture bound on the active unit. Only level 0 gets storage, so the filter must
// be one without mipmaps, or the texture would be incomplete.
void plain_texture(unsigned& tex, GLenum internal, GLenum type, glm::ivec2 s, GLint filter) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), s.x, s.y, 0, GL_RGBA, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Compares the samples asked for, not those obtained: with 8 wanted and 4 granted, a test against
// the granted count would rebuild the targets on each call. A slim slot is rebuilt even when all
// else matches.
void GlRenderer::_ensure_targets(std::unique_ptr<Targets>& slot, glm::ivec2 size, int samples, bool viewport) {
    if (slot && !slot->slim && slot->size == size && slot->wanted_samples == samples && slot->viewport == viewport)
        return;
    slot = std::make_unique<Targets>();
    Targets& t = *slot;
    t.size = size;
    t.viewport = viewport;
    t.wanted_samples = samples;
    // Read texel for texel by the last pass (the glow's threshold pass blends for itself).
    plain_texture(t.color, GL_RGBA16F, GL_FLOAT, size, GL_NEAREST);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (samples > 1) {
        GLint max_samples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
        // A wish for 8 under a driver limit of 4 gives 4; a limit of 1 skips the multisampled
        // buffers.
        int n = std::min(samples, int(max_samples));
        if (n > 1) {
            glGenRenderbuffers(1, &t.ms_color);
            glBindRenderbuffer(GL_RENDERBUFFER, t.ms_color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA16F, size.x, size.y);
            glGenRenderbuffers(1, &t.ms_depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.ms_depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, size.x, size.y);
            glGenFramebuffers(1, &t.ms_fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, t.ms_fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.ms_color);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.ms_depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
                t.samples = n;
            } else {
                glDeleteFramebuffers(1, &t.ms_fbo);
                glDeleteRenderbuffers(1, &t.ms_color);
                glDeleteRenderbuffers(1, &t.ms_depth);
                // Zeroed names mark the buffers as absent; the single-sampled framebuffer above
                // remains for drawing.
                t.ms_fbo = t.ms_color = t.ms_depth = 0;
            }
        }
        // Warns once per renderer, and only when no multisampling came about; a reduced count
        // passes silently.
        if (t.samples == 1 && !_msaa_warned) {
            _msaa_warned = true;
            std::fprintf(stderr, "GlRenderer: MSAA %dx nicht verfügbar, ohne Kantenglättung\n", samples);
        }
    }
    if (viewport) _ensure_picture(t);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Only worlds with glow get its targets.
void GlRenderer::_ensure_glow(Targets& t) {
    if (t.glow_fbo[0]) return;
    // 1280x720 gives 320x180; a side under 4 would divide to 0, so it is held at 1.
    t.glow_size = glm::max(t.size / 4, glm::ivec2(1));
    glGenFramebuffers(2, t.glow_fbo);
    for (int i = 0; i < 2; ++i) {
        plain_texture(t.glow_tex[i], GL_RGBA16F, GL_FLOAT, t.glow_size, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.glow_tex[i], 0);
    }
}

// Leaves its framebuffer bound when it creates one, so callers must bind their own afterwards.
void GlRenderer::_ensure_picture(Targets& t) {
    if (t.out_fbo) return;
    plain_texture(t.out_tex, GL_RGBA8, GL_UNSIGNED_BYTE, t.size, GL_LINEAR);
    glGenFramebuffers(1, &t.out_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.out_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.out_tex, 0);
}

void GlRenderer::_drop_picture(Targets& t) {
    if (t.out_fbo) glDeleteFramebuffers(1, &t.out_fbo);
    if (t.out_tex) glDeleteTextures(1, &t.out_tex);
    // Deleting leaves the variables unchanged; zero lets _ensure_picture build the picture anew.
    t.out_fbo = t.out_tex = 0;
    // Until the flag is set again, read_viewport_pixels returns null and _viewport_texture falls
    // back to white.
    t.rendered = false;
}

std::shared_ptr<Image> GlRenderer::read_viewport_pixels(const SubViewport& vp) {
    auto it = _viewport_targets.find(vp.get_instance_id().value);
    if (it == _viewport_targets.end() || !it->second->rendered) return nullptr;
    Targets& t = *it->second;
    auto img = Image::create(t.size.x, t.size.y);
    // Binds for reading only, so the draw framebuffer stays as it was.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.out_fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The sampled copy has the top row first already.
    glReadPixels(0, 0, t.size.x, t.size.y, GL_RGBA, GL_UNSIGNED_BYTE, img->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _target_fbo);
    return img;
}

bool GlRenderer::holds_viewport_work(const SubViewport& vp) const {
    auto it = _viewport_targets.find(vp.get_instance_id().value);
    // A slim entry counts as holding nothing.
    return it != _viewport_targets.end() && !it->second->slim;
}

int GlRenderer::get_viewport_samples(const SubViewport& vp) const {
    auto it = _viewport_targets.find(vp.get_instance_id().value);
    // The count granted after clamping, or 1 for a viewport without targets.
    return it == _viewport_targets.end() ? 1 : it->second->samples;
}

// Sets the error text only when returning null; on success it keeps its former content.
std::shared_ptr<Image> GlRenderer::_read_frame(Window* window, std::string& error) {
    if (!window) {
        error = "Bildschirmfoto: kein Fenster";
        return nullptr;
    }
    std::shared_ptr<Image> img = window->read_pixels();
    if (!img || img->is_empty()) {
        error = "Bildschirmfoto: das Bild ließ sich nicht lesen";
        return nullptr;
    }
    return img;
}
