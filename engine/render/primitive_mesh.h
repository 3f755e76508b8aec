#pragma once
// Base of the parametric meshes (box, plane, quad, sphere, cylinder, capsule, torus): one surface
// with normals, UVs and tangents, rebuilt when a parameter changes. All face outwards in the
// engine's winding.
#include "engine/render/mesh.h"
#include "engine/render/surface_builder.h"

class PrimitiveMesh : public Mesh {
public:
    void set_material(std::shared_ptr<Material> material);
    std::shared_ptr<Material> get_material() const { return _material; }

protected:
    // Fills the builder with an indexed list (normals and UVs set per vertex).
    virtual void _generate(SurfaceBuilder& sb) const = 0;
    void _rebuild();

    // Shared helpers for the subclasses: a vertex, and a triangle whose corners are turned so
    // that it faces along its vertex normals (degenerate ones are dropped).
    struct Corner {
        glm::vec3 position, normal;
        glm::vec2 uv;
    };
    static uint32_t _vertex(SurfaceBuilder& sb, std::vector<Corner>& corners, const glm::vec3& p, const glm::vec3& n,
                            const glm::vec2& uv);
    static void _triangle(SurfaceBuilder& sb, const std::vector<Corner>& corners, uint32_t a, uint32_t b, uint32_t c);
    // A lathe about +Y: each profile point is (radius, height, normal radius part, normal y, v).
    static void _lathe(SurfaceBuilder& sb, std::vector<Corner>& corners, const std::vector<glm::vec4>& profile,
                       const std::vector<float>& vs, int segments);

private:
    std::shared_ptr<Material> _material;
};
