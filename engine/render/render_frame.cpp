#include "engine/render/render_frame.h"

#include "engine/core/stable_hash.h"
#include "engine/render/camera_3d.h"
#include "engine/render/cull_planes.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/label_3d.h"
#include "engine/render/light_bins.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/render_world.h"
#include "engine/render/see_through_batches.h"
#include "engine/render/sun_shadow_fit.h"
#include "engine/render/shader_library.h"
#include "engine/render/shader_material.h"
#include "engine/render/spot_light_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/world_environment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int SHADOW_MAP_SIZE_FOR_SNAP = 2048;
// A cached map of the still casters reaches this far beyond the box the view needs, so that it
// serves the frames after it until the camera has moved on that far.
constexpr int STILL_MARGIN_TEXELS = 160;
constexpr double STILL_MARGIN_DEPTH = 40.0;
// A caster counts as still once it has stood so many frames as first seen (an animal standing
// about for a moment is not kept), and the map is made anew once the still casters it lacks
// come to more than this share of those it holds.
constexpr uint64_t QUIET_FRAMES = 30;
constexpr size_t RIPE_SHARE = 16;
// Of the depth span the view needs.
constexpr double SHADOW_DEPTH_BIAS = 0.0005;

uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull + (h >> 29); }

// The material a node draws its mesh's surface `s` with (null where the default stands in): an
// instance's own choice, else the node's override, else the surface's.
Material* drawn_material(const GeometryInstance3D* g, const MeshInstance3D* mi, const Mesh::Surface* surf, int s) {
    if (mi) return mi->get_active_material_ptr(s);
    if (Material* m = g->get_material_override().get()) return m;
    return surf ? surf->material.get() : nullptr;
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

// The nearest lights reaching a box, most influential (relative distance) first.
void select_lights(const LightBins& lights, const LightMask* allowed, const glm::vec3& lo, const glm::vec3& hi,
                   glm::vec4 out[2], int& max_count) {
    std::array<std::pair<float, int>, MAX_LIGHTS_PER_OBJECT> best;
    int n = 0;
    lights.for_each(lo, hi, allowed, [&](const LightRef& l) {
        double d2 = dist2_point_aabb(l.position, lo, hi);
        double r2 = double(l.range) * l.range;
        if (d2 >= r2) return;
        float score = float(d2 / r2);
        if (n < MAX_LIGHTS_PER_OBJECT) {
            best[n++] = {score, l.index};
            std::push_heap(best.begin(), best.begin() + n);
        } else if (score < best[0].first) {
            std::pop_heap(best.begin(), best.begin() + n);
            best[n - 1] = {score, l.index};
            std::push_heap(best.begin(), best.begin() + n);
        }
    });
    // Nearest first (a small insertion sort; n is at most 8).
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && best[j] < best[j - 1]; --j) std::swap(best[j], best[j - 1]);
    float idx[MAX_LIGHTS_PER_OBJECT];
    for (int i = 0; i < MAX_LIGHTS_PER_OBJECT; ++i) idx[i] = i < n ? float(best[i].second) : -1.0f;
    out[0] = glm::vec4(idx[0], idx[1], idx[2], idx[3]);
    out[1] = glm::vec4(idx[4], idx[5], idx[6], idx[7]);
    max_count = std::max(max_count, n);
}

// Buffers of the frame build kept from frame to frame, so that a steady scene allocates nothing.
struct BuildScratch {
    std::vector<std::pair<double, FrameLight>> candidates;
    std::vector<LightRef> light_refs;
    LightBins bins;
    // Per light-grid cell the nearest lights (relative to their range), kept as a small sorted list.
    std::vector<std::array<std::pair<float, int>, MAX_LIGHTS_PER_OBJECT>> cells;
    std::vector<uint8_t> counts;  // all 0 between frames
    // Draw items that are not transparent (drawn, casting or both) and their order: one sort
    // serves the drawn list and the shadow casters.
    std::vector<DrawItem> solid;
    std::vector<uint8_t> solid_lists;  // 1 drawn, 2 casts
    std::vector<uint32_t> order;
    std::vector<uint8_t> casting;  // per copy of a field
    // A material's program key, kept for the rest of one build (materials and programs do not
    // change while a frame is built; many surfaces share a material).
    struct ProgramKey {
        uint64_t material = 0, build = 0, key = 0;
        bool transparent = false;
    };
    std::array<ProgramKey, 256> program_keys{};
    uint64_t builds = 0;
};

BuildScratch& scratch() {
    thread_local BuildScratch s;
    return s;
}

