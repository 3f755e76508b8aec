#pragma once
// The OpenGL 3.3 core renderer. Needs a current context (Window). Uploads meshes and textures
// lazily and follows their changes, draws one instanced call per batch (sorted by program and
// material), a sun shadow map, the sky, fog, and a tone-mapped HDR frame with glow.
#include "engine/render/cull_planes.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/pass_timer.h"
#include "engine/render/renderer.h"
#include "engine/render/shader_library.h"
#include "engine/render/texture.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

class StandardMaterial;
class ShaderMaterial;
class Camera3D;
class ViewportTexture;
struct SurfaceRun;

class GlRenderer : public Renderer {
public:
    static constexpr int SHADOW_MAP_SIZE = 2048;

    // Null (with a line on stderr) when the context cannot run the renderer.
    static std::unique_ptr<GlRenderer> create();
    ~GlRenderer() override;
    bool is_null() const override { return false; }
    void draw_world(World3D* world, glm::ivec2 size) override;
    void draw_canvas_scaled(const CanvasList& list, glm::ivec2 pixels, glm::ivec2 units) override;
    // Draws into this framebuffer object instead of the window's (0).
    void set_target_framebuffer(unsigned fbo) { _target_fbo = fbo; }
    // Programs that failed to compile or link, by name (each was reported once).
    size_t failed_program_count() const;
    // Programs linked and held (each costs the driver a megabyte or two).
    size_t program_count() const;
    // Of those, material programs with the light loop held in place of their twin without it.
    size_t lit_program_count() const { return _lit_held; }
    // GPU objects held, for tests of the lazy upload.
    size_t cached_mesh_count() const { return _meshes.size(); }
    size_t cached_texture_count() const { return _textures.size(); }
    // Vertices the cached meshes' buffers hold (corners folded where they could).
    size_t cached_vertex_count() const;
    // Texels across the kept map of still shadow casters (0 x 0 before it is first made).
    glm::ivec2 kept_shadow_map_size() const { return _still_size; }
    // Render targets held for sub-viewports.
    size_t viewport_target_count() const { return _viewport_targets.size(); }
    // A viewport's last picture read back (top row first); null before its first picture.
    std::shared_ptr<Image> read_viewport_pixels(const SubViewport& viewport);
    // Samples per pixel the viewport's target really uses (1 when MSAA is off or unsupported).
    int get_viewport_samples(const SubViewport& viewport) const;
    // A viewport not drawn for IDLE_VIEW_FRAMES frames (a hidden player view, a preview no
    // longer shown) lets its working targets go and keeps only its last picture.
    static constexpr uint64_t IDLE_VIEW_FRAMES = 30;
    bool holds_viewport_work(const SubViewport& viewport) const;
    // A material's program no draw asked for in IDLE_PROGRAM_RENDERS renders (the lit twin once no
    // light reaches its copies, the start lights' or an item hit's) is let go: each holds one or two
    // megabytes of driver memory, and built again it comes from the driver's shader cache in a
    // millisecond or two.
    static constexpr uint64_t IDLE_PROGRAM_RENDERS = 150, PROGRAM_SWEEP_RENDERS = 30;
    // A material has one program at a time, with the light loop or without: once a light reaches
    // some copy, the lit program draws all of them (an unlit copy's loop adds nothing) and the one
    // without the loop goes at once, so that a field of cars by the start lights or in a boost's
    // exhaust holds no two programs each. LIT_HOLD_RENDERS after its last lit copy (a few a sweep,
    // so that the rebuilds are spread) it gives way to the one without the loop again.
    // Unlit draws covering more than WIDE_UNLIT_SHARE of the view keep their own program beside
    // the lit one: it stays until none has asked for it in WIDE_UNLIT_RENDERS.
    static constexpr uint64_t LIT_HOLD_RENDERS = 60;
    static constexpr int LIT_RELEASES_PER_SWEEP = 4;
    static constexpr double WIDE_UNLIT_SHARE = 0.15;
    static constexpr uint64_t WIDE_UNLIT_RENDERS = 30;
    // A software rasterizer (llvmpipe and its kin) shades every sample on the CPU: there a
    // viewport drawn every frame at SOFTWARE_MSAA_PIXELS or more gets one sample and an edge
    // filter in its last pass instead, which smooths the same edges at a fraction of the cost.
    static constexpr long SOFTWARE_MSAA_PIXELS = 250000;
    bool is_software() const override { return _software; }
    void set_software(bool on) { _software = on; }
    // Pass timing (off until switched on) and the CPU time of the last draw_world in ms.
    PassTimer& pass_timer() { return _pass_timer; }
    double get_cpu_ms() const { return _cpu_ms; }
    // Leaving out the parts of big surfaces outside a pass's volume (on unless switched off, to
    // compare pictures).
    void set_run_culling(bool on) { _run_culling = on; }
    // Keeping the shadows of casters that stand still in a map of their own between frames (on
    // unless switched off, to compare pictures).
    void set_shadow_cache(bool on);
    // Drawing many copies of a small mesh in few calls from a buffer that holds it side by side
    // (on unless switched off, to compare pictures).
    void set_copy_merging(bool on) { _copy_merging = on; }
    // See-through copies joining an earlier call of theirs where no draw they pass shares their
    // pixels (on unless switched off, to compare pictures and costs).
    void set_see_through_joining(bool on) { _frame.join_see_through = on; }
    // How often a kept canvas picture was drawn into its texture.
    uint64_t get_pictures_drawn() const { return _pictures_drawn; }
    // Waiting for the raster threads where the opaque parts queued would grow past a bound (on
    // unless switched off, to compare).
    void set_part_cap(bool on) { _part_cap = on; }
    // Handing a new map of the still shadow casters to the raster threads in parts, as the
    // opaque scene (on unless switched off, to compare).
    void set_shadow_parts(bool on) { _shadow_parts = on; }
    // Parts handed over so far (each a flush with its fence).
    uint64_t parts_handed_over() const { return _parts_flushed; }

protected:
    void _draw_viewport(SubViewport& viewport, RenderFrame::Stats& stats) override;
    std::shared_ptr<Image> _read_frame(Window* window, std::string& error) override;

private:
    struct GlMesh;
    struct GlTexture;
    struct GlProgram;
    struct Targets;
    GlRenderer();
    bool _init();

