#pragma once
// Helpers for looking at built drone models: every drawn mesh under a node with its transform
// relative to that node.
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node_3d.h"

#include <vector>

struct PlacedMesh {
    MeshInstance3D* node;
    Transform3D to_root;
};

inline void collect_meshes(Node* node, const Transform3D& parent, std::vector<PlacedMesh>& out) {
    Transform3D here = parent;
    if (auto* n3 = node->as_node_3d()) here = parent * n3->get_transform();
    if (auto* mi = dynamic_cast<MeshInstance3D*>(node)) out.push_back({mi, here});
    for (Node* child : node->get_children()) collect_meshes(child, here, out);
}

// The meshes under root, placed in root's own frame (root's own transform left out).
inline std::vector<PlacedMesh> placed_meshes(Node3D* root) {
    std::vector<PlacedMesh> out;
    for (Node* child : root->get_children()) collect_meshes(child, Transform3D(), out);
    return out;
}

inline Aabb model_bounds(const std::vector<PlacedMesh>& meshes) {
    Aabb total;
    bool first = true;
    for (const PlacedMesh& m : meshes) {
        Aabb b = m.node->get_mesh()->get_aabb().transformed(m.to_root);
        total = first ? b : total.merge(b);
        first = false;
    }
    return total;
}
