/*
 * Walks a node tree counting how often its nodes hold each mesh and multi-mesh, then compares
 * those counts with the shared pointers' use counts. Where they match, no other owner exists and
 * the mesh's draw data is dropped.
 */
#include "engine/render/draw_data.h"

#include "engine/core/features.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"

#include <map>
#include <vector>

namespace {

// The lists point at the nodes' own shared pointers, because a copy would raise use_count and
// spoil the comparison.
struct Holders {
    std::map<const Mesh*, long> of_mesh;
    std::map<const MultiMesh*, long> of_multimesh;
    std::vector<const std::shared_ptr<Mesh>*> meshes;
    std::vector<const std::shared_ptr<MultiMesh>*> multimeshes;
};

void count(Node* node, Holders& h) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(node); mi && mi->get_mesh()) {
        // Only the first sighting adds to the list, so each mesh is judged once.
        if (h.of_mesh[mi->get_mesh().get()]++ == 0) h.meshes.push_back(&mi->get_mesh());
    }
    if (auto* mm = dynamic_cast<MultiMeshInstance3D*>(node); mm && mm->get_multimesh()) {
        if (h.of_multimesh[mm->get_multimesh().get()]++ == 0) h.multimeshes.push_back(&mm->get_multimesh());
    }
    for (Node* child : node->children()) count(child, h);
}

}  // namespace

void drop_draw_data_under(Node* root) {
    if (!root) return;
    Holders h;
    count(root, h);
    // A multi-mesh held only here holds its mesh once more, from inside.
    for (const std::shared_ptr<MultiMesh>* mm : h.multimeshes)
        if (mm->use_count() == h.of_multimesh[mm->get()] && (*mm)->get_mesh()) {
            if (h.of_mesh[(*mm)->get_mesh().get()]++ == 0) h.meshes.push_back(&(*mm)->get_mesh());
        }
    // Three nodes showing a mesh with use_count 3 let it go; a fourth owner elsewhere keeps it.
    for (const std::shared_ptr<Mesh>* m : h.meshes)
        if (m->use_count() == h.of_mesh[m->get()]) (*m)->drop_draw_data();
}

void drop_draw_data_now(Mesh& mesh) {
    if (Features::never_draws()) mesh.drop_draw_data();
}
