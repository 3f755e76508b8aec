#include "engine/render/gl_renderer.h"

#include "engine/core/clock.h"
#include "engine/render/camera_3d.h"
#include "engine/render/environment.h"
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/image_texture.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/render_world.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"
#include "engine/render/window.h"

#include <epoxy/gl.h>
#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <regex>
#include <sstream>

namespace {

// Texture units: 0 the shadow map, 1-3 the standard material's, 4 the light grid, 5 the frame's
// copies, 6+ a program's own samplers.
constexpr int UNIT_SHADOW = 0;
constexpr int UNIT_ALBEDO = 1;
constexpr int UNIT_EMISSION = 2;
constexpr int UNIT_NORMAL = 3;
constexpr int UNIT_LIGHT_GRID = 4;
constexpr int UNIT_COPIES = 5;
constexpr int UNIT_USER = 6;
constexpr int MAX_UNITS = 16;

// Far copies of detailed surfaces are drawn with clustered indices: a chain of coarser index lists
// (each on the finest grid that at least halves the one before), a copy taking the coarsest whose
// cell covers at most LOD_CELL_PIXELS pixels on screen, or LOD_SHADOW_TEXELS texels in the
// shadow map (one level coarser there). A mesh may bring its own lists; their outline error
// stands for the cell.
// Mipmapped textures are drawn no larger than this: at 1280x720 a larger base level is hardly
// ever sampled, and each 1024 texture holds 5.6 MB.
constexpr int MIPMAPPED_SIDE = 512;

// Big surfaces are cut into runs of this many consecutive triangles, each with its bounds: a call
// leaves out the runs wholly outside the pass's volume and draws the rest in their order. The
// main thread shades and bins every vertex it is given, the clipper only then drops it.
constexpr uint32_t RUN_TRIANGLES = 64;
constexpr size_t MIN_RUNS = 4;
// Calls with more copies are drawn whole (the test would cost more than it saves).
constexpr uint32_t MAX_CULLED_COPIES = 8;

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

constexpr float LOD_CELL_PIXELS = 6.0f;
constexpr float LOD_SHADOW_TEXELS = 2.0f;

// llvmpipe runs its whole vertex pipeline once for every instance of a call, which costs more
// than a small mesh's own triangles. A small mesh drawn in at least MIN_REPLICA_COPIES copies
// gets a second buffer holding it side by side (as often as the call that asked for it had
// copies, up to REPLICA_VERTICES vertices; 16-bit indices), so one call draws many copies.
constexpr uint32_t MIN_REPLICA_COPIES = 32;
constexpr size_t REPLICA_VERTICES = 4096;

// The engine's uniforms every scene program may have, set for each draw: their locations are
// looked up once when the program is built.
enum Known : int {
    U_VIEW, U_PROJECTION, U_CAMERA_POS, U_TIME, U_VIEWPORT_SIZE, U_HAS_SUN, U_SUN_DIR, U_SUN_COLOR,
    U_SUN_SPECULAR, U_SHADOW_ENABLED, U_SHADOW_MATRIX, U_SHADOW_BIAS, U_SHADOW_DEPTH_BIAS, U_SHADOW_TEXEL,
    U_SHADOW_SCALE, U_AMBIENT_SKY, U_AMBIENT_GROUND, U_LIGHT_GRID_ON, U_LIGHT_GRID_ORIGIN, U_LIGHT_GRID_CELL,
    U_LIGHT_GRID_CELLS, U_FOG_ENABLED, U_FOG_COLOR, U_FOG_DENSITY, U_FOG_HEIGHT, U_FOG_HEIGHT_DENSITY,
    U_ALPHA_SCISSOR, U_ALBEDO, U_ROUGHNESS, U_METALLIC, U_SPECULAR, U_EMISSION, U_EMISSION_ENERGY,
    U_NORMAL_SCALE, U_UV1_SCALE, U_UV1_OFFSET, U_COAT_RIM, KNOWN_COUNT
};
constexpr const char* KNOWN_NAMES[KNOWN_COUNT] = {
    "u_view", "u_projection", "u_camera_pos", "u_time", "u_viewport_size", "u_has_sun", "u_sun_dir",
    "u_sun_color", "u_sun_specular", "u_shadow_enabled", "u_shadow_matrix", "u_shadow_bias",
    "u_shadow_depth_bias", "u_shadow_texel", "u_shadow_scale", "u_ambient_sky", "u_ambient_ground",
    "u_light_grid_on", "u_light_grid_origin", "u_light_grid_cell", "u_light_grid_cells", "u_fog_enabled",
    "u_fog_color", "u_fog_density", "u_fog_height", "u_fog_height_density", "u_alpha_scissor", "u_albedo",
    "u_roughness", "u_metallic", "u_specular", "u_emission", "u_emission_energy", "u_normal_scale",
    "u_uv1_scale", "u_uv1_offset", "u_coat_rim"
};
static_assert(KNOWN_NAMES[KNOWN_COUNT - 1] != nullptr, "a name for each");

// Blanks a function's body (keeps line numbers), so a stage never compiles code it cannot run.
std::string strip_function(const std::string& code, const char* name) {
    std::regex re(std::string(R"(void\s+)") + name + R"(\s*\(\s*\))");
    std::smatch m;
    if (!std::regex_search(code, m, re)) return code;
    size_t start = size_t(m.position(0));
    size_t brace = code.find('{', start);
    if (brace == std::string::npos) return code;
    int depth = 0;
    size_t end = brace;
    for (; end < code.size(); ++end) {
        if (code[end] == '{') ++depth;
        if (code[end] == '}' && --depth == 0) break;
    }
    if (end >= code.size()) return code;
    std::string out = code;
    for (size_t i = start; i <= end; ++i)
        if (out[i] != '\n') out[i] = ' ';
    return out;
}

std::string first_lines(const std::string& text, int n) {
    std::istringstream in(text);
    std::string line, out;
    for (int i = 0; i < n && std::getline(in, line); ++i) out += "    " + line + "\n";
    return out;
}

glm::mat4 to_f(const glm::dmat4& m) { return glm::mat4(m); }

}  // namespace

// A run of consecutive triangles of one index list (or of vertices, unindexed) and its bounds in
// the mesh's frame.
struct SurfaceRun {
    uint32_t first = 0, count = 0;  // indices (vertices when unindexed)
    glm::vec3 lo{0.0f}, hi{0.0f};
};

namespace {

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

}  // namespace

struct GlRenderer::GlMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int count = 0;
    bool indexed = false;
    int index_bytes = 4;  // of each entry in the index lists
    bool has[6] = {false, false, false, false, false, false};
    // The coarse index lists for far copies, finest first (none for small surfaces).
    struct Lod {
        unsigned ebo = 0;
        int count = 0;
        float cell = 0.0f;  // the clustering grid's cell size
        bool fills_hollows = false;
    };
    Lod lods[LOD_LEVELS];
    int lod_levels = 0;
    // Runs of each index list (0 the full surface, then the coarse ones); empty for small lists and
    // for vertices that change in place.
    std::vector<SurfaceRun> runs[LOD_LEVELS + 1];
    uint64_t version = 0;
    uint64_t shape_version = 0;
    bool dynamic = false;  // its values are written again in place
    size_t counts[6] = {};  // entries of each vertex array, as uploaded
    uint64_t last_used = 0;
    // A GPU-only mesh's arrays live here alone: kept, used or not, until the mesh goes.
    const Mesh* owner = nullptr;
    int surface = 0;
    std::weak_ptr<const void> owner_alive;
    // The side-by-side copies (see REPLICA_VERTICES); `replica_copies` 0 until built, -1 where the
    // mesh is too big for it.
    unsigned replica_vao = 0, replica_vbo = 0;
    unsigned replica_ebo[LOD_LEVELS + 1] = {};
    int replica_copies = 0;
    void drop_replica() {
        if (replica_vao) glDeleteVertexArrays(1, &replica_vao);
        if (replica_vbo) glDeleteBuffers(1, &replica_vbo);
        for (unsigned& e : replica_ebo)
            if (e) glDeleteBuffers(1, &e), e = 0;
        replica_vao = replica_vbo = 0;
        replica_copies = 0;
    }
    ~GlMesh() {
        drop_replica();
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ebo) glDeleteBuffers(1, &ebo);
        for (const Lod& l : lods)
            if (l.ebo) glDeleteBuffers(1, &l.ebo);
    }
};

struct GlRenderer::GlTexture {
    unsigned id = 0;
    uint64_t version = 0;
    uint64_t last_used = 0;
    std::weak_ptr<Texture> owner;
    ~GlTexture() {
        if (id) glDeleteTextures(1, &id);
    }
};