// Surfaces and instances the world would draw with everything in view.
void measure(const RenderWorld& world, size_t& items, size_t& instances) {
    items = instances = 0;
    for (const GeometryInstance3D* g : world.geometries()) {
        switch (g->get_kind()) {
            case GeometryInstance3D::Kind::MESH: {
                const Mesh* m = static_cast<const MeshInstance3D*>(g)->get_mesh().get();
                items += m ? size_t(m->get_surface_count()) : 0;
                instances += 1;
                break;
            }
            case GeometryInstance3D::Kind::MULTIMESH: {
                const MultiMesh* mm = static_cast<const MultiMeshInstance3D*>(g)->get_multimesh().get();
                const Mesh* m = mm ? mm->get_mesh().get() : nullptr;
                items += m ? size_t(m->get_surface_count()) : 0;
                // Copies in view and copies casting may be listed apart.
                instances += mm ? 2 * size_t(std::max(0, mm->get_instance_count())) : 0;
                break;
            }
            default:  // a label: a surface per font page
                items += 4;
                instances += 1;
                break;
        }
    }
}

// Where a group of copies (a sphere holding all of theirs) stands against a volume, as the copy
// tests would answer for each of them: all inside (1), all outside (-1), or each must be asked
// (0). `grow` widens each copy's sphere and `sweep` (when given) sweeps it, as swept_sphere_in.
int group_side(const CullPlanes& planes, const glm::dvec4& group, double grow, const Vec3* sweep) {
    if (!(group.w >= 0.0)) return 0;
    bool all_in = true;
    for (const auto& pl : planes) {
        const double ahead = sweep ? std::max(0.0, glm::dot(glm::dvec3(pl), *sweep)) : 0.0;
        const double d = pl.x * group.x + pl.y * group.y + pl.z * group.z + pl.w + grow + ahead;
        if (d + group.w < 0) return -1;
        if (d - group.w < 0) all_in = false;
    }
    return all_in ? 1 : 0;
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

// How often the placed copies of fields that are gone are looked for.
constexpr uint64_t PLACED_SWEEP_BUILDS = 240;
// A node's box from this long on any side marks its surfaces as backdrop (see DrawItem::backdrop).
constexpr double BACKDROP_EXTENT = 150.0;

}  // namespace

void RenderFrame::clear() {
    instances.clear();
    opaque.clear();
    transparent.clear();
    shadow_casters.clear();
    still_casters.clear();
    still_batches.clear();
    shadow_cache.active = shadow_cache.rebuild = shadow_cache.borrowed = false;
    lights.clear();
    if (!light_grid.empty()) {
        for (uint32_t c : _light_grid_written) light_grid[c * 2] = light_grid[c * 2 + 1] = glm::vec4(-1.0f);
        std::swap(light_grid, _spare_light_grid);
        light_grid.clear();
    }
    _light_grid_written.clear();
    opaque_batches.clear();
    transparent_batches.clear();
    shadow_batches.clear();
    batched_instances.clear();
    opaque_tally.clear();
    transparent_tally.clear();
    shadow_tally.clear();
    opaque_tally_us.clear();
    transparent_tally_us.clear();
    shadow_tally_us.clear();
    has_camera = false;
    has_sun = false;
    sun_shadow = false;
    shadow_sweep = glm::dvec3(0.0);
    shadow_origin = glm::ivec2(0);
    shadow_margin = 0.0;
    environment = nullptr;
    stats = Stats();
}

