#include "engine/render/skeleton_3d.h"

#include "engine/core/features.h"
#include "engine/core/log.h"
#include "engine/render/bone_attachment_3d.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/render_world.h"
#include "engine/render/visible_on_screen_enabler_3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {
Transform3D compose(const Vec3& p, const Quat& q, const Vec3& s) {
    return Transform3D(basis_from_quat(q) * basis_from_scale(s), p);
}

// Deformed copies of one source mesh on one skin, each with the skinning matrices it was made
// with. A copy shown by more than one mesh node is never rewritten: a skeleton that leaves the
// shared pose moves to a free copy (or a new one), so a still skeleton keeps what it showed.
struct PoseSlot {
    std::shared_ptr<Mesh> mesh;
    std::vector<glm::mat4> matrices;
    uint64_t hash = 0;
};
struct PoseShelf {
    std::weak_ptr<SkinnedMesh> source;
    std::weak_ptr<Skin> skin;
    std::vector<PoseSlot> slots;
    // The source surfaces each surface of the copies holds (joined_surfaces), taken when the
    // shelf is set up: every copy on it is laid out so.
    std::vector<std::vector<int>> groups;
};
// Free copies kept per source beyond the ones in use, for the next change of pose.
constexpr size_t SPARE_SLOTS = 8;
// How far a pose may carry the mesh beyond its bind pose's box, as a share of the box's size.
constexpr double POSE_REACH = 0.25;
// A shadow is followed this far below the mesh's box (ground beneath its feet, a slope) and no
// farther than SHADOW_REACH along the light.
constexpr double SHADOW_DROP = 2.0, SHADOW_REACH = 40.0;

std::map<std::pair<const void*, const void*>, PoseShelf>& shelves() {
    thread_local std::map<std::pair<const void*, const void*>, PoseShelf> all;
    return all;
}
thread_local uint64_t skin_runs = 0;

uint64_t hash_of(const std::vector<glm::mat4>& m) {
    uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.data());
    for (size_t i = 0, n = m.size() * sizeof(glm::mat4); i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

bool same(const std::vector<glm::mat4>& a, const std::vector<glm::mat4>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::mat4)) == 0);
}

// The source surfaces each surface of a deformed copy holds. Surfaces sharing one material are
// joined (a herd animal is skinned on its own, so every surface of it is a draw of its own); they
// must be indexed triangles with the same optional arrays.
std::vector<std::vector<int>> joined_surfaces(const SkinnedMesh& mesh) {
    auto joinable = [&](int a, int b) {
        const Mesh::Surface* x = mesh.get_surface(a);
        const Mesh::Surface* y = mesh.get_surface(b);
        if (!x || !y || !x->material || x->material != y->material) return false;
        if (x->primitive != PrimitiveType::TRIANGLES || y->primitive != PrimitiveType::TRIANGLES) return false;
        const SurfaceArrays& p = x->arrays;
        const SurfaceArrays& q = y->arrays;
        return !p.indices.empty() && !q.indices.empty() && p.normals.empty() == q.normals.empty() &&
               p.tangents.empty() == q.tangents.empty() && p.uvs.empty() == q.uvs.empty() &&
               p.uv2s.empty() == q.uv2s.empty() && p.colors.empty() == q.colors.empty();
    };
    std::vector<std::vector<int>> groups;
    for (int s = 0; s < mesh.get_surface_count(); ++s) {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const std::vector<int>& g) { return joinable(g[0], s); });
        if (g == groups.end())
            groups.push_back({s});
        else
            g->push_back(s);
    }
    return groups;
}