    // `lit`: some drawn copy names a light (otherwise the program leaves the light loop out).
    // `wide`: an unlit draw covering much of the view, which takes the program without the light
    // loop even while the lit one is held (its pixels would each run the loop's body once).
    GlProgram* _scene_program(Material* m, bool shadow_pass, const GeometryInstance3D* params_node, bool lit = true,
                              bool wide = false);
    // About the share of the view the batch's copies cover (their bounding spheres; 1 for a
    // backdrop or the camera inside one), counted until it passes `enough`.
    double _view_share(const RenderFrame::Batch& batch, double enough) const;
    bool _shadow_as_plain(const ShaderMaterial& m);
    GlProgram* _build_program(const std::string& key, const std::string& name, const ShaderLibrary::Program& src,
                              const std::string& defines, bool scene, bool canvas = false);
    // The glow pass's program, built when a world with glow is first drawn; null when broken.
    GlProgram* _glow_program();
    // The canvas program of a control's material; null when missing or broken (reported once).
    GlProgram* _canvas_program(const ShaderMaterial& m);
    GlMesh* _mesh(const Mesh* mesh, int surface);
    // Reads a GPU-only mesh's arrays back into it.
    void _give_back(GlMesh& g);
    // Mesh's array restorer while this renderer lives (on the thread that made it).
    static void _give_back_surface(const void* self, const Mesh& mesh, int surface);
    // Builds the mesh's side-by-side copies once (room for `wanted`, if it fits); false where the
    // mesh is too big for them.
    bool _replica(GlMesh& mesh, uint32_t wanted);
    unsigned _texture(Texture* tex, bool mipmaps, int filter, bool repeat);
    void _ensure_targets(std::unique_ptr<Targets>& targets, glm::ivec2 size, int samples, bool viewport);
    // A view's sampled picture: made where missing; given back while the view goes into the window.
    void _ensure_picture(Targets& targets);
    void _ensure_glow(Targets& targets);
    void _drop_picture(Targets& targets);
    // The whole 3D picture of one world from one camera into `out_fbo`.
    void _render(World3D* world, Camera3D* camera, glm::ivec2 size, Targets& targets, unsigned out_fbo,
                 bool transparent);
    unsigned _viewport_texture(const ViewportTexture* texture);
    void _upload_frame_uniforms(GlProgram& p, bool shadow_pass);
    void _apply_material(GlProgram& p, Material* m, const GeometryInstance3D* params_node);
    // Copies of a batch drawn at each detail level: full surface first, then the coarse levels.
    static constexpr int LOD_LEVELS = LOD_OWN_LEVELS;
    using LodSplit = std::array<uint32_t, LOD_LEVELS + 1>;
    // Orders each batch's copies of detailed surfaces from fine to coarse (see-through ones, drawn back
    // to front, from coarse to fine), counted per batch.
    void _split_far(std::vector<RenderFrame::Batch>& batches, std::vector<LodSplit>& splits);
    // The spans of `runs` (merged where they follow on) that any of the copies may show in the
    // pass's volume, into _spans; returns the indices they hold.
    uint32_t _visible_spans(const std::vector<SurfaceRun>& runs, const InstanceData* copies, uint32_t n,
                            bool shadow_pass);
    // Whether a light of the frame reaches a shown run of the batch's copies (a wide surface whose
    // box a light reaches, the road's curbs under the start lights, mostly lies out of its range).
    // True where it cannot tell: copies drawn at a level without runs, vertices the program moves.
    bool _lights_reach_runs(const GlMesh& mesh, const RenderFrame::Batch& batch, const LodSplit& split,
                            bool transparent) const;
    // Whether a material's shadow keeps its shape from frame to frame.
    bool _still_shadow(Material* m, const GeometryInstance3D* params_node);
    // Draws the still casters into their map (sized to its box).
    void _draw_still_map();
    // A depth map of SHADOW_MAP_SIZE texels a side for the sun and its framebuffer (false: none).
    bool _make_shadow_map(unsigned& tex, unsigned& fbo);
    // The sun's map of this frame.
    void _shadow_pass();
    // A map of the frame: laid out as the kept map of still casters from that map's generation
    // `keeps` on (0: not so), and where its moving casters stood (rectangles in its texels).
    struct FrameMap {
        unsigned fbo = 0, tex = 0;
        uint64_t keeps = 0;
        std::vector<glm::ivec4> covered;
    };
    // Whether a frame's map can be laid out as the kept map (it is made and fits).
    bool _lays_out_kept(const RenderFrame::ShadowCache& cache) const;
    // `map` laid out as the kept map: made whole from it where it is not so yet, else where the
    // moving casters stood last frame.
    void _restore_kept_layout(FrameMap& map);
    // Rectangles (x0, y0, x1, y1) of the target from the kept map `from` texels on, into the
    // bound depth target of `target` texels drawn in full.
    void _copy_depth_rects(const std::vector<glm::ivec4>& rects, glm::ivec2 from, glm::ivec2 target);
    // Clears the two texels beyond the used corner of the frame's map.
    void _clear_beyond(glm::ivec2 used);
    // Notes where this frame's casters lie in the kept layout, to be copied back next frame.
    void _note_covered(FrameMap& map, glm::ivec2 origin, glm::ivec2 used);
    void _draw_batches(const std::vector<RenderFrame::Batch>& batches, bool shadow_pass, bool transparent,
                       const std::vector<LodSplit>* splits = nullptr);
    void _draw_sky();
    void _post(glm::ivec2 size, Targets& targets, unsigned out_fbo);
    // The final pass built for this tone mapper and glow (null when it does not build).
    GlProgram* _post_program(int tonemap, bool glow, bool edge_filter);
    // The sky built for what it shows (the plain background is "pass:sky").
    GlProgram* _sky_program(bool stars, bool sun, bool fog);
    // A full-screen pass built once with these defines under `key` (null when it does not build).
    GlProgram* _pass_variant(const std::string& key, const char* name, const std::string& defines);
    void _purge();
    GlProgram* _wanted(GlProgram* p);

