/*
 * Builds mesh surfaces from a stream of corners. The attribute setters change one pending vertex,
 * add_vertex stores a copy of it, and flags remember which attributes were ever supplied, so that
 * commit writes out only those arrays. The list is either plain, three corners per triangle, or
 * indexed, and index() and deindex() switch between the two. Normals are worked out on the plain
 * list and tangents from the finished normals and UVs, so generate_normals comes before
 * generate_tangents, and both before commit.
 */
#include "engine/render/surface_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {

// Two corners share a smooth normal only when their float coordinates match exactly and their
// group is the same, so touching surfaces in different groups keep a hard edge between them.
struct PosKey {
    float x, y, z;
    int group;
    bool operator==(const PosKey& o) const { return x == o.x && y == o.y && z == o.z && group == o.group; }
};
struct PosKeyHash {
    size_t operator()(const PosKey& k) const {
        uint32_t b[4];
        // +0.0 and -0.0 must meet in one bucket.
        float xs[3] = {k.x == 0.0f ? 0.0f : k.x, k.y == 0.0f ? 0.0f : k.y, k.z == 0.0f ? 0.0f : k.z};
        std::memcpy(b, xs, 12);
        b[3] = uint32_t(k.group);
        size_t h = 1469598103934665603ull;
        for (uint32_t v : b) h = (h ^ v) * 1099511628211ull;
        return h;
    }
};

}  // namespace

// Attributes, group and flags return to their defaults, but the material stays for the next
// surface. Clearing the vectors keeps their capacity, so room taken by reserve() survives.
void SurfaceBuilder::begin(PrimitiveType primitive) {
    _primitive = primitive;
    _verts.clear();
    _indices.clear();
    _current = Vertex();
    _group = 0;
    _flags = 0;
}

// Like the other setters, this marks the attribute for the whole surface: vertices added before
// the first call are committed with the default value.
void SurfaceBuilder::set_normal(const Vec3& n) {
    _current.normal = glm::vec3(n);
    _flags |= HAS_NORMAL;
}
void SurfaceBuilder::set_tangent(const Vec4& t) {
    _current.tangent = glm::vec4(t);
    _flags |= HAS_TANGENT;
}
void SurfaceBuilder::set_uv(const Vec2& uv) {
    _current.uv = glm::vec2(uv);
    _flags |= HAS_UV;
}
void SurfaceBuilder::set_uv2(const Vec2& uv) {
    _current.uv2 = glm::vec2(uv);
    _flags |= HAS_UV2;
}
void SurfaceBuilder::set_color(const Color& c) {
    _current.color = glm::vec4(c.r, c.g, c.b, c.a);
    _flags |= HAS_COLOR;
}

// The group is read at this moment, so set_smooth_group must come before the vertices it is meant
// for.
void SurfaceBuilder::add_vertex(const Vec3& position) {
    Vertex v = _current;
    v.position = glm::vec3(position);
    v.group = _group;
    _verts.push_back(v);
}

void SurfaceBuilder::add_index(uint32_t index) { _indices.push_back(index); }

void SurfaceBuilder::add_triangle_fan(const std::vector<Vec3>& points) {
    // Points A, B, C, D give ABC and ACD, in the winding of the outline. Fewer than three points
    // add nothing, and writing the test as i + 1 keeps it from wrapping below zero on an empty
    // list. Every corner takes the same pending attributes.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        add_vertex(points[0]);
        add_vertex(points[i]);
        add_vertex(points[i + 1]);
    }
}

size_t SurfaceBuilder::triangle_count() const {
    if (_primitive != PrimitiveType::TRIANGLES) return 0;
    // Whole triangles only: 7 corners count as 2.
    return (_indices.empty() ? _verts.size() : _indices.size()) / 3;
}

