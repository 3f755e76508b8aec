#include "engine/render/gl_renderer_internal.h"

#include "engine/render/image_texture.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

using namespace gl_detail;

namespace {

// Mipmapped textures are drawn no larger than this: at 1280x720 a larger base level is hardly
// ever sampled, and each 1024 texture holds 5.6 MB.
constexpr int MIPMAPPED_SIDE = 512;

// Big surfaces are cut into runs of this many consecutive triangles, each with its bounds: a call
// leaves out the runs wholly outside the pass's volume and draws the rest in their order. The
// main thread shades and bins every vertex it is given, the clipper only then drops it.
constexpr uint32_t RUN_TRIANGLES = 64;
constexpr size_t MIN_RUNS = 4;

// How each vertex array lies in a mesh's buffer, in their order there: positions, normals,
// tangents, uvs, second uvs, colours. Normals are packed to ten bits a component and colours to
// half floats: llvmpipe holds every buffer in memory and its vertex fetch reads all of it.
struct VertexArrayFormat {
    int components;
    GLenum type;
    bool normalized;
    size_t bytes;  // per entry in the buffer
};
constexpr VertexArrayFormat VERTEX_FORMATS[6] = {
    {3, GL_FLOAT, false, 12}, {4, GL_INT_2_10_10_10_REV, true, 4}, {4, GL_FLOAT, false, 16},
    {2, GL_FLOAT, false, 8},  {2, GL_FLOAT, false, 8},              {4, GL_HALF_FLOAT, false, 8}};
constexpr int PACKED_NORMALS = 1, HALF_COLOURS = 5;

void vertex_attribute(int k, size_t offset) {
    const VertexArrayFormat& f = VERTEX_FORMATS[k];
    glVertexAttribPointer(GLuint(k), f.components, f.type, f.normalized ? GL_TRUE : GL_FALSE, 0,
                          reinterpret_cast<void*>(offset));
}

uint32_t snorm10(float v) {
    const float c = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    return uint32_t(int(std::lround(c * 511.0f))) & 0x3ffu;
}
float from_snorm10(uint32_t bits) {
    const int c = int(bits << 22) >> 22;  // sign-extended
    return std::max(float(c) / 511.0f, -1.0f);
}

// Array `k` of `count` entries at `src` as the buffer holds it: packed into `scratch` where the
// buffer's form differs from the mesh's own.
const void* buffer_values(int k, const void* src, size_t count, std::vector<uint8_t>& scratch) {
    if (k == PACKED_NORMALS) {
        const auto* n = static_cast<const glm::vec3*>(src);
        scratch.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = snorm10(n[i].x) | snorm10(n[i].y) << 10 | snorm10(n[i].z) << 20;
            std::memcpy(scratch.data() + 4 * i, &v, 4);
        }
        return scratch.data();
    }
    if (k == HALF_COLOURS) {
        const float* c = static_cast<const float*>(src);
        scratch.resize(count * 8);
        for (size_t i = 0; i < count * 4; ++i) {
            const uint16_t h = uint16_t(glm::packHalf1x16(c[i]));
            std::memcpy(scratch.data() + 2 * i, &h, 2);
        }
        return scratch.data();
    }
    return src;
}

// The mesh's own form of array `k` from the buffer's `bytes` (see buffer_values).
void mesh_values(int k, const uint8_t* bytes, size_t count, void* dst) {
    if (k == PACKED_NORMALS) {
        auto* n = static_cast<glm::vec3*>(dst);
        for (size_t i = 0; i < count; ++i) {
            uint32_t v = 0;
            std::memcpy(&v, bytes + 4 * i, 4);
            n[i] = glm::vec3(from_snorm10(v), from_snorm10(v >> 10), from_snorm10(v >> 20));
        }
    } else if (k == HALF_COLOURS) {
        float* c = static_cast<float*>(dst);
        for (size_t i = 0; i < count * 4; ++i) {
            uint16_t h = 0;
            std::memcpy(&h, bytes + 2 * i, 2);
            c[i] = glm::unpackHalf1x16(h);
        }
    } else {
        std::memcpy(dst, bytes, count * VERTEX_FORMATS[k].bytes);
    }
}