// A field's copies placed in the world (GPU layout and bounding spheres), made anew only where
// the node, its multimesh or the mesh changed since the last frame that read them.
const RenderFrame::PlacedCopies& FrameBuilder::_placed_copies(RenderFrame& frame, const GeometryInstance3D* g,
                                                            const Transform3D& gt, const MultiMesh& mm, int count) {
    RenderFrame::PlacedCopies& p = frame._placed[g->get_instance_id().value];
    const Mesh& mesh = *mm.get_mesh();
    if (p.count == count && p.multimesh == mm.get_id() && p.multimesh_version == mm.get_version() &&
        p.mesh == mesh.get_id() && p.mesh_version == mesh.get_version() && p.pose == gt)
        return p;
    p.pose = gt;
    p.multimesh = mm.get_id();
    p.multimesh_version = mm.get_version();
    p.mesh = mesh.get_id();
    p.mesh_version = mesh.get_version();
    p.count = count;
    p.models.resize(size_t(count));
    p.colors.resize(size_t(count));
    p.spheres.resize(size_t(count));
    const Aabb local = mesh.get_aabb();
    const Vec3 local_center = local.center();
    const double local_radius = glm::length(local.size) * 0.5;
    for (int i = 0; i < count; ++i) {
        const Transform3D it = gt * mm.get_instance_transform(i);
        const double radius = local_radius * std::max({glm::length(it.basis[0]), glm::length(it.basis[1]),
                                                       glm::length(it.basis[2])});
        p.spheres[size_t(i)] = glm::dvec4(it.xform(local_center), radius);
        p.models[size_t(i)] = to_mat4(it);
        const Color c = mm.is_using_colors() ? mm.get_instance_color(i) : Color(1, 1, 1, 1);
        p.colors[size_t(i)] = glm::vec4(c.r, c.g, c.b, c.a);
    }
    constexpr int GROUP = RenderFrame::PlacedCopies::GROUP;
    p.groups.resize(size_t((count + GROUP - 1) / GROUP));
    for (size_t k = 0; k < p.groups.size(); ++k) {
        const size_t from = k * GROUP, to = std::min(size_t(count), from + GROUP);
        Vec3 lo(std::numeric_limits<double>::max()), hi(std::numeric_limits<double>::lowest());
        for (size_t i = from; i < to; ++i) {
            lo = glm::min(lo, Vec3(p.spheres[i]));
            hi = glm::max(hi, Vec3(p.spheres[i]));
        }
        const Vec3 centre = (lo + hi) * 0.5;
        double reach = 0.0;
        bool finite = true;
        for (size_t i = from; i < to; ++i) {
            const glm::dvec4& s = p.spheres[i];
            finite = finite && std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && std::isfinite(s.w);
            reach = std::max(reach, glm::length(Vec3(s) - centre) + s.w);
        }
        // A little more, so that rounding never lets the group's answer differ from a copy's.
        reach += 1e-6 + 1e-9 * (glm::length(centre) + reach);
        p.groups[k] = glm::dvec4(centre, finite && std::isfinite(reach) ? reach : -1.0);
    }
    return p;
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

// What the phases of one build share: the view, the volumes it casts into and the lists it fills.
struct FrameBuilder::Pass {
    Pass(const RenderWorld& world, const Camera3D* camera, RenderFrame& frame, double fraction,
         BuildScratch& scratch_buffers)
        : world(world), camera(camera), frame(frame), fraction(fraction), scratch_buffers(scratch_buffers) {}

    const RenderWorld& world;
    const Camera3D* camera;
    RenderFrame& frame;
    const double fraction;
    BuildScratch& scratch_buffers;
    // The camera as drawn (set by view()).
    double aspect = 1.0;
    uint64_t steps = 0;
    Transform3D cam_t;
    CullPlanes planes{};
    uint32_t cull_mask = 0;
    glm::dvec3 cam_pos{0.0};
    // The first visible sun and the binned lights (set by lights()).
    const DirectionalLight3D* sun = nullptr;
    const LightBins& bins = scratch_buffers.bins;
    // The volumes of the sun's map and of the cached map of still casters (set by sun_shadow()).
    CullPlanes shadow_planes{}, cache_planes{};
    // A caster counts only where the volume it darkens (swept along the light through the box)
    // meets the view; the margin covers the filter's reach and the receivers' offset.
    Vec3& shadow_sweep = frame.shadow_sweep;
    double& shadow_margin = frame.shadow_margin;
    // The solid items in entry order, each with the lists it goes to (sorted by sort_lists()).
    std::vector<DrawItem>& solid = scratch_buffers.solid;
    std::vector<uint8_t>& solid_lists = scratch_buffers.solid_lists;
    int max_lights = 0;
    RenderFrame::ShadowCache& cache = frame.shadow_cache;
    // Nodes the cached map holds that were seen standing still, and casters of this frame's map
    // that could join it.
    size_t cached_seen = 0;
    size_t ripe = 0;
    bool borrow_broken = false;  // a node the borrowed map holds moved or changed

    // Room in every list for the whole world.
    void make_room();
    void view(glm::ivec2 size);
    void lights();
    void light_grid();
    void sun_shadow();
    void geometry();
    // A field's copies in view, those casting into the frame's map and those for the cached map.
    void field(GeometryInstance3D* g, const Transform3D& gt, const Aabb& waabb, bool visible, bool shadow,
               bool into_cache);
    // `still`: the copies cast into the cached map of still casters, not this frame's.
    void push_items(const GeometryInstance3D* g, const Mesh* mesh, uint32_t first, uint32_t count,
                    const Aabb& waabb, bool visible, bool shadow, auto&& material_of, bool still = false);
    // Whether the node stands as it stood when first seen (pose, mesh, materials, settings), with
    // materials whose shadow keeps its shape.
    bool stands_still(const GeometryInstance3D* g, const Transform3D& gt);
    void sort_lists();
};

void FrameBuilder::build(const RenderWorld& world, const Camera3D* camera, glm::ivec2 size, double time,
                         RenderFrame& frame, double fraction) {
    frame.clear();
    frame.size = size;
    frame.time = time;
    frame.stats.geometries = int(world.geometries().size());
    BuildScratch& scratch_buffers = scratch();
    ++scratch_buffers.builds;
    Pass pass(world, camera, frame, fraction, scratch_buffers);
    if (frame._room_for != world.geometries().size() + 1) pass.make_room();
    world.note_drawn();
    // Fields that are gone give back their placed copies.
    if (++frame._builds % PLACED_SWEEP_BUILDS == 0)
        std::erase_if(frame._placed, [](const auto& kv) { return !Object::is_valid(ObjectId{kv.first}); });
    if (WorldEnvironment* we = world.get_environment()) frame.environment = we->get_environment().get();
    if (!camera || !camera->is_inside_tree()) return;
    pass.view(size);
    pass.lights();
    pass.sun_shadow();
    pass.geometry();
    RenderFrame::ShadowCache& cache = frame.shadow_cache;
    if (cache.active && !cache.rebuild && pass.ripe * RIPE_SHARE > cache.count) cache.ripened = true;
    // A node the map holds was hidden or left the world.
    if (cache.active && !cache.rebuild && pass.cached_seen != cache.count) cache.stale = true;
    // A map that no longer holds what stands there is made anew now, not a frame late (the
    // second time round makes it, so this goes no deeper).
    if (cache.active && !cache.rebuild && cache.stale) {
        build(world, camera, size, time, frame, fraction);
        return;
    }
    // A borrowed map that no longer holds what stands there: this frame draws its own.
    if (cache.borrowed && (pass.borrow_broken || pass.cached_seen != cache.count)) {
        cache.refused = true;
        build(world, camera, size, time, frame, fraction);
        cache.refused = false;
        return;
    }
    pass.sort_lists();
}

void FrameBuilder::Pass::make_room() {
    // Grown once to the whole world, so that a camera seeing more than ever before does not
    // grow the lists in the middle of a race.
    frame._room_for = world.geometries().size() + 1;
    size_t items = 0, instances = 0;
    measure(world, items, instances);
    frame.instances.reserve(instances);
    frame._instance_room = instances;
    for (auto* list : {&frame.opaque, &frame.transparent, &frame.shadow_casters, &scratch_buffers.solid})
        list->reserve(items);
    for (auto* list : {&frame.opaque_batches, &frame.transparent_batches, &frame.shadow_batches})
        list->reserve(items);
    scratch_buffers.solid_lists.reserve(items);
    scratch_buffers.order.reserve(items);
    // Every field gets room for its placed copies now: one coming into view mid-race grows nothing.
    for (const GeometryInstance3D* g : world.geometries()) {
        if (g->get_kind() != GeometryInstance3D::Kind::MULTIMESH) continue;
        const MultiMesh* mm = static_cast<const MultiMeshInstance3D*>(g)->get_multimesh().get();
        if (!mm || !mm->get_mesh()) continue;
        RenderFrame::PlacedCopies& p = frame._placed[g->get_instance_id().value];
        const size_t n = size_t(std::max(0, mm->get_instance_count()));
        p.models.reserve(n);
        p.colors.reserve(n);
        p.spheres.reserve(n);
        p.groups.reserve((n + RenderFrame::PlacedCopies::GROUP - 1) / RenderFrame::PlacedCopies::GROUP);
    }
}

void FrameBuilder::Pass::view(glm::ivec2 size) {
    frame.has_camera = true;
    aspect = size.y > 0 ? double(size.x) / size.y : 1.0;
    steps = world.get_physics_steps();
    cam_t = camera->get_camera_transform_for(camera->interpolation_state().displayed(*camera, steps, fraction));
    frame.view = Camera3D::get_view_matrix_for(cam_t);
    frame.projection = camera->get_projection_matrix(aspect);
    frame.camera_position = cam_t.origin;
    planes = frustum_planes(frame.projection * frame.view);
    cull_mask = camera->get_cull_mask();
    cam_pos = frame.camera_position;
}

void FrameBuilder::Pass::lights() {
    // Lights: the first visible sun, and the omni/spot lights that reach into the view.
    std::vector<std::pair<double, FrameLight>>& candidates = scratch_buffers.candidates;
    candidates.clear();
    // Room for every light, so that more lights in view than ever before grow nothing.
    candidates.reserve(world.lights().size());
    scratch_buffers.light_refs.reserve(std::min(world.lights().size(), size_t(MAX_FRAME_LIGHTS)));
    frame.lights.reserve(std::min(world.lights().size(), size_t(MAX_FRAME_LIGHTS)));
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
    std::vector<LightRef>& light_refs = scratch_buffers.light_refs;
    light_refs.clear();
    for (auto& c : candidates) {
        light_refs.push_back({int(frame.lights.size()), c.second.position, c.second.range});
        frame.lights.push_back(c.second);
    }
    frame.stats.lights = int(frame.lights.size());
    scratch_buffers.bins.build(light_refs);
    if (!frame.lights.empty()) light_grid();
}

// Each cell of the grid round the camera lists the nearest lights that reach it.
void FrameBuilder::Pass::light_grid() {
    const int g = LIGHT_GRID_CELLS;
    const double cs = LIGHT_GRID_CELL_SIZE;
    glm::dvec2 origin(std::floor(cam_t.origin.x / cs) * cs - g * cs * 0.5,
                      std::floor(cam_t.origin.z / cs) * cs - g * cs * 0.5);
    frame.light_grid_origin = origin;
    auto& cells = scratch_buffers.cells;
    auto& counts = scratch_buffers.counts;
    cells.resize(size_t(g) * g);
    counts.resize(size_t(g) * g, 0);
    std::vector<uint32_t>& written = frame._light_grid_written;
    written.reserve(size_t(g) * g);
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
                if (n == 0) written.push_back(uint32_t(c));
            }
        }
    }
    std::swap(frame.light_grid, frame._spare_light_grid);
    if (frame.light_grid.size() != size_t(g) * g * 2) frame.light_grid.assign(size_t(g) * g * 2, glm::vec4(-1.0f));
    for (uint32_t c : written) {
        for (int k = 0; k < counts[c]; ++k) frame.light_grid[c * 2 + size_t(k / 4)][k % 4] = float(cells[c][k].second);
        counts[c] = 0;
    }
}

