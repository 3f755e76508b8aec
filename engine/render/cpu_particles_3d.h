#pragma once
// A 3D particle emitter simulated on the CPU (see CpuParticleSystem). It draws as a MultiMesh of
// its particle mesh (a QuadMesh for quad particles, any mesh otherwise): one instance per live
// particle, with the particle's transform relative to the node and its colour, so the GL
// renderer batches it like any multi-mesh. Runs in _process.
#include "engine/render/cpu_particle_system.h"
#include "engine/render/multi_mesh_instance_3d.h"

class CpuParticles3D : public MultiMeshInstance3D, public CpuParticleSystem {
public:
    explicit CpuParticles3D(std::string name = "CpuParticles3D");

    void set_mesh(std::shared_ptr<Mesh> mesh);
    std::shared_ptr<Mesh> get_mesh() const;
    // A live particle's transform as drawn, relative to this node.
    Transform3D get_particle_draw_transform(int index) const;

protected:
    void _process(double delta) override;
    Transform3D _emitter_transform() const override { return get_global_transform(); }
    void _particles_changed() override;
};