// An index buffer's `count` entries of `bytes` each, widened.
std::vector<uint32_t> read_indices(unsigned buffer, size_t count, int bytes) {
    std::vector<uint32_t> out(count);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    if (bytes == 4) {
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(count * 4), out.data());
        return out;
    }
    std::vector<uint16_t> narrow(count);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(count * 2), narrow.data());
    std::copy(narrow.begin(), narrow.end(), out.begin());
    return out;
}

// Bytes of array `k` in a mesh's buffer, and of the whole buffer, for the entries in `counts`.
size_t array_bytes(const size_t* counts, int k) { return counts[k] * VERTEX_FORMATS[k].bytes; }
size_t buffer_bytes(const size_t* counts) {
    size_t bytes = 0;
    for (int k = 0; k < 6; ++k) bytes += array_bytes(counts, k);
    return bytes;
}

// Runs of a list; none when it is too small to gain from leaving parts out.
std::vector<SurfaceRun> runs_of(const std::vector<glm::vec3>& positions, const uint32_t* indices, size_t count) {
    std::vector<SurfaceRun> runs;
    const size_t step = size_t(RUN_TRIANGLES) * 3;
    if (count < step * MIN_RUNS) return runs;
    runs.reserve((count + step - 1) / step);
    for (size_t first = 0; first < count; first += step) {
        SurfaceRun r;
        r.first = uint32_t(first);
        r.count = uint32_t(std::min(step, count - first));
        r.lo = glm::vec3(std::numeric_limits<float>::max());
        r.hi = glm::vec3(std::numeric_limits<float>::lowest());
        for (size_t k = first; k < first + r.count; ++k) {
            const size_t v = indices ? indices[k] : k;
            if (v >= positions.size()) continue;
            r.lo = glm::min(r.lo, positions[v]);
            r.hi = glm::max(r.hi, positions[v]);
        }
        if (!(r.lo.x <= r.hi.x)) r.lo = r.hi = glm::vec3(0.0f);  // no valid corner (bad indices)
        runs.push_back(r);
    }
    return runs;
}

// The vertices `order` names, in that order, from each array the surface has (no indices).
SurfaceArrays picked(const SurfaceArrays& a, const std::vector<uint32_t>& order) {
    SurfaceArrays out;
    auto take = [&](const auto& from, auto& to) {
        if (from.empty()) return;
        to.reserve(order.size());
        for (uint32_t v : order) to.push_back(from[std::min<size_t>(v, from.size() - 1)]);
    };
    take(a.positions, out.positions);
    take(a.normals, out.normals);
    take(a.tangents, out.tangents);
    take(a.uvs, out.uvs);
    take(a.uv2s, out.uv2s);
    take(a.colors, out.colors);
    return out;
}

// A list without indices hands llvmpipe every corner of every triangle: its vertex stage shades
// each (three a triangle, against about one where corners are shared), and its path for such
// lists costs more a corner besides; that, not the pixels, made the road, curbs and lanes the
// dearest draws of a race on the main thread. Corners whose values the buffer holds alike fold
// into one vertex, with an index list in the triangles' order (also where none fold: the indexed
// path alone took a third off the curbs): the same triangles with the same values, so the same
// picture. False where an array's length differs from the positions'.
bool fold_corners(const SurfaceArrays& a, SurfaceArrays& out) {
    const size_t n = a.positions.size();
    if (!a.indices.empty() || n < 3) return false;
    const size_t counts[6] = {n, a.normals.size(), a.tangents.size(), a.uvs.size(), a.uv2s.size(), a.colors.size()};
    const void* data[6] = {a.positions.data(), a.normals.data(), a.tangents.data(),
                           a.uvs.data(),      a.uv2s.data(),    a.colors.data()};
    size_t stride = 0;
    for (int k = 0; k < 6; ++k) {
        if (counts[k] && counts[k] != n) return false;
        if (counts[k]) stride += VERTEX_FORMATS[k].bytes;
    }
    // Each corner's bytes as the buffer holds them (normals and colours packed), side by side.
    std::vector<uint8_t> keys(n * stride), scratch;
    for (size_t k = 0, off = 0; k < 6; ++k) {
        if (!counts[k]) continue;
        const auto* bytes = static_cast<const uint8_t*>(buffer_values(int(k), data[k], n, scratch));
        const size_t sz = VERTEX_FORMATS[k].bytes;
        for (size_t v = 0; v < n; ++v) std::memcpy(keys.data() + v * stride + off, bytes + v * sz, sz);
        off += sz;
    }
    // Open addressing over the corners' bytes: a slot holds the first corner with those bytes.
    auto hash = [&](size_t v) {
        uint64_t h = 1469598103934665603ull;
        for (size_t b = 0; b < stride; ++b) h = (h ^ keys[v * stride + b]) * 1099511628211ull;
        return h;
    };
    const size_t mask = std::bit_ceil(2 * n) - 1;
    constexpr uint32_t EMPTY = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> slots(mask + 1, EMPTY), indices(n), kept;
    for (size_t v = 0; v < n; ++v) {
        size_t i = size_t(hash(v)) & mask;
        while (slots[i] != EMPTY &&
               std::memcmp(keys.data() + size_t(kept[slots[i]]) * stride, keys.data() + v * stride, stride) != 0)
            i = (i + 1) & mask;
        if (slots[i] == EMPTY) {
            slots[i] = uint32_t(kept.size());
            kept.push_back(uint32_t(v));
        }
        indices[v] = slots[i];
    }
    out = picked(a, kept);
    out.indices = std::move(indices);
    return true;
}

