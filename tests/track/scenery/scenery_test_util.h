#pragma once
// Helpers for the scenery tests: a printable picture of a subtree (names, places, sizes, meshes)
// so that two builds can be compared, and the world box of a subtree.
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/scene/node_3d.h"
#include "toolkit/kit.h"

#include <cstdio>
#include <string>

inline std::string dump(const Node* node, int depth = 0) {
    std::string out(size_t(depth) * 2, ' ');
    out += node->get_name();
    if (auto* n3 = dynamic_cast<const Node3D*>(node)) {
        const Transform3D& t = n3->get_transform();
        char buf[256];
        std::snprintf(buf, sizeof buf, " @(%.4f %.4f %.4f) x(%.4f %.4f %.4f | %.4f %.4f %.4f)", t.origin.x, t.origin.y,
                      t.origin.z, t.basis[0][0], t.basis[0][1], t.basis[0][2], t.basis[1][1], t.basis[2][0],
                      t.basis[2][2]);
        out += buf;
    }
    if (auto* mm = dynamic_cast<const MultiMeshInstance3D*>(node); mm && mm->get_multimesh()) {
        out += " instances=" + std::to_string(mm->get_multimesh()->get_instance_count());
        if (mm->get_multimesh()->get_instance_count() > 0) {
            Vec3 o = mm->get_multimesh()->get_instance_transform(0).origin;
            char buf[96];
            std::snprintf(buf, sizeof buf, " first(%.4f %.4f %.4f)", o.x, o.y, o.z);
            out += buf;
        }
    }
    out += "\n";
    for (Node* c : node->get_children()) out += dump(c, depth + 1);
    return out;
}

// The box of every mesh below the node in its parent's frame (the node's own transform applied).
inline Aabb placed_bounds(const Node3D* node) { return Kit::_bounds(node, node->get_transform()); }

// Siblings of one name are numbered ("Frachtcontainer2"): counts every name that starts so.
inline int count_named(const Node* node, const std::string& name) {
    int n = node->get_name().rfind(name, 0) == 0 ? 1 : 0;
    for (Node* c : node->get_children()) n += count_named(c, name);
    return n;
}