struct GlRenderer::GlProgram {
    unsigned id = 0;
    bool standard = false;  // drawn with the standard material's uniforms
    bool moves_vertices = false;  // its vertex stage places corners apart from the mesh's positions
    const ShaderLibrary::Program* source = nullptr;
    // Looked up by plain text: no string is made per uniform set.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> loc;
    std::unordered_map<int, unsigned> type;  // by location
    std::vector<std::pair<std::string, int>> user_samplers;  // name, unit
    // A material's own values as the program starts with them: every material sets them back
    // before its own, so a value one material or node set never carries over to the next.
    struct Start {
        int loc;
        unsigned type;
        std::array<float, 16> f{};
        std::array<int, 4> i{};
    };
    std::vector<Start> starts;
    uint64_t stamp = 0;
    int copy_base = -1, copy_vertices = -1;
    std::array<int, KNOWN_COUNT> known{};
    int u(std::string_view name) const {
        auto it = loc.find(name);
        return it == loc.end() ? -1 : it->second;
    }
    ~GlProgram() {
        if (id) glDeleteProgram(id);
    }
};

struct GlRenderer::Targets {
    glm::ivec2 size{0};
    unsigned fbo = 0, color = 0, depth = 0;
    glm::ivec2 glow_size{0};
    unsigned glow_fbo[2] = {0, 0}, glow_tex[2] = {0, 0};
    // With MSAA the scene is drawn into these and resolved into `color`.
    int samples = 1;
    int wanted_samples = 1;
    // Smoothed by the last pass's edge filter instead of samples.
    bool edge_filter = false;
    unsigned ms_fbo = 0, ms_color = 0, ms_depth = 0;
    // Viewports: the finished picture the right way up for sampling (top row at v = 0, as image
    // textures).
    bool viewport = false;
    unsigned out_fbo = 0, out_tex = 0;
    bool rendered = false;
    // Only the sampled picture is left (a viewport drawn once keeps nothing else).
    bool slim = false;
    // Frees everything but the sampled picture.
    void release_work() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
        glDeleteRenderbuffers(1, &depth);
        glDeleteFramebuffers(2, glow_fbo);
        glDeleteTextures(2, glow_tex);
        if (ms_fbo) glDeleteFramebuffers(1, &ms_fbo);
        if (ms_color) glDeleteRenderbuffers(1, &ms_color);
        if (ms_depth) glDeleteRenderbuffers(1, &ms_depth);
        fbo = color = depth = ms_fbo = ms_color = ms_depth = 0;
        glow_fbo[0] = glow_fbo[1] = glow_tex[0] = glow_tex[1] = 0;
        slim = true;
    }
    ~Targets() {
        if (!slim) release_work();
        if (out_fbo) glDeleteFramebuffers(1, &out_fbo);
        if (out_tex) glDeleteTextures(1, &out_tex);
    }
};

std::unique_ptr<GlRenderer> GlRenderer::create() {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->_init()) return nullptr;
    return r;
}

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    // Meshes whose arrays only this renderer held take them back: another renderer may draw them.
    glBindVertexArray(0);
    for (auto& [key, g] : _meshes) _give_back(*g);
    _meshes.clear();
    _textures.clear();
    _programs.clear();
    _targets.reset();
    _viewport_targets.clear();
    if (_flushed_part) glDeleteSync(_flushed_part);
    glDeleteBuffers(1, &_instance_vbo);
    glDeleteTextures(1, &_copies_tex);
    glDeleteBuffers(1, &_lights_ubo);
    glDeleteVertexArrays(1, &_empty_vao);
    glDeleteTextures(1, &_white_tex);
    glDeleteTextures(1, &_normal_tex);
    glDeleteFramebuffers(1, &_shadow_fbo);
    glDeleteTextures(1, &_shadow_tex);
    glDeleteFramebuffers(1, &_still_fbo);
    glDeleteTextures(1, &_still_tex);
    glDeleteTextures(1, &_light_grid_tex);
    glDeleteVertexArrays(1, &_canvas_vao);
    glDeleteBuffers(1, &_canvas_vbo);
}

bool GlRenderer::_init() {
    if (epoxy_gl_version() < 33) {
        std::fprintf(stderr, "GlRenderer: OpenGL 3.3 fehlt\n");
        return false;
    }
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) {
        const std::string renderer = name;
        for (const char* soft : {"llvmpipe", "softpipe", "SWR", "Software Rasterizer"})
            if (renderer.find(soft) != std::string::npos) _software = true;
    }
    _common_source = ShaderLibrary::get().read_source("lighting.glsl");
    _canvas_source = ShaderLibrary::get().read_source("canvas_item.glsl");
    if (_common_source.empty()) {
        std::fprintf(stderr, "GlRenderer: materials/lighting.glsl fehlt\n");
        return false;
    }
    glGenBuffers(1, &_instance_vbo);
    // The instance stream read as a buffer texture, for calls that draw many copies side by side
    // (see REPLICA_VERTICES): there the vertex number, not the instance, tells the copy.
    static_assert(sizeof(InstanceData) == 7 * 16, "a copy is seven RGBA texels");
    glBindBuffer(GL_TEXTURE_BUFFER, _instance_vbo);
    glBufferData(GL_TEXTURE_BUFFER, sizeof(InstanceData), nullptr, GL_STREAM_DRAW);
    glGenTextures(1, &_copies_tex);
    glBindTexture(GL_TEXTURE_BUFFER, _copies_tex);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, _instance_vbo);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    glGenBuffers(1, &_lights_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, _lights_ubo);
    glBufferData(GL_UNIFORM_BUFFER, MAX_FRAME_LIGHTS * 4 * 16, nullptr, GL_DYNAMIC_DRAW);
    glGenVertexArrays(1, &_empty_vao);
    auto one_pixel = [](unsigned& tex, const uint8_t rgba[4]) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    const uint8_t white[4] = {255, 255, 255, 255}, flat[4] = {128, 128, 255, 255};
    one_pixel(_white_tex, white);
    one_pixel(_normal_tex, flat);
    glGenTextures(1, &_light_grid_tex);
    glBindTexture(GL_TEXTURE_2D, _light_grid_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, LIGHT_GRID_CELLS * 2, LIGHT_GRID_CELLS, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenTextures(1, &_shadow_tex);
    glBindTexture(GL_TEXTURE_2D, _shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &_shadow_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadow_tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        std::fprintf(stderr, "GlRenderer: Schattenpuffer unvollständig\n");
        return false;
    }
    // The built-in passes must work; a broken one means no usable renderer.
    if (!_post_program(0, false, false)) return false;
    for (const char* name : {"sky", "glow", "canvas", "depth_copy"}) {
        const ShaderLibrary::Program& src = ShaderLibrary::get().program(name);
        const bool canvas = src.has_mode("canvas_item");
        if (!src.ok || !_build_program(std::string("pass:") + name, name, src, "", false, canvas)) return false;
    }
    StandardMaterial probe;
    if (!_scene_program(&probe, false, nullptr) || !_programs["std:0"]) {
        std::fprintf(stderr, "GlRenderer: das Standardmaterial lässt sich nicht übersetzen\n");
        return false;
    }
    return true;
}

size_t GlRenderer::failed_program_count() const {
    size_t n = 0;
    for (auto& [k, p] : _programs)
        if (!p) ++n;
    return n;
}