// A joined surface's arrays and coarse lists. Each part keeps the lists the renderer would give it
// alone; they are joined level by level, a part short of a level taking its coarsest, and a level's
// error is the largest of the lists it takes (so no part is drawn coarser than it would be alone).
void join(const SkinnedMesh& mesh, const std::vector<int>& parts, SurfaceArrays& out, std::vector<Mesh::Lod>& lods) {
    out = SurfaceArrays();
    lods.clear();
    std::vector<std::vector<Mesh::Lod>> lists;
    std::vector<uint32_t> starts;
    size_t levels = 0;
    for (int s : parts) {
        const Mesh::Surface* surf = mesh.get_surface(s);
        const SurfaceArrays& a = surf->arrays;
        const uint32_t start = uint32_t(out.positions.size());
        starts.push_back(start);
        auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
        append(out.positions, a.positions);
        append(out.normals, a.normals);
        append(out.tangents, a.tangents);
        append(out.uvs, a.uvs);
        append(out.uv2s, a.uv2s);
        append(out.colors, a.colors);
        for (uint32_t i : a.indices) out.indices.push_back(start + i);
        lists.push_back(surf->lods.empty() ? coarse_levels(a, LOD_DERIVED_LEVELS) : surf->lods);
        if (lists.back().size() > size_t(LOD_OWN_LEVELS)) lists.back().resize(size_t(LOD_OWN_LEVELS));
        levels = std::max(levels, lists.back().size());
    }
    for (size_t level = 0; level < levels; ++level) {
        Mesh::Lod joined;
        for (size_t p = 0; p < parts.size(); ++p) {
            const std::vector<Mesh::Lod>& own = lists[p];
            if (own.empty()) {
                for (uint32_t i : mesh.get_surface(parts[p])->arrays.indices) joined.indices.push_back(starts[p] + i);
                continue;
            }
            const Mesh::Lod& l = own[std::min(level, own.size() - 1)];
            for (uint32_t i : l.indices) joined.indices.push_back(starts[p] + i);
            joined.error = std::max(joined.error, l.error);
            joined.fills_hollows = joined.fills_hollows || l.fills_hollows;
        }
        lods.push_back(std::move(joined));
    }
    // Below the parts' own lists (small parts have none and stay whole: a far figure kept ~400
    // triangles for a few pixels) one more list clusters the joined surface as a whole, on the
    // finest grid that halves the last list; its error is twice the farthest a vertex moves, as for
    // small parts, and it may bridge hollows between the limbs.
    if (lods.empty()) return;
    const size_t last = lods.back().indices.size();
    for (int grid : {16, 12, 8, 6}) {
        float moved = 0.0f;
        std::vector<uint32_t> whole = clustered_indices(out, grid, &moved);
        if (whole.empty() || 2 * whole.size() > last) continue;
        Mesh::Lod l;
        l.indices = std::move(whole);
        l.error = std::max(lods.back().error, 2.0f * moved);
        l.fills_hollows = true;
        lods.push_back(std::move(l));
        break;
    }
}

std::shared_ptr<Mesh> bind_pose_copy(const SkinnedMesh& mesh, const std::vector<std::vector<int>>& groups) {
    auto copy = Mesh::create();
    copy->set_name(mesh.get_name());
    SurfaceArrays arrays;
    std::vector<Mesh::Lod> lods;
    for (const std::vector<int>& parts : groups) {
        const int first = parts[0];
        if (parts.size() == 1) {
            copy->add_surface(mesh.surface_get_arrays(first), mesh.surface_get_material(first), mesh.surface_get_primitive(first));
            continue;
        }
        join(mesh, parts, arrays, lods);
        const int s = copy->add_surface(std::move(arrays), mesh.surface_get_material(first), PrimitiveType::TRIANGLES);
        if (s >= 0 && !lods.empty()) copy->surface_set_lods(s, std::move(lods));
    }
    return copy;
}

