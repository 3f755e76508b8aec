#include "engine/render/render_frame.h"

#include "engine/core/stable_hash.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/render_world.h"
#include "engine/render/sun_shadow_fit.h"
#include "engine/render/shader_library.h"
#include "engine/render/shader_material.h"
#include "engine/render/spot_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/world_environment.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int SHADOW_MAP_SIZE_FOR_SNAP = 2048;

using Planes = std::array<glm::dvec4, 6>;

Planes frustum_planes(const glm::dmat4& m) {
    Planes p;
    glm::dvec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    glm::dvec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::dvec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    glm::dvec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    p[0] = r3 + r0;
    p[1] = r3 - r0;
    p[2] = r3 + r1;
    p[3] = r3 - r1;
    p[4] = r3 + r2;
    p[5] = r3 - r2;
    for (auto& pl : p) {
        double l = glm::length(glm::dvec3(pl));
        if (l > 0) pl /= l;
    }
    return p;
}

bool aabb_in(const Planes& planes, const Aabb& b) {
    Vec3 lo = b.position, hi = b.end();
    for (const auto& pl : planes) {
        Vec3 pv(pl.x >= 0 ? hi.x : lo.x, pl.y >= 0 ? hi.y : lo.y, pl.z >= 0 ? hi.z : lo.z);
        if (pl.x * pv.x + pl.y * pv.y + pl.z * pv.z + pl.w < 0) return false;
    }
    return true;
}

bool sphere_in(const Planes& planes, const Vec3& c, double r) {
    for (const auto& pl : planes)
        if (pl.x * c.x + pl.y * c.y + pl.z * c.z + pl.w < -r) return false;
    return true;
}

// Squared distance from a point to a box (0 inside).
double dist2_point_aabb(const glm::vec3& p, const glm::vec3& lo, const glm::vec3& hi) {
    glm::vec3 q = glm::clamp(p, lo, hi);
    glm::vec3 d = p - q;
    return double(glm::dot(d, d));
}

glm::mat4 to_mat4(const Transform3D& t) {
    glm::mat4 m(glm::mat3(t.basis));
    m[3] = glm::vec4(glm::vec3(t.origin), 1.0f);
    return m;
}

struct LightRef {
    int index;
    glm::vec3 position;
    float range;
};

// The nearest lights reaching a box, most influential (relative distance) first.
void select_lights(const std::vector<LightRef>& lights, const glm::vec3& lo, const glm::vec3& hi,
                   glm::vec4 out[2], int& max_count) {
    std::array<std::pair<float, int>, MAX_LIGHTS_PER_OBJECT> best;
    int n = 0;
    for (const LightRef& l : lights) {
        double d2 = dist2_point_aabb(l.position, lo, hi);
        double r2 = double(l.range) * l.range;
        if (d2 >= r2) continue;
        float score = float(d2 / r2);
        if (n < MAX_LIGHTS_PER_OBJECT) {
            best[n++] = {score, l.index};
            std::push_heap(best.begin(), best.begin() + n);
        } else if (score < best[0].first) {
            std::pop_heap(best.begin(), best.begin() + n);
            best[n - 1] = {score, l.index};
            std::push_heap(best.begin(), best.begin() + n);
        }
    }
    // Nearest first (a small insertion sort; n is at most 8).
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && best[j] < best[j - 1]; --j) std::swap(best[j], best[j - 1]);
    float idx[MAX_LIGHTS_PER_OBJECT];
    for (int i = 0; i < MAX_LIGHTS_PER_OBJECT; ++i) idx[i] = i < n ? float(best[i].second) : -1.0f;
    out[0] = glm::vec4(idx[0], idx[1], idx[2], idx[3]);
    out[1] = glm::vec4(idx[4], idx[5], idx[6], idx[7]);
    max_count = std::max(max_count, n);
}

uint64_t program_key_of(Material* m, bool& transparent) {
    if (m->kind() == Material::Kind::SHADER) {
        auto* sm = static_cast<ShaderMaterial*>(m);
        const ShaderLibrary::Program& p = ShaderLibrary::get().program(sm->get_program_name());
        transparent = p.ok && p.is_transparent();
        return p.ok ? (stable_hash64(sm->get_program_name()) | 1ull) : 0ull;
    }
    transparent = static_cast<StandardMaterial*>(m)->is_transparent();
    return 0;
}

}  // namespace