void FrameBuilder::Pass::sun_shadow() {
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
            RenderFrame::ShadowCache& sc = frame.shadow_cache;
            const glm::dmat4 inv_vp = glm::inverse(frame.projection * frame.view);
            // A view that may borrow the kept map keeps its texel too, so that its shadows do not
            // change when it starts or stops borrowing.
            const bool lent = !sc.wanted && sc.lend && sc.generation && sc.world == &world;
            SunShadowFit fit = fit_sun_shadow(inv_vp, -cam_t.basis[2], cam_t.origin, d, r, Vec3(frame.sun_direction),
                                              SHADOW_MAP_SIZE_FOR_SNAP, sc.wanted || lent ? sc.texel_size : 0.0);
            sc.borrowed = lent && !sc.refused && !sc.stale && sc.sun_direction == frame.sun_direction &&
                          fit.texel_size == sc.texel_size && sun_shadow_box_holds(sc.box, fit.box);
            const double own_span = fit.box.near - fit.box.far;
            if (sc.borrowed) {
                take_sun_shadow_depths(fit, sc.box);
                sc.frame_box = fit.box;
            }
            if (sc.wanted) {
                // The cached map serves this frame only if it was made on the same grid and holds the box.
                const bool same_grid = sc.generation && sc.world == &world &&
                                       sc.camera == camera->get_instance_id().value &&
                                       sc.sun_direction == frame.sun_direction && sc.texel_size == fit.texel_size;
                sc.active = true;
                ++sc.frames;
                if (!same_grid || sc.stale || sc.ripened || !sun_shadow_box_holds(sc.box, fit.box)) {
                    sc.rebuild = true;
                    sc.stale = sc.ripened = false;
                    sc.box = grown_sun_shadow_box(fit.box, STILL_MARGIN_TEXELS, STILL_MARGIN_DEPTH);
                    sc.world = &world;
                    sc.camera = camera->get_instance_id().value;
                    sc.sun_direction = frame.sun_direction;
                    sc.texel_size = fit.texel_size;
                    ++sc.generation;
                    sc.count = 0;
                }
                take_sun_shadow_depths(fit, sc.box);
                sc.view_projection = sun_shadow_view_projection(fit, sc.box);
                sc.frame_box = fit.box;
                cache_planes = frustum_planes(sc.view_projection);
            }
            frame.shadow_view_projection = fit.view_projection;
            frame.shadow_depth_bias = float(SHADOW_DEPTH_BIAS * own_span / sun_shadow_depth_span(fit.box));
            frame.shadow_texels = fit.texels;
            shadow_planes = frustum_planes(frame.shadow_view_projection);
            const glm::dmat4& svp = frame.shadow_view_projection;
            const double depth = 2.0 / std::max(1e-12, glm::length(glm::dvec3(svp[0][2], svp[1][2], svp[2][2])));
            shadow_sweep = Vec3(normalized(Vec3(frame.sun_direction))) * depth;
            shadow_margin = 4.0 * fit.texel_size + 3.0 * std::abs(double(frame.sun_shadow_bias)) + 0.05;
        }
    }
}