// Writes the source deformed by `mats` into `deformed`, every vertex from the source.
void deform(const SkinnedMesh& source, const std::vector<std::vector<int>>& groups, const std::vector<glm::mat4>& mats,
            Mesh& deformed) {
    ++skin_runs;
    const uint32_t binds = uint32_t(mats.size());
    const int surfaces = std::min(int(groups.size()), deformed.get_surface_count());
    for (int d = 0; d < surfaces; ++d) {
        const std::vector<int>& parts = groups[size_t(d)];
        size_t total = 0, normals = 0, tangents = 0;
        for (int s : parts) {
            const SurfaceArrays& a = source.surface_get_arrays(s);
            total += a.positions.size();
            normals += a.normals.size();
            tangents += a.tangents.size();
        }
        SurfaceArrays* edit = deformed.surface_arrays_to_edit(d);
        if (!edit) continue;
        if (edit->positions.size() != total || edit->normals.size() != normals || edit->tangents.size() != tangents) {
            // The source changed shape: start from a copy.
            if (parts.size() == 1) {
                deformed.surface_update(d, source.surface_get_arrays(parts[0]));
            } else {
                SurfaceArrays arrays;
                std::vector<Mesh::Lod> lods;
                join(source, parts, arrays, lods);
                deformed.surface_update(d, std::move(arrays));
                if (!lods.empty()) deformed.surface_set_lods(d, std::move(lods));
            }
            edit = deformed.surface_arrays_to_edit(d);
        }
        SurfaceArrays& out = *edit;
        size_t start = 0;
        bool changed = false;
        for (int s : parts) {
            const SkinnedMesh::Weights& w = source.surface_get_weights(s);
            const SurfaceArrays& src = source.surface_get_arrays(s);
            const size_t at = start;
            start += src.positions.size();
            if (w.joints.size() != src.positions.size()) continue;
            changed = true;
            const bool has_normals = !out.normals.empty(), has_tangents = !out.tangents.empty();
            for (size_t v = 0; v < src.positions.size(); ++v) {
                const size_t o = at + v;
                out.positions[o] = src.positions[v];
                if (has_normals) out.normals[o] = src.normals[v];
                if (has_tangents) out.tangents[o] = src.tangents[v];
                glm::mat4 m(0.0f);
                float total_weight = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    float wk = w.weights[v][k];
                    uint32_t j = w.joints[v][k];
                    if (wk <= 0.0f || j >= binds) continue;
                    m += mats[j] * wk;
                    total_weight += wk;
                }
                if (total_weight <= 0.0f) continue;
                if (total_weight != 1.0f) m *= 1.0f / total_weight;
                out.positions[o] = glm::vec3(m * glm::vec4(src.positions[v], 1.0f));
                glm::mat3 nb(m);
                if (has_normals) {
                    glm::vec3 n = nb * src.normals[v];
                    float len = glm::length(n);
                    if (len > 1e-12f) out.normals[o] = n / len;
                }
                if (has_tangents) {
                    glm::vec3 t = nb * glm::vec3(src.tangents[v]);
                    float len = glm::length(t);
                    if (len > 1e-12f) out.tangents[o] = glm::vec4(t / len, src.tangents[v].w);
                }
            }
        }
        if (changed) deformed.surface_edited(d, true);
    }
}
}  // namespace

int Skeleton3D::shared_pose_count() {
    size_t n = 0;
    for (auto& [key, shelf] : shelves()) n += shelf.slots.size();
    return int(n);
}

uint64_t Skeleton3D::skinning_runs() { return skin_runs; }

Skeleton3D::Skeleton3D(std::string name) : Node3D(std::move(name)) {
    set_process_priority(UPDATE_PRIORITY);
    _waited = int(get_instance_id().value % uint64_t(TINY_EVERY));
}

int Skeleton3D::add_bone(const std::string& name) {
    Bone b;
    b.name = name;
    _bones.push_back(std::move(b));
    _dirty();
    return int(_bones.size()) - 1;
}

int Skeleton3D::find_bone(const std::string& name) const {
    for (size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i].name == name) return int(i);
    return -1;
}

std::string Skeleton3D::get_bone_name(int bone) const { return _valid(bone) ? _bones[size_t(bone)].name : std::string(); }

void Skeleton3D::set_bone_parent(int bone, int parent) {
    if (!_valid(bone)) return;
    // Parents before children keeps the pose walk one pass and rules out cycles.
    if (parent >= bone) {
        log_error("Skeleton3D: bone %d cannot have parent %d", bone, parent);
        return;
    }
    _bones[size_t(bone)].parent = parent < 0 ? -1 : parent;
    _dirty();
}