    std::unordered_map<uint64_t, std::unique_ptr<GlMesh>> _meshes;
    std::unordered_map<uint64_t, std::unique_ptr<GlTexture>> _textures;
    std::unordered_map<std::string, std::unique_ptr<GlProgram>> _programs;
    // Programs given up this render, kept until the next so that no address a draw still compares
    // with is used again.
    std::vector<std::unique_ptr<GlProgram>> _retired;
    // The lit program of `key` where it is there: asked for by a lit copy, it takes its twin's
    // place; unlit copies draw with it too until _purge lets it go.
    GlProgram* _held_twin(const std::string& key, bool lit);
    // A lit copy asked for the lit program of `key`: its twin without the light loop goes unless
    // a wide unlit draw asked for it lately.
    void _became_lit(GlProgram& p, const std::string& key);
    std::string _twin_key;  // keeps its capacity
    size_t _lit_held = 0;  // lit programs there
    std::unordered_map<std::string, bool> _plain_shadow;  // by program name
    std::vector<LodSplit> _near_opaque, _near_shadow, _near_still, _near_transparent;
    std::vector<InstanceData> _lod_scratch;
    std::vector<uint8_t> _lod_level;
    CullPlanes _view_planes{}, _shadow_planes{}, _still_planes{};
    std::vector<std::pair<uint32_t, uint32_t>> _spans;  // first index, count
    // What the material units hold while a pass draws (0 unknown): llvmpipe sets up its fragment
    // state anew for every texture bound, sampled or not, so only changes the program samples are made.
    std::array<unsigned, 16> _unit_tex{};
    void _bind_unit(const GlProgram& p, int unit, unsigned id);
    std::unique_ptr<Targets> _targets;
    std::unordered_map<uint64_t, std::unique_ptr<Targets>> _viewport_targets;  // by viewport instance id
    const SubViewport* _drawing_viewport = nullptr;
    bool _msaa_warned = false;
    bool _software = false;
    // Programs built so far, and as many as the heap was last trimmed after.
    uint64_t _builds = 0, _trimmed_builds = 0;
    uint64_t _trim_after = 0;  // programs were let go: the heap gives their pages back after this render
    unsigned _instance_vbo = 0;
    unsigned _copies_tex = 0;  // the instance stream as a buffer texture
    size_t _instance_capacity = 0;
    unsigned _lights_ubo = 0;
    unsigned _empty_vao = 0;
    unsigned _white_tex = 0;
    unsigned _normal_tex = 0;
    unsigned _still_fbo = 0, _still_tex = 0;
    glm::ivec2 _still_size{0};
    FrameMap _map;  // the frame's
    std::vector<uint8_t> _covered_tiles;
    static constexpr int RECTS_PER_COPY = 64;  // the copy program's array
    bool _drawing_still = false;  // the shadow pass draws the still casters' map
    unsigned _light_grid_tex = 0;
    unsigned _canvas_vao = 0, _canvas_vbo = 0;
    size_t _canvas_capacity = 0;
    // Kept canvas pictures (CanvasPicture) as drawn, by picture and by its place among that
    // picture's places in one layer (placed twice, each place has its own texels); a layer's
    // vertices with each picture's rectangle moved onto whole pixels, and the texture each such
    // rectangle shows (by its first vertex, in order).
    struct GlPicture;
    std::map<std::pair<uint64_t, uint32_t>, std::unique_ptr<GlPicture>> _pictures;
    std::vector<CanvasVertex> _canvas_placed;
    std::vector<std::pair<uint32_t, unsigned>> _placed_textures;
    // Draws the layer's pictures where their content or placement changed; true if it has any
    // (the layer is then drawn from _canvas_placed).
    bool _place_pictures(const CanvasList& list, glm::ivec2 size, glm::ivec2 units);
    void _draw_picture(const class CanvasPicture& picture, GlPicture& g, glm::ivec2 pixels, glm::dvec2 scale,
                       glm::dvec2 shift);
    uint64_t _pictures_drawn = 0;
    unsigned _target_fbo = 0;
    // The target being drawn keeps its top row first (a viewport's sampled picture).
    bool _flip_y = false;
    // Player views that the window's 2D layer shows first, whole and unscaled go straight into
    // the window where they are shown, instead of into a picture the layer then copies over.
    // A view and its place in the window (pixels from the bottom left: x, y, width, height).
    struct ViewPlace {
        uint64_t view = 0;
        glm::ivec4 rect{0};
        uint64_t frame = 0;  // when a layer last showed it so
    };
    std::vector<ViewPlace> _direct_views;  // as the layer last showed them
    std::vector<ViewPlace> _drawn_direct;  // drawn so in frame `_drawn_direct_frame`
    uint64_t _drawn_direct_frame = 0;
    glm::ivec2 _view_origin{0};  // the corner of the view being drawn in its target
    const ViewPlace* _drawn_direct_at(uint64_t view) const;
    // Whether draw `d` of the window's layer shows player view `vp` whole, unscaled, opaque and
    // untinted; if so, where.
    bool _shows_view_whole(const CanvasList& list, const CanvasList::Draw& d, const SubViewport& vp, glm::ivec2 size,
                           glm::ivec2 units, ViewPlace& place) const;
    // Keeps the views one window layer showed whole (and forgets those it showed otherwise).
    void _note_direct_views(const std::vector<ViewPlace>& whole, const std::vector<uint64_t>& elsewhere);
    // The window's background (its world without a camera) where no view was drawn straight in.
    void _frame_begins(World3D* window_world, glm::ivec2 size) override;
    // The parts of a window of `size` no view drawn straight into it this frame covers.
    std::vector<glm::ivec4> _background_cells(glm::ivec2 size) const;
    // The window's one-pixel background spread over `cells`.
    void _fill_background(const std::vector<glm::ivec4>& cells, glm::ivec2 size);
    bool _background_shown = true;  // around the views, last frame
    uint64_t _background_frame = 0;  // the frame that made it as it began
    std::string _common_source;
    std::string _canvas_source;  // the common part of canvas programs
    // Kept between frames: the program key being looked up, the light table being uploaded.
    std::string _key;
    std::vector<glm::vec4> _light_table;
    uint64_t _frame_number = 0;
    GlProgram* _bound = nullptr;
    int _program_switches = 0;
    // Opaque triangles set up since the last flush (as drawn: far copies with their coarse lists).
    static constexpr size_t FLUSH_TRIANGLES = 8000;
    size_t _unflushed_triangles = 0;
    // Parts handed over and not yet drawn, each with the fence signalled once it is; at most this
    // many at a time.
    static constexpr size_t PARTS_IN_FLIGHT = 2;
    std::array<struct __GLsync*, PARTS_IN_FLIGHT> _flushed_parts{};
    // A slot for one more part (parts drawn meanwhile give theirs back), or null.
    struct __GLsync** _room_for_part();
    // The part being set up grows on while both slots are taken, and llvmpipe keeps every queued
    // triangle's set-up data until its scene is drawn: where the raster threads fell behind, much
    // of a frame was queued at once, and that data made some 10 MB of the windowed race's peak.
    // Past PART_CAP_TRIANGLES this thread waits for the older part instead (the raster threads
    // are busy meanwhile: they are what it waits for) and hands this one over.
    static constexpr size_t PART_CAP_TRIANGLES = 2 * FLUSH_TRIANGLES;
    bool _part_cap = true;
    bool _shadow_parts = true;
    std::array<uint64_t, PARTS_IN_FLIGHT> _part_serial{};  // the order the slots were filled in
    uint64_t _parts_flushed = 0;
    // Waits until the older part is drawn; its slot, or null when none frees.
    struct __GLsync** _wait_for_part();
    double _last_clock = -1.0;
    PassTimer _pass_timer;
    double _cpu_ms = 0.0;
    bool _run_culling = true;
    bool _shadow_cache = true;
    // The view that keeps the map of still casters (0: the window's own), and the frame it last drew.
    static constexpr uint64_t NO_VIEW = ~uint64_t(0);
    uint64_t _shadow_view = NO_VIEW;
    uint64_t _shadow_view_frame = 0;
    bool _copy_merging = true;
};
