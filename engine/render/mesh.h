#pragma once
// A mesh: surfaces of vertex arrays (GPU data is float), each with its own material.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/resource.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

enum class PrimitiveType { TRIANGLES, LINES };

// One surface's arrays. Optional arrays are empty or as long as `positions`.
struct SurfaceArrays {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> tangents;  // xyz tangent, w the bitangent sign
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec2> uv2s;
    std::vector<glm::vec4> colors;  // RGBA with alpha
    std::vector<uint32_t> indices;  // empty: not indexed

    size_t vertex_count() const { return positions.size(); }
    size_t index_count() const { return indices.empty() ? positions.size() : indices.size(); }
    // Optional arrays of the wrong length are dropped and bad indices removed (with a line on stderr).
    bool validate(const char* what = "Mesh");
};

class Mesh : public Resource {
public:
    // A coarser index list over the surface's own vertices, for copies seen from afar; `error`
    // is how far (in mesh units) its outline may stray from the full surface.
    struct Lod {
        std::vector<uint32_t> indices;
        float error = 0.0f;
        // The list bridges the surface's hollows (one shell round a cluster of lumps): cast as a
        // shadow of the finer surface it would darken that surface's lit hollows, so the shadow
        // map takes it only for copies the view draws with it.
        bool fills_hollows = false;
    };
    struct Surface {
        PrimitiveType primitive = PrimitiveType::TRIANGLES;
        SurfaceArrays arrays;
        std::vector<Lod> lods;  // finest first; empty: the renderer derives its own
        std::shared_ptr<Material> material;
        Aabb aabb;
        // How far the farthest vertex lies from the box's centre (0: not known, after vertices
        // were moved in place).
        float radius = 0.0f;
        uint64_t version = 0;
        // Changes with the arrays' lengths, the indices or the coarse lists, not with vertex
        // values edited in place: the GPU copy then keeps its buffers and only takes new values.
        uint64_t shape_version = 0;
        // Changes with everything but the positions, normals and tangents: what skinning leaves
        // as it was need not be sent again.
        uint64_t values_version = 0;
        // The arrays' sizes, kept when the arrays themselves have gone to the GPU.
        size_t vertex_count = 0;
        size_t index_count = 0;
        bool arrays_dropped = false;
    };

    Mesh() = default;
    static std::shared_ptr<Mesh> create() { return std::make_shared<Mesh>(); }

    // Returns the new surface's index (or -1 when the arrays are unusable).
    int add_surface(SurfaceArrays arrays, std::shared_ptr<Material> material = nullptr,
                    PrimitiveType primitive = PrimitiveType::TRIANGLES);
    int get_surface_count() const { return int(_surfaces.size()); }
    const SurfaceArrays& surface_get_arrays(int surface) const;
    PrimitiveType surface_get_primitive(int surface) const;
    std::shared_ptr<Material> surface_get_material(int surface) const;
    void surface_set_material(int surface, std::shared_ptr<Material> material);
    const Surface* get_surface(int surface) const;
    void surface_remove(int surface);
    void clear_surfaces();
    // Replaces a surface's arrays (vertex animation, rebuilt labels); its coarse lists go.
    void surface_update(int surface, SurfaceArrays arrays);
    // Coarse index lists for an indexed triangle surface, finest first; lists with indices out of
    // range or in broken triples are dropped.
    void surface_set_lods(int surface, std::vector<Lod> lods);
    // Vertex values changed in place, without a copy (skinning): change the values of the arrays
    // surface_arrays_to_edit gives (never their lengths), then call surface_edited. Null for no
    // such surface. `moved_only`: only positions, normals and tangents changed.
    SurfaceArrays* surface_arrays_to_edit(int surface);
    void surface_edited(int surface, bool moved_only = false);

    // For meshes nothing reads once they are drawn (scenery made for one track): the renderer
    // then keeps its GPU copy (on a software rasteriser that is host memory as well) for as long
    // as the mesh lives and lets the arrays here go. Reading a surface's arrays after that gives
    // empty arrays (with a line on stderr); the renderer hands them back when it closes. Any
    // change made to the mesh later ends it: a mesh still being worked on keeps its arrays.
    void set_gpu_only(bool gpu_only) { _gpu_only = gpu_only; }
    bool is_gpu_only() const { return _gpu_only; }
    // For a mesh spread over tens of metres (a piece of a creek's stones): the renderer measures
    // a copy's distance for its coarse lists to the near side of the surface's bounds rather than
    // to the copy's origin, so the part nearest the camera never shows a list meant for its middle.
    void set_spread(bool spread) { _spread = spread; }
    bool is_spread() const { return _spread; }
    // For the renderer: lets a surface's arrays go (its sizes and bounds stay), or puts them back.
    void surface_drop_arrays(int surface) const;
    void surface_restore_arrays(int surface, SurfaceArrays arrays) const;
    // The renderer holding GPU-only meshes: reading a surface whose arrays went (a model copied
    // from a shared template) on the thread that set it asks it for them back first. `owner` names
    // who set it, so only it clears it; null `restore` clears.
    using ArrayRestorer = void (*)(const void* owner, const Mesh& mesh, int surface);
    static void set_array_restorer(const void* owner, ArrayRestorer restore);
    // For a process that never draws (the dedicated server): every surface lets its arrays and its
    // coarse lists go, as a mesh handed to the GPU does; sizes, bounds and materials stay.
    void drop_draw_data();

    Aabb get_aabb() const { return _aabb; }
    // Total triangles over all triangle surfaces.
    size_t get_triangle_count() const;
    // Appends every surface of `other`, transformed; surfaces with the same material object are
    // joined into one.
    void merge(const Mesh& other, const Transform3D& transform = Transform3D());

protected:
    void _recompute_aabb();
    std::vector<Surface> _surfaces;
    Aabb _aabb;

private:
    const Surface* _readable(int surface) const;
    bool _gpu_only = false;
    bool _spread = false;
    mutable bool _warned_dropped = false;
};
