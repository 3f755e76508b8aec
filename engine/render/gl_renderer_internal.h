#pragma once
// What the OpenGL renderer's files share: its GPU records and the texture units and uniforms their
// programs agree on. Only the renderer's own files include this.
#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gl_detail {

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
    U_SHADOW_SCALE, U_SHADOW_OFFSET, U_AMBIENT_SKY, U_AMBIENT_GROUND, U_LIGHT_GRID_ON, U_LIGHT_GRID_ORIGIN,
    U_LIGHT_GRID_CELL, U_LIGHT_GRID_CELLS, U_FOG_ENABLED, U_FOG_COLOR, U_FOG_DENSITY, U_FOG_HEIGHT,
    U_FOG_HEIGHT_DENSITY, U_ALPHA_SCISSOR, U_ALBEDO, U_ROUGHNESS, U_METALLIC, U_SPECULAR, U_EMISSION,
    U_EMISSION_ENERGY, U_NORMAL_SCALE, U_UV1_SCALE, U_UV1_OFFSET, U_COAT_RIM, U_SWITCHED, U_ALBEDO_LINEAR,
    U_EMISSION_LINEAR, KNOWN_COUNT
};
constexpr const char* KNOWN_NAMES[KNOWN_COUNT] = {
    "u_view", "u_projection", "u_camera_pos", "u_time", "u_viewport_size", "u_has_sun", "u_sun_dir",
    "u_sun_color", "u_sun_specular", "u_shadow_enabled", "u_shadow_matrix", "u_shadow_bias",
    "u_shadow_depth_bias", "u_shadow_texel", "u_shadow_scale", "u_shadow_offset", "u_ambient_sky", "u_ambient_ground",
    "u_light_grid_on", "u_light_grid_origin", "u_light_grid_cell", "u_light_grid_cells", "u_fog_enabled",
    "u_fog_color", "u_fog_density", "u_fog_height", "u_fog_height_density", "u_alpha_scissor", "u_albedo",
    "u_roughness", "u_metallic", "u_specular", "u_emission", "u_emission_energy", "u_normal_scale",
    "u_uv1_scale", "u_uv1_offset", "u_coat_rim", "u_switched", "u_albedo_linear", "u_emission_linear"
};
static_assert(KNOWN_NAMES[KNOWN_COUNT - 1] != nullptr, "a name for each");

// Hands `bytes` of `data` to the bound array buffer, growing its storage only when it is too small.
void stream_into_bound(size_t& capacity, const void* data, size_t bytes);

}  // namespace gl_detail

// A run of consecutive triangles of one index list (or of vertices, unindexed) and its bounds in
// the mesh's frame.
struct SurfaceRun {
    uint32_t first = 0, count = 0;  // indices (vertices when unindexed)
    glm::vec3 lo{0.0f}, hi{0.0f};
};

struct GlRenderer::GlMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int count = 0;
    bool indexed = false;
    bool folded = false;  // an unindexed list whose like corners share a vertex (see fold_corners)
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
    uint64_t values_version = 0;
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
    std::weak_ptr<const void> owner_alive;  // the texture it was made from
    ~GlTexture() {
        if (id) glDeleteTextures(1, &id);
    }
};

struct GlRenderer::GlPicture {
    unsigned tex = 0, fbo = 0;
    glm::ivec2 size{0};
    uint64_t version = ~uint64_t(0);
    // Picture units to the texture's pixels, as last drawn.
    glm::dvec2 scale{0.0}, shift{0.0};
    uint64_t last_used = 0;
    std::weak_ptr<const void> owner_alive;
    ~GlPicture() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (tex) glDeleteTextures(1, &tex);
    }
};

struct GlRenderer::GlProgram {
    unsigned id = 0;
    bool standard = false;  // drawn with the standard material's uniforms
    bool moves_vertices = false;  // its vertex stage places corners apart from the mesh's positions
    bool presets = false;  // a file drawn with it has presets (its materials look them up)
    const ShaderLibrary::Program* source = nullptr;
    // Looked up by plain text: no string is made per uniform set.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> loc;
    std::unordered_map<int, unsigned> type;  // by location
    std::vector<std::pair<std::string, int>> user_samplers;  // name, unit
    uint32_t units = 0;  // the texture units its samplers read, one bit each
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
    uint64_t wanted = 0;  // the last render that asked for it (scene programs)
    // A material's program with the light loop that has a twin without it: the last render a lit
    // copy asked for it.
    bool lit_twin = false;
    uint64_t lit_wanted = 0;
    uint64_t wide_wanted = 0;  // the program without the loop: the last render a wide unlit draw asked for it
    int copy_base = -1, copy_vertices = -1;
    std::array<int, gl_detail::KNOWN_COUNT> known{};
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
    uint64_t drawn_frame = 0;  // the renderer's frame count when last drawn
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

