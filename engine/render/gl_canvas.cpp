#include "engine/render/gl_renderer_internal.h"

#include "engine/render/canvas_picture.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"

#include <algorithm>
#include <cstdio>

using namespace gl_detail;

namespace {
// A canvas draw's blending: `from` weighs the incoming colour (by its alpha, or by one where the
// colour holds its alpha already). Additive draws leave the target's alpha as it was.
void blend(bool additive, GLenum from) {
    if (additive)
        glBlendFuncSeparate(from, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(from, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
}  // namespace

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
    _present_pending();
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
    const std::vector<CanvasVertex>& vertices = _place_pictures(list, size, units) ? _canvas_placed : list.vertices();
    glBindFramebuffer(GL_FRAMEBUFFER, _target_fbo);
    glViewport(_view_origin.x, _view_origin.y, size.x, size.y);
    glBindVertexArray(_canvas_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _canvas_vbo);
    stream_into_bound(_canvas_capacity, vertices.data(), vertices.size() * sizeof(CanvasVertex));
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
    // The window's own layer: which player views it shows first, whole and unscaled (those are
    // drawn straight into the window from the next frame on); a view already drawn there is left
    // as it is.
    const bool window_layer = !_drawing_viewport;
    std::vector<ViewPlace> shown_whole;
    std::vector<uint64_t> shown_else;
    bool leading = window_layer;
    size_t next_placed = 0;
    for (const CanvasList::Draw& d : list.draws()) {
        if (d.count == 0) continue;
        if (window_layer) {
            ViewPlace place;
            const auto* vt = dynamic_cast<const ViewportTexture*>(d.texture.get());
            SubViewport* vp = vt ? vt->get_viewport() : nullptr;
            leading = leading && vp && _shows_view_whole(list, d, *vp, size, units, place);
            if (leading)
                shown_whole.push_back(place);
            else if (vp)
                shown_else.push_back(vp->get_instance_id().value);
            if (vp && _drawn_direct_at(vp->get_instance_id().value)) {
                vp->mark_shown(get_frame_count());
                continue;
            }
        }
        if (d.clip.z >= 0) {
            glEnable(GL_SCISSOR_TEST);
            // Scissor boxes count from the bottom row.
            // Clip rectangles are in canvas units.
            double kx = double(size.x) / units.x, ky = double(size.y) / units.y;
            int x0 = int(std::lround(d.clip.x * kx)), y0 = int(std::lround(d.clip.y * ky));
            int x1 = int(std::lround((d.clip.x + std::max(0, d.clip.z)) * kx));
            int y1 = int(std::lround((d.clip.y + std::max(0, d.clip.w)) * ky));
            glScissor(_view_origin.x + x0, _view_origin.y + (_flip_y ? y0 : size.y - y1), std::max(0, x1 - x0),
                      std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // A kept picture holds colour times alpha already.
        const auto* picture = dynamic_cast<const CanvasPicture*>(d.texture.get());
        const GLenum from = picture ? GL_ONE : GL_SRC_ALPHA;
        blend(d.additive, from);
        // A control's own program (its parameters as they are this frame), else the plain one.
        GlProgram* own = d.material ? _canvas_program(*d.material) : nullptr;
        use(own ? own : p);
        _unit_tex.fill(0);  // unit 0 is bound here below, outside the material's bookkeeping
        if (own) _apply_material(*own, d.material.get(), nullptr);
        glActiveTexture(GL_TEXTURE0);
        if (picture) {
            // Each rectangle with the texels drawn for its place (plain white where none were).
            for (uint32_t q = d.first; q + 6 <= d.first + d.count; q += 6) {
                while (next_placed < _placed_textures.size() && _placed_textures[next_placed].first < q)
                    ++next_placed;
                const bool known = next_placed < _placed_textures.size() && _placed_textures[next_placed].first == q;
                glBindTexture(GL_TEXTURE_2D, known ? _placed_textures[next_placed].second : _white_tex);
                glDrawArrays(GL_TRIANGLES, GLint(q), 6);
                ++_canvas_draw_calls;
            }
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, _texture(d.texture.get(), false, int(StandardMaterial::TextureFilter::LINEAR), false));
        glDrawArrays(GL_TRIANGLES, GLint(d.first), GLsizei(d.count));
        ++_canvas_draw_calls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    if (window_layer) _note_direct_views(shown_whole, shown_else);
}

bool GlRenderer::_place_pictures(const CanvasList& list, glm::ivec2 size, glm::ivec2 units) {
    bool any = false;
    const glm::dvec2 k = glm::dvec2(size) / glm::dvec2(units);  // pixels per canvas unit
    _placed_textures.clear();
    std::vector<std::pair<uint64_t, uint32_t>> places;  // by picture, its places so far
    for (const CanvasList::Draw& d : list.draws()) {
        const auto* picture = dynamic_cast<const CanvasPicture*>(d.texture.get());
        if (!picture || picture->empty()) continue;
        if (!any) _canvas_placed.assign(list.vertices().begin(), list.vertices().end());
        any = true;
        for (uint32_t q = d.first; q + 6 <= d.first + d.count; q += 6) {
            // The rectangle in pixels, widened to whole ones: the picture is drawn texel for pixel.
            CanvasVertex* v = &_canvas_placed[q];
            glm::dvec2 lo(v[0].position), hi(v[0].position);
            for (int i = 1; i < 6; ++i) {
                lo = glm::min(lo, glm::dvec2(v[i].position));
                hi = glm::max(hi, glm::dvec2(v[i].position));
            }
            lo *= k;
            hi *= k;
            // Only the part inside the target is kept: a picture scaled far past the frame would
            // otherwise ask for a texture larger than the driver can make.
            const glm::dvec2 p0 = glm::max(glm::floor(lo + 1e-4), glm::dvec2(0.0));
            const glm::dvec2 p1 = glm::min(glm::max(glm::ceil(hi - 1e-4), p0 + 1.0), glm::dvec2(size));
            if (p1.x <= p0.x || p1.y <= p0.y) {
                std::fill(v, v + 6, CanvasVertex{});  // wholly outside: nothing to draw
                continue;
            }
            // Picture units to the texture's pixels.
            const glm::dvec2 extent = glm::max(glm::dvec2(picture->hi() - picture->lo()), glm::dvec2(1e-9));
            const glm::dvec2 scale = (hi - lo) / extent;
            const glm::dvec2 shift = lo - scale * glm::dvec2(picture->lo()) - p0;
            const glm::ivec2 pixels(p1 - p0);
            auto seen = std::find_if(places.begin(), places.end(),
                                     [&](const auto& p) { return p.first == picture->get_id(); });
            if (seen == places.end()) seen = places.insert(places.end(), {picture->get_id(), 0});
            std::unique_ptr<GlPicture>& g = _pictures[{picture->get_id(), seen->second++}];
            if (!g) {
                g = std::make_unique<GlPicture>();
                g->owner_alive = picture->alive_token();
            }
            g->last_used = get_frame_count();
            if (g->version != picture->get_content_version() || g->size != pixels || g->scale != scale ||
                g->shift != shift)
                _draw_picture(*picture, *g, pixels, scale, shift);
            const auto quad = rect_vertices(glm::vec2(p0 / k), glm::vec2(p1 / k), glm::vec4(1.0f));
            std::copy(quad.begin(), quad.end(), v);
            _placed_textures.push_back({q, g->tex});
        }
    }
    // Pictures whose owner is gone, or not placed for a while, give their textures back.
    if (get_frame_count() % 64 == 0)
        std::erase_if(_pictures, [&](const auto& kv) {
            return kv.second->owner_alive.expired() || kv.second->last_used + 64 < get_frame_count();
        });
    return any;
}

void GlRenderer::_draw_picture(const CanvasPicture& picture, GlPicture& g, glm::ivec2 pixels, glm::dvec2 scale,
                               glm::dvec2 shift) {
    ++_pictures_drawn;
    g.version = picture.get_content_version();
    g.scale = scale;
    g.shift = shift;
    if (!g.tex) {
        glGenTextures(1, &g.tex);
        glGenFramebuffers(1, &g.fbo);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    _unit_tex.fill(0);
    if (g.size != pixels) {
        g.size = pixels;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.x, pixels.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glViewport(0, 0, pixels.x, pixels.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Blended over nothing as over the frame: colour times alpha, and the alpha left uncovered.
    const CanvasList& list = picture.list();
    std::vector<CanvasVertex> placed(list.vertices());
    for (CanvasVertex& v : placed) v.position = glm::vec2(shift + scale * glm::dvec2(v.position));
    glBindVertexArray(_canvas_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _canvas_vbo);
    stream_into_bound(_canvas_capacity, placed.data(), placed.size() * sizeof(CanvasVertex));
    GlProgram* p = _programs["pass:canvas"].get();
    glUseProgram(p->id);
    _bound = nullptr;
    glUniform2f(p->u("u_target_size"), float(pixels.x), float(pixels.y));
    glUniform1i(p->u("u_texture"), 0);
    glUniform1i(p->u("u_flip_y"), 1);  // top row first, as the rectangle's corners read it
    for (const CanvasList::Draw& d : list.draws()) {
        blend(d.additive, GL_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, _texture(d.texture.get(), false, int(StandardMaterial::TextureFilter::LINEAR), false));
        glDrawArrays(GL_TRIANGLES, GLint(d.first), GLsizei(d.count));
    }
}

void GlRenderer::_note_direct_views(const std::vector<ViewPlace>& whole, const std::vector<uint64_t>& elsewhere) {
    const uint64_t frame = get_frame_count();
    auto shown_elsewhere = [&](uint64_t view) {
        return std::find(elsewhere.begin(), elsewhere.end(), view) != elsewhere.end();
    };
    // A view also shown elsewhere (scaled, in part) needs its picture; one no layer showed lately
    // is not known to be on screen at all.
    std::erase_if(_direct_views,
                  [&](const ViewPlace& v) { return shown_elsewhere(v.view) || v.frame + 1 < frame; });
    for (ViewPlace place : whole) {
        if (shown_elsewhere(place.view)) continue;
        place.frame = frame;
        auto it = std::find_if(_direct_views.begin(), _direct_views.end(),
                               [&](const ViewPlace& v) { return v.view == place.view; });
        if (it != _direct_views.end())
            *it = place;
        else
            _direct_views.push_back(place);
    }
}

bool GlRenderer::_shows_view_whole(const CanvasList& list, const CanvasList::Draw& d, const SubViewport& vp,
                                   glm::ivec2 size, glm::ivec2 units, ViewPlace& place) const {
    if (d.count != 6 || d.material || d.additive || d.clip.z >= 0 || vp.has_transparent_background())
        return false;
    // Two triangles of one rectangle, in window pixels, untinted, with the whole picture on it.
    const CanvasVertex* v = list.vertices().data() + d.first;
    glm::vec2 lo(v[0].position), hi(v[0].position), uv_lo(v[0].uv), uv_hi(v[0].uv);
    for (int i = 0; i < 6; ++i) {
        if (v[i].color != glm::vec4(1.0f)) return false;
        lo = glm::min(lo, v[i].position);
        hi = glm::max(hi, v[i].position);
        uv_lo = glm::min(uv_lo, v[i].uv);
        uv_hi = glm::max(uv_hi, v[i].uv);
    }
    for (int i = 0; i < 6; ++i) {
        const glm::bvec2 at_lo = glm::equal(v[i].position, lo), at_hi = glm::equal(v[i].position, hi);
        // Every corner on the rectangle's corners, each with the picture's matching corner.
        if (!(at_lo.x || at_hi.x) || !(at_lo.y || at_hi.y)) return false;
        if (v[i].uv != glm::vec2(at_lo.x ? 0.0f : 1.0f, at_lo.y ? 0.0f : 1.0f)) return false;
    }
    const glm::dvec2 k = glm::dvec2(size) / glm::dvec2(units);
    const glm::dvec2 p0 = glm::dvec2(lo) * k, p1 = glm::dvec2(hi) * k;
    const glm::ivec2 i0(glm::round(p0)), i1(glm::round(p1));
    if (glm::any(glm::greaterThan(glm::abs(p0 - glm::dvec2(i0)), glm::dvec2(1e-3))) ||
        glm::any(glm::greaterThan(glm::abs(p1 - glm::dvec2(i1)), glm::dvec2(1e-3))))
        return false;
    if (i1 - i0 != vp.get_size() || glm::any(glm::lessThan(i0, glm::ivec2(0))) ||
        glm::any(glm::greaterThan(i1, size)))
        return false;
    place.view = vp.get_instance_id().value;
    place.rect = glm::ivec4(i0.x, size.y - i1.y, i1.x - i0.x, i1.y - i0.y);
    return true;
}