// Folded corners back to one for each index.
SurfaceArrays unfolded(const SurfaceArrays& a) { return picked(a, a.indices); }

// The picture into the bound texture in as few channels as it holds: a grey one as its level
// (and alpha), one read only in red and green as those two; the swizzle hands the shaders the
// four they read. llvmpipe keeps each texture at its format's size, mipmaps alike.
void upload_pixels(const Image& img, bool red_green_only) {
    const size_t pixels = size_t(img.get_width()) * size_t(img.get_height());
    const uint8_t* rgba = img.data();
    bool grey = !red_green_only, opaque = true;
    for (size_t i = 0; i < pixels && grey; ++i) {
        grey = rgba[4 * i] == rgba[4 * i + 1] && rgba[4 * i] == rgba[4 * i + 2];
        opaque = opaque && rgba[4 * i + 3] == 255;
    }
    const int channels = red_green_only ? 2 : !grey ? 4 : opaque ? 1 : 2;
    std::vector<uint8_t> packed;
    if (channels < 4) {
        // Red, then green, or alpha beside a grey level.
        const int second = red_green_only ? 1 : 3;
        packed.resize(pixels * size_t(channels));
        for (size_t i = 0; i < pixels; ++i) {
            packed[i * size_t(channels)] = rgba[4 * i];
            if (channels == 2) packed[2 * i + 1] = rgba[4 * i + size_t(second)];
        }
    }
    static constexpr GLenum INTERNAL[5] = {0, GL_R8, GL_RG8, 0, GL_RGBA8};
    static constexpr GLenum FORMAT[5] = {0, GL_RED, GL_RG, 0, GL_RGBA};
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(INTERNAL[channels]), img.get_width(), img.get_height(), 0, FORMAT[channels],
                 GL_UNSIGNED_BYTE, channels < 4 ? packed.data() : rgba);
    const GLint plain[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    const GLint red_green[4] = {GL_RED, GL_GREEN, GL_ONE, GL_ONE};
    const GLint level[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
    const GLint level_alpha[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA,
                     red_green_only ? red_green : channels == 4 ? plain : channels == 1 ? level : level_alpha);
}

}  // namespace

