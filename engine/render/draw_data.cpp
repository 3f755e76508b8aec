#include "engine/render/draw_data.h"

#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"

void drop_draw_data_under(Node* root) {
    if (!root) return;
    if (auto* mi = dynamic_cast<MeshInstance3D*>(root); mi && mi->get_mesh()) mi->get_mesh()->drop_draw_data();
    if (auto* mm = dynamic_cast<MultiMeshInstance3D*>(root); mm && mm->get_multimesh() && mm->get_multimesh()->get_mesh())
        mm->get_multimesh()->get_mesh()->drop_draw_data();
    for (Node* child : root->get_children()) drop_draw_data_under(child);
}