int Skeleton3D::get_bone_parent(int bone) const { return _valid(bone) ? _bones[size_t(bone)].parent : -1; }

void Skeleton3D::set_bone_rest(int bone, const Transform3D& rest) {
    if (!_valid(bone)) return;
    _bones[size_t(bone)].rest = rest;
    _dirty();
}

Transform3D Skeleton3D::get_bone_rest(int bone) const { return _valid(bone) ? _bones[size_t(bone)].rest : Transform3D(); }

void Skeleton3D::set_bone_pose_position(int bone, const Vec3& p) {
    if (!_valid(bone) || !is_finite(p)) return;
    _bones[size_t(bone)].position = p;
    _dirty();
}

void Skeleton3D::set_bone_pose_rotation(int bone, const Quat& q) {
    if (!_valid(bone)) return;
    double len = glm::length(q);
    if (!(len > 1e-12) || !std::isfinite(len)) return;
    _bones[size_t(bone)].rotation = q / len;
    _dirty();
}

void Skeleton3D::set_bone_pose_scale(int bone, const Vec3& s) {
    if (!_valid(bone) || !is_finite(s)) return;
    _bones[size_t(bone)].scale = s;
    _dirty();
}

Vec3 Skeleton3D::get_bone_pose_position(int bone) const { return _valid(bone) ? _bones[size_t(bone)].position : Vec3(0.0); }
Quat Skeleton3D::get_bone_pose_rotation(int bone) const { return _valid(bone) ? _bones[size_t(bone)].rotation : Quat(1, 0, 0, 0); }
Vec3 Skeleton3D::get_bone_pose_scale(int bone) const { return _valid(bone) ? _bones[size_t(bone)].scale : Vec3(1.0); }

Transform3D Skeleton3D::get_bone_pose(int bone) const {
    if (!_valid(bone)) return Transform3D();
    const Bone& b = _bones[size_t(bone)];
    return compose(b.position, b.rotation, b.scale);
}

void Skeleton3D::reset_bone_pose(int bone) {
    if (!_valid(bone)) return;
    Bone& b = _bones[size_t(bone)];
    b.position = b.rest.origin;
    b.scale = basis_get_scale(b.rest.basis);
    b.rotation = quat_from_basis(b.rest.basis);
    _dirty();
}

void Skeleton3D::reset_bone_poses() {
    for (int i = 0; i < get_bone_count(); ++i) reset_bone_pose(i);
}

void Skeleton3D::_dirty() {
    _globals_dirty = true;
    _pending = true;
}

void Skeleton3D::_update_globals() const {
    if (!_globals_dirty) return;
    _global.resize(_bones.size());
    for (size_t i = 0; i < _bones.size(); ++i) {
        const Bone& b = _bones[i];
        Transform3D local = compose(b.position, b.rotation, b.scale);
        _global[i] = b.parent >= 0 ? _global[size_t(b.parent)] * local : local;
    }
    _globals_dirty = false;
}

Transform3D Skeleton3D::get_bone_global_pose(int bone) const {
    if (!_valid(bone)) return Transform3D();
    _update_globals();
    return _global[size_t(bone)];
}

Transform3D Skeleton3D::get_bone_global_rest(int bone) const {
    if (!_valid(bone)) return Transform3D();
    Transform3D t = _bones[size_t(bone)].rest;
    for (int p = _bones[size_t(bone)].parent; p >= 0; p = _bones[size_t(p)].parent) t = _bones[size_t(p)].rest * t;
    return t;
}

void Skeleton3D::bind_skin(MeshInstance3D* target, std::shared_ptr<SkinnedMesh> mesh, std::shared_ptr<Skin> skin) {
    if (!target || !mesh || !skin) return;
    Binding b;
    b.target = target;
    b.source = mesh;
    b.skin = skin;
    target->set_mesh(bind_pose_copy(*mesh, joined_surfaces(*mesh)));
    _bindings.push_back(std::move(b));
    _pending = true;
}

