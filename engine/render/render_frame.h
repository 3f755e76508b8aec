#pragma once
// What one frame draws, built on the CPU from a world and its camera: culled and sorted draw items,
// per-instance data (transform, colour, the nearest lights) and the frame's lights. The GL
// renderer turns it into draw calls; the null renderer stops here.
#include "engine/render/environment.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/sun_shadow_fit.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class GeometryInstance3D;
class MultiMesh;
class RenderWorld;
class Camera3D;

constexpr int MAX_LIGHTS_PER_OBJECT = 8;
constexpr int MAX_FRAME_LIGHTS = 256;
// Lights are also binned into a grid over the ground plane around the camera, so that a big mesh
// (a road, a tunnel) gets the nearest lights of each spot rather than of its whole box.
constexpr int LIGHT_GRID_CELLS = 128;
constexpr double LIGHT_GRID_CELL_SIZE = 4.0;

// One drawn copy of a surface: the layout of the GPU's instance stream.
struct InstanceData {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 lights[2];  // indices into the frame's lights, -1 for none
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    int surface = 0;
    Material* material = nullptr;  // never null: the default material stands in
    // The node whose per-instance shader parameters apply (null when it has none).
    const GeometryInstance3D* params_node = nullptr;
    const GeometryInstance3D* node = nullptr;  // the node it comes from (the first, once batched)
    uint32_t first_instance = 0;
    uint32_t instance_count = 0;
    uint64_t program_key = 0;
    int priority = 0;
    // A single surface spanning much of the world (ground, road, hills): drawn after the other
    // solid things of its priority, so that the depth test turns away what they cover unshaded.
    bool backdrop = false;
    float depth = 0;  // distance from the camera, for sorting transparent items
    bool transparent = false;
    bool shadow_only = false;
    bool double_sided_shadow = false;
    bool full_detail = false;  // never drawn with coarse lists (GeometryInstance3D::set_full_detail)
};

struct FrameLight {
    enum Type { OMNI = 1, SPOT = 2 };
    int type = OMNI;
    glm::vec3 position{0};
    float range = 1;
    glm::vec3 color{1};  // linear colour × energy
    float attenuation = 1;
    glm::vec3 direction{0, 0, -1};
    float spot_cos = 0;  // cosine of the cone half-angle
    float spot_attenuation = 1;
    float specular = 0.5f;
};

struct RenderFrame {
    struct Stats {
        int geometries = 0;      // registered drawable nodes
        int visible = 0;         // nodes that passed culling
        int draw_items = 0;      // surfaces to draw (before batching)
        int instances = 0;       // drawn copies
        int lights = 0;          // omni/spot lights in the frame
        int max_lights_per_object = 0;
        int draw_calls = 0;      // set by the GL renderer
        int shadow_draw_calls = 0;
        int program_switches = 0;
        size_t triangles = 0;
        // Set by the GL renderer: of `triangles`, those left out as outside the view, and the
        // triangles drawn into the shadow map.
        size_t triangles_left_out = 0;
        size_t shadow_triangles = 0;
        // Triangles drawn into the map of still casters this frame (none while it serves).
        size_t still_shadow_triangles = 0;
    };

    glm::ivec2 size{0};
    double time = 0;
    bool has_camera = false;
    glm::dmat4 view{1.0}, projection{1.0};
    glm::dvec3 camera_position{0.0};
    const Environment* environment = nullptr;

    std::vector<InstanceData> instances;
    std::vector<DrawItem> opaque;       // sorted by priority, program, material, mesh
    std::vector<DrawItem> transparent;  // back to front
    std::vector<DrawItem> shadow_casters;
    std::vector<FrameLight> lights;
    // LIGHT_GRID_CELLS² cells, two texels (eight light indices, -1 for none) per cell, row by row
    // along +Z; empty when the frame has no omni/spot lights.
    std::vector<glm::vec4> light_grid;
    glm::dvec2 light_grid_origin{0.0};  // world x/z of cell (0, 0)'s corner

    bool has_sun = false;
    glm::vec3 sun_direction{0, -1, 0};  // towards where the light goes
    glm::vec3 sun_color{1};             // linear × energy
    float sun_specular = 0.5f;
    bool sun_shadow = false;
    float sun_shadow_bias = 0.03f;
    glm::dmat4 shadow_view_projection{1.0};
    glm::ivec2 shadow_texels{0};  // the part of the shadow map in use, from `shadow_origin`
    glm::ivec2 shadow_origin{0};  // set by the GL renderer
    // Receivers count as lit this much nearer the sun (of the map's depth span): the same
    // distance whatever span a kept map lends the frame.
    float shadow_depth_bias = 0.0005f;
    // What a caster darkens: its bounds grown by the margin, swept along the light through the box.
    glm::dvec3 shadow_sweep{0.0};
    double shadow_margin = 0.0;

    // Consecutive items of one surface and material become one instanced call; their instances
    // are gathered in call order. See-through ones join from afar too where that keeps every
    // pixel's order (see_through_batches.h).
    struct Batch {
        const DrawItem* item = nullptr;
        uint32_t first = 0;  // into batched_instances
        uint32_t count = 0;
        // Some copy names a light; a batch where none does may draw without the light loop.
        bool lit = false;
    };
    std::vector<Batch> opaque_batches, transparent_batches, shadow_batches;
    // Whether see-through copies may join from afar (kept from frame to frame; off only to compare).
    bool join_see_through = true;
    std::vector<InstanceData> batched_instances;