void FrameBuilder::Pass::push_items(const GeometryInstance3D* g, const Mesh* mesh, uint32_t first, uint32_t count,
                                    const Aabb& waabb, bool visible, bool shadow, auto&& material_of, bool still) {
        float depth = float(glm::length(glm::dvec3(waabb.center()) - cam_pos));
        bool has_params = !g->get_instance_shader_parameters().empty();
        auto shadow_mode = g->get_cast_shadows_setting();
        // A field's box spans its copies, not one surface: its copies stand in front of the ground.
        const bool backdrop = g->get_kind() != GeometryInstance3D::Kind::MULTIMESH &&
                              std::max({waabb.size.x, waabb.size.y, waabb.size.z}) >= BACKDROP_EXTENT;
        for (int s = 0; s < mesh->get_surface_count(); ++s) {
            const Mesh::Surface* surf = mesh->get_surface(s);
            if (!surf || surf->vertex_count == 0 || surf->primitive != PrimitiveType::TRIANGLES) continue;
            Material* m = material_of(s, *surf);
            if (!m) m = default_material();
            DrawItem it;
            it.mesh = mesh;
            it.surface = s;
            it.material = m;
            it.params_node = has_params ? g : nullptr;
            it.node = g;
            it.first_instance = first;
            it.instance_count = count;
            BuildScratch::ProgramKey& known = scratch_buffers.program_keys[m->get_id() % 256];
            if (known.material != m->get_id() || known.build != scratch_buffers.builds) {
                known.material = m->get_id();
                known.build = scratch_buffers.builds;
                known.key = program_key_of(m, known.transparent);
            }
            it.program_key = known.key;
            it.transparent = known.transparent;
            it.priority = m->render_priority;
            it.backdrop = backdrop;
            it.depth = depth;
            it.double_sided_shadow = shadow_mode == GeometryInstance3D::ShadowCasting::DOUBLE_SIDED;
            it.full_detail = g->is_full_detail();
            bool drawn = visible && shadow_mode != GeometryInstance3D::ShadowCasting::SHADOWS_ONLY;
            if (drawn) frame.stats.triangles += surf->index_count / 3 * count;
            if (it.transparent) {
                // Transparent things cast no shadow map shadow (their alpha is not known there).
                if (drawn) frame.transparent.push_back(it);
            } else if (drawn || shadow) {
                solid.push_back(it);
                solid_lists.push_back(uint8_t((drawn ? 1 : 0) | (shadow ? 2 : 0) | (still ? 4 : 0)));
            }
        }
}

