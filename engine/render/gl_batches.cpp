#include "engine/render/gl_renderer_internal.h"

#include "engine/render/geometry_instance_3d.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

using namespace gl_detail;

namespace {

// Far copies of detailed surfaces are drawn with clustered indices: a chain of coarser index lists
// (each on the finest grid that at least halves the one before), a copy taking the coarsest whose
// cell covers at most LOD_CELL_PIXELS pixels on screen, or LOD_SHADOW_TEXELS texels in the
// shadow map (one level coarser there). A mesh may bring its own lists; their outline error
// stands for the cell.
constexpr float LOD_CELL_PIXELS = 6.0f;
constexpr float LOD_SHADOW_TEXELS = 2.0f;
// Calls with more copies are drawn whole (the test would cost more than it saves).
constexpr uint32_t MAX_CULLED_COPIES = 8;

double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

struct RenderState {
    bool blend = false, additive = false, depth_test = true, depth_write = true, prepass = false;
    int cull = 0;  // 0 back, 1 front, 2 none
    bool operator==(const RenderState&) const = default;
};

RenderState state_of(Material* m, const GeometryInstance3D*, bool transparent) {
    RenderState s;
    if (m->kind() == Material::Kind::STANDARD) {
        auto* sm = static_cast<StandardMaterial*>(m);
        s.blend = transparent;
        s.additive = sm->blend_mode == StandardMaterial::BlendMode::ADD;
        s.depth_test = !sm->no_depth_test;
        s.depth_write = !transparent;
        s.prepass = sm->transparency == StandardMaterial::Transparency::ALPHA_DEPTH_PRE_PASS;
        s.cull = sm->cull_mode == StandardMaterial::CullMode::BACK ? 0 : sm->cull_mode == StandardMaterial::CullMode::FRONT ? 1 : 2;
    } else {
        const ShaderLibrary::Program& p = ShaderLibrary::get().program(static_cast<ShaderMaterial*>(m)->get_program_name());
        s.blend = transparent;
        s.additive = p.has_mode("blend_add");
        s.depth_test = !(p.has_mode("depth_test_disabled") || p.has_mode("depth_test_disable"));
        s.depth_write = p.has_mode("depth_draw_always") || (!transparent && !p.has_mode("depth_draw_never"));
        s.cull = p.has_mode("cull_disabled") || m->has_meta(ShaderMaterial::DOUBLE_SIDED) ? 2 : p.has_mode("cull_front") ? 1 : 0;
    }
    return s;
}

void apply_state(const RenderState& s) {
    if (s.blend) {
        glEnable(GL_BLEND);
        if (s.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (s.depth_test)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(s.depth_write ? GL_TRUE : GL_FALSE);
    if (s.cull == 2) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.cull == 1 ? GL_FRONT : GL_BACK);
    }
}

}  // namespace