void SurfaceBuilder::index() {
    // A list that already has indices is left as it is, even if it holds equal vertices; call
    // deindex() first to fold it afresh.
    if (!_indices.empty()) return;
    const size_t n = _verts.size();
    // Equal corners meet in a table of corner numbers hashed by their bytes (a map keyed by
    // copies held ~150 bytes per corner at once); each corner's first equal is the earliest one,
    // and the kept corners stay in the order they first came.
    auto bytes_of = [this](uint32_t i) {
        Vertex k = _verts[i];
        // -0.0 and 0.0 are the same corner.
        for (int c = 0; c < 3; ++c)
            if (k.position[c] == 0.0f) k.position[c] = 0.0f;
        return k;
    };
    auto hash_of = [](const Vertex& k) {
        uint32_t words[sizeof(Vertex) / 4];
        std::memcpy(words, &k, sizeof words);
        uint64_t h = 0x9e3779b97f4a7c15ull;
        for (uint32_t w : words) h = (h ^ w) * 0xff51afd7ed558ccdull;
        // Multiplying carries bits only upwards, while the table picks its bucket from the low
        // bits. Floats such as 1.0 and 2.0 differ only in their high bits, so these are folded
        // down to keep such corners apart.
        return h ^ (h >> 29);
    };
    // The hash and memcmp read every byte of a vertex, so a field added to Vertex must leave no
    // padding, whose bytes could make equal corners differ.
    static_assert(sizeof(Vertex) % 4 == 0, "corners hash as whole words");
    constexpr uint32_t EMPTY = 0xffffffffu;
    // A power of two lets the mask stand in for a modulo, and at least half the table stays empty,
    // so every probe ends. With n = 10 the table has 32 places.
    size_t cap = 16;
    while (cap < 2 * n) cap <<= 1;
    std::vector<uint32_t> table(cap, EMPTY);
    std::vector<uint32_t> first(n);
    for (uint32_t i = 0; i < n; ++i) {
        const Vertex k = bytes_of(i);
        for (size_t at = size_t(hash_of(k)) & (cap - 1);; at = (at + 1) & (cap - 1)) {
            const uint32_t j = table[at];
            if (j == EMPTY) {
                table[at] = first[i] = i;
                break;
            }
            const Vertex kj = bytes_of(j);
            if (std::memcmp(&kj, &k, sizeof(Vertex)) == 0) {
                first[i] = j;
                break;
            }
        }
    }
    std::vector<uint32_t>& slot = table;  // no longer needed as a table; n <= cap
    std::vector<Vertex> out;
    _indices.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Corners A, B, A, C have first = 0, 1, 0, 3; the kept ones get the new numbers 0, 1, 2,
        // and the indices become 0, 1, 0, 2. An earliest equal never comes after its corner, so
        // its new number is already written when it is read.
        if (first[i] == i) {
            slot[i] = uint32_t(out.size());
            out.push_back(_verts[i]);
        }
        _indices.push_back(slot[first[i]]);
    }
    _verts.swap(out);
}

void SurfaceBuilder::deindex() {
    if (_indices.empty()) return;
    std::vector<Vertex> out;
    out.reserve(_indices.size());
    for (uint32_t i : _indices)
        if (i < _verts.size()) out.push_back(_verts[i]);
    _verts.swap(out);
    _indices.clear();
}

void SurfaceBuilder::generate_normals() {
    if (_primitive != PrimitiveType::TRIANGLES) return;
    bool was_indexed = !_indices.empty();
    // A shared vertex can hold just one normal, but its triangles may need different ones, so each
    // corner gets its own vertex first. The index() at the end folds those that came out alike.
    deindex();
    size_t tris = _verts.size() / 3;
    std::vector<glm::vec3> face(tris);
    for (size_t t = 0; t < tris; ++t) {
        // Stored clockwise-front: (p2 - p0) x (p1 - p0) is the outward normal.
        glm::dvec3 p0(_verts[t * 3].position), p1(_verts[t * 3 + 1].position), p2(_verts[t * 3 + 2].position);
        glm::dvec3 n = glm::cross(p2 - p0, p1 - p0);
        double l = glm::length(n);
        face[t] = l > 1e-20 ? glm::vec3(n / l) : glm::vec3(0.0f);
    }
    std::unordered_map<PosKey, glm::dvec3, PosKeyHash> sums;
    sums.reserve(_verts.size());
    for (size_t t = 0; t < tris; ++t) {
        if (face[t] == glm::vec3(0.0f)) continue;
        // A triangle adds once per distinct corner position (a sliver with two equal corners too).
        for (int c = 0; c < 3; ++c) {
            const Vertex& v = _verts[t * 3 + c];
            if (v.group == FLAT) continue;
            bool dup = false;
            for (int d = 0; d < c; ++d) {
                const Vertex& w = _verts[t * 3 + d];
                if (w.position == v.position) dup = true;
            }
            if (dup) continue;
            // Unit normals are summed, so a triangle's area has no weight. Faces along +X and +Y
            // meeting at a point sum to (1, 1, 0), which becomes about (0.707, 0.707, 0).
            sums[PosKey{v.position.x, v.position.y, v.position.z, v.group}] += glm::dvec3(face[t]);
        }
    }
    for (size_t t = 0; t < tris; ++t) {
        for (int c = 0; c < 3; ++c) {
            Vertex& v = _verts[t * 3 + c];
            if (v.group == FLAT) {
                v.normal = face[t];
                continue;
            }
            auto it = sums.find(PosKey{v.position.x, v.position.y, v.position.z, v.group});
            glm::dvec3 n = it == sums.end() ? glm::dvec3(0) : it->second;
            double l = glm::length(n);
            // Opposite faces, as on a two-sided sheet in one group, cancel to zero; each corner
            // then falls back to its own face normal.
            v.normal = l > 1e-12 ? glm::vec3(n / l) : face[t];
        }
    }
    _flags |= HAS_NORMAL;
    if (was_indexed) index();
}