void Skeleton3D::show_in_one_material(double roughness, double keep_below) {
    if (Features::never_draws()) return;  // nothing to save, and the copies would stay
    for (Binding& b : _bindings) {
        MeshInstance3D* target = b.target.get();
        std::shared_ptr<SkinnedMesh> one = SkinnedMesh::in_one_material(b.source, roughness, keep_below);
        if (!target || !one || one == b.source) continue;
        b.source = std::move(one);
        target->set_mesh(bind_pose_copy(*b.source, joined_surfaces(*b.source)));
    }
    _pending = true;
}

void Skeleton3D::_skin(Binding& b) {
    MeshInstance3D* target = b.target.get();
    if (!target) return;
    int binds = b.skin->get_bind_count();
    if (b.bind_bones.size() != size_t(binds)) {
        b.bind_bones.resize(size_t(binds));
        for (int j = 0; j < binds; ++j) b.bind_bones[size_t(j)] = find_bone(b.skin->get_bind(j).bone);
    }
    std::vector<glm::mat4>& mats = _skin_matrices;
    mats.assign(size_t(binds), glm::mat4(1.0f));
    for (int j = 0; j < binds; ++j) {
        int bone = b.bind_bones[size_t(j)];
        if (bone < 0) continue;
        Transform3D m = get_bone_global_pose(bone) * b.skin->get_bind(j).inverse_bind;
        glm::dmat4 d(1.0);
        d[0] = glm::dvec4(m.basis[0], 0.0);
        d[1] = glm::dvec4(m.basis[1], 0.0);
        d[2] = glm::dvec4(m.basis[2], 0.0);
        d[3] = glm::dvec4(m.origin, 1.0);
        mats[size_t(j)] = glm::mat4(d);
    }
    const uint64_t hash = hash_of(mats);

    PoseShelf& shelf = shelves()[{b.source.get(), b.skin.get()}];
    size_t grouped = 0;
    for (const std::vector<int>& g : shelf.groups) grouped += g.size();
    if (shelf.source.lock() != b.source || shelf.skin.lock() != b.skin ||
        grouped != size_t(b.source->get_surface_count())) {
        // A new source, one freed and another made at its address, or surfaces added to it:
        // nothing kept fits.
        shelf.source = b.source;
        shelf.skin = b.skin;
        shelf.slots.clear();
        shelf.groups = joined_surfaces(*b.source);
    }
    const Mesh* shown = target->get_mesh().get();
    // The same pose already skinned (by this skeleton or another): show that copy.
    for (PoseSlot& slot : shelf.slots) {
        if (slot.hash != hash || !same(slot.matrices, mats)) continue;
        if (slot.mesh.get() != shown) target->set_mesh(slot.mesh);
        return;
    }
    // Rewrite the copy this node shows when nobody else shows it, else a free one, else a new one.
    const size_t none = shelf.slots.size();
    size_t pick = none;
    for (size_t i = 0; i < shelf.slots.size() && pick == none; ++i)
        if (shelf.slots[i].mesh.get() == shown && shelf.slots[i].mesh.use_count() == 2) pick = i;
    for (size_t i = 0; i < shelf.slots.size() && pick == none; ++i)
        if (shelf.slots[i].mesh.use_count() == 1) pick = i;
    // Copies left over from an earlier crowd beyond a few spares are let go.
    size_t spare = 0;
    for (size_t i = shelf.slots.size(); i-- > 0;) {
        if (i == pick || shelf.slots[i].mesh.use_count() != 1 || ++spare <= SPARE_SLOTS) continue;
        shelf.slots.erase(shelf.slots.begin() + ptrdiff_t(i));
        if (pick != none && i < pick) --pick;
    }
    if (pick == none || pick >= shelf.slots.size()) {
        shelf.slots.push_back({bind_pose_copy(*b.source, shelf.groups), {}, 0});
        pick = shelf.slots.size() - 1;
    }
    PoseSlot* write = &shelf.slots[pick];
    deform(*b.source, shelf.groups, mats, *write->mesh);
    write->matrices = mats;
    write->hash = hash;
    if (write->mesh.get() != shown) target->set_mesh(write->mesh);
}

