#pragma once
// Collects a triangle list vertex by vertex and commits it as a mesh surface.
// Smooth normals: each vertex gets the normalised sum of the unit face normals of all triangles of
// the same smoothing group that have a corner at exactly its position; each triangle counts once and a
// degenerate triangle adds nothing. The FLAT group gives each triangle its own face normal.
// Triangles are stored as given; the renderer treats clockwise as front, so a triangle (p0, p1, p2)
// faces along (p2 - p0) x (p1 - p0).
#include "engine/core/math.h"
#include "engine/render/mesh.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

class SurfaceBuilder {
public:
    static constexpr int FLAT = -1;

    void begin(PrimitiveType primitive = PrimitiveType::TRIANGLES);
    void clear() { begin(_primitive); }
    // Room for this many vertices, for a builder that knows an upper bound of what it adds: its
    // list then never doubles through a copy (old and new list both live), and the pages of a
    // large list that no vertex reaches are never taken from the system.
    void reserve(size_t vertices) { _verts.reserve(vertices); }

    // Attributes for the vertices that follow.
    void set_normal(const Vec3& n);
    void set_tangent(const Vec4& t);
    void set_uv(const Vec2& uv);
    void set_uv2(const Vec2& uv);
    void set_color(const Color& c);
    void set_smooth_group(int group) { _group = group; }
    int get_smooth_group() const { return _group; }
    void set_material(std::shared_ptr<Material> material) { _material = std::move(material); }

    void add_vertex(const Vec3& position);
    // Only valid for an indexed builder; indices must be below the vertex count.
    void add_index(uint32_t index);
    void add_triangle_fan(const std::vector<Vec3>& points);

    // Folds identical vertices (same position, attributes and group) into one.
    void index();
    // Expands an indexed list back to one vertex per corner.
    void deindex();
    void generate_normals();
    // Needs UVs and normals; leaves the builder unchanged without them.
    void generate_tangents();

    size_t vertex_count() const { return _verts.size(); }
    size_t index_count() const { return _indices.size(); }
    bool is_indexed() const { return !_indices.empty(); }
    // The triangle count of the list as it stands.
    size_t triangle_count() const;

    // Commits as a new mesh, or as a further surface of `existing`; the builder keeps its data.
    std::shared_ptr<Mesh> commit(std::shared_ptr<Mesh> existing = nullptr);
    SurfaceArrays commit_to_arrays() const;

    // Replaces the contents with a mesh's surface (attributes as the surface has them).
    void create_from(const Mesh& mesh, int surface);
    // Appends a mesh's surface, positions by the whole transform and normals by its basis.
    void append_from(const Mesh& mesh, int surface, const Transform3D& transform);

private:
    struct Vertex {
        glm::vec3 position{0};
        glm::vec3 normal{0};
        glm::vec4 tangent{1, 0, 0, 1};
        glm::vec2 uv{0};
        glm::vec2 uv2{0};
        glm::vec4 color{1};
        int group = 0;
    };
    enum Flags { HAS_NORMAL = 1, HAS_TANGENT = 2, HAS_UV = 4, HAS_UV2 = 8, HAS_COLOR = 16 };

    PrimitiveType _primitive = PrimitiveType::TRIANGLES;
    std::vector<Vertex> _verts;
    std::vector<uint32_t> _indices;
    Vertex _current;
    int _group = 0;
    int _flags = 0;
    std::shared_ptr<Material> _material;
};