GlRenderer::GlProgram* GlRenderer::_build_program(const std::string& key, const std::string& name,
                                                  const ShaderLibrary::Program& src, const std::string& defines,
                                                  bool scene, bool canvas) {
    auto compile = [&](GLenum stage, const std::string& text, std::string& log) -> unsigned {
        unsigned sh = glCreateShader(stage);
        const char* p = text.c_str();
        glShaderSource(sh, 1, &p, nullptr);
        glCompileShader(sh);
        int ok = 0;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char buf[4096];
            glGetShaderInfoLog(sh, sizeof buf, nullptr, buf);
            log = buf;
            glDeleteShader(sh);
            return 0;
        }
        return sh;
    };
    std::string vs, fs;
    if (canvas) {
        auto assemble = [&](const char* stage) {
            return std::string("#version 330 core\n#define ") + stage + "\n#define QUIMO_CANVAS_DECLS\n#line 1 1\n" +
                   _canvas_source + "\n#undef QUIMO_CANVAS_DECLS\n#line 1 2\n" + src.code +
                   "\n#define QUIMO_CANVAS_MAIN\n#line 1 1\n" + _canvas_source + "\n";
        };
        vs = assemble("VERTEX_STAGE");
        fs = assemble("FRAGMENT_STAGE");
    } else if (scene) {
        std::string vcode = strip_function(src.code, "fragment");
        std::string fcode = strip_function(src.code, "vertex");
        auto assemble = [&](const char* stage, const std::string& code) {
            return std::string("#version 330 core\n#define ") + stage + "\n" + defines + "#define QUIMO_DECLS\n#line 1 1\n" +
                   _common_source + "\n#undef QUIMO_DECLS\n#line 1 2\n" + code + "\n#define QUIMO_MAIN\n#line 1 1\n" +
                   _common_source + "\n";
        };
        vs = assemble("VERTEX_STAGE", vcode);
        fs = assemble("FRAGMENT_STAGE", fcode);
    } else {
        auto assemble = [&](const char* stage) {
            return std::string("#version 330 core\n#define ") + stage + "\n" + defines + "#define QUIMO_PASS\n#line 1 1\n" +
                   _common_source + "\n#undef QUIMO_PASS\n#line 1 2\n" + src.code;
        };
        vs = assemble("VERTEX_STAGE");
        fs = assemble("FRAGMENT_STAGE");
    }
    std::string log;
    unsigned v = compile(GL_VERTEX_SHADER, vs, log);
    unsigned f = v ? compile(GL_FRAGMENT_SHADER, fs, log) : 0;
    unsigned prog = 0;
    if (v && f) {
        prog = glCreateProgram();
        glAttachShader(prog, v);
        glAttachShader(prog, f);
        glLinkProgram(prog);
        int ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buf[4096];
            glGetProgramInfoLog(prog, sizeof buf, nullptr, buf);
            log = buf;
            glDeleteProgram(prog);
            prog = 0;
        }
    }
    // Detached, the compiled stages are freed now; attached, they would live as long as the program.
    if (prog) {
        glDetachShader(prog, v);
        glDetachShader(prog, f);
    }
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (!prog) {
        ShaderLibrary::get().report_failure(name, "Übersetzung fehlgeschlagen:\n" + first_lines(log, 12));
        _programs[key] = nullptr;
        return nullptr;
    }
    auto p = std::make_unique<GlProgram>();
    p->id = prog;
    for (const char* d : {"HAS_VERTEX_FN", "BILLBOARD_ENABLED", "BILLBOARD_FIXED_Y", "FIXED_SIZE"})
        if (defines.find(d) != std::string::npos) p->moves_vertices = true;
    p->source = &src;
    int count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    glUseProgram(prog);
    int next_unit = UNIT_USER;
    for (int i = 0; i < count; ++i) {
        char buf[256];
        int len = 0, size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, GLuint(i), sizeof buf, &len, &size, &type, buf);
        std::string uname(buf, size_t(len));
        size_t br = uname.find('[');
        if (br != std::string::npos) uname.resize(br);
        int l = glGetUniformLocation(prog, uname.c_str());
        if (l < 0) continue;
        p->loc[uname] = l;
        p->type[l] = type;
        // Material values: the engine's own start with "u_"; arrays keep their last values.
        if ((scene || canvas) && size == 1 && uname.compare(0, 2, "u_") != 0) {
            GlProgram::Start st{l, type};
            switch (type) {
                case GL_FLOAT: case GL_FLOAT_VEC2: case GL_FLOAT_VEC3: case GL_FLOAT_VEC4: case GL_FLOAT_MAT4:
                    glGetUniformfv(prog, l, st.f.data());
                    p->starts.push_back(st);
                    break;
                case GL_INT: case GL_BOOL:
                    glGetUniformiv(prog, l, st.i.data());
                    p->starts.push_back(st);
                    break;
                default: break;
            }
        }
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW || type == GL_SAMPLER_BUFFER) {
            int unit;
            if (canvas && uname == "u_texture")
                unit = 0;
            else if (uname == "u_shadow_map")
                unit = UNIT_SHADOW;
            else if (uname == "u_albedo_tex")
                unit = UNIT_ALBEDO;
            else if (uname == "u_emission_tex")
                unit = UNIT_EMISSION;
            else if (uname == "u_normal_tex")
                unit = UNIT_NORMAL;
            else if (uname == "u_light_grid")
                unit = UNIT_LIGHT_GRID;
            else if (uname == "u_copies")
                unit = UNIT_COPIES;
            else if (!scene)
                unit = next_unit - UNIT_USER, ++next_unit;
            else
                unit = next_unit < MAX_UNITS ? next_unit++ : MAX_UNITS - 1;
            glUniform1i(l, unit);
            if ((scene || canvas) && unit >= UNIT_USER) p->user_samplers.push_back({uname, unit});
        }
    }
    for (int k = 0; k < KNOWN_COUNT; ++k) p->known[size_t(k)] = p->u(KNOWN_NAMES[k]);
    p->copy_base = p->u("u_copy_base");
    p->copy_vertices = p->u("u_copy_vertices");
    unsigned block = glGetUniformBlockIndex(prog, "Lights");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(prog, block, 0);
    _bound = nullptr;
    GlProgram* raw = p.get();
    _programs[key] = std::move(p);
    return raw;
}

GlRenderer::GlProgram* GlRenderer::_scene_program(Material* m, bool shadow_pass, const GeometryInstance3D* params_node) {
    std::string defines;
    std::string& key = _key;  // keeps its capacity: no allocation per batch
    const ShaderLibrary::Program* src = nullptr;
    bool standard = true;
    // Height fog is compiled in only for a world that has it.
    const Environment* env = _frame.environment;
    const bool height_fog = !shadow_pass && env && env->fog_enabled && env->fog_height_density > 0.0;
    if (m->kind() == Material::Kind::SHADER && shadow_pass && _shadow_as_plain(*static_cast<ShaderMaterial*>(m))) {
        // Depth only: the plain caster program does the same work without the colour code.
    } else if (m->kind() == Material::Kind::SHADER) {
        auto* sm = static_cast<ShaderMaterial*>(m);
        const ShaderLibrary::Program& p = ShaderLibrary::get().program(sm->get_program_name());
        key.assign("prog:").append(sm->get_program_name()).append(shadow_pass ? ":s" : "");
        // Switches this material (or the node's own values) leaves at zero.
        uint32_t off = 0;
        for (size_t i = 0; i < p.switches.size() && !shadow_pass; ++i) {
            ShaderParam v = params_node ? params_node->get_instance_shader_parameter(p.switches[i]) : ShaderParam();
            if (v.is_none()) v = sm->get_shader_parameter(p.switches[i]);
            const ShaderParam::Type t = v.type();
            const bool number = t == ShaderParam::Type::FLOAT || t == ShaderParam::Type::INT || t == ShaderParam::Type::BOOL;
            if (v.is_none() || (number && v.as_float() == 0.0f)) off |= 1u << i;
        }
        if (off) key.append(":o").append(std::to_string(off));
        if (height_fog) key.append(":h");
        auto it = _programs.find(key);
        if (it != _programs.end() && it->second) return it->second.get();
        if (p.ok && it == _programs.end()) {
            if (p.has_vertex) defines += "#define HAS_VERTEX_FN\n";
            if (p.has_fragment) defines += "#define HAS_FRAGMENT_FN\n";
            if (p.has_mode("unshaded")) defines += "#define UNSHADED\n";
            if (p.has_mode("blend_add")) defines += "#define BLEND_ADD\n";
            if (shadow_pass) defines += "#define SHADOW_PASS\n";
            if (height_fog) defines += "#define HEIGHT_FOG\n";
            for (size_t i = 0; i < p.switches.size(); ++i)
                if (off & (1u << i)) defines += "#define " + p.switches[i] + "_off\n";
            if (GlProgram* gp = _build_program(key, sm->get_program_name(), p, defines, true)) return gp;
        }
        // Missing or broken: the plain lit material (reported once by the library).
        defines.clear();
        src = nullptr;
    }
    uint32_t bits = 0;
    const StandardMaterial* sm = m->kind() == Material::Kind::STANDARD ? static_cast<StandardMaterial*>(m) : nullptr;
    if (sm) {
        if (sm->albedo_texture) bits |= 1;
        if (sm->vertex_color_use_as_albedo) bits |= 2;
        if (sm->emission_enabled) bits |= 4;
        if (sm->emission_enabled && sm->emission_texture) bits |= 8;
        if (sm->normal_enabled && sm->normal_texture) bits |= 16;
        if (sm->shading_mode == StandardMaterial::ShadingMode::UNSHADED) bits |= 32;
        if (sm->transparency == StandardMaterial::Transparency::ALPHA_SCISSOR) bits |= 64;
        if (sm->billboard_mode == StandardMaterial::BillboardMode::ENABLED) bits |= 128;
        if (sm->billboard_mode == StandardMaterial::BillboardMode::FIXED_Y) bits |= 256;
        if (sm->fixed_size) bits |= 512;
        if (sm->blend_mode == StandardMaterial::BlendMode::ADD) bits |= 1024;
        if (sm->clearcoat_enabled || sm->rim_enabled) bits |= 2048;
    }
    if (shadow_pass) bits &= (1 | 64 | 128 | 256 | 512);  // only what changes shape or coverage
    key.assign("std:").append(std::to_string(bits)).append(shadow_pass ? ":s" : "");
    if (height_fog) key.append(":h");
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second.get();
    static const char* names[] = {"ALBEDO_TEXTURE", "VERTEX_COLOR_ALBEDO", "EMISSION_ON", "EMISSION_TEXTURE",
                                  "NORMAL_MAP",     "UNSHADED",            "ALPHA_SCISSOR", "BILLBOARD_ENABLED",
                                  "BILLBOARD_FIXED_Y", "FIXED_SIZE",       "BLEND_ADD",     "COAT_RIM"};
    for (int i = 0; i < 12; ++i)
        if (bits & (1u << i)) defines += std::string("#define ") + names[i] + "\n";
    // The shadow map needs the colour code only where alpha cuts the shape.
    if (!shadow_pass || (bits & 64)) defines += "#define HAS_FRAGMENT_FN\n";
    // Neither texture nor vertex colour: the albedo is the uniform, made linear per vertex.
    if (!shadow_pass && !(bits & 3)) defines += "#define FLAT_ALBEDO\n";
    if (shadow_pass) defines += "#define SHADOW_PASS\n";
    if (height_fog) defines += "#define HEIGHT_FOG\n";
    src = &ShaderLibrary::get().program("standard");
    if (!src->ok) return nullptr;
    GlProgram* gp = _build_program(key, "standard", *src, defines, true);
    if (gp) gp->standard = standard;
    return gp;
}