void GlRenderer::_split_far(std::vector<RenderFrame::Batch>& batches, std::vector<LodSplit>& splits) {
    splits.resize(batches.size());
    // The still casters' map takes the detail a fresh map would take from where the camera stands
    // when it is made.
    const bool shadow = &batches == &_frame.still_batches || &batches == &_frame.shadow_batches;
    const bool far_first = &batches == &_frame.transparent_batches;
    const glm::vec3 cam(_frame.camera_position);
    // Screen pixels per metre at one metre away.
    const float pixels = float(_frame.projection[1][1]) * float(_frame.size.y) * 0.5f;
    // In the shadow map a cell may span LOD_SHADOW_TEXELS texels: the filter blurs more than that.
    float shadow_cell = 0.0f;
    if (shadow) {
        const glm::dmat4& vp = _frame.shadow_view_projection;
        const double across = 2.0 / std::max(1e-9, glm::length(glm::dvec3(vp[0][0], vp[1][0], vp[2][0])));
        shadow_cell = float(across / std::max(1, _frame.shadow_texels.x)) * LOD_SHADOW_TEXELS;
    }
    for (size_t i = 0; i < batches.size(); ++i) {
        RenderFrame::Batch& b = batches[i];
        LodSplit& split = splits[i];
        split.fill(0);
        split[0] = b.count;
        GlMesh* gm = _frame.has_camera ? _mesh(b.item->mesh, b.item->surface) : nullptr;
        if (!gm || !gm->lod_levels || b.item->full_detail) continue;
        InstanceData* first = _frame.batched_instances.data() + b.first;
        split[0] = 0;
        // Grown only: a vector shrunk and grown again would construct its copies anew each time.
        if (_lod_level.size() < b.count) _lod_level.resize(b.count);
        // A spread mesh is as near as its bounds' near side.
        const Mesh::Surface* spread = b.item->mesh->is_spread() ? b.item->mesh->get_surface(b.item->surface) : nullptr;
        const glm::vec3 middle = spread ? glm::vec3(spread->aabb.center()) : glm::vec3(0.0f);
        const float half = spread ? 0.5f * float(glm::length(spread->aabb.size)) : 0.0f;
        for (uint32_t k = 0; k < b.count; ++k) {
            const InstanceData& d = first[k];
            float scale = std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                                    glm::length(glm::vec3(d.model[2]))});
            const float away = spread ? std::max(0.0f, glm::length(glm::vec3(d.model * glm::vec4(middle, 1.0f)) - cam) -
                                                           half * scale)
                                      : glm::length(glm::vec3(d.model[3]) - cam);
            const float reach = LOD_CELL_PIXELS * away;
            int level = 0, seen = 0;
            while (level < gm->lod_levels) {
                const float cell = gm->lods[level].cell * scale;
                if (cell * pixels <= reach) seen = level + 1;
                if (!(shadow && cell <= shadow_cell) && cell * pixels > reach) break;
                ++level;
            }
            // Shadows are blurred by the filter: they take one level coarser still, but no list
            // filling hollows the view still draws.
            if (shadow) {
                level = std::min(level + 1, gm->lod_levels);
                while (level > seen && gm->lods[level - 1].fills_hollows) --level;
            }
            _lod_level[k] = uint8_t(level);
            ++split[size_t(level)];
        }
        if (split[0] == b.count) continue;
        // Stable order by level, so copies keep their order within a level; see-through copies,
        // sorted back to front, coarse (far) levels first.
        LodSplit start{};
        if (far_first)
            for (int l = LOD_LEVELS - 1; l >= 0; --l) start[size_t(l)] = start[size_t(l + 1)] + split[size_t(l + 1)];
        else
            for (int l = 1; l <= LOD_LEVELS; ++l) start[size_t(l)] = start[size_t(l - 1)] + split[size_t(l - 1)];
        if (_lod_scratch.size() < b.count) _lod_scratch.resize(b.count);
        for (uint32_t k = 0; k < b.count; ++k) _lod_scratch[start[_lod_level[k]]++] = first[k];
        std::copy(_lod_scratch.begin(), _lod_scratch.begin() + b.count, first);
        if (&batches == &_frame.opaque_batches || far_first)
            for (int l = 0; l < gm->lod_levels; ++l)
                _frame.stats.triangles -= size_t(gm->count - gm->lods[l].count) / 3 * split[size_t(l + 1)];
    }
}