void RenderFrame::clear() {
    instances.clear();
    opaque.clear();
    transparent.clear();
    shadow_casters.clear();
    lights.clear();
    light_grid.clear();
    opaque_batches.clear();
    transparent_batches.clear();
    shadow_batches.clear();
    batched_instances.clear();
    has_camera = false;
    has_sun = false;
    sun_shadow = false;
    environment = nullptr;
    stats = Stats();
}

Material* FrameBuilder::default_material() {
    static std::shared_ptr<StandardMaterial> m = StandardMaterial::create(Color(0.8f, 0.8f, 0.8f, 1.0f), 0.8);
    return m.get();
}

glm::vec3 FrameBuilder::to_linear(const Color& c) {
    auto f = [](float v) {
        v = std::max(v, 0.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return glm::vec3(f(c.r), f(c.g), f(c.b));
}

void FrameBuilder::build(const RenderWorld& world, const Camera3D* camera, glm::ivec2 size, double time,
                         RenderFrame& frame, double fraction) {
    frame.clear();
    frame.size = size;
    frame.time = time;
    frame.stats.geometries = int(world.geometries().size());
    world.note_drawn();
    if (WorldEnvironment* we = world.get_environment()) frame.environment = we->get_environment().get();
    if (!camera || !camera->is_inside_tree()) return;
    frame.has_camera = true;
    double aspect = size.y > 0 ? double(size.x) / size.y : 1.0;
    const uint64_t steps = world.get_physics_steps();
    Transform3D cam_t = camera->get_camera_transform_for(camera->interpolation_state().displayed(*camera, steps, fraction));
    frame.view = Camera3D::get_view_matrix_for(cam_t);
    frame.projection = camera->get_projection_matrix(aspect);
    frame.camera_position = cam_t.origin;
    Planes planes = frustum_planes(frame.projection * frame.view);
    uint32_t cull_mask = camera->get_cull_mask();

    // Lights: the first visible sun, and the omni/spot lights that reach into the view.
    std::vector<std::pair<double, FrameLight>> candidates;
    const DirectionalLight3D* sun = nullptr;
    for (Light3D* l : world.lights()) {
        if (!l->is_visible_in_tree() || l->light_energy <= 0.0) continue;
        if (l->get_type() == Light3D::Type::DIRECTIONAL) {
            if (!sun) sun = static_cast<const DirectionalLight3D*>(l);
            continue;
        }
        FrameLight fl;
        const Transform3D lt = l->interpolation_state().displayed(*l, steps, fraction);
        Vec3 pos = lt.origin;
        fl.position = glm::vec3(pos);
        fl.color = to_linear(l->light_color) * float(l->light_energy);
        fl.specular = float(l->light_specular);
        if (l->get_type() == Light3D::Type::OMNI) {
            auto* o = static_cast<const OmniLight3D*>(l);
            fl.type = FrameLight::OMNI;
            fl.range = float(std::max(0.01, o->omni_range));
            fl.attenuation = float(o->omni_attenuation);
        } else {
            auto* s = static_cast<const SpotLight3D*>(l);
            fl.type = FrameLight::SPOT;
            fl.range = float(std::max(0.01, s->spot_range));
            fl.attenuation = float(s->spot_attenuation);
            fl.direction = glm::vec3(normalized(-lt.basis[2]));
            fl.spot_cos = float(std::cos(deg_to_rad(clampd(s->spot_angle, 0.1, 89.9))));
            fl.spot_attenuation = float(s->spot_angle_attenuation);
        }
        if (!sphere_in(planes, pos, fl.range)) continue;
        candidates.push_back({length(pos - cam_t.origin) - fl.range, fl});
    }
    if (int(candidates.size()) > MAX_FRAME_LIGHTS) {
        std::nth_element(candidates.begin(), candidates.begin() + MAX_FRAME_LIGHTS, candidates.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        candidates.resize(MAX_FRAME_LIGHTS);
    }
    std::vector<LightRef> light_refs;
    for (auto& c : candidates) {
        light_refs.push_back({int(frame.lights.size()), c.second.position, c.second.range});
        frame.lights.push_back(c.second);
    }
    frame.stats.lights = int(frame.lights.size());
    if (!frame.lights.empty()) {
        const int g = LIGHT_GRID_CELLS;
        const double cs = LIGHT_GRID_CELL_SIZE;
        glm::dvec2 origin(std::floor(cam_t.origin.x / cs) * cs - g * cs * 0.5,
                          std::floor(cam_t.origin.z / cs) * cs - g * cs * 0.5);
        frame.light_grid_origin = origin;
        // Per cell the nearest lights (relative to their range), kept as a small sorted list.
        // Kept between frames: the grid is large and rebuilt every frame.
        thread_local std::vector<std::array<std::pair<float, int>, MAX_LIGHTS_PER_OBJECT>> cells;
        thread_local std::vector<uint8_t> counts;
        cells.resize(size_t(g) * g);
        counts.assign(size_t(g) * g, 0);
        for (size_t li = 0; li < frame.lights.size(); ++li) {
            const FrameLight& l = frame.lights[li];
            double r = l.range;
            int x0 = std::max(0, int(std::floor((l.position.x - r - origin.x) / cs)));
            int x1 = std::min(g - 1, int(std::floor((l.position.x + r - origin.x) / cs)));
            int z0 = std::max(0, int(std::floor((l.position.z - r - origin.y) / cs)));
            int z1 = std::min(g - 1, int(std::floor((l.position.z + r - origin.y) / cs)));
            for (int z = z0; z <= z1; ++z) {
                for (int x = x0; x <= x1; ++x) {
                    double cx = std::clamp(double(l.position.x), origin.x + x * cs, origin.x + (x + 1) * cs);
                    double cz = std::clamp(double(l.position.z), origin.y + z * cs, origin.y + (z + 1) * cs);
                    double dx = l.position.x - cx, dz = l.position.z - cz;
                    double d2 = dx * dx + dz * dz;
                    if (d2 >= r * r) continue;
                    float score = float(d2 / (r * r));
                    size_t c = size_t(z) * g + x;
                    auto& list = cells[c];
                    int n = counts[c];
                    if (n == MAX_LIGHTS_PER_OBJECT && score >= list[n - 1].first) continue;
                    int pos = n < MAX_LIGHTS_PER_OBJECT ? n : n - 1;
                    while (pos > 0 && list[pos - 1].first > score) {
                        list[pos] = list[pos - 1];
                        --pos;
                    }
                    list[pos] = {score, int(li)};
                    if (n < MAX_LIGHTS_PER_OBJECT) counts[c] = uint8_t(n + 1);
                }
            }
        }
        frame.light_grid.assign(size_t(g) * g * 2, glm::vec4(-1.0f));
        for (size_t c = 0; c < cells.size(); ++c) {
            for (int k = 0; k < counts[c]; ++k) frame.light_grid[c * 2 + size_t(k / 4)][k % 4] = float(cells[c][k].second);
        }
    }

    Planes shadow_planes{};
    if (sun) {
        frame.has_sun = true;
        frame.sun_direction = glm::vec3(sun->get_direction());
        frame.sun_color = to_linear(sun->light_color) * float(sun->light_energy);
        frame.sun_specular = float(sun->light_specular);
        frame.sun_shadow = sun->shadow_enabled;
        frame.sun_shadow_bias = float(sun->shadow_bias);
        if (frame.sun_shadow) {
            // The view up to the shadow distance, seen from the sun; the sphere around it sets
            // the texel size.
            double d = std::min(sun->shadow_max_distance, camera->get_far());
            double hy, hx;
            if (camera->get_projection() == Camera3D::Projection::ORTHOGONAL) {
                hy = camera->get_size() * 0.5;
                hx = hy * aspect;
            } else {
                hy = std::tan(deg_to_rad(camera->get_fov()) * 0.5) * d;
                hx = hy * aspect;
                if (camera->get_keep_aspect_mode() == Camera3D::KeepAspect::KEEP_WIDTH) {
                    hx = std::tan(deg_to_rad(camera->get_fov()) * 0.5) * d;
                    hy = hx / aspect;
                }
            }
            double r = std::sqrt(hx * hx + hy * hy + d * d * 0.25);
            SunShadowFit fit = fit_sun_shadow(glm::inverse(frame.projection * frame.view), -cam_t.basis[2],
                                              cam_t.origin, d, r, Vec3(frame.sun_direction), SHADOW_MAP_SIZE_FOR_SNAP);
            frame.shadow_view_projection = fit.view_projection;
            frame.shadow_texels = fit.texels;
            shadow_planes = frustum_planes(frame.shadow_view_projection);
        }
    }

    // Geometry.
    int max_lights = 0;
    glm::dvec3 cam_pos = frame.camera_position;
    auto push_items = [&](const GeometryInstance3D* g, const Mesh* mesh, uint32_t first, uint32_t count,
                          const Aabb& waabb, bool visible, bool shadow,
                          const std::function<std::shared_ptr<Material>(int)>& material_of) {
        float depth = float(glm::length(glm::dvec3(waabb.center()) - cam_pos));
        bool has_params = !g->get_instance_shader_parameters().empty();
        auto shadow_mode = g->get_cast_shadows_setting();
        for (int s = 0; s < mesh->get_surface_count(); ++s) {
            const Mesh::Surface* surf = mesh->get_surface(s);
            if (!surf || surf->arrays.positions.empty() || surf->primitive != PrimitiveType::TRIANGLES) continue;
            std::shared_ptr<Material> mp = material_of(s);
            Material* m = mp ? mp.get() : default_material();
            DrawItem it;
            it.mesh = mesh;
            it.surface = s;
            it.material = m;
            it.params_node = has_params ? g : nullptr;
            it.first_instance = first;
            it.instance_count = count;
            it.program_key = program_key_of(m, it.transparent);
            it.priority = m->render_priority;
            it.depth = depth;
            it.double_sided_shadow = shadow_mode == GeometryInstance3D::ShadowCasting::DOUBLE_SIDED;
            if (visible && shadow_mode != GeometryInstance3D::ShadowCasting::SHADOWS_ONLY) {
                (it.transparent ? frame.transparent : frame.opaque).push_back(it);
                frame.stats.triangles += surf->arrays.index_count() / 3 * count;
            }
            // Transparent things cast no shadow map shadow (their alpha is not known there).
            if (shadow && !it.transparent) frame.shadow_casters.push_back(it);
        }
    };

    for (GeometryInstance3D* g : world.geometries()) {
        if (!(g->get_layer_mask() & cull_mask) || !g->is_visible_in_tree()) continue;
        const Transform3D gt = g->interpolation_state().displayed(*g, steps, fraction);
        Aabb waabb = g->get_aabb().transformed(gt);
        bool visible = aabb_in(planes, waabb);
        bool casts = frame.sun_shadow && g->is_casting_shadow();
        bool shadow = casts && aabb_in(shadow_planes, waabb);
        if (!visible && !shadow) continue;
        if (visible) ++frame.stats.visible;
        glm::vec3 lo(waabb.position), hi(waabb.end());
        switch (g->get_kind()) {
            case GeometryInstance3D::Kind::MESH:
            case GeometryInstance3D::Kind::LABEL: {
                std::shared_ptr<Mesh> mesh;
                const MeshInstance3D* mi = nullptr;
                if (g->get_kind() == GeometryInstance3D::Kind::MESH) {
                    mi = static_cast<const MeshInstance3D*>(g);
                    mesh = mi->get_mesh();
                } else {
                    mesh = static_cast<const Label3D*>(g)->get_mesh();
                }
                if (!mesh || mesh->get_surface_count() == 0) break;
                InstanceData inst;
                inst.model = to_mat4(gt);
                inst.color = glm::vec4(1.0f);
                select_lights(light_refs, lo, hi, inst.lights, max_lights);
                uint32_t first = uint32_t(frame.instances.size());
                frame.instances.push_back(inst);
                ++frame.stats.instances;
                push_items(g, mesh.get(), first, 1, waabb, visible, shadow, [&](int s) {
                    if (mi) return mi->get_active_material(s);
                    if (g->get_material_override()) return g->get_material_override();
                    return mesh->surface_get_material(s);
                });
                break;
            }
            case GeometryInstance3D::Kind::MULTIMESH: {
                auto* mmi = static_cast<const MultiMeshInstance3D*>(g);
                const MultiMesh* mm = mmi->get_multimesh().get();
                if (!mm || !mm->get_mesh()) break;
                int count = mm->get_visible_instance_count();
                if (count <= 0) break;
                // Only lights that reach the whole field are candidates for its instances.
                std::vector<LightRef> near;
                for (const LightRef& l : light_refs)
                    if (dist2_point_aabb(l.position, lo, hi) < double(l.range) * l.range) near.push_back(l);
                Aabb local = mm->get_mesh()->get_aabb();
                uint32_t first = uint32_t(frame.instances.size());
                for (int i = 0; i < count; ++i) {
                    InstanceData inst;
                    Transform3D it = gt * mm->get_instance_transform(i);
                    inst.model = to_mat4(it);
                    Color c = mm->is_using_colors() ? mm->get_instance_color(i) : Color(1, 1, 1, 1);
                    inst.color = glm::vec4(c.r, c.g, c.b, c.a);
                    if (near.empty()) {
                        inst.lights[0] = inst.lights[1] = glm::vec4(-1.0f);
                    } else {
                        Aabb ib = local.transformed(it);
                        select_lights(near, glm::vec3(ib.position), glm::vec3(ib.end()), inst.lights, max_lights);
                    }
                    frame.instances.push_back(inst);
                }
                frame.stats.instances += count;
                push_items(g, mm->get_mesh().get(), first, uint32_t(count), waabb, visible, shadow, [&](int s) {
                    if (g->get_material_override()) return g->get_material_override();
                    return mm->get_mesh()->surface_get_material(s);
                });
                break;
            }
            default: break;
        }
    }
    frame.stats.max_lights_per_object = max_lights;

    auto opaque_less = [](const DrawItem& a, const DrawItem& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.program_key != b.program_key) return a.program_key < b.program_key;
        if (a.material != b.material) return a.material->get_id() < b.material->get_id();
        if (a.mesh != b.mesh) return a.mesh->get_id() < b.mesh->get_id();
        if (a.surface != b.surface) return a.surface < b.surface;
        if (a.params_node != b.params_node) return a.params_node < b.params_node;
        return a.first_instance < b.first_instance;
    };
    std::sort(frame.opaque.begin(), frame.opaque.end(), opaque_less);
    std::sort(frame.shadow_casters.begin(), frame.shadow_casters.end(), opaque_less);
    std::stable_sort(frame.transparent.begin(), frame.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.depth > b.depth;
    });
    frame.stats.draw_items = int(frame.opaque.size() + frame.transparent.size());
}

void FrameBuilder::batch(RenderFrame& frame) {
    frame.batched_instances.clear();
    frame.batched_instances.reserve(frame.instances.size() * 2);
    auto run = [&](const std::vector<DrawItem>& items, std::vector<RenderFrame::Batch>& out) {
        out.clear();
        for (const DrawItem& it : items) {
            bool joins = !out.empty();
            if (joins) {
                const DrawItem& head = *out.back().item;
                joins = head.mesh == it.mesh && head.surface == it.surface && head.material == it.material &&
                        head.params_node == it.params_node && head.double_sided_shadow == it.double_sided_shadow;
            }
            if (!joins) out.push_back({&it, uint32_t(frame.batched_instances.size()), 0});
            frame.batched_instances.insert(frame.batched_instances.end(),
                                           frame.instances.begin() + it.first_instance,
                                           frame.instances.begin() + it.first_instance + it.instance_count);
            out.back().count += it.instance_count;
        }
    };
    run(frame.opaque, frame.opaque_batches);
    run(frame.transparent, frame.transparent_batches);
    run(frame.shadow_casters, frame.shadow_batches);
}
