/*
 * Stores a mesh's surfaces and keeps their bounds, sizes and version stamps in step with the
 * vertex arrays. New arrays are validated, measured and counted, then stamped and folded into the
 * mesh's box; edits in place go through surface_arrays_to_edit and then surface_edited. A surface
 * can let its arrays go while its counts and bounds stay, and reads through _readable first ask
 * the calling thread's restorer to put them back. Calls that change or hand out arrays for editing
 * also end the GPU-only state.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Returned by reference for an index out of range, so it has to outlive the call.
const SurfaceArrays EMPTY_ARRAYS;

struct Restorer {
    const void* owner = nullptr;
    Mesh::ArrayRestorer restore = nullptr;
};
// Per thread: a renderer's buffers are read on the thread its context is current on.
thread_local Restorer restorer;

Aabb arrays_aabb(const SurfaceArrays& a) {
    if (a.positions.empty()) return Aabb();
    glm::vec3 lo = a.positions[0], hi = a.positions[0];
    for (const glm::vec3& p : a.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Aabb(Vec3(lo), Vec3(hi - lo));
}

// The surface's box and the radius about its centre that holds every vertex.
void measure(Mesh::Surface& s, const SurfaceArrays& a) {
    // The box comes first because the radius is taken about its centre. Distances stay squared
    // until the end, so one square root is enough: vertices at x = 0 and x = 2 give centre 1 and a
    // radius just over 1.
    s.aabb = arrays_aabb(a);
    const glm::vec3 c(s.aabb.center());
    float far = 0.0f;
    for (const glm::vec3& p : a.positions) far = std::max(far, glm::dot(p - c, p - c));
    // A little more for the rounding of single precision.
    s.radius = std::sqrt(far) * (1.0f + 1e-5f) + 1e-6f;
}

template <class T>
void drop_if_bad(std::vector<T>& v, size_t n, const char* what, const char* array) {
    if (!v.empty() && v.size() != n) {
        std::fprintf(stderr, "%s: Feld %s hat %zu statt %zu Einträge, verworfen\n", what, array, v.size(), n);
        v.clear();
    }
}

// Call this only while the arrays are present: later the counts stand in for them, and a restore
// is checked against them.
void take_counts(Mesh::Surface& s) {
    s.vertex_count = s.arrays.vertex_count();
    s.index_count = s.arrays.index_count();
    s.arrays_dropped = false;
}

}  // namespace

// Returns false only when indices had to be removed; dropping an optional array of the wrong
// length still gives true.
bool SurfaceArrays::validate(const char* what) {
    size_t n = positions.size();
    drop_if_bad(normals, n, what, "normals");
    drop_if_bad(tangents, n, what, "tangents");
    drop_if_bad(uvs, n, what, "uvs");
    drop_if_bad(uv2s, n, what, "uv2s");
    drop_if_bad(colors, n, what, "colors");
    size_t bad = 0;
    for (uint32_t i : indices)
        if (i >= n) ++bad;
    if (bad) {
        std::fprintf(stderr, "%s: %zu Indizes außerhalb der Ecken, Dreiecke verworfen\n", what, bad);
        std::vector<uint32_t> kept;
        // Whole triples go, since removing a single index would shift every triangle after it.
        // With 4 vertices, 0 1 2 0 2 9 keeps just 0 1 2.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            if (indices[t] < n && indices[t + 1] < n && indices[t + 2] < n)
                kept.insert(kept.end(), {indices[t], indices[t + 1], indices[t + 2]});
        }
        indices.swap(kept);
        return false;
    }
    return true;
}

int Mesh::add_surface(SurfaceArrays arrays, std::shared_ptr<Material> material, PrimitiveType primitive) {
    _gpu_only = false;
    arrays.validate();
    Surface s;
    s.primitive = primitive;
    // Measured before the move below empties the local arrays.
    measure(s, arrays);
    s.arrays = std::move(arrays);
    s.material = std::move(material);
    take_counts(s);
    // The stamps are read after _changed(), so they carry the mesh's version as it stands after
    // this change.
    _changed();
    s.version = s.shape_version = s.values_version = get_version();
    _surfaces.push_back(std::move(s));
    _recompute_aabb();
    return int(_surfaces.size()) - 1;
}

const Mesh::Surface* Mesh::_readable(int surface) const {
    if (surface < 0 || surface >= int(_surfaces.size())) return nullptr;
    const Surface& s = _surfaces[surface];
    // A successful restore clears arrays_dropped through surface_restore_arrays, so the test below
    // sees whether the arrays really came back. The warning is printed once per mesh, not once per
    // read.
    if (s.arrays_dropped && restorer.restore) restorer.restore(restorer.owner, *this, surface);
    if (s.arrays_dropped && !_warned_dropped) {
        std::fprintf(stderr, "Mesh %s: Ecken schon an die Grafik übergeben, hier leer\n", get_name().c_str());
        _warned_dropped = true;
    }
    return &s;
}

const SurfaceArrays& Mesh::surface_get_arrays(int surface) const {
    const Surface* s = _readable(surface);
    return s ? s->arrays : EMPTY_ARRAYS;
}

PrimitiveType Mesh::surface_get_primitive(int surface) const {
    if (surface < 0 || surface >= int(_surfaces.size())) return PrimitiveType::TRIANGLES;
    return _surfaces[surface].primitive;
}

std::shared_ptr<Material> Mesh::surface_get_material(int surface) const {
    if (surface < 0 || surface >= int(_surfaces.size())) return nullptr;
    return _surfaces[surface].material;
}

void Mesh::surface_set_material(int surface, std::shared_ptr<Material> material) {
    if (surface < 0 || surface >= int(_surfaces.size())) return;
    _surfaces[surface].material = std::move(material);
}

// Unlike surface_get_arrays this never asks for dropped arrays back, so check arrays_dropped
// before using them. The pointer is good only until surfaces are added or removed.
const Mesh::Surface* Mesh::get_surface(int surface) const {
    if (surface < 0 || surface >= int(_surfaces.size())) return nullptr;
    return &_surfaces[surface];
}

void Mesh::surface_remove(int surface) {
    if (surface < 0 || surface >= int(_surfaces.size())) return;
    _gpu_only = false;
    // Later surfaces move down by one: after removing 1 of 3, the former surface 2 is surface 1.
    _surfaces.erase(_surfaces.begin() + surface);
    _changed();
    _recompute_aabb();
}

void Mesh::clear_surfaces() {
    _gpu_only = false;
    _surfaces.clear();
    _changed();
    _recompute_aabb();
}

void Mesh::surface_update(int surface, SurfaceArrays arrays) {
    if (surface < 0 || surface >= int(_surfaces.size())) return;
    _gpu_only = false;
    arrays.validate();
    Surface& s = _surfaces[surface];
    measure(s, arrays);
    s.arrays = std::move(arrays);
    // The coarse lists index the old vertices and could point past the new ones.
    s.lods.clear();
    take_counts(s);
    _changed();
    s.version = s.shape_version = s.values_version = get_version();
    _recompute_aabb();
}

void Mesh::surface_set_lods(int surface, std::vector<Lod> lods) {
    if (surface < 0 || surface >= int(_surfaces.size())) return;
    Surface& s = _surfaces[surface];
    std::vector<Lod> kept;
    // Without indices present, as after the arrays were dropped, no list is kept and the surface
    // ends up with none.
    if (s.primitive == PrimitiveType::TRIANGLES && !s.arrays.indices.empty()) {
        const size_t n = s.arrays.positions.size();
        for (Lod& l : lods) {
            // A NaN or infinite error fails here too, so every kept list has a finite error of
            // zero or more.
            bool ok = !l.indices.empty() && l.indices.size() % 3 == 0 && std::isfinite(l.error) && l.error >= 0.0f;
            for (size_t i = 0; ok && i < l.indices.size(); ++i) ok = l.indices[i] < n;
            if (ok) kept.push_back(std::move(l));
        }
    }
    s.lods = std::move(kept);
    _changed();
    s.version = s.shape_version = s.values_version = get_version();
}

// Goes through _readable, so dropped arrays are asked for first. The pointer leads into _surfaces:
// finish the edit before adding or removing a surface.
SurfaceArrays* Mesh::surface_arrays_to_edit(int surface) {
    if (!_readable(surface)) return nullptr;
    _gpu_only = false;
    return &_surfaces[surface].arrays;
}

void Mesh::surface_drop_arrays(int surface) const {
    if (surface < 0 || surface >= int(_surfaces.size())) return;
    // The arrays are the mesh's memory, not its shape: the sizes and bounds stay as they were.
    Surface& s = const_cast<Surface&>(_surfaces[surface]);
    s.arrays = SurfaceArrays();
    s.arrays_dropped = true;
}

void Mesh::drop_draw_data() {
    for (int i = 0; i < int(_surfaces.size()); ++i) {
        surface_drop_arrays(i);
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        std::vector<Lod>().swap(_surfaces[size_t(i)].lods);
    }
}

void Mesh::surface_restore_arrays(int surface, SurfaceArrays arrays) const {
    if (surface < 0 || surface >= int(_surfaces.size())) return;
    Surface& s = const_cast<Surface&>(_surfaces[surface]);
    // Only arrays with the recorded sizes are taken, and only while the surface lacks its own, so
    // a late restore can't overwrite newer data. A quad of 4 vertices and 6 indices must come back
    // as 4 and 6.
    if (!s.arrays_dropped || arrays.vertex_count() != s.vertex_count || arrays.index_count() != s.index_count) return;
    s.arrays = std::move(arrays);
    s.arrays_dropped = false;
}

// Clearing compares the owner, so a renderer that closes late leaves another's restorer in place.
// It affects the calling thread alone.
void Mesh::set_array_restorer(const void* owner, ArrayRestorer restore) {
    if (restore)
        restorer = {owner, restore};
    else if (restorer.owner == owner)
        restorer = {};
}

void Mesh::surface_edited(int surface, bool moved_only) {
    if (surface < 0 || surface >= int(_surfaces.size())) return;
    Surface& s = _surfaces[surface];
    if (moved_only) {
        // Skinning moves vertices every frame: the box is what culling needs.
        s.aabb = arrays_aabb(s.arrays);
        // Zero means not known; the old radius may no longer hold the moved vertices.
        s.radius = 0.0f;
    } else {
        measure(s, s.arrays);
    }
    _changed();
    s.version = get_version();
    // shape_version stays in both cases, because an edit in place must not change lengths or
    // indices.
    if (!moved_only) s.values_version = s.version;
    _recompute_aabb();
}

size_t Mesh::get_triangle_count() const {
    size_t n = 0;
    // Uses the stored count, so dropped arrays still count: 6 indices give 2 triangles.
    for (const Surface& s : _surfaces)
        if (s.primitive == PrimitiveType::TRIANGLES) n += s.index_count / 3;
    return n;
}

void Mesh::merge(const Mesh& other, const Transform3D& transform) {
    _gpu_only = false;
    glm::mat3 basis = glm::mat3(transform.basis);
    // The inverse transpose keeps normals perpendicular under uneven scaling: with x scaled by 2,
    // (1, 1, 0) turns to (0.5, 1, 0) before it is normalised.
    glm::mat3 normal_m = glm::transpose(glm::inverse(basis));
    for (int si = 0; si < other.get_surface_count(); ++si) {
        const Surface& src = *other._readable(si);
        int target = -1;
        for (size_t i = 0; i < _surfaces.size(); ++i) {
            if (_surfaces[i].material == src.material && _surfaces[i].primitive == src.primitive) {
                target = int(i);
                break;
            }
        }
        if (target < 0) {
            Surface s;
            s.primitive = src.primitive;
            s.material = src.material;
            _surfaces.push_back(std::move(s));
            target = int(_surfaces.size()) - 1;
        }
        // The target's coarse lists cover only its old triangles, so they would leave out the
        // appended part.
        _surfaces[target].lods.clear();
        SurfaceArrays& dst = _surfaces[target].arrays;
        const SurfaceArrays& a = src.arrays;
        // Taken before positions are appended: it offsets the new indices and tells extend how
        // long the old part is. With 4 vertices already there, source index 0 becomes 4.
        const size_t base = dst.positions.size();
        const size_t count = a.positions.size();
        // The merged surface is always indexed.
        if (dst.indices.empty())
            for (uint32_t i = 0; i < base; ++i) dst.indices.push_back(i);
        if (a.indices.empty())
            for (size_t i = 0; i < count; ++i) dst.indices.push_back(uint32_t(base + i));
        else
            for (uint32_t i : a.indices) dst.indices.push_back(uint32_t(base + i));
        for (const glm::vec3& p : a.positions) dst.positions.push_back(glm::vec3(transform.xform(Vec3(p))));
        // Optional arrays stay as long as the positions: the side that lacks one is filled.
        auto extend = [&](auto& d, const auto& s, auto fill, auto map) {
            if (d.empty() && s.empty()) return;
            // Fills the old part only if the target lacked this array. With 4 old and 3 new
            // vertices, missing normals become 4 default ones, followed by the 3 transformed ones.
            d.resize(base, fill);
            if (s.empty())
                d.resize(base + count, fill);
            else
                for (const auto& v : s) d.push_back(map(v));
        };
        extend(dst.normals, a.normals, glm::vec3(0, 1, 0), [&](const glm::vec3& n) {
            glm::vec3 t = normal_m * n;
            float l = glm::length(t);
            return l > 0.0f ? t / l : t;
        });
        extend(dst.tangents, a.tangents, glm::vec4(1, 0, 0, 1), [&](const glm::vec4& t) {
            // Tangents lie in the surface, so they follow the basis itself and not the normal
            // matrix; w, the bitangent sign, is carried over unchanged.
            glm::vec3 v = basis * glm::vec3(t);
            float l = glm::length(v);
            return glm::vec4(l > 0.0f ? v / l : v, t.w);
        });
        auto same2 = [](const glm::vec2& v) { return v; };
        extend(dst.uvs, a.uvs, glm::vec2(0), same2);
        extend(dst.uv2s, a.uv2s, glm::vec2(0), same2);
        extend(dst.colors, a.colors, glm::vec4(1), [](const glm::vec4& v) { return v; });
        measure(_surfaces[target], dst);
        take_counts(_surfaces[target]);
    }
    _changed();
    for (Surface& s : _surfaces) s.version = s.shape_version = s.values_version = get_version();
    _recompute_aabb();
}

void Mesh::_recompute_aabb() {
    bool first = true;
    _aabb = Aabb();
    for (const Surface& s : _surfaces) {
        // Tests the stored count, so a surface with dropped arrays still adds its box, while one
        // without vertices can't pull the default box in.
        if (s.vertex_count == 0) continue;
        _aabb = first ? s.aabb : _aabb.merge(s.aabb);
        first = false;
    }
}
