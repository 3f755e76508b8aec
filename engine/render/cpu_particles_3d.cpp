/*
 * Shows the shared particle simulation through a MultiMesh. Each advance ends in
 * _particles_changed, which packs the living particles into the leading instances and sets how
 * many are visible.
 */
#include "engine/render/cpu_particles_3d.h"

CpuParticles3D::CpuParticles3D(std::string name) : MultiMeshInstance3D(std::move(name)) {
    auto mm = MultiMesh::create();
    mm->set_use_colors(true);
    mm->set_visible_instance_count(0);
    set_multimesh(mm);
}

void CpuParticles3D::set_mesh(std::shared_ptr<Mesh> mesh) {
    if (get_multimesh()) get_multimesh()->set_mesh(std::move(mesh));
}

std::shared_ptr<Mesh> CpuParticles3D::get_mesh() const {
    return get_multimesh() ? get_multimesh()->get_mesh() : nullptr;
}

Transform3D CpuParticles3D::get_particle_draw_transform(int index) const {
    const auto& ps = get_particles();
    if (index < 0 || index >= int(ps.size())) return Transform3D();
    if (get_use_local_coordinates()) return ps[size_t(index)].transform;
    // The inverse cancels the node's own transform, so a world-space particle stays put when the
    // node moves.
    return get_global_transform().affine_inverse() * ps[size_t(index)].transform;
}

void CpuParticles3D::_process(double delta) { advance(delta); }

void CpuParticles3D::_particles_changed() {
    MultiMesh* mm = get_multimesh().get();
    if (!mm) return;
    const auto& ps = get_particles();
    // The instance count follows the pool, not the living particles, so it changes only when the
    // pool is resized.
    if (mm->get_instance_count() != int(ps.size())) mm->set_instance_count(int(ps.size()));
    // World-space particles are drawn relative to the node, which may have moved since their birth.
    Transform3D to_node = get_use_local_coordinates() ? Transform3D() : get_global_transform().affine_inverse();
    int k = 0;
    for (const auto& p : ps) {
        if (!p.active) continue;
        // An instance index is not a slot index: if only slots 0 and 2 live, they become instances
        // 0 and 1.
        mm->set_instance_transform(k, to_node * p.transform);
        mm->set_instance_color(k, p.color);
        ++k;
    }
    mm->set_visible_instance_count(k);
}