bool GlRenderer::_shadow_as_plain(const ShaderMaterial& m) {
    auto it = _plain_shadow.find(m.get_program_name());
    if (it != _plain_shadow.end()) return it->second;
    const ShaderLibrary::Program& p = ShaderLibrary::get().program(m.get_program_name());
    // A program that moves vertices or discards fragments changes the shadow's shape.
    bool plain = p.ok && !p.has_vertex && p.code.find("discard") == std::string::npos;
    _plain_shadow[m.get_program_name()] = plain;
    return plain;
}

GlRenderer::GlMesh* GlRenderer::_mesh(const Mesh* mesh, int surface) {
    const Mesh::Surface* s = mesh->get_surface(surface);
    if (!s) return nullptr;
    uint64_t key = mesh->get_id() * 4096 + uint64_t(surface & 4095);
    auto& slot = _meshes[key];
    if (slot && slot->version == s->version) {
        slot->last_used = _frame_number;
        return slot.get();
    }
    if (s->arrays_dropped) return nullptr;  // nothing to upload from (changed after it went)
    const SurfaceArrays& a = s->arrays;
    size_t n = a.positions.size();
    const size_t counts[6] = {n, a.normals.size(), a.tangents.size(), a.uvs.size(), a.uv2s.size(), a.colors.size()};
    const void* data[6] = {a.positions.data(), a.normals.data(), a.tangents.data(),
                           a.uvs.data(),      a.uv2s.data(),    a.colors.data()};
    std::vector<uint8_t> scratch;
    if (slot && slot->shape_version == s->shape_version && std::equal(counts, counts + 6, slot->counts)) {
        // Only vertex values changed (skinning): new values into the same buffer, indices and
        // coarse lists kept. A buffer that changes is told so once (Mesa writes out a warning
        // text for every update of a buffer made for static data).
        glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
        if (!slot->dynamic) {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(buffer_bytes(counts)), nullptr, GL_DYNAMIC_DRAW);
            slot->dynamic = true;
        }
        size_t off = 0;
        for (int k = 0; k < 6; ++k) {
            size_t sz = array_bytes(counts, k);
            if (sz)
                glBufferSubData(GL_ARRAY_BUFFER, GLintptr(off), GLsizeiptr(sz),
                                buffer_values(k, data[k], counts[k], scratch));
            off += sz;
        }
        slot->version = s->version;
        slot->last_used = _frame_number;
        // Moved vertices leave the runs' bounds and the side-by-side copies behind.
        for (auto& r : slot->runs) r.clear();
        slot->drop_replica();
        return slot.get();
    }
    slot = std::make_unique<GlMesh>();
    GlMesh& g = *slot;
    g.version = s->version;
    g.shape_version = s->shape_version;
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
        } else {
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
        g.owner_alive = mesh->alive_token();
        mesh->surface_drop_arrays(surface);
    }
    return &g;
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
    if (g.indexed) {
        a.indices = read_indices(g.ebo, size_t(g.count), g.index_bytes);
    }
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
        glGenTextures(1, &slot->id);
    }
    slot->version = version;
    slot->last_used = _frame_number;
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->get_width(), img->get_height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img->data());
        const GLint plain[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, plain);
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

