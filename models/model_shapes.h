#pragma once
// Small shape helpers of the figure, kart, buggy, heavy and motorcycle builders: the uniform
// Catmull-Rom spline, and skins through rings whose faces are turned outwards by each ring's own
// centre, so a builder never has to mind in which order its rings run.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node.h"

#include <memory>
#include <string>
#include <vector>

namespace model_shapes {

// The span from b to c with neighbours a and d at t in 0..1.
template <typename V>
V catmull(const V& a, const V& b, const V& c, const V& d, double t) {
    const double t2 = t * t, t3 = t2 * t;
    return 0.5 * (2.0 * b + (c - a) * t + (2.0 * a - 5.0 * b + 4.0 * c - d) * t2 + (-a + 3.0 * b - 3.0 * c + d) * t3);
}

// Span k of a list at t; the end element stands in for a missing neighbour.
template <typename V>
V catmull_at(const std::vector<V>& p, size_t k, double t) {
    const size_t n = p.size();
    const V& a = p[k == 0 ? 0 : k - 1];
    const V& d = p[std::min(k + 2, n - 1)];
    return catmull(a, p[k], p[std::min(k + 1, n - 1)], d, t);
}

// `per_span` samples (t = i / per_span) of every span, then the last point itself.
template <typename V>
std::vector<V> catmull_samples(const std::vector<V>& p, int per_span) {
    std::vector<V> out;
    if (p.empty()) return out;
    for (size_t k = 0; k + 1 < p.size(); ++k)
        for (int i = 0; i < per_span; ++i) out.push_back(catmull_at(p, k, double(i) / per_span));
    out.push_back(p.back());
    return out;
}

// Quad a-b-c-d (in either turn) emitted so that its front faces `outward`.
void quad_out(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward);
void tri_out(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward);

// Skin through rings of equal size: `closed` joins each ring's last point to its first, `caps`
// fans both end rings from their centres. Faces point away from their ring's centre.
void skin(SurfaceBuilder& sb, const std::vector<std::vector<Vec3>>& rings, bool closed, bool caps);
// The same as a mesh node with the material as override.
MeshInstance3D* skin_mesh(Node* parent, const std::vector<std::vector<Vec3>>& rings, std::shared_ptr<Material> material,
                          bool closed, bool caps, const std::string& name = "Coachwork");
// A skin whose faces point away from one fixed point (open sheets such as a helmet shell).
MeshInstance3D* sheet_mesh(Node* parent, const std::vector<std::vector<Vec3>>& rows, const Vec3& inside,
                           std::shared_ptr<Material> material, const std::string& name = "Coachwork");
// A round tube of `sides` along a polyline, no caps.
MeshInstance3D* pipe_mesh(Node* parent, const std::vector<Vec3>& points, double radius, int sides,
                          std::shared_ptr<Material> material, const std::string& name = "Piping");

// A plain standard material (albedo as six-digit hex).
std::shared_ptr<StandardMaterial> standard(const char* hex, double roughness, double metallic = 0.0);

// Moves the node's override material into its mesh's first surface (the mesh is this node's own).
void bake_material(MeshInstance3D* node);

}  // namespace model_shapes