bool FrameBuilder::Pass::stands_still(const GeometryInstance3D* g, const Transform3D& gt) {
        const MeshInstance3D* mi = nullptr;
        const MultiMesh* mm = nullptr;
        const Mesh* mesh = nullptr;
        if (g->get_kind() == GeometryInstance3D::Kind::MESH) {
            mi = static_cast<const MeshInstance3D*>(g);
            mesh = mi->get_mesh().get();
        } else if (g->get_kind() == GeometryInstance3D::Kind::MULTIMESH) {
            mm = static_cast<const MultiMeshInstance3D*>(g)->get_multimesh().get();
            mesh = mm ? mm->get_mesh().get() : nullptr;
        }
        if (!mesh) return false;
        uint64_t h = mix(mix(0xcbf29ce484222325ull, mesh->get_id()), mesh->get_version());
        if (mm) h = mix(mix(h, mm->get_id()), mm->get_version());
        h = mix(mix(h, g->get_instance_parameters_version()), uint64_t(g->get_cast_shadows_setting()));
        auto material_at = [&](int s) { return drawn_material(g, mi, mesh->get_surface(s), s); };
        for (int s = 0; s < mesh->get_surface_count(); ++s) {
            const Material* m = material_at(s);
            h = mix(h, m ? mix(m->get_id(), m->get_version()) : 0);
        }
        GeometryInstance3D::Stillness& st = g->stillness();
        if (st.seen && (st.content != h || st.pose != gt)) st.changed = true;
        if (!st.seen) st.first_seen = cache.frames;
        if (!st.seen || st.content != h) {
            st.still_materials = bool(cache.still_material);
            for (int s = 0; s < mesh->get_surface_count() && st.still_materials; ++s) {
                Material* m = material_at(s);
                st.still_materials = cache.still_material(m ? m : default_material(), g);
            }
        }
        st.seen = true;
        st.pose = gt;
        st.content = h;
        return !st.changed && st.still_materials && cache.frames - st.first_seen >= QUIET_FRAMES;
}

void FrameBuilder::Pass::geometry() {
    solid.clear();
    solid_lists.clear();

    for (GeometryInstance3D* g : world.geometries()) {
        if (!(g->get_layer_mask() & cull_mask) || !g->is_visible_in_tree()) continue;
        const Transform3D gt = g->interpolation_state().displayed(*g, steps, fraction);
        Aabb waabb = g->get_aabb().transformed(gt);
        bool visible = box_in(planes, waabb);
        bool casts = frame.sun_shadow && g->is_casting_shadow();
        // A still caster's shadow comes from the cached map: drawn into it when the map is made,
        // left out of the frames after. One that changed since makes the map stale.
        bool still = false, into_cache = false;
        if (casts && cache.borrowed && g->stillness().cached_in == cache.generation) {
            still = stands_still(g, gt);
            if (still)
                ++cached_seen;
            else
                borrow_broken = true;
        } else if (casts && cache.active) {
            GeometryInstance3D::Stillness& st = g->stillness();
            if (!cache.rebuild && st.cached_in == cache.generation) {
                still = stands_still(g, gt);
                if (still)
                    ++cached_seen;
                else
                    cache.stale = true;
            } else if (cache.rebuild && box_in(cache_planes, waabb) && stands_still(g, gt)) {
                still = into_cache = true;
                st.cached_in = cache.generation;
                ++cache.count;
            }
        }
        bool shadow = casts && !still && box_in(shadow_planes, waabb) &&
                      swept_box_in(planes, waabb.position - Vec3(shadow_margin), waabb.end() + Vec3(shadow_margin),
                                   shadow_sweep);
        // Casters drawn into this frame's map are watched too, so that they can ripen.
        if (shadow && cache.active && !cache.rebuild && g->stillness().cached_in != cache.generation &&
            stands_still(g, gt))
            ++ripe;
        if (!visible && !shadow && !into_cache) continue;
        if (visible) ++frame.stats.visible;
        glm::vec3 lo(waabb.position), hi(waabb.end());
        switch (g->get_kind()) {
            case GeometryInstance3D::Kind::MESH:
            case GeometryInstance3D::Kind::LABEL: {
                // A label makes its mesh on demand and keeps it; an instance holds its own.
                std::shared_ptr<Mesh> label_mesh;
                const Mesh* mesh = nullptr;
                const MeshInstance3D* mi = nullptr;
                if (g->get_kind() == GeometryInstance3D::Kind::MESH) {
                    mi = static_cast<const MeshInstance3D*>(g);
                    mesh = mi->get_mesh().get();
                } else {
                    label_mesh = static_cast<const Label3D*>(g)->get_mesh();
                    mesh = label_mesh.get();
                }
                if (!mesh || mesh->get_surface_count() == 0) break;
                InstanceData inst;
                inst.model = to_mat4(gt);
                inst.color = glm::vec4(1.0f);
                select_lights(bins, nullptr, lo, hi, inst.lights, max_lights);
                uint32_t first = uint32_t(frame.instances.size());
                frame.instances.push_back(inst);
                ++frame.stats.instances;
                push_items(g, mesh, first, 1, waabb, visible, shadow || into_cache,
                           [&](int s, const Mesh::Surface& surf) { return drawn_material(g, mi, &surf, s); }, into_cache);
                break;
            }
            case GeometryInstance3D::Kind::MULTIMESH:
                field(g, gt, waabb, visible, shadow, into_cache);
                break;
            default: break;
        }
    }
    frame.stats.max_lights_per_object = max_lights;
}