void GlRenderer::_ensure_targets(std::unique_ptr<Targets>& slot, glm::ivec2 size, int samples, bool viewport) {
    if (slot && !slot->slim && slot->size == size && slot->wanted_samples == samples && slot->viewport == viewport)
        return;
    slot = std::make_unique<Targets>();
    Targets& t = *slot;
    t.size = size;
    t.viewport = viewport;
    t.wanted_samples = samples;
    auto plain_texture = [](unsigned& tex, GLenum internal, GLenum type, glm::ivec2 s) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), s.x, s.y, 0, GL_RGBA, type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    plain_texture(t.color, GL_RGBA16F, GL_FLOAT, size);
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
                t.ms_fbo = t.ms_color = t.ms_depth = 0;
            }
        }
        if (t.samples == 1 && !_msaa_warned) {
            _msaa_warned = true;
            std::fprintf(stderr, "GlRenderer: MSAA %dx nicht verfügbar, ohne Kantenglättung\n", samples);
        }
    }
    t.glow_size = glm::max(size / 4, glm::ivec2(1));
    glGenTextures(2, t.glow_tex);
    glGenFramebuffers(2, t.glow_fbo);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, t.glow_tex[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, t.glow_size.x, t.glow_size.y, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.glow_tex[i], 0);
    }
    if (viewport) {
        plain_texture(t.out_tex, GL_RGBA8, GL_UNSIGNED_BYTE, size);
        glGenFramebuffers(1, &t.out_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.out_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.out_tex, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {

// Hands `bytes` of `data` to the bound array buffer, growing its storage only when it is too small.
// The old contents are given up by mapping the buffer invalidated rather than by a new
// glBufferData: llvmpipe makes (and zeroes) fresh storage for each of those, a GPU driver hands
// over a fresh buffer for either.
void stream_into_bound(size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (!bytes) return;
    void* to = glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (to) std::memcpy(to, data, bytes);
    if (!to || !glUnmapBuffer(GL_ARRAY_BUFFER)) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

struct Ambient {
    glm::vec3 sky{0}, ground{0};
};

Ambient ambient_of(const Environment* env) {
    Ambient a;
    if (!env) {
        a.sky = a.ground = FrameBuilder::to_linear(Color(0.3f, 0.3f, 0.3f));
        return a;
    }
    using A = Environment::AmbientSource;
    auto sky = [&] {
        const ProceduralSky& s = env->sky;
        Ambient r;
        r.sky = glm::mix(FrameBuilder::to_linear(s.sky_top_color), FrameBuilder::to_linear(s.sky_horizon_color), 0.4f) *
                float(s.sky_energy);
        r.ground = glm::mix(FrameBuilder::to_linear(s.ground_horizon_color), FrameBuilder::to_linear(s.ground_bottom_color),
                            0.5f) * float(s.sky_energy);
        return r;
    };
    switch (env->ambient_light_source) {
        case A::DISABLED: break;
        case A::COLOR: a.sky = a.ground = FrameBuilder::to_linear(env->ambient_light_color); break;
        case A::SKY: {
            Ambient s = sky();
            glm::vec3 c = FrameBuilder::to_linear(env->ambient_light_color);
            float k = float(clampd(env->ambient_light_sky_contribution, 0.0, 1.0));
            a.sky = glm::mix(c, s.sky, k);
            a.ground = glm::mix(c, s.ground, k);
            break;
        }
        case A::BACKGROUND:
            if (env->background_mode == Environment::Background::SKY) {
                a = sky();
            } else {
                Color bg = env->background_mode == Environment::Background::COLOR ? env->background_color
                                                                                    : Color(0.3f, 0.3f, 0.3f);
                a.sky = a.ground = FrameBuilder::to_linear(bg);
            }
            break;
    }
    a.sky *= float(env->ambient_light_energy);
    a.ground *= float(env->ambient_light_energy);
    return a;
}

}  // namespace

void GlRenderer::_upload_frame_uniforms(GlProgram& p, bool shadow_pass) {
    uint64_t stamp = _frame_number * 4 + (shadow_pass ? 1 : 0) + (_drawing_still ? 2 : 0);
    if (p.stamp == stamp) return;
    p.stamp = stamp;
    const RenderFrame& f = _frame;
    glm::mat4 view = shadow_pass ? glm::mat4(1.0f) : to_f(f.view);
    glm::mat4 proj = shadow_pass ? to_f(f.shadow_view_projection) : to_f(f.projection);
    glUniformMatrix4fv(p.known[U_VIEW], 1, GL_FALSE, &view[0][0]);
    glUniformMatrix4fv(p.known[U_PROJECTION], 1, GL_FALSE, &proj[0][0]);
    glm::vec3 cam(f.camera_position);
    glUniform3fv(p.known[U_CAMERA_POS], 1, &cam[0]);
    glUniform1f(p.known[U_TIME], float(f.time));
    glUniform2f(p.known[U_VIEWPORT_SIZE], float(f.size.x), float(f.size.y));
    if (shadow_pass) return;
    glUniform1i(p.known[U_HAS_SUN], f.has_sun ? 1 : 0);
    glUniform3fv(p.known[U_SUN_DIR], 1, &f.sun_direction[0]);
    glUniform3fv(p.known[U_SUN_COLOR], 1, &f.sun_color[0]);
    glUniform1f(p.known[U_SUN_SPECULAR], f.sun_specular);
    glUniform1i(p.known[U_SHADOW_ENABLED], f.sun_shadow ? 1 : 0);
    glm::mat4 sm = to_f(f.shadow_view_projection);
    glUniformMatrix4fv(p.known[U_SHADOW_MATRIX], 1, GL_FALSE, &sm[0][0]);
    glUniform1f(p.known[U_SHADOW_BIAS], f.sun_shadow_bias);
    glUniform1f(p.known[U_SHADOW_DEPTH_BIAS], f.shadow_depth_bias);
    glUniform1f(p.known[U_SHADOW_TEXEL], 1.0f / SHADOW_MAP_SIZE);
    glm::vec2 used = glm::vec2(glm::clamp(f.shadow_texels, glm::ivec2(1), glm::ivec2(SHADOW_MAP_SIZE))) / float(SHADOW_MAP_SIZE);
    glUniform2f(p.known[U_SHADOW_SCALE], used.x, used.y);
    Ambient a = ambient_of(f.environment);
    glUniform3fv(p.known[U_AMBIENT_SKY], 1, &a.sky[0]);
    glUniform3fv(p.known[U_AMBIENT_GROUND], 1, &a.ground[0]);
    glUniform1i(p.known[U_LIGHT_GRID_ON], f.light_grid.empty() ? 0 : 1);
    glUniform2f(p.known[U_LIGHT_GRID_ORIGIN], float(f.light_grid_origin.x), float(f.light_grid_origin.y));
    glUniform1f(p.known[U_LIGHT_GRID_CELL], float(LIGHT_GRID_CELL_SIZE));
    glUniform1i(p.known[U_LIGHT_GRID_CELLS], LIGHT_GRID_CELLS);
    const Environment* env = f.environment;
    bool fog = env && env->fog_enabled;
    glUniform1i(p.known[U_FOG_ENABLED], fog ? 1 : 0);
    if (fog) {
        glm::vec3 fc = FrameBuilder::to_linear(env->fog_light_color) * float(env->fog_light_energy);
        glUniform3fv(p.known[U_FOG_COLOR], 1, &fc[0]);
        glUniform1f(p.known[U_FOG_DENSITY], float(env->fog_density));
        glUniform1f(p.known[U_FOG_HEIGHT], float(env->fog_height));
        glUniform1f(p.known[U_FOG_HEIGHT_DENSITY], float(env->fog_height_density));
    }
}

namespace {

// Sets a program's uniform from a parameter, converting to the type the program declares.
void set_uniform(int loc, unsigned type, const ShaderParam& v) {
    if (loc < 0) return;
    glm::vec4 x = v.as_vec4();
    if (v.type() == ShaderParam::Type::VEC3) x.w = 1.0f;
    switch (type) {
        case GL_FLOAT: glUniform1f(loc, v.as_float()); break;
        case GL_INT:
        case GL_BOOL: glUniform1i(loc, v.type() == ShaderParam::Type::FLOAT ? int(std::lround(v.as_float())) : v.as_int()); break;
        case GL_FLOAT_VEC2: glUniform2f(loc, x.x, x.y); break;
        case GL_FLOAT_VEC3: glUniform3f(loc, x.x, x.y, x.z); break;
        case GL_FLOAT_VEC4: {
            if (const auto* a = v.array_ptr()) {
                if (!a->empty()) glUniform4fv(loc, GLsizei(a->size()), &(*a)[0][0]);
            } else {
                glUniform4f(loc, x.x, x.y, x.z, x.w);
            }
            break;
        }
        case GL_FLOAT_MAT4:
            if (const glm::mat4* m = v.mat4_ptr()) glUniformMatrix4fv(loc, 1, GL_FALSE, &(*m)[0][0]);
            break;
        default: break;
    }
}

}  // namespace

void GlRenderer::_apply_material(GlProgram& p, Material* m, const GeometryInstance3D* params_node) {
    glUniform1f(p.known[U_ALPHA_SCISSOR], 0.5f);
    if (p.standard) {
        const StandardMaterial* sm = m->kind() == Material::Kind::STANDARD ? static_cast<StandardMaterial*>(m) : nullptr;
        static const std::shared_ptr<StandardMaterial> fallback = StandardMaterial::create(Color(0.8f, 0.8f, 0.8f), 0.8);
        if (!sm) sm = fallback.get();
        glUniform4f(p.known[U_ALBEDO], sm->albedo_color.r, sm->albedo_color.g, sm->albedo_color.b, sm->albedo_color.a);
        glUniform1f(p.known[U_ROUGHNESS], float(sm->roughness));
        glUniform1f(p.known[U_METALLIC], float(sm->metallic));
        glUniform1f(p.known[U_SPECULAR], float(sm->specular));
        glUniform3f(p.known[U_EMISSION], sm->emission.r, sm->emission.g, sm->emission.b);
        glUniform1f(p.known[U_EMISSION_ENERGY], float(sm->emission_energy));
        glUniform1f(p.known[U_NORMAL_SCALE], float(sm->normal_scale));
        glUniform3f(p.known[U_UV1_SCALE], float(sm->uv1_scale.x), float(sm->uv1_scale.y), float(sm->uv1_scale.z));
        glUniform3f(p.known[U_UV1_OFFSET], float(sm->uv1_offset.x), float(sm->uv1_offset.y), float(sm->uv1_offset.z));
        glUniform1f(p.known[U_ALPHA_SCISSOR], float(sm->alpha_scissor_threshold));
        glUniform4f(p.known[U_COAT_RIM], sm->clearcoat_enabled ? float(sm->clearcoat) : 0.0f,
                    float(sm->clearcoat_roughness), sm->rim_enabled ? float(sm->rim) : 0.0f, float(sm->rim_tint));
        using F = StandardMaterial::TextureFilter;
        bool mips = sm->texture_filter == F::LINEAR_MIPMAP || sm->texture_filter == F::NEAREST_MIPMAP ||
                    sm->texture_filter == F::LINEAR_MIPMAP_ANISOTROPIC;
        int filter = int(sm->texture_filter);
        glActiveTexture(GL_TEXTURE0 + UNIT_ALBEDO);
        glBindTexture(GL_TEXTURE_2D, _texture(sm->albedo_texture.get(), mips, filter, sm->texture_repeat));
        glActiveTexture(GL_TEXTURE0 + UNIT_EMISSION);
        glBindTexture(GL_TEXTURE_2D, _texture(sm->emission_texture.get(), mips, filter, sm->texture_repeat));
        glActiveTexture(GL_TEXTURE0 + UNIT_NORMAL);
        glBindTexture(GL_TEXTURE_2D,
                      sm->normal_texture ? _texture(sm->normal_texture.get(), mips, filter, sm->texture_repeat) : _normal_tex);
    } else if (m->kind() == Material::Kind::SHADER) {
        for (const GlProgram::Start& st : p.starts) {
            switch (st.type) {
                case GL_FLOAT: glUniform1f(st.loc, st.f[0]); break;
                case GL_FLOAT_VEC2: glUniform2fv(st.loc, 1, st.f.data()); break;
                case GL_FLOAT_VEC3: glUniform3fv(st.loc, 1, st.f.data()); break;
                case GL_FLOAT_VEC4: glUniform4fv(st.loc, 1, st.f.data()); break;
                case GL_FLOAT_MAT4: glUniformMatrix4fv(st.loc, 1, GL_FALSE, st.f.data()); break;
                default: glUniform1i(st.loc, st.i[0]); break;
            }
        }
        auto* shm = static_cast<ShaderMaterial*>(m);
        const auto& params = shm->get_shader_parameters();
        for (const auto& [name, unit] : p.user_samplers) {
            unsigned id = _white_tex;
            auto it = params.find(name);
            ShaderParam inst = params_node ? params_node->get_instance_shader_parameter(name) : ShaderParam();
            const ShaderParam* tp = !inst.is_none() ? &inst : (it != params.end() ? &it->second : nullptr);
            if (tp && tp->as_texture()) id = _texture(tp->as_texture().get(), true, int(StandardMaterial::TextureFilter::LINEAR_MIPMAP), true);
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, id);
        }
        for (const auto& [name, value] : params) {
            int l = p.u(name);
            if (l >= 0 && value.type() != ShaderParam::Type::TEXTURE) set_uniform(l, p.type[l], value);
        }
    }
    if (params_node) {
        for (const auto& [name, value] : params_node->get_instance_shader_parameters()) {
            int l = p.u(name);
            if (l >= 0 && value.type() != ShaderParam::Type::TEXTURE) set_uniform(l, p.type[l], value);
        }
    }
}

namespace {

struct RenderState {
    bool blend = false, additive = false, depth_test = true, depth_write = true, prepass = false;
    int cull = 0;  // 0 back, 1 front, 2 none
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
        s.cull = p.has_mode("cull_disabled") ? 2 : p.has_mode("cull_front") ? 1 : 0;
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
        if (!gm || !gm->lod_levels) continue;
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
        // Stable order by level, so copies keep their order within a level.
        LodSplit start{};
        for (int l = 1; l <= LOD_LEVELS; ++l) start[size_t(l)] = start[size_t(l - 1)] + split[size_t(l - 1)];
        if (_lod_scratch.size() < b.count) _lod_scratch.resize(b.count);
        for (uint32_t k = 0; k < b.count; ++k) _lod_scratch[start[_lod_level[k]]++] = first[k];
        std::copy(_lod_scratch.begin(), _lod_scratch.begin() + b.count, first);
        if (&batches == &_frame.opaque_batches)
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

void GlRenderer::_draw_batches(const std::vector<RenderFrame::Batch>& batches, bool shadow_pass, bool transparent,
                               const std::vector<LodSplit>* splits) {
    Material* last_material = nullptr;
    GlProgram* last_program = nullptr;
    Material* state_material = nullptr;
    const GeometryInstance3D* state_params = nullptr;
    GlProgram* program = nullptr;
    RenderState material_state;
    std::vector<size_t>* tally = !_frame.tally_batches ? nullptr
                                 : shadow_pass        ? &_frame.shadow_tally
                                 : transparent        ? &_frame.transparent_tally
                                                      : &_frame.opaque_tally;
    if (tally) tally->assign(batches.size(), 0);
    for (size_t bi = 0; bi < batches.size(); ++bi) {
        const RenderFrame::Batch& b = batches[bi];
        LodSplit split{};
        split[0] = b.count;
        if (splits && bi < splits->size()) split = (*splits)[bi];
        const DrawItem& it = *b.item;
        // Batches come sorted by material: the next one often draws with the same program and state.
        if (it.material != state_material || it.params_node != state_params) {
            state_material = it.material;
            state_params = it.params_node;
            program = _scene_program(it.material, shadow_pass, it.params_node);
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
        GlMesh* gm = _mesh(it.mesh, it.surface);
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
            // Near copies with the full surface, farther ones (after them) with coarser indices.
            if (split[0] > 0) {
                instances_from(b.first);
                submit(0, b.first, split[0], count);
            }
            uint32_t from = b.first + split[0];
            for (int l = 0; l < gm->lod_levels; ++l) {
                const uint32_t n = split[size_t(l + 1)];
                if (!n) continue;
                instances_from(from);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->lods[l].ebo);
                submit(l + 1, from, n, count);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ebo);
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
        } else {
            apply_state(st);
            draw(true);
        }
        if (!shadow_pass && !transparent) {
            // A software rasteriser starts on a scene only once it is flushed: handing over the
            // opaque scene in parts lets its raster threads shade the first part while this
            // thread still sets up the rest (a flush costs next to nothing on a GPU). A part is
            // handed over only once the one before is done: llvmpipe makes a new scene for each
            // part it cannot start yet, and every scene it ever made keeps its binned data (tens
            // of MB) until it is used again.
            _unflushed_triangles += size_t(gm->count / 3) * b.count;
            if (_unflushed_triangles > FLUSH_TRIANGLES && _flushed_part_done()) {
                if (_flushed_part) glDeleteSync(_flushed_part);
                _flushed_part = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
                glFlush();
                _unflushed_triangles = 0;
            }
        }
    }
    glBindVertexArray(0);
}

void GlRenderer::set_shadow_cache(bool on) {
    // Nothing was followed while it was off.
    if (on && !_shadow_cache) _frame.shadow_cache.stale = true;
    _shadow_cache = on;
}

bool GlRenderer::_still_shadow(Material* m, const GeometryInstance3D* params_node) {
    GlProgram* p = _scene_program(m, true, params_node);
    // Corners placed by the program (swaying, turned to the camera) or time in its code move the
    // shadow from one frame to the next.
    return p && !p->moves_vertices && (!p->source || p->source->code.find("TIME") == std::string::npos);
}

void GlRenderer::_draw_still_map() {
    const RenderFrame::ShadowCache& cache = _frame.shadow_cache;
    const glm::ivec2 need = glm::max(cache.box.texels, glm::ivec2(1));
    if (!_still_tex || need.x > _still_size.x || need.y > _still_size.y) {
        // Grown in steps, so that a box a little larger than the last makes no new texture.
        _still_size = glm::max(_still_size, (need + 255) / 256 * 256);
        if (_still_tex) {
            // The old map is gone before the larger one is made: the driver would otherwise hold
            // both for a while, and the two together (some 30 MB) made the race's peak.
            glBindFramebuffer(GL_FRAMEBUFFER, _still_fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            glDeleteTextures(1, &_still_tex);
        }
        glGenTextures(1, &_still_tex);
        // On unit 0, which every pass binds anew: the unit active here holds the frame's light grid.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _still_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _still_size.x, _still_size.y, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (!_still_fbo) glGenFramebuffers(1, &_still_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _still_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _still_tex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            std::fprintf(stderr, "GlRenderer: Puffer der ruhenden Schatten unvollständig\n");
            glDeleteFramebuffers(1, &_still_fbo);
            glDeleteTextures(1, &_still_tex);
            _still_fbo = _still_tex = 0;
            _still_size = glm::ivec2(0);
            _shadow_cache = false;
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _still_fbo);
    glViewport(0, 0, need.x, need.y);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, need.x, need.y);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // The frame's own matrix stands in for the map's while its casters are drawn.
    const glm::dmat4 frame_vp = _frame.shadow_view_projection;
    _frame.shadow_view_projection = cache.view_projection;
    _drawing_still = true;
    glEnable(GL_POLYGON_OFFSET_FILL);
    _draw_batches(_frame.still_batches, true, false, &_near_still);
    glDisable(GL_POLYGON_OFFSET_FILL);
    _drawing_still = false;
    _frame.shadow_view_projection = frame_vp;
}

void GlRenderer::_copy_still_map(glm::ivec2 used) {
    const RenderFrame::ShadowCache& cache = _frame.shadow_cache;
    const glm::ivec2 from = cache.frame_box.origin - cache.box.origin;
    // Drawn, not copied: a software driver copies on the drawing thread, which is the one that
    // is short of time, and first waits for everything queued that touches either map.
    GlProgram* p = _programs["pass:depth_copy"].get();
    glBindFramebuffer(GL_FRAMEBUFFER, _shadow_fbo);
    glUseProgram(p->id);
    _bound = nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _still_tex);
    glUniform1i(p->u("u_depth"), 0);
    glUniform2i(p->u("u_from"), from.x, from.y);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glBindVertexArray(_empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
    // Beyond the used corner the filter's taps find nothing in the way, as in a cleared map.
    glEnable(GL_SCISSOR_TEST);
    glScissor(used.x, 0, std::min(2, SHADOW_MAP_SIZE - used.x), std::min(used.y + 2, SHADOW_MAP_SIZE));
    glClear(GL_DEPTH_BUFFER_BIT);
    glScissor(0, used.y, std::min(used.x + 2, SHADOW_MAP_SIZE), std::min(2, SHADOW_MAP_SIZE - used.y));
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

bool GlRenderer::_flushed_part_done() const {
    return !_flushed_part || glClientWaitSync(_flushed_part, 0, 0) != GL_TIMEOUT_EXPIRED;
}

void GlRenderer::_draw_sky() {
    GlProgram* p = _programs["pass:sky"].get();
    if (!p) return;
    glUseProgram(p->id);
    _bound = p;
    const Environment* env = _frame.environment;
    bool use_sky = env && env->background_mode == Environment::Background::SKY && _frame.has_camera;
    Color bg = env && env->background_mode == Environment::Background::COLOR ? env->background_color : Color(0.3f, 0.3f, 0.3f);
    glm::vec3 bgl = FrameBuilder::to_linear(bg) * float(env ? env->background_energy : 1.0);
    glUniform3fv(p->u("u_background"), 1, &bgl[0]);
    glUniform1i(p->u("u_use_sky"), use_sky ? 1 : 0);
    if (use_sky) {
        glm::mat4 ivp = glm::mat4(glm::inverse(_frame.projection * _frame.view));
        glUniformMatrix4fv(p->u("u_inv_view_projection"), 1, GL_FALSE, &ivp[0][0]);
        glm::vec3 cam(_frame.camera_position);
        glUniform3fv(p->u("u_camera_pos"), 1, &cam[0]);
        const ProceduralSky& s = env->sky;
        auto c3 = [&](const char* n, const Color& c) {
            glm::vec3 l = FrameBuilder::to_linear(c);
            glUniform3fv(p->u(n), 1, &l[0]);
        };
        c3("u_sky_top", s.sky_top_color);
        c3("u_sky_horizon", s.sky_horizon_color);
        c3("u_ground_bottom", s.ground_bottom_color);
        c3("u_ground_horizon", s.ground_horizon_color);
        glUniform1f(p->u("u_sky_curve"), float(s.sky_curve));
        glUniform1f(p->u("u_ground_curve"), float(s.ground_curve));
        glUniform1f(p->u("u_sky_energy"), float(s.sky_energy * env->background_energy));
        glUniform1i(p->u("u_has_sun"), _frame.has_sun ? 1 : 0);
        glUniform3fv(p->u("u_sun_dir"), 1, &_frame.sun_direction[0]);
        glUniform3fv(p->u("u_sun_color"), 1, &_frame.sun_color[0]);
        glUniform1f(p->u("u_sun_angle_min"), float(s.sun_angle_min));
        glUniform1f(p->u("u_sun_angle_max"), float(std::max(s.sun_angle_max, s.sun_angle_min + 0.01)));
        glUniform1f(p->u("u_sun_curve"), float(s.sun_curve));
        glUniform1f(p->u("u_stars"), float(s.stars));
        bool fog = env->fog_enabled;
        glUniform1i(p->u("u_fog_enabled"), fog ? 1 : 0);
        glm::vec3 fc = FrameBuilder::to_linear(env->fog_light_color) * float(env->fog_light_energy);
        glUniform3fv(p->u("u_fog_color"), 1, &fc[0]);
        glUniform1f(p->u("u_fog_sky_affect"), float(env->fog_sky_affect));
    }
    // At the far plane: drawn where the depth is still clear.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
}

void GlRenderer::_post(glm::ivec2 size, Targets& t, unsigned out_fbo) {
    const Environment* env = _frame.environment;
    bool glow = env && env->glow_enabled;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_empty_vao);
    if (glow) {
        GlProgram* g = _programs["pass:glow"].get();
        if (g) {
            _pass_timer.begin(PassTimer::GLOW);
            glUseProgram(g->id);
            glViewport(0, 0, t.glow_size.x, t.glow_size.y);
            glActiveTexture(GL_TEXTURE0);
            // Threshold pass from the full frame into the first glow target.
            glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[0]);
            glBindTexture(GL_TEXTURE_2D, t.color);
            glUniform1i(g->u("u_threshold_pass"), 1);
            glUniform2f(g->u("u_texel"), 1.0f / size.x * 2.0f, 1.0f / size.y * 2.0f);
            glUniform1f(g->u("u_threshold"), float(env->glow_hdr_threshold));
            glUniform1f(g->u("u_bloom"), float(env->glow_bloom));
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glUniform1i(g->u("u_threshold_pass"), 0);
            glUniform1f(g->u("u_strength"), float(env->glow_strength));
            glUniform2f(g->u("u_texel"), 1.0f / t.glow_size.x, 1.0f / t.glow_size.y);
            for (int pass = 0; pass < 2; ++pass) {
                glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[1]);
                glBindTexture(GL_TEXTURE_2D, t.glow_tex[0]);
                glUniform2f(g->u("u_direction"), 1, 0);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[0]);
                glBindTexture(GL_TEXTURE_2D, t.glow_tex[1]);
                glUniform2f(g->u("u_direction"), 0, 1);
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
            _pass_timer.end();
        }
    }
    GlProgram* p = _post_program(env ? int(env->tonemap_mode) : 0, glow, t.edge_filter);
    glBindFramebuffer(GL_FRAMEBUFFER, out_fbo);
    glViewport(0, 0, size.x, size.y);
    if (!p) return;
    _pass_timer.begin(PassTimer::POST);
    glUseProgram(p->id);
    _bound = nullptr;
    glUniform1i(p->u("u_flip_y"), _flip_y ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, t.glow_tex[0]);
    glUniform1i(p->u("u_color"), 0);
    glUniform1i(p->u("u_glow"), 1);
    if (t.edge_filter) glUniform2f(p->u("u_texel"), 1.0f / float(size.x), 1.0f / float(size.y));
    glUniform1f(p->u("u_glow_intensity"), float(env ? env->glow_intensity : 0.0));
    glUniform1f(p->u("u_exposure"), float(env ? env->tonemap_exposure : 1.0));
    glUniform1f(p->u("u_white"), float(env ? env->tonemap_white : 1.0));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    _pass_timer.end();
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

GlRenderer::GlProgram* GlRenderer::_post_program(int tonemap, bool glow, bool edge_filter) {
    tonemap = std::clamp(tonemap, 0, 3);
    std::string key = "pass:post:" + std::to_string(tonemap) + (glow ? "g" : "") + (edge_filter ? "e" : "");
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second.get();
    const ShaderLibrary::Program& src = ShaderLibrary::get().program("post");
    std::string defines = "#define TONEMAP " + std::to_string(tonemap) + "\n";
    if (glow) defines += "#define GLOW_ON\n";
    if (edge_filter) defines += "#define EDGE_FILTER\n";
    GlProgram* p = src.ok ? _build_program(key, "post", src, defines, false) : nullptr;
    if (!p) _programs[key] = nullptr;
    return p;
}

void GlRenderer::_purge() {
    if (_frame_number % 120 != 0) return;
    auto stale = [this](const GlMesh& g) {
        if (g.owner) return g.owner_alive.expired();  // nothing to upload it from again
        return _frame_number - g.last_used > 600;
    };
    for (auto it = _meshes.begin(); it != _meshes.end();) it = stale(*it->second) ? _meshes.erase(it) : std::next(it);
    for (auto it = _textures.begin(); it != _textures.end();)
        it = _frame_number - it->second->last_used > 600 ? _textures.erase(it) : std::next(it);
}

void GlRenderer::draw_world(World3D* world, glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) return;
    size = glm::min(size, glm::ivec2(16384));
    double now = double(Clock::us()) / 1e6;
    if (_last_clock >= 0) _time += std::min(now - _last_clock, 0.25);
    _last_clock = now;
    // Targets of viewports that are gone.
    for (auto it = _viewport_targets.begin(); it != _viewport_targets.end();)
        it = Object::is_valid(ObjectId{it->first}) ? std::next(it) : _viewport_targets.erase(it);
    RenderWorld* rw = RenderWorld::of(world);
    Camera3D* cam = rw ? rw->get_current_camera() : nullptr;
    if (cam) {
        _ensure_targets(_targets, size, 1, false);
        _render(world, cam, size, *_targets, _target_fbo, false);
    } else {
        // Without a camera the picture is the background alone, one colour: made on one pixel and
        // spread over the target (the player views and menus drawn over it cover it anyway).
        _ensure_targets(_targets, glm::ivec2(1), 1, true);
        _render(world, nullptr, glm::ivec2(1), *_targets, _targets->out_fbo, false);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _targets->out_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _target_fbo);
        glBlitFramebuffer(0, 0, 1, 1, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, _target_fbo);
        glViewport(0, 0, size.x, size.y);
    }
    _pass_timer.end_frame();
    _cpu_ms = double(Clock::us() - uint64_t(now * 1e6)) / 1000.0;
}