GlRenderer::GlMesh* GlRenderer::_mesh(const Mesh* mesh, int surface) {
    const Mesh::Surface* s = mesh->get_surface(surface);
    if (!s) return nullptr;
    uint64_t key = mesh->get_id() * 4096 + uint64_t(surface & 4095);
    auto& slot = _meshes[key];
    if (slot && slot->version == s->version) {
        // Arrays read back for a new copy of the mesh go again once it draws.
        if (slot->owner && !s->arrays_dropped && mesh->is_gpu_only()) mesh->surface_drop_arrays(surface);
        slot->last_used = _frame_number;
        return slot.get();
    }
    if (s->arrays_dropped) return nullptr;  // nothing to upload from (changed after it went)
    // Corners fold on a surface's first upload; one changed since is sent as it is, so that values
    // written again in place (skinning) find the buffer laid out as the arrays.
    SurfaceArrays folded;
    const bool fold = !slot && s->lods.empty() && fold_corners(s->arrays, folded);
    const SurfaceArrays& a = fold ? folded : s->arrays;
    size_t n = a.positions.size();
    const size_t counts[6] = {n, a.normals.size(), a.tangents.size(), a.uvs.size(), a.uv2s.size(), a.colors.size()};
    const void* data[6] = {a.positions.data(), a.normals.data(), a.tangents.data(),
                           a.uvs.data(),      a.uv2s.data(),    a.colors.data()};
    std::vector<uint8_t> scratch;
    if (slot && !fold && !slot->folded && slot->shape_version == s->shape_version &&
        std::equal(counts, counts + 6, slot->counts)) {
        // Only vertex values changed (skinning): new values into the same buffer, indices and
        // coarse lists kept. A buffer that changes is told so once (Mesa writes out a warning
        // text for every update of a buffer made for static data).
        glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
        // Skinning moves positions, normals and tangents (the first three arrays) only; a buffer
        // made anew for changing data takes everything.
        const int changed = slot->dynamic && slot->values_version == s->values_version ? 3 : 6;
        if (!slot->dynamic) {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(buffer_bytes(counts)), nullptr, GL_DYNAMIC_DRAW);
            slot->dynamic = true;
        }
        size_t off = 0;
        for (int k = 0; k < changed; ++k) {
            size_t sz = array_bytes(counts, k);
            if (sz)
                glBufferSubData(GL_ARRAY_BUFFER, GLintptr(off), GLsizeiptr(sz),
                                buffer_values(k, data[k], counts[k], scratch));
            off += sz;
        }
        slot->version = s->version;
        slot->values_version = s->values_version;
        slot->last_used = _frame_number;
        // Moved vertices leave the runs' bounds and the side-by-side copies behind.
        for (auto& r : slot->runs) r.clear();
        slot->drop_replica();
        return slot.get();
    }
    slot = std::make_unique<GlMesh>();
    GlMesh& g = *slot;
    g.owner_alive = mesh->alive_token();
    g.version = s->version;
    g.shape_version = s->shape_version;
    g.values_version = s->values_version;
    std::copy(counts, counts + 6, g.counts);
    g.last_used = _frame_number;
    const size_t bytes = buffer_bytes(counts);
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STATIC_DRAW);
    size_t off = 0;
    for (int k = 0; k < 6; ++k) {
        const size_t sz = array_bytes(counts, k);
        if (sz == 0) {
            glDisableVertexAttribArray(GLuint(k));
            continue;
        }
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(off), GLsizeiptr(sz), buffer_values(k, data[k], counts[k], scratch));
        glEnableVertexAttribArray(GLuint(k));
        vertex_attribute(k, off);
        g.has[k] = true;
        off += sz;
    }
    // Per-instance stream: the model matrix, colour and light indices.
    glBindBuffer(GL_ARRAY_BUFFER, _instance_vbo);
    for (int loc = 6; loc <= 12; ++loc) {
        glEnableVertexAttribArray(GLuint(loc));
        glVertexAttribDivisor(GLuint(loc), 1);
    }
    if (!a.indices.empty()) {
        // Sixteen-bit indices where they reach every vertex: half the bytes to hold and to read.
        g.index_bytes = n <= 65536 ? 2 : 4;
        std::vector<uint16_t> narrow;
        auto upload_indices = [&](const std::vector<uint32_t>& indices) {
            if (g.index_bytes == 4) {
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
                return;
            }
            narrow.resize(indices.size());
            for (size_t i = 0; i < indices.size(); ++i) narrow[i] = uint16_t(indices[i]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(narrow.size() * 2), narrow.data(), GL_STATIC_DRAW);
        };
        glGenBuffers(1, &g.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        upload_indices(a.indices);
        g.indexed = true;
        g.folded = fold;
        g.count = int(a.indices.size());
        g.runs[0] = runs_of(a.positions, a.indices.data(), a.indices.size());
        auto add_lod = [&](const std::vector<uint32_t>& indices, float cell, bool fills_hollows = false) {
            GlMesh::Lod& l = g.lods[g.lod_levels++];
            l.fills_hollows = fills_hollows;
            glGenBuffers(1, &l.ebo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, l.ebo);
            upload_indices(indices);
            l.count = int(indices.size());
            l.cell = cell;
            g.runs[g.lod_levels] = runs_of(a.positions, indices.data(), indices.size());
        };
        if (!s->lods.empty()) {
            // The mesh's own coarse lists: their outline error stands for the cell.
            for (const Mesh::Lod& l : s->lods)
                if (g.lod_levels < LOD_LEVELS) add_lod(l.indices, l.error, l.fills_hollows);
        } else if (!fold) {  // folded corners draw what the list drew: no coarse lists it had not
            for (const Mesh::Lod& l : coarse_levels(a, LOD_DERIVED_LEVELS)) add_lod(l.indices, l.error);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    } else {
        g.count = int(n);
        g.runs[0] = runs_of(a.positions, nullptr, n);
    }
    glBindVertexArray(0);
    if (mesh->is_gpu_only()) {
        g.owner = mesh;
        g.surface = surface;
        mesh->surface_drop_arrays(surface);
    }
    return &g;
}

void GlRenderer::_give_back_surface(const void* self, const Mesh& mesh, int surface) {
    auto* r = static_cast<GlRenderer*>(const_cast<void*>(self));
    auto it = r->_meshes.find(mesh.get_id() * 4096 + uint64_t(surface & 4095));
    if (it != r->_meshes.end() && it->second->owner == &mesh) r->_give_back(*it->second);
}

void GlRenderer::_give_back(GlMesh& g) {
    if (!g.owner || g.owner_alive.expired()) return;
    const Mesh::Surface* s = g.owner->get_surface(g.surface);
    if (!s || !s->arrays_dropped) return;
    SurfaceArrays a;
    a.positions.resize(g.counts[0]);
    a.normals.resize(g.counts[1]);
    a.tangents.resize(g.counts[2]);
    a.uvs.resize(g.counts[3]);
    a.uv2s.resize(g.counts[4]);
    a.colors.resize(g.counts[5]);
    void* data[6] = {a.positions.data(), a.normals.data(), a.tangents.data(), a.uvs.data(), a.uv2s.data(), a.colors.data()};
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    size_t off = 0;
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 6; ++k) {
        size_t sz = array_bytes(g.counts, k);
        if (sz) {
            bytes.resize(sz);
            glGetBufferSubData(GL_ARRAY_BUFFER, GLintptr(off), GLsizeiptr(sz), bytes.data());
            mesh_values(k, bytes.data(), g.counts[k], data[k]);
        }
        off += sz;
    }
    if (g.indexed) a.indices = read_indices(g.ebo, size_t(g.count), g.index_bytes);
    if (g.folded) a = unfolded(a);  // the mesh's own form: a corner for each index
    g.owner->surface_restore_arrays(g.surface, std::move(a));
}