void FrameBuilder::Pass::field(GeometryInstance3D* g, const Transform3D& gt, const Aabb& waabb, bool visible,
                               bool shadow, bool into_cache) {
    glm::vec3 lo(waabb.position), hi(waabb.end());
    auto* mmi = static_cast<const MultiMeshInstance3D*>(g);
    const MultiMesh* mm = mmi->get_multimesh().get();
    if (!mm || !mm->get_mesh()) return;
    int count = mm->get_visible_instance_count();
    if (count <= 0) return;
    // Only lights that reach the whole field are candidates for its instances.
    LightMask near{};
    bool any_near = false;
    bins.for_each(lo, hi, nullptr, [&](const LightRef& l) {
        if (dist2_point_aabb(l.position, lo, hi) >= double(l.range) * l.range) return;
        near[size_t(l.index / 64)] |= uint64_t(1) << (l.index % 64);
        any_near = true;
    });
    const Aabb local = mm->get_mesh()->get_aabb();
    const auto material_of = [&](int s, const Mesh::Surface& surf) {
        return drawn_material(g, nullptr, &surf, s);
    };
    const RenderFrame::PlacedCopies& placed = _placed_copies(frame, g, gt, *mm, count);
    // Each copy is culled on its own (a grove is wide, the view sees part of it): first
    // the copies in view, then, unless they are the same, the ones casting into the map.
    auto add_copy = [&](int i) -> InstanceData& {
        InstanceData& inst = frame.instances.emplace_back();
        inst.model = placed.models[size_t(i)];
        inst.color = placed.colors[size_t(i)];
        inst.lights[0] = inst.lights[1] = glm::vec4(-1.0f);
        return inst;
    };
    auto casts_copy = [&](const Vec3& centre, double radius) {
        return sphere_in(shadow_planes, centre, radius) &&
               swept_sphere_in(planes, centre, radius + shadow_margin, shadow_sweep);
    };
    uint32_t first = uint32_t(frame.instances.size());
    bool same = true;
    // Which copies cast, for the casters' list should it differ from the drawn one.
    std::vector<uint8_t>& casting = scratch_buffers.casting;
    if (shadow) casting.resize(size_t(count));
    // Groups of copies wholly inside or outside a volume need not ask each copy.
    constexpr int GROUP = RenderFrame::PlacedCopies::GROUP;
    for (int from = 0; from < count; from += GROUP) {
        const glm::dvec4& group = placed.groups[size_t(from / GROUP)];
        const int to = std::min(count, from + GROUP);
        const int view = visible ? group_side(planes, group, 0.0, nullptr) : -1;
        int cast = -1;
        if (shadow) {
            const int in_box = group_side(shadow_planes, group, 0.0, nullptr);
            const int reaches = in_box < 0 ? -1 : group_side(planes, group, shadow_margin, &shadow_sweep);
            cast = in_box < 0 || reaches < 0 ? -1 : std::min(in_box, reaches);
        }
        if (view < 0 && cast < 0) {
            if (shadow) std::fill(casting.begin() + from, casting.begin() + to, uint8_t(0));
            continue;
        }
        for (int i = from; i < to; ++i) {
            const glm::dvec4& sphere = placed.spheres[size_t(i)];
            const Vec3 centre(sphere);
            const bool in_view = view > 0 || (view == 0 && sphere_in(planes, centre, sphere.w));
            if (shadow) {
                const bool casts_this = cast > 0 || (cast == 0 && casts_copy(centre, sphere.w));
                casting[size_t(i)] = casts_this;
                if (in_view != casts_this) same = false;
            }
            if (!in_view) continue;
            InstanceData& inst = add_copy(i);
            if (any_near) {
                Aabb ib = local.transformed(gt * mm->get_instance_transform(i));
                select_lights(bins, &near, glm::vec3(ib.position), glm::vec3(ib.end()), inst.lights,
                              max_lights);
            }
        }
    }
    const uint32_t shown = uint32_t(frame.instances.size()) - first;
    frame.stats.instances += int(shown);
    if (shown > 0) push_items(g, mm->get_mesh().get(), first, shown, waabb, true, shadow && same, material_of);
    if (shadow && !same) {
        // Casting copies need no lights.
        const uint32_t casters = uint32_t(frame.instances.size());
        for (int i = 0; i < count; ++i)
            if (casting[size_t(i)]) add_copy(i);
        const uint32_t cast = uint32_t(frame.instances.size()) - casters;
        if (cast > 0) push_items(g, mm->get_mesh().get(), casters, cast, waabb, false, true, material_of);
    }
    if (into_cache) {
        const uint32_t casters = uint32_t(frame.instances.size());
        for (int from = 0; from < count; from += GROUP) {
            const int side = group_side(cache_planes, placed.groups[size_t(from / GROUP)], 0.0, nullptr);
            for (int i = from; i < std::min(count, from + GROUP) && side >= 0; ++i) {
                const glm::dvec4& sphere = placed.spheres[size_t(i)];
                if (side > 0 || sphere_in(cache_planes, Vec3(sphere), sphere.w)) add_copy(i);
            }
        }
        const uint32_t cast = uint32_t(frame.instances.size()) - casters;
        if (cast > 0)
            push_items(g, mm->get_mesh().get(), casters, cast, waabb, false, true, material_of, true);
    }
}