void GlRenderer::_draw_viewport(SubViewport& vp, RenderFrame::Stats& stats) {
    glm::ivec2 size = vp.get_size();
    std::unique_ptr<Targets>& slot = _viewport_targets[vp.get_instance_id().value];
    int samples = int(vp.get_msaa());
    // Drawn every frame: always, or whenever it is shown (the player views are).
    const bool every_frame = vp.get_update_mode() == SubViewport::UpdateMode::ALWAYS ||
                             vp.get_update_mode() == SubViewport::UpdateMode::WHEN_VISIBLE;
    const bool filtered = _software && samples > 1 && every_frame &&
                          long(size.x) * long(size.y) >= SOFTWARE_MSAA_PIXELS;
    if (filtered) samples = 1;
    _ensure_targets(slot, size, samples, true);
    Targets& t = *slot;
    t.edge_filter = filtered;
    _drawing_viewport = &vp;
    // Drawn straight into the sampled picture, the right way up: no turning copy afterwards.
    _flip_y = true;
    _render(vp.get_viewport_world_3d(), vp.get_camera(), size, t, t.out_fbo, vp.has_transparent_background());
    stats = _frame.stats;
    if (!vp.get_canvas().empty()) {
        unsigned keep = _target_fbo;
        _target_fbo = t.out_fbo;
        draw_canvas_scaled(vp.get_canvas(), size, vp.get_size_2d());
        _target_fbo = keep;
    }
    _flip_y = false;
    glBindFramebuffer(GL_FRAMEBUFFER, _target_fbo);
    t.rendered = true;
    _drawing_viewport = nullptr;
    // Drawn once: only the picture is needed from now on.
    if (vp.get_update_mode() == SubViewport::UpdateMode::ONCE) t.release_work();
}