uint32_t GlRenderer::_visible_spans(const std::vector<SurfaceRun>& runs, const InstanceData* copies, uint32_t n,
                                    bool shadow_pass) {
    _spans.clear();
    uint32_t drawn = 0;
    const CullPlanes& planes = _drawing_still ? _still_planes : shadow_pass ? _shadow_planes : _view_planes;
    const Vec3 sweep = _frame.shadow_sweep;
    const double margin = _frame.shadow_margin;
    for (const SurfaceRun& r : runs) {
        bool shown = false;
        const glm::vec3 c = (r.lo + r.hi) * 0.5f, e = (r.hi - r.lo) * 0.5f;
        for (uint32_t k = 0; k < n && !shown; ++k) {
            // The run's box in the world: its centre moved, its half size through |M|.
            const glm::mat4& m = copies[k].model;
            const glm::vec3 wc = glm::vec3(m * glm::vec4(c, 1.0f));
            const glm::vec3 we = glm::abs(glm::vec3(m[0])) * e.x + glm::abs(glm::vec3(m[1])) * e.y +
                                 glm::abs(glm::vec3(m[2])) * e.z;
            // A little more for the rounding of single precision.
            const Vec3 grow = Vec3(we) + 1e-5 * (glm::length(Vec3(wc)) + 1.0);
            const Vec3 lo = Vec3(wc) - grow, hi = Vec3(wc) + grow;
            shown = box_in(planes, lo, hi) && (!shadow_pass || _drawing_still ||
                                               swept_box_in(_view_planes, lo - Vec3(margin), hi + Vec3(margin), sweep));
        }
        if (!shown) continue;
        drawn += r.count;
        if (!_spans.empty() && _spans.back().first + _spans.back().second == r.first)
            _spans.back().second += r.count;
        else
            _spans.push_back({r.first, r.count});
    }
    return drawn;
}

namespace {

// Whether the material's program moves vertices from where the mesh has them (runs' bounds do not hold).
bool moves_vertices(const Material& m) {
    if (m.kind() == Material::Kind::SHADER)
        return ShaderLibrary::get().program(static_cast<const ShaderMaterial&>(m).get_program_name()).has_vertex;
    if (m.kind() != Material::Kind::STANDARD) return true;
    const auto& sm = static_cast<const StandardMaterial&>(m);
    return sm.billboard_mode != StandardMaterial::BillboardMode::DISABLED || sm.fixed_size;
}

double dist2_to_box(const glm::vec3& p, const glm::vec3& lo, const glm::vec3& hi) {
    const glm::vec3 d = glm::max(glm::max(lo - p, p - hi), glm::vec3(0.0f));
    return double(glm::dot(d, d));
}

}  // namespace

bool GlRenderer::_lights_reach_runs(const GlMesh& gm, const RenderFrame::Batch& b, const LodSplit& split,
                                    bool transparent) const {
    uint32_t from = b.first;
    for (int step = 0; step <= gm.lod_levels; ++step) {
        const int level = transparent ? gm.lod_levels - step : step;
        const uint32_t n = split[size_t(level)];
        if (!n) continue;
        const std::vector<SurfaceRun>& runs = gm.runs[level];
        if (runs.empty()) return true;
        for (uint32_t c = from; c < from + n; ++c) {
            const InstanceData& copy = _frame.batched_instances[c];
            // A copy's own list is its nearest eight: with all eight named, others may reach too.
            const bool all = copy.lights[1].w >= 0.0f;
            const glm::mat4& m = copy.model;
            for (const SurfaceRun& r : runs) {
                const glm::vec3 rc = (r.lo + r.hi) * 0.5f, re = (r.hi - r.lo) * 0.5f;
                const glm::vec3 wc = glm::vec3(m * glm::vec4(rc, 1.0f));
                const glm::vec3 we = glm::abs(glm::vec3(m[0])) * re.x + glm::abs(glm::vec3(m[1])) * re.y +
                                     glm::abs(glm::vec3(m[2])) * re.z;
                // Somewhat more for the rounding of single precision.
                const glm::vec3 lo = wc - we - 1e-3f, hi = wc + we + 1e-3f;
                if (!box_in(_view_planes, Vec3(lo), Vec3(hi))) continue;
                auto reaches = [&](float index) {
                    if (index < 0.0f) return false;
                    const FrameLight& l = _frame.lights[size_t(index)];
                    const double range = double(l.range) * 1.001 + 1e-3;
                    return dist2_to_box(l.position, lo, hi) < range * range;
                };
                if (all) {
                    for (size_t li = 0; li < _frame.lights.size(); ++li)
                        if (reaches(float(li))) return true;
                } else {
                    for (int k = 0; k < 8; ++k)
                        if (reaches(copy.lights[k / 4][k % 4])) return true;
                }
            }
        }
        from += n;
    }
    return false;
}