bool GlRenderer::_replica(GlMesh& g, uint32_t wanted) {
    if (g.replica_copies) return g.replica_copies > 0;
    const size_t n = g.counts[0];
    g.replica_copies = -1;
    if (n == 0 || n * 2 > REPLICA_VERTICES) return false;
    for (int k = 1; k < 6; ++k)
        if (g.counts[k] && g.counts[k] != n) return false;  // arrays of unequal length: drawn as they are
    const int copies = int(std::min(REPLICA_VERTICES / n, size_t(std::bit_ceil(wanted))));
    // The values as uploaded, read back from the buffers (the mesh's own arrays may be gone).
    const size_t bytes = buffer_bytes(g.counts);
    std::vector<uint8_t> one(bytes);
    glBindBuffer(GL_COPY_READ_BUFFER, g.vbo);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(bytes), one.data());
    std::vector<uint8_t> many(bytes * size_t(copies));
    glGenVertexArrays(1, &g.replica_vao);
    glBindVertexArray(g.replica_vao);
    glGenBuffers(1, &g.replica_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.replica_vbo);
    size_t from = 0, to = 0;
    for (int k = 0; k < 6; ++k) {
        const size_t sz = array_bytes(g.counts, k);
        if (!sz) {
            glDisableVertexAttribArray(GLuint(k));
            continue;
        }
        glEnableVertexAttribArray(GLuint(k));
        vertex_attribute(k, to);
        for (int c = 0; c < copies; ++c, to += sz) std::memcpy(many.data() + to, one.data() + from, sz);
        from += sz;
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(many.size()), many.data(), GL_STATIC_DRAW);
    if (g.indexed) {
        for (int level = 0; level <= g.lod_levels; ++level) {
            const unsigned src = level == 0 ? g.ebo : g.lods[level - 1].ebo;
            const size_t count = size_t(level == 0 ? g.count : g.lods[level - 1].count);
            const std::vector<uint32_t> indices = read_indices(src, count, g.index_bytes);
            std::vector<uint16_t> repeated;
            repeated.reserve(count * size_t(copies));
            for (int c = 0; c < copies; ++c)
                for (uint32_t i : indices) repeated.push_back(uint16_t(std::min<size_t>(i, n - 1) + size_t(c) * n));
            glGenBuffers(1, &g.replica_ebo[level]);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.replica_ebo[level]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(repeated.size() * 2), repeated.data(), GL_STATIC_DRAW);
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    g.replica_copies = copies;
    return true;
}