std::shared_ptr<Image> GlRenderer::read_viewport_pixels(const SubViewport& vp) {
    auto it = _viewport_targets.find(vp.get_instance_id().value);
    if (it == _viewport_targets.end() || !it->second->rendered) return nullptr;
    Targets& t = *it->second;
    auto img = Image::create(t.size.x, t.size.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.out_fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The sampled copy has the top row first already.
    glReadPixels(0, 0, t.size.x, t.size.y, GL_RGBA, GL_UNSIGNED_BYTE, img->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _target_fbo);
    return img;
}

int GlRenderer::get_viewport_samples(const SubViewport& vp) const {
    auto it = _viewport_targets.find(vp.get_instance_id().value);
    return it == _viewport_targets.end() ? 1 : it->second->samples;
}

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

void GlRenderer::_render(World3D* world, Camera3D* cam, glm::ivec2 size, Targets& targets, unsigned out_fbo,
                         bool transparent) {
    ++_frame_number;
    _program_switches = 0;
    RenderWorld* rw = RenderWorld::of(world);
    // One view keeps a map of still casters: the first one with a camera that draws every frame
    // (the window's, or a player's view over a window without a camera of its own). Two views
    // sharing it would make it anew for each.
    RenderFrame::ShadowCache& cache = _frame.shadow_cache;
    const uint64_t view_id = _drawing_viewport ? _drawing_viewport->get_instance_id().value : 0;
    if (cam && view_id != _shadow_view && (_shadow_view == NO_VIEW || get_frame_count() > _shadow_view_frame + 1)) {
        _shadow_view = view_id;
        cache.stale = true;
    }
    if (view_id == _shadow_view) _shadow_view_frame = get_frame_count();
    cache.wanted = _shadow_cache && view_id == _shadow_view;
    if (!cache.still_material)
        cache.still_material = [this](Material* m, const GeometryInstance3D* g) { return _still_shadow(m, g); };
    if (rw) {
        if (cam) cam->set_viewport_size(Vec2(size));
        FrameBuilder::build(*rw, cam, size, _time, _frame, _fraction);
    } else {
        _frame.clear();
        _frame.size = size;
    }
    FrameBuilder::batch(_frame);
    _split_far(_frame.opaque_batches, _near_opaque);
    _split_far(_frame.shadow_batches, _near_shadow);
    _split_far(_frame.still_batches, _near_still);
    _view_planes = frustum_planes(_frame.projection * _frame.view);
    _shadow_planes = frustum_planes(_frame.shadow_view_projection);
    _still_planes = frustum_planes(_frame.shadow_cache.view_projection);
    // Stream of instances and the light table for this frame.
    glBindBuffer(GL_ARRAY_BUFFER, _instance_vbo);
    stream_into_bound(_instance_capacity, _frame.batched_instances.data(),
                      _frame.batched_instances.size() * sizeof(InstanceData));
    {
        std::vector<glm::vec4>& table = _light_table;
        table.assign(size_t(MAX_FRAME_LIGHTS) * 4, glm::vec4(0.0f));
        for (size_t i = 0; i < _frame.lights.size(); ++i) {
            const FrameLight& l = _frame.lights[i];
            table[i] = glm::vec4(l.position, l.range);
            table[MAX_FRAME_LIGHTS + i] = glm::vec4(l.color, l.attenuation);
            table[MAX_FRAME_LIGHTS * 2 + i] = glm::vec4(l.direction, l.spot_cos);
            table[MAX_FRAME_LIGHTS * 3 + i] = glm::vec4(float(l.type), l.spot_attenuation, l.specular, 0.0f);
        }
        glBindBuffer(GL_UNIFORM_BUFFER, _lights_ubo);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(table.size() * 16), table.data());
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, _lights_ubo);
    }
    glActiveTexture(GL_TEXTURE0 + UNIT_COPIES);
    glBindTexture(GL_TEXTURE_BUFFER, _copies_tex);
    glActiveTexture(GL_TEXTURE0 + UNIT_LIGHT_GRID);
    glBindTexture(GL_TEXTURE_2D, _light_grid_tex);
    if (!_frame.light_grid.empty())
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, LIGHT_GRID_CELLS * 2, LIGHT_GRID_CELLS, GL_RGBA, GL_FLOAT,
                        _frame.light_grid.data());
    glFrontFace(GL_CW);
    _bound = nullptr;

    // Shadow map.
    if (_frame.sun_shadow) {
        _pass_timer.begin(PassTimer::SHADOW);
        glm::ivec2 used = glm::clamp(_frame.shadow_texels, glm::ivec2(1), glm::ivec2(SHADOW_MAP_SIZE));
        glDepthMask(GL_TRUE);
        glPolygonOffset(1.5f, 3.0f);
        if (cache.active && cache.rebuild) _draw_still_map();
        glBindFramebuffer(GL_FRAMEBUFFER, _shadow_fbo);
        glViewport(0, 0, used.x, used.y);
        if (cache.active && _still_tex) {
            _copy_still_map(used);
        } else {
            // Only the used corner (and one texel beyond, which the filter's taps reach).
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, std::min(used.x + 2, SHADOW_MAP_SIZE), std::min(used.y + 2, SHADOW_MAP_SIZE));
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        glEnable(GL_POLYGON_OFFSET_FILL);
        _draw_batches(_frame.shadow_batches, true, false, &_near_shadow);
        glDisable(GL_POLYGON_OFFSET_FILL);
        _pass_timer.end();
    }
    glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
    glBindTexture(GL_TEXTURE_2D, _shadow_tex);

    // Scene into the HDR target (multisampled, then resolved, with MSAA).
    _pass_timer.begin(PassTimer::SCENE);
    glBindFramebuffer(GL_FRAMEBUFFER, targets.ms_fbo ? targets.ms_fbo : targets.fbo);
    glViewport(0, 0, size.x, size.y);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, transparent ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The sky after the opaque scene, only where nothing covers it.
    _unflushed_triangles = 0;
    if (_frame.has_camera) _draw_batches(_frame.opaque_batches, false, false, &_near_opaque);
    if (!transparent) _draw_sky();
    if (_frame.has_camera) _draw_batches(_frame.transparent_batches, false, true);
    glDepthMask(GL_TRUE);
    if (targets.ms_fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.ms_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets.fbo);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    _pass_timer.end();
    _post(size, targets, out_fbo);
    _frame.stats.program_switches = _program_switches;
    _purge();
}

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
    glBindFramebuffer(GL_FRAMEBUFFER, _target_fbo);
    glViewport(0, 0, size.x, size.y);
    glBindVertexArray(_canvas_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _canvas_vbo);
    stream_into_bound(_canvas_capacity, list.vertices().data(), list.vertices().size() * sizeof(CanvasVertex));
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
    for (const CanvasList::Draw& d : list.draws()) {
        if (d.count == 0) continue;
        if (d.clip.z >= 0) {
            glEnable(GL_SCISSOR_TEST);
            // Scissor boxes count from the bottom row.
            // Clip rectangles are in canvas units.
            double kx = double(size.x) / units.x, ky = double(size.y) / units.y;
            int x0 = int(std::lround(d.clip.x * kx)), y0 = int(std::lround(d.clip.y * ky));
            int x1 = int(std::lround((d.clip.x + std::max(0, d.clip.z)) * kx));
            int y1 = int(std::lround((d.clip.y + std::max(0, d.clip.w)) * ky));
            glScissor(x0, _flip_y ? y0 : size.y - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (d.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // A control's own program (its parameters as they are this frame), else the plain one.
        GlProgram* own = d.material ? _canvas_program(*d.material) : nullptr;
        use(own ? own : p);
        if (own) _apply_material(*own, d.material.get(), nullptr);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D,
                      _texture(d.texture.get(), false, int(StandardMaterial::TextureFilter::LINEAR), false));
        glDrawArrays(GL_TRIANGLES, GLint(d.first), GLsizei(d.count));
        ++_canvas_draw_calls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}
