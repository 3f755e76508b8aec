/*
 * Gives the shared particle simulation a planar emitter and reads its particles back as 2D values.
 * _process advances it, and the position and angle readers add the emitter's transform when
 * particles are local.
 */
#include "engine/render/cpu_particles_2d.h"

#include <cmath>

CpuParticles2D::CpuParticles2D(std::string name) : Node(std::move(name)) {
    // Screen space: +Y is down, so things fall towards larger y.
    CpuParticleSystem::set_gravity(Vec3(0.0, 980.0, 0.0));
}

Transform3D CpuParticles2D::_emitter_transform() const {
    // Scale is applied before rotation, so an uneven scale follows the emitter's own turned axes.
    Basis b = basis_from_axis_angle(Vec3(0, 0, 1), _rotation) * basis_from_scale(Vec3(_scale, 1.0));
    return Transform3D(b, Vec3(_position, 0.0));
}

void CpuParticles2D::_process(double delta) { advance(delta); }

Vec2 CpuParticles2D::get_particle_position(int index) const {
    const auto& ps = get_particles();
    // Only the range is checked: a valid index may still name a slot whose particle is not active.
    if (index < 0 || index >= int(ps.size())) return Vec2(0.0);
    Vec3 p = ps[size_t(index)].transform.origin;
    if (get_use_local_coordinates()) p = _emitter_transform().xform(p);
    return Vec2(p);
}

double CpuParticles2D::get_particle_angle(int index) const {
    const auto& ps = get_particles();
    if (index < 0 || index >= int(ps.size())) return 0.0;
    const Basis& b = ps[size_t(index)].transform.basis;
    // The first basis column is the particle's turned X axis.
    double a = std::atan2(b[0].y, b[0].x);
    return get_use_local_coordinates() ? a + _rotation : a;
}

double CpuParticles2D::get_particle_scale(int index) const {
    const auto& ps = get_particles();
    if (index < 0 || index >= int(ps.size())) return 0.0;
    return glm::length(ps[size_t(index)].transform.basis[0]);
}
