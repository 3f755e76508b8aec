/*
 * Resolves which material draws each surface of a mesh node, trying the node's override, then the
 * per-surface replacement, then the mesh's own. It also walks a finished scene and marks meshes
 * held by a single node as GPU-only.
 */
#include "engine/render/mesh_instance_3d.h"

#include "engine/render/multi_mesh_instance_3d.h"

void MeshInstance3D::set_surface_override_material(int surface, std::shared_ptr<Material> material) {
    if (surface < 0 || surface > 4096) return;
    // Grows just far enough, padding with null: setting surface 3 on an empty list makes 4
    // entries, and the null ones fall through to the mesh's material.
    if (surface >= int(_surface_overrides.size())) _surface_overrides.resize(size_t(surface) + 1);
    _surface_overrides[size_t(surface)] = std::move(material);
}

std::shared_ptr<Material> MeshInstance3D::get_surface_override_material(int surface) const {
    if (surface < 0 || surface >= int(_surface_overrides.size())) return nullptr;
    return _surface_overrides[size_t(surface)];
}

std::shared_ptr<Material> MeshInstance3D::get_active_material(int surface) const {
    if (get_material_override()) return get_material_override();
    if (auto m = get_surface_override_material(surface)) return m;
    return _mesh ? _mesh->surface_get_material(surface) : nullptr;
}

Material* MeshInstance3D::get_active_material_ptr(int surface) const {
    if (Material* m = get_material_override().get()) return m;
    if (surface >= 0 && surface < int(_surface_overrides.size()) && _surface_overrides[size_t(surface)])
        return _surface_overrides[size_t(surface)].get();
    const Mesh::Surface* s = _mesh ? _mesh->get_surface(surface) : nullptr;
    return s ? s->material.get() : nullptr;
}

size_t mark_unshared_meshes_gpu_only(Node* root) {
    if (!root) return 0;
    size_t marked = 0;
    // get_mesh() returns a reference and adds no count, so 1 means this node alone holds the mesh.
    // Holding a copy of the pointer elsewhere during the walk would leave that mesh unmarked.
    if (auto* mi = dynamic_cast<MeshInstance3D*>(root); mi && mi->get_mesh() && mi->get_mesh().use_count() == 1) {
        mi->get_mesh()->set_gpu_only(true);
        ++marked;
    }
    // A field of copies: its mesh held by its multi-mesh alone, and that by this node alone.
    if (auto* mm = dynamic_cast<MultiMeshInstance3D*>(root); mm && mm->get_multimesh().use_count() == 1) {
        const std::shared_ptr<Mesh>& mesh = mm->get_multimesh()->get_mesh();
        if (mesh && mesh.use_count() == 1) {
            mesh->set_gpu_only(true);
            ++marked;
        }
    }
    for (Node* child : root->get_children()) marked += mark_unshared_meshes_gpu_only(child);
    return marked;
}