void SurfaceBuilder::generate_tangents() {
    // Existing tangents are not updated when normals change, so this has to run again after
    // generate_normals.
    if (!(_flags & HAS_UV) || !(_flags & HAS_NORMAL) || _primitive != PrimitiveType::TRIANGLES) return;
    std::vector<uint32_t> idx = _indices;
    if (idx.empty())
        for (uint32_t i = 0; i < _verts.size(); ++i) idx.push_back(i);
    std::vector<glm::dvec3> tan(_verts.size(), glm::dvec3(0)), bit(_verts.size(), glm::dvec3(0));
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vertex& a = _verts[idx[t]];
        const Vertex& b = _verts[idx[t + 1]];
        const Vertex& c = _verts[idx[t + 2]];
        glm::dvec3 e1 = glm::dvec3(b.position - a.position), e2 = glm::dvec3(c.position - a.position);
        glm::dvec2 d1 = glm::dvec2(b.uv - a.uv), d2 = glm::dvec2(c.uv - a.uv);
        double det = d1.x * d2.y - d2.x * d1.y;
        // A triangle whose UVs have no area gives no direction, and dividing by its determinant
        // would blow up.
        if (std::abs(det) < 1e-20) continue;
        double r = 1.0 / det;
        // Solves for the world directions in which u and v grow. With edges (2,0,0) and (0,2,0)
        // and UV steps (1,0) and (0,1), the determinant is 1, sdir is (2,0,0) and tdir is (0,2,0).
        // The sums are not normalised, so triangles with stretched UVs weigh more.
        glm::dvec3 sdir = (e1 * d2.y - e2 * d1.y) * r;
        glm::dvec3 tdir = (e2 * d1.x - e1 * d2.x) * r;
        for (int k = 0; k < 3; ++k) {
            tan[idx[t + k]] += sdir;
            bit[idx[t + k]] += tdir;
        }
    }
    for (size_t i = 0; i < _verts.size(); ++i) {
        glm::dvec3 n(_verts[i].normal);
        // Removes the part along the normal, so that the tangent lies in the surface.
        glm::dvec3 t = tan[i] - n * glm::dot(n, tan[i]);
        double l = glm::length(t);
        if (l < 1e-12) {
            // With no usable tangent, any direction across the normal serves. The Y axis replaces
            // X when the normal lies close to X, where the cross product would nearly vanish; a
            // zero normal ends up with plain X.
            t = std::abs(n.x) < 0.9 ? glm::cross(n, glm::dvec3(1, 0, 0)) : glm::cross(n, glm::dvec3(0, 1, 0));
            l = glm::length(t);
            if (l < 1e-12) t = glm::dvec3(1, 0, 0), l = 1;
        }
        t /= l;
        // The sign records mirrored UVs. For normal (0,0,1) and tangent (1,0,0) the cross product
        // is (0,1,0): a v growing along +Y gives 1, along -Y gives -1.
        double w = glm::dot(glm::cross(n, t), bit[i]) < 0.0 ? -1.0 : 1.0;
        _verts[i].tangent = glm::vec4(glm::vec3(t), float(w));
    }
    _flags |= HAS_TANGENT;
}