void Skeleton3D::force_update() { _apply(true); }

void Skeleton3D::_apply(bool skin) {
    _update_globals();
    if (skin) {
        for (size_t i = 0; i < _bindings.size();) {
            if (!_bindings[i].target) {
                _bindings.erase(_bindings.begin() + ptrdiff_t(i));
                continue;
            }
            _skin(_bindings[i]);
            ++i;
        }
        _skin_stale = false;
        _waited = 0;
    } else if (!_bindings.empty()) {
        _skin_stale = true;
    }
    if (!_pending) return;
    for (int i = 0; i < get_child_count(); ++i)
        if (auto* a = dynamic_cast<BoneAttachment3D*>(get_child(i))) a->pull_pose();
    _pending = false;
    ++_pose_version;
    pose_updated.emit();
}

bool Skeleton3D::_bound_box(Aabb& box) const {
    bool any = false;
    for (const Binding& b : _bindings) {
        MeshInstance3D* target = b.target.get();
        if (!target || !target->is_inside_tree() || !target->is_visible_in_tree()) continue;
        const Aabb rest = b.source->get_aabb();
        const double reach = POSE_REACH * std::max({rest.size.x, rest.size.y, rest.size.z});
        const Aabb placed = rest.grow(reach).transformed(target->get_global_transform());
        box = any ? box.merge(placed) : placed;
        any = true;
    }
    return any;
}

int Skeleton3D::skin_interval() const {
    RenderWorld* rw = RenderWorld::of(get_world_3d());
    if (!rw || rw->current_camera_count() == 0) return 1;
    Aabb box;
    if (!_bound_box(box)) return 0;
    // Where the box's shadow may fall: swept along each shadow-casting sun down past its feet.
    Aabb shadow = box;
    bool shadows = false;
    for (Light3D* l : rw->lights()) {
        if (l->get_type() != Light3D::Type::DIRECTIONAL || !l->has_shadow() || !l->is_visible_in_tree()) continue;
        const Vec3 d = static_cast<DirectionalLight3D*>(l)->get_direction();
        if (!(d.y < -0.02)) continue;
        const double along = std::min((box.size.y + SHADOW_DROP) / -d.y, SHADOW_REACH);
        shadow = shadow.merge(Aabb(box.position + d * along, box.size));
        shadows = true;
    }
    const double size = std::max({box.size.x, box.size.y, box.size.z});
    int every = 0;
    auto take = [&](int n) { every = every == 0 ? n : std::min(every, n); };
    for (size_t i = 0; i < rw->current_camera_count(); ++i) {
        Camera3D* cam = rw->current_camera_at(i);
        if (!cam || !cam->is_inside_tree()) continue;
        const Camera3D::DrawnView view = cam->get_drawn_view();
        const glm::dmat4& vp = view.view_projection;
        if (VisibleOnScreenEnabler3D::frustum_sees(vp, box)) {
            const double pixels = view.pixels_high(box.center(), size);
            take(pixels < TINY_PIXELS ? TINY_EVERY : pixels < SMALL_PIXELS ? SMALL_EVERY : 1);
        } else if (shadows && VisibleOnScreenEnabler3D::frustum_sees(vp, shadow)) {
            take(SHADOW_EVERY);
        }
        if (every == 1) break;
    }
    return every;
}

void Skeleton3D::_process(double) {
    if (!_pending && !_skin_stale) return;
    const int every = _bindings.empty() ? 1 : skin_interval();
    // Skeletons seen alike wait in turns, so that a herd's skinnings spread over the frames.
    // A skeleton coming into view is skinned at once: its meshes may show a pose from long ago.
    bool skin = every == 1;
    if (every > 1) skin = ++_waited >= every;
    if (every == 0) _waited = TINY_EVERY;
    if (_pending || skin) _apply(skin);
}
