#include "engine/render/mesh_lod.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

int normal_class(const glm::vec3& n) {
    glm::vec3 a = glm::abs(n);
    if (a.x >= a.y && a.x >= a.z) return n.x >= 0 ? 0 : 1;
    if (a.y >= a.z) return n.y >= 0 ? 2 : 3;
    return n.z >= 0 ? 4 : 5;
}

// The surface's area over an index list.
double area_of(const SurfaceArrays& a, const std::vector<uint32_t>& indices) {
    double sum = 0.0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const glm::dvec3 p0(a.positions[indices[t]]), p1(a.positions[indices[t + 1]]), p2(a.positions[indices[t + 2]]);
        sum += 0.5 * glm::length(glm::cross(p1 - p0, p2 - p0));
    }
    return sum;
}

}  // namespace

std::vector<uint32_t> clustered_indices(const SurfaceArrays& a, int grid, float* moved) {
    std::vector<uint32_t> out;
    if (moved) *moved = 0.0f;
    if (a.indices.empty() || a.positions.empty() || grid < 1) return out;
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : a.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    if (!(extent > 0.0f)) return out;
    const float cell = extent / float(grid);
    const bool normals = a.normals.size() == a.positions.size();
    std::unordered_map<uint64_t, uint32_t> first;
    first.reserve(a.positions.size());
    std::vector<uint32_t> rep(a.positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) {
        glm::ivec3 c = glm::ivec3(glm::floor((a.positions[i] - lo) / cell));
        c = glm::clamp(c, glm::ivec3(0), glm::ivec3(grid));
        uint64_t key = (uint64_t(c.x) << 42) | (uint64_t(c.y) << 21) | (uint64_t(c.z) << 3) |
                       uint64_t(normals ? normal_class(a.normals[i]) : 0);
        rep[i] = first.emplace(key, uint32_t(i)).first->second;
        if (moved) *moved = std::max(*moved, glm::distance(a.positions[i], a.positions[rep[i]]));
    }
    out.reserve(a.indices.size() / 2);
    // Many triangles of a cluster triple land on the same one; it is kept once per winding.
    const bool packable = a.positions.size() < (size_t(1) << 21);
    std::unordered_set<uint64_t> kept;
    kept.reserve(a.indices.size() / 6);
    for (size_t t = 0; t + 2 < a.indices.size(); t += 3) {
        uint32_t i0 = a.indices[t], i1 = a.indices[t + 1], i2 = a.indices[t + 2];
        if (i0 >= rep.size() || i1 >= rep.size() || i2 >= rep.size()) continue;
        uint32_t r0 = rep[i0], r1 = rep[i1], r2 = rep[i2];
        if (r0 == r1 || r1 == r2 || r0 == r2) continue;
        if (packable) {
            // Turned so the smallest comes first: the same triangle gives the same key.
            uint32_t k0 = r0, k1 = r1, k2 = r2;
            if (k1 < k0 && k1 < k2) {
                k0 = r1, k1 = r2, k2 = r0;
            } else if (k2 < k0 && k2 < k1) {
                k0 = r2, k1 = r0, k2 = r1;
            }
            if (!kept.insert((uint64_t(k0) << 42) | (uint64_t(k1) << 21) | uint64_t(k2)).second) continue;
        }
        out.push_back(r0);
        out.push_back(r1);
        out.push_back(r2);
    }
    return out;
}

std::vector<Mesh::Lod> coarse_levels(const SurfaceArrays& a, int levels, bool small_parts) {
    std::vector<Mesh::Lod> out;
    const size_t least = size_t(small_parts ? LOD_MIN_TRIANGLES : LOD_FULL_TRIANGLES);
    if (a.indices.empty() || a.indices.size() / 3 < least) return out;
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : a.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    const bool small = a.indices.size() / 3 < size_t(LOD_FULL_TRIANGLES);
    // A small part's first list is the surface itself, switched with the next: the view takes
    // it never, the shadow map (one list coarser than the view) takes it while the view draws the
    // surface whole, so that a near lamp keeps its head in its shadow and its own shade.
    if (small && levels > 1) out.push_back({a.indices, 0.0f});
    // A small part's thin pieces (a lamp's arm, its pole) are thinner than a cell and fold away
    // whole, or leave holes, long before their corners have moved far: a list that loses a tenth
    // of the area is not taken.
    const double area = small ? area_of(a, a.indices) : 0.0;
    // The coarsest grids serve small round parts (coconuts), which only halve once their cells
    // span them.
    size_t before = a.indices.size();
    const size_t own = out.size();
    for (int grid : {32, 24, 16, 12, 8, 6, 4, 3, 2}) {
        if (int(out.size()) >= levels) break;
        float moved = 0.0f;
        std::vector<uint32_t> coarse = clustered_indices(a, grid, small ? &moved : nullptr);
        if (coarse.empty() || coarse.size() * 2 > before) continue;
        if (small && area_of(a, coarse) < 0.9 * area) continue;
        before = coarse.size();
        const float cell = extent / float(grid);
        out.push_back({std::move(coarse), small ? 2.0f * std::max(cell, moved) : cell});
    }
    if (out.size() == own) out.clear();  // nothing coarser: no lists at all
    if (own && !out.empty()) out.front().error = out[own].error;
    return out;
}

SurfaceArrays part_arrays(const SurfaceArrays& a, const uint32_t* part, size_t count, std::vector<uint32_t>& back) {
    SurfaceArrays out;
    back.clear();
    std::unordered_map<uint32_t, uint32_t> local;
    const bool normals = a.normals.size() == a.positions.size();
    for (size_t t = 0; t + 2 < count; t += 3) {
        if (part[t] >= a.positions.size() || part[t + 1] >= a.positions.size() || part[t + 2] >= a.positions.size())
            continue;
        for (size_t c = t; c < t + 3; ++c) {
            auto [it, fresh] = local.try_emplace(part[c], uint32_t(back.size()));
            if (fresh) {
                back.push_back(part[c]);
                out.positions.push_back(a.positions[part[c]]);
                if (normals) out.normals.push_back(a.normals[part[c]]);
            }
            out.indices.push_back(it->second);
        }
    }
    return out;
}

std::optional<std::vector<uint32_t>> part_clustered(const SurfaceArrays& a, const std::vector<uint32_t>& part,
                                                    float cell) {
    if (part.empty() || !(cell > 0.0f)) return std::nullopt;
    std::vector<uint32_t> back;
    const SurfaceArrays local = part_arrays(a, part.data(), part.size(), back);
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : local.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    if (!(extent > 0.0f)) return std::nullopt;
    const float cells = std::ceil(extent / cell);
    if (cells > float(LOD_FINEST_PART_GRID)) return std::nullopt;
    std::vector<uint32_t> out = clustered_indices(local, std::max(1, int(cells)));
    for (uint32_t& i : out) i = back[i];
    return out;
}