unsigned GlRenderer::_viewport_texture(const ViewportTexture* vt) {
    SubViewport* vp = vt->get_viewport();
    if (!vp) return _white_tex;
    vp->mark_shown(_frame_count);
    // A viewport never samples its own picture while drawing it.
    if (vp == _drawing_viewport) return _white_tex;
    auto it = _viewport_targets.find(vp->get_instance_id().value);
    if (it == _viewport_targets.end() || !it->second->rendered) return _white_tex;
    return it->second->out_tex;
}

unsigned GlRenderer::_texture(Texture* tex, bool mipmaps, int filter, bool repeat) {
    if (!tex) return _white_tex;
    if (auto* vt = dynamic_cast<const ViewportTexture*>(tex)) return _viewport_texture(vt);
    // A white picture with coverage in alpha goes up as one channel read as (1, 1, 1, coverage):
    // a quarter of the bytes (a world's signs hold eight glyph pages with their mipmaps).
    const std::vector<uint8_t>* coverage = tex->get_coverage();
    if (coverage && size_t(tex->get_width()) * size_t(tex->get_height()) != coverage->size()) coverage = nullptr;
    uint64_t key = tex->get_id() * 32 + uint64_t(filter) * 2 + (repeat ? 1 : 0);
    auto& slot = _textures[key];
    uint64_t version = tex->get_content_version();
    if (slot && slot->version == version) {
        slot->last_used = _frame_number;
        return slot->id;
    }
    std::shared_ptr<Image> img = coverage ? nullptr : tex->get_image();
    if (!coverage && (!img || img->is_empty())) {
        _textures.erase(key);
        return _white_tex;
    }
    if (!slot) {
        slot = std::make_unique<GlTexture>();
        slot->owner_alive = tex->alive_token();
        glGenTextures(1, &slot->id);
    }
    slot->version = version;
    slot->last_used = _frame_number;
    // Bound to whichever unit is active: what the units hold is no longer known.
    _unit_tex.fill(0);
    glBindTexture(GL_TEXTURE_2D, slot->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (coverage) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, tex->get_width(), tex->get_height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     coverage->data());
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
        // Tiling detail textures drawn in the world are halved to MIPMAPPED_SIDE first.
        int w = img->get_width(), h = img->get_height();
        while (mipmaps && std::max(w, h) > MIPMAPPED_SIDE) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
        if (w != img->get_width() || h != img->get_height()) {
            std::shared_ptr<Image> smaller = img->get_region(0, 0, img->get_width(), img->get_height());
            if (smaller) smaller->resize(w, h);
            if (smaller && smaller->get_width() == w && smaller->get_height() == h) img = smaller;
        }
        upload_pixels(*img, tex->is_red_green_only());
    }
    using F = StandardMaterial::TextureFilter;
    F f = F(filter);
    bool nearest = f == F::NEAREST || f == F::NEAREST_MIPMAP;
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    GLint min = mipmaps ? (nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR) : (nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    if (f == F::LINEAR_MIPMAP_ANISOTROPIC && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
    // The GPU has its copy; a file's pixels can be decoded again should anything read them.
    img.reset();
    if (auto* it = dynamic_cast<ImageTexture*>(tex)) it->release_pixels();
    return slot->id;
}