SurfaceArrays SurfaceBuilder::commit_to_arrays() const {
    SurfaceArrays a;
    size_t n = _verts.size();
    a.positions.reserve(n);
    for (const Vertex& v : _verts) a.positions.push_back(v.position);
    // Exact sizes: meshes keep these arrays for the whole race.
    if (_flags & HAS_NORMAL) {
        a.normals.reserve(n);
        for (const Vertex& v : _verts) a.normals.push_back(v.normal);
    }
    if (_flags & HAS_TANGENT) {
        a.tangents.reserve(n);
        for (const Vertex& v : _verts) a.tangents.push_back(v.tangent);
    }
    if (_flags & HAS_UV) {
        a.uvs.reserve(n);
        for (const Vertex& v : _verts) a.uvs.push_back(v.uv);
    }
    if (_flags & HAS_UV2) {
        a.uv2s.reserve(n);
        for (const Vertex& v : _verts) a.uv2s.push_back(v.uv2);
    }
    if (_flags & HAS_COLOR) {
        a.colors.reserve(n);
        for (const Vertex& v : _verts) a.colors.push_back(v.color);
    }
    a.indices = _indices;
    return a;
}

std::shared_ptr<Mesh> SurfaceBuilder::commit(std::shared_ptr<Mesh> existing) {
    if (!existing) existing = Mesh::create();
    existing->add_surface(commit_to_arrays(), _material, _primitive);
    return existing;
}

void SurfaceBuilder::create_from(const Mesh& mesh, int surface) {
    // Emptying the builder first lets append_from take an indexed surface over with its indices as
    // they are.
    begin(mesh.surface_get_primitive(surface));
    _material = mesh.surface_get_material(surface);
    append_from(mesh, surface, Transform3D());
}

void SurfaceBuilder::append_from(const Mesh& mesh, int surface, const Transform3D& transform) {
    const SurfaceArrays& a = mesh.surface_get_arrays(surface);
    if (a.positions.empty()) return;
    // Appending to a non-empty builder works on the unindexed list so both parts line up.
    bool src_indexed = !a.indices.empty();
    // For example, 4 vertices with 6 indices plus another such quad become 12 plain vertices and
    // no indices.
    if (!_verts.empty() || !src_indexed) deindex();
    glm::mat3 basis = glm::mat3(transform.basis);
    // Normals need the inverse transpose to stay perpendicular under uneven scale: stretching x by
    // 2 turns the direction (1,1,0) into (0.5,1,0) before normalising. Tangents lie in the
    // surface, so they take the basis itself.
    glm::mat3 nm = glm::transpose(glm::inverse(basis));
    int flags = 0;
    if (!a.normals.empty()) flags |= HAS_NORMAL;
    if (!a.tangents.empty()) flags |= HAS_TANGENT;
    if (!a.uvs.empty()) flags |= HAS_UV;
    if (!a.uv2s.empty()) flags |= HAS_UV2;
    if (!a.colors.empty()) flags |= HAS_COLOR;
    auto make = [&](size_t i) {
        Vertex v;
        v.position = glm::vec3(transform.xform(Vec3(a.positions[i])));
        if (flags & HAS_NORMAL) {
            glm::vec3 n = nm * a.normals[i];
            float l = glm::length(n);
            v.normal = l > 0 ? n / l : n;
        }
        if (flags & HAS_TANGENT) {
            glm::vec3 t = basis * glm::vec3(a.tangents[i]);
            float l = glm::length(t);
            v.tangent = glm::vec4(l > 0 ? t / l : t, a.tangents[i].w);
        }
        if (flags & HAS_UV) v.uv = a.uvs[i];
        if (flags & HAS_UV2) v.uv2 = a.uv2s[i];
        if (flags & HAS_COLOR) v.color = a.colors[i];
        // Appended vertices join the group set at the time of the call, so a later
        // generate_normals can smooth them together with vertices already there.
        v.group = _group;
        return v;
    };
    if (_verts.empty() && src_indexed) {
        for (size_t i = 0; i < a.positions.size(); ++i) _verts.push_back(make(i));
        _indices = a.indices;
    } else if (src_indexed) {
        for (uint32_t i : a.indices)
            if (i < a.positions.size()) _verts.push_back(make(i));
    } else {
        for (size_t i = 0; i < a.positions.size(); ++i) _verts.push_back(make(i));
    }
    // The flags are merged, so vertices from a part that lacks an attribute are committed with its
    // default.
    _flags |= flags;
}