double GlRenderer::_view_share(const RenderFrame::Batch& b, double enough) const {
    const DrawItem& it = *b.item;
    if (it.backdrop) return 1.0;
    const Aabb box = it.mesh->get_aabb();
    const glm::vec3 c(box.position + box.size * 0.5);
    const float half = float(glm::length(glm::dvec3(box.size))) * 0.5f;
    const glm::vec3 eye(_frame.camera_position);
    // A sphere of radius r at distance d covers about pi (r/d)^2 P00 P11 / 4 of the view; asked of
    // every unlit batch every frame, so in squares (no roots).
    const double k = 0.25 * 3.14159265 * std::abs(_frame.projection[0][0] * _frame.projection[1][1]);
    const float half2 = half * half;
    double share = 0.0;
    for (uint32_t i = b.first; i < b.first + b.count && share <= enough; ++i) {
        const glm::mat4& m = _frame.batched_instances[i].model;
        const float scale2 = std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                                       glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))});
        const glm::vec3 to = glm::vec3(m * glm::vec4(c, 1.0f)) - eye;
        const float r2 = half2 * scale2, d2 = glm::dot(to, to);
        if (d2 <= r2) return 1.0;
        share += k * double(r2) / double(d2);
    }
    return share;
}

void GlRenderer::_draw_batches(const std::vector<RenderFrame::Batch>& batches, bool shadow_pass, bool transparent,
                               const std::vector<LodSplit>* splits) {
    Material* last_material = nullptr;
    GlProgram* last_program = nullptr;
    Material* state_material = nullptr;
    const GeometryInstance3D* state_params = nullptr;
    bool state_lit = false, state_wide = false;
    GlProgram* program = nullptr;
    RenderState material_state;
    std::vector<size_t>* tally = !_frame.tally_batches ? nullptr
                                 : shadow_pass        ? &_frame.shadow_tally
                                 : transparent        ? &_frame.transparent_tally
                                                      : &_frame.opaque_tally;
    if (tally) tally->assign(batches.size(), 0);
    std::vector<double>* tally_us = !tally        ? nullptr
                                    : shadow_pass ? &_frame.shadow_tally_us
                                    : transparent ? &_frame.transparent_tally_us
                                                  : &_frame.opaque_tally_us;
    if (tally_us) tally_us->assign(batches.size(), 0.0);
    _unit_tex.fill(0);
    const bool in_parts = !transparent && (!shadow_pass || (_drawing_still && _shadow_parts));  // see the loop's end
    if (shadow_pass) _unflushed_triangles = 0;
    std::optional<RenderState> applied;  // as the last draw left it
    for (size_t bi = 0; bi < batches.size(); ++bi) {
        const RenderFrame::Batch& b = batches[bi];
        LodSplit split{};
        split[0] = b.count;
        if (splits && bi < splits->size()) split = (*splits)[bi];
        const DrawItem& it = *b.item;
        // A light that reaches a wide surface's box but none of its shown runs adds nothing to its
        // pixels: the batch counts as unlit (no lit program built or held for it).
        bool lit = b.lit;
        GlMesh* gm = nullptr;  // looked up once the batch is known to draw, or here for its runs
        if (lit && !shadow_pass && !moves_vertices(*it.material))
            if ((gm = _mesh(it.mesh, it.surface))) lit = _lights_reach_runs(*gm, b, split, transparent);
        // Asked every frame, so that the first frame a light reaches some copy finds it marked.
        const bool wide = !lit && !shadow_pass && _view_share(b, WIDE_UNLIT_SHARE) > WIDE_UNLIT_SHARE;
        // Batches come sorted by material: the next one often draws with the same program and state.
        if (it.material != state_material || it.params_node != state_params || lit != state_lit || wide != state_wide) {
            state_material = it.material;
            state_params = it.params_node;
            state_lit = lit;
            state_wide = wide;
            program = _scene_program(it.material, shadow_pass, it.params_node, lit, wide);
            if (program && wide) program->wide_wanted = _frame_number;
            if (program) material_state = state_of(it.material, it.params_node, transparent);
        }
        GlProgram* p = program;
        if (!p) continue;
        if (p != _bound) {
            glUseProgram(p->id);
            _bound = p;
            ++_program_switches;
        }
        _upload_frame_uniforms(*p, shadow_pass);
        if (it.material != last_material || p != last_program || it.params_node) {
            _apply_material(*p, it.material, it.params_node);
            last_material = it.params_node ? nullptr : it.material;
            last_program = p;
        }
        RenderState st = material_state;
        if (shadow_pass) {
            st.blend = false;
            st.depth_write = true;
            st.depth_test = true;
            // Faces turned away from the camera are turned away from the sun as well on closed
            // shapes; open ones ask for both sides.
            if (it.double_sided_shadow) st.cull = 2;
        }
        const double calls_from = tally_us ? thread_cpu_us() : 0.0;
        if (!gm) gm = _mesh(it.mesh, it.surface);
        if (!gm) continue;
        glBindVertexArray(gm->vao);
        if (!gm->has[1]) glVertexAttrib3f(1, 0, 1, 0);
        if (!gm->has[2]) glVertexAttrib4f(2, 1, 0, 0, 1);
        if (!gm->has[3]) glVertexAttrib2f(3, 0, 0);
        if (!gm->has[4]) glVertexAttrib2f(4, 0, 0);
        if (!gm->has[5]) glVertexAttrib4f(5, 1, 1, 1, 1);
        glBindBuffer(GL_ARRAY_BUFFER, _instance_vbo);
        auto instances_from = [&](uint32_t first) {
            size_t base = size_t(first) * sizeof(InstanceData);
            for (int k = 0; k < 4; ++k)
                glVertexAttribPointer(GLuint(6 + k), 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                      reinterpret_cast<void*>(base + size_t(k) * 16));
            glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + 64));
            glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + 80));
            glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + 96));
        };
        // Only where the mesh's positions are where the corners land can runs be left out.
        const bool cull_runs = _run_culling && !p->moves_vertices && _frame.has_camera;
        auto submit = [&](int level, uint32_t first, uint32_t n, bool count) {
            const std::vector<SurfaceRun>& runs = gm->runs[level];
            const int total = level == 0 ? gm->count : gm->lods[level - 1].count;
            const GLenum mode = GL_TRIANGLES;
            auto call = [&](uint32_t from, uint32_t len) {
                if (gm->indexed)
                    glDrawElementsInstanced(mode, GLsizei(len), gm->index_bytes == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                            reinterpret_cast<void*>(size_t(from) * size_t(gm->index_bytes)), GLsizei(n));
                else
                    glDrawArraysInstanced(mode, GLint(from), GLsizei(len), GLsizei(n));
            };
            uint32_t drawn = uint32_t(total);
            if (_copy_merging && n >= MIN_REPLICA_COPIES && _replica(*gm, n)) {
                // Copies side by side: one call for as many as the buffer holds.
                glBindVertexArray(gm->replica_vao);
                if (gm->indexed) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->replica_ebo[level]);
                const uint32_t per_call = uint32_t(gm->replica_copies);
                glUniform1i(p->copy_vertices, GLint(gm->counts[0]));
                for (uint32_t done = 0; done < n; done += per_call) {
                    const uint32_t m = std::min(per_call, n - done);
                    glUniform1i(p->copy_base, GLint(first + done));
                    if (gm->indexed)
                        glDrawElements(mode, GLsizei(size_t(total) * m), GL_UNSIGNED_SHORT, nullptr);
                    else
                        glDrawArrays(mode, 0, GLsizei(size_t(total) * m));
                }
                glUniform1i(p->copy_vertices, 0);
                glBindVertexArray(gm->vao);
            } else if (!cull_runs || runs.empty() || n > MAX_CULLED_COPIES) {
                call(0, uint32_t(total));
            } else {
                drawn = _visible_spans(runs, _frame.batched_instances.data() + first, n, shadow_pass);
                for (const auto& [from, len] : _spans) call(from, len);
            }
            // What the raster threads get: the coarse lists and the runs left out do not reach them.
            if (in_parts) _unflushed_triangles += size_t(drawn / 3) * n;
            if (!count) return;
            if (tally) (*tally)[bi] += size_t(drawn / 3) * n;
            if (shadow_pass)
                (_drawing_still ? _frame.stats.still_shadow_triangles : _frame.stats.shadow_triangles) +=
                    size_t(drawn / 3) * n;
            else
                _frame.stats.triangles_left_out += size_t((uint32_t(total) - drawn) / 3) * n;
        };
        // The depth-first pass of a surface draws its triangles twice: they count once.
        auto draw = [&](bool count) {
            // Near copies with the full surface, farther ones (after them) with coarser indices;
            // see-through ones in the order _split_far left them, far (coarse) first.
            uint32_t from = b.first;
            for (int step = 0; step <= gm->lod_levels; ++step) {
                const int level = transparent ? gm->lod_levels - step : step;
                const uint32_t n = split[size_t(level)];
                if (!n) continue;
                instances_from(from);
                if (level > 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->lods[level - 1].ebo);
                submit(level, from, n, count);
                if (level > 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ebo);
                from += n;
            }
            if (shadow_pass)
                ++_frame.stats.shadow_draw_calls;
            else
                ++_frame.stats.draw_calls;
        };
        if (st.prepass && !shadow_pass) {
            // Depth first, then colour where this surface is the nearest.
            RenderState d = st;
            d.blend = false;
            d.depth_write = true;
            apply_state(d);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            draw(false);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            st.depth_write = false;
            apply_state(st);
            glDepthFunc(GL_LEQUAL);
            draw(true);
            glDepthFunc(GL_LESS);
            applied = st;
        } else {
            // llvmpipe sets its fragment stage up anew on every change of render state.
            if (applied != st) apply_state(st);
            applied = st;
            draw(true);
        }
        if (tally_us) (*tally_us)[bi] += thread_cpu_us() - calls_from;
        if (in_parts) {
            // A software rasteriser starts on a scene only once it is flushed: handing over the
            // opaque scene in parts lets its raster threads shade the first parts while this
            // thread still sets up the rest (a flush costs next to nothing on a GPU). Only so
            // many parts are handed over and not yet drawn at a time: llvmpipe makes a new scene,
            // with its own binned data, for each part it cannot start yet. With one part shading
            // and one waiting the raster threads need not wait for this thread between parts. The
            // wide ground is few triangles but many pixels (the most shading of the scene): it
            // is handed over as soon as it is set up, not left with the sky and the see-through
            // surfaces for the last part. A new map of the still casters goes in parts too: it is
            // 50-140k triangles, all of them binned at once otherwise.
            if (_unflushed_triangles > FLUSH_TRIANGLES || (it.backdrop && !shadow_pass)) {
                struct __GLsync** room = _room_for_part();
                if (!room && _part_cap && _unflushed_triangles > PART_CAP_TRIANGLES) room = _wait_for_part();
                if (room) {
                    _part_serial[size_t(room - _flushed_parts.data())] = ++_parts_flushed;
                    *room = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
                    glFlush();
                    _unflushed_triangles = 0;
                }
            }
        }
    }
    glBindVertexArray(0);
}