    // Per batch of each list, the triangles the GL renderer handed over (after detail levels and
    // left-out runs): where a frame's triangles go. Filled only while `tally_batches` is on.
    bool tally_batches = false;
    std::vector<size_t> opaque_tally, transparent_tally, shadow_tally;
    // And the main thread's CPU microseconds for each batch's calls (llvmpipe shades the vertices,
    // sets up and bins the triangles in the call).
    std::vector<double> opaque_tally_us, transparent_tally_us, shadow_tally_us;
    // Casters that stand still (same pose, mesh and materials since first seen) can be kept in a
    // depth map of their own between frames; then `shadow_casters` holds only the others, and on
    // frames that draw that map anew `still_casters` holds the still ones in its box. Kept from
    // frame to frame (clear() leaves it).
    struct ShadowCache {
        bool wanted = false;  // set by the renderer before building
        // Set by the renderer: a view not keeping the map may take its still casters from it
        // where the map holds that view's box on its grid.
        bool lend = false;
        // Whether a material's shadow keeps its shape from frame to frame (set with `wanted`).
        std::function<bool(Material*, const GeometryInstance3D*)> still_material;
        // What the cached map holds.
        const void* world = nullptr;
        uint64_t camera = 0;  // instance id (never reused, unlike an address)
        double texel_size = 0.0;
        glm::vec3 sun_direction{0.0f};
        SunShadowBox box;
        glm::dmat4 view_projection{1.0};
        SunShadowBox frame_box;  // this frame's box, within `box`
        uint64_t generation = 0;  // 0: nothing cached yet
        size_t count = 0;         // still nodes drawn into it
        bool stale = false;       // something it holds changed or left: drawn anew next frame
        bool ripened = false;     // enough still casters it lacks: drawn anew next frame
        uint64_t frames = 0;      // frames built with it
        // This frame: still casters are left to the cached map; it is drawn anew.
        bool active = false;
        bool rebuild = false;
        // This frame takes its still casters from the map without making or following it
        // (`frame_box` is then this frame's box); refused for one build once it found a cached
        // node changed or gone.
        bool borrowed = false;
        bool refused = false;
    } shadow_cache;
    std::vector<DrawItem> still_casters;
    std::vector<Batch> still_batches;

    Stats stats;

    void clear();

private:
    friend class FrameBuilder;
    // The light grid's storage between frames: all cells empty but the ones written last (clear()
    // empties those), so that a frame writes only the cells its lights reach.
    std::vector<glm::vec4> _spare_light_grid;
    std::vector<uint32_t> _light_grid_written;
    // The lists have room for everything the world holds (all in view at once), measured when
    // the world had this many drawable nodes + 1 (0: not yet).
    size_t _room_for = 0;
    size_t _instance_room = 0;
    // A field's copies as last placed in the world, by node id: a field that stands still is not
    // multiplied out again every frame. Dropped once the node is gone.
    struct PlacedCopies {
        Transform3D pose;
        uint64_t multimesh = 0, multimesh_version = 0, mesh = 0, mesh_version = 0;
        int count = 0;
        std::vector<glm::mat4> models;
        std::vector<glm::vec4> colors;
        std::vector<glm::dvec4> spheres;  // centre, radius
        // Per run of GROUP copies a sphere holding all of theirs (radius -1 where one is not finite).
        static constexpr int GROUP = 32;
        std::vector<glm::dvec4> groups;
    };
    std::unordered_map<uint64_t, PlacedCopies> _placed;
    uint64_t _builds = 0;
};

class FrameBuilder {
public:
    // Fills `frame` from the world's registered nodes as seen by `camera` (null: nothing 3D).
    // Nodes and the camera are placed at their poses interpolated by `fraction` (0 the pose at
    // the start of the last physics step, 1 the pose after it).
    static void build(const RenderWorld& world, const Camera3D* camera, glm::ivec2 size, double time,
                      RenderFrame& frame, double fraction = 1.0);
    // Groups the sorted lists into instanced calls (fills the batches and their instance stream).
    static void batch(RenderFrame& frame);
    // Whether `it` may draw in `head`'s call: one surface, material and render state, and the same
    // per-copy values (compared by value, or only from one node).
    static bool same_call(const DrawItem& head, const DrawItem& it, bool params_by_value);
    // `it`'s copies appended to the frame's instance stream as part of `b`.
    static void add_copies(RenderFrame& frame, RenderFrame::Batch& b, const DrawItem& it);
    // The stand-in for surfaces without a material.
    static Material* default_material();
    // sRGB colour to linear light.
    static glm::vec3 to_linear(const Color& c);

private:
    // One build's phases and what they share.
    struct Pass;
    static const RenderFrame::PlacedCopies& _placed_copies(RenderFrame& frame, const GeometryInstance3D* g,
                                                           const Transform3D& gt, const MultiMesh& mm, int count);
};