void FrameBuilder::Pass::sort_lists() {
    auto opaque_less = [](const DrawItem& a, const DrawItem& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.backdrop != b.backdrop) return b.backdrop;
        if (a.program_key != b.program_key) return a.program_key < b.program_key;
        if (a.material != b.material) return a.material->get_id() < b.material->get_id();
        if (a.mesh != b.mesh) return a.mesh->get_id() < b.mesh->get_id();
        if (a.surface != b.surface) return a.surface < b.surface;
        // By node id, not address: nodes made one after another stay neighbours whatever the
        // heap did, so copies with equal values still join.
        if (a.params_node != b.params_node) {
            if (!a.params_node || !b.params_node) return !a.params_node;
            return a.params_node->get_instance_id().value < b.params_node->get_instance_id().value;
        }
        return a.first_instance < b.first_instance;
    };
    // The order is total, so the drawn items and the casters come out as if each list were sorted.
    std::vector<uint32_t>& order = scratch_buffers.order;
    order.resize(solid.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return opaque_less(solid[a], solid[b]); });
    for (uint32_t i : order) {
        if (solid_lists[i] & 1) frame.opaque.push_back(solid[i]);
        if (solid_lists[i] & 2) (solid_lists[i] & 4 ? frame.still_casters : frame.shadow_casters).push_back(solid[i]);
    }
    // Equal depths keep the order of entry (instance, then surface): a plain sort with that as the
    // last key needs no buffer, unlike a stable one.
    std::sort(frame.transparent.begin(), frame.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.first_instance != b.first_instance) return a.first_instance < b.first_instance;
        return a.surface < b.surface;
    });
    frame.stats.draw_items = int(frame.opaque.size() + frame.transparent.size());
}

namespace {
// Copies of one surface whose nodes set the same per-instance values (the lamps of a car, its
// wheels at one blur) draw as one instanced call.
bool same_instance_parameters(const GeometryInstance3D* a, const GeometryInstance3D* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->get_instance_shader_parameters() == b->get_instance_shader_parameters();
}
}  // namespace

bool FrameBuilder::same_call(const DrawItem& head, const DrawItem& it, bool params_by_value) {
    return head.mesh == it.mesh && head.surface == it.surface && head.material == it.material &&
           (params_by_value ? same_instance_parameters(head.params_node, it.params_node)
                            : head.params_node == it.params_node) &&
           head.double_sided_shadow == it.double_sided_shadow && head.full_detail == it.full_detail;
}

void FrameBuilder::add_copies(RenderFrame& frame, RenderFrame::Batch& b, const DrawItem& it) {
    const auto from = frame.instances.begin() + it.first_instance, to = from + it.instance_count;
    frame.batched_instances.insert(frame.batched_instances.end(), from, to);
    b.count += it.instance_count;
    // Lights are listed nearest first: a copy naming none has -1 in the first place.
    for (auto i = from; i != to && !b.lit; ++i) b.lit = i->lights[0].x >= 0.0f;
}

void FrameBuilder::batch(RenderFrame& frame) {
    frame.batched_instances.clear();
    frame.batched_instances.reserve(std::max(frame.instances.size() * 2, frame._instance_room));
    auto run = [&](const std::vector<DrawItem>& items, std::vector<RenderFrame::Batch>& out) {
        out.clear();
        for (const DrawItem& it : items) {
            if (out.empty() || !same_call(*out.back().item, it, true))
                out.push_back({&it, uint32_t(frame.batched_instances.size()), 0});
            add_copies(frame, out.back(), it);
        }
    };
    run(frame.opaque, frame.opaque_batches);
    // See-through copies join where their drawing order stays as sorted on every pixel.
    see_through::batch(frame);
    run(frame.shadow_casters, frame.shadow_batches);
    run(frame.still_casters, frame.still_batches);
}
