/*
 * Builds the particle nodes a battle shows for a lost balloon and for the winners. Both go through
 * one helper that sets what they share. The caller owns the returned node and has to add it to the
 * scene, place it and only then restart it, because the particles do not follow the node.
 */
#include "battle/battle_bursts.h"

#include "engine/render/cpu_particles_3d.h"
#include "engine/render/gradient.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/standard_material.h"

namespace {

// A burst thrown out of one point at once: `amount` camera-facing quads of `size`.
std::unique_ptr<CpuParticles3D> burst(const char* name, int amount, double lifetime, double spread, double speed_min,
                                      double speed_max, double gravity, const Vec2& size, const Color& color) {
    auto p = std::make_unique<CpuParticles3D>(name);
    p->set_halve_on_mobile(false);
    p->set_amount(amount);
    p->set_lifetime(lifetime);
    p->set_one_shot(true);
    p->set_use_local_coordinates(false);
    p->set_direction(Vec3(0.0, 1.0, 0.0));
    p->set_spread(spread);
    p->set_initial_velocity_min(speed_min);
    p->set_initial_velocity_max(speed_max);
    p->set_gravity(Vec3(0.0, -gravity, 0.0));
    auto m = std::make_shared<StandardMaterial>();
    m->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    m->albedo_color = color;
    // The particle colour is multiplied by albedo_color, so both bursts pass white there to keep
    // their tints unchanged.
    m->vertex_color_use_as_albedo = true;
    m->receive_shadows = false;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    m->billboard_mode = StandardMaterial::BillboardMode::ENABLED;
    m->billboard_keep_scale = true;
    auto quad = QuadMesh::create(size);
    quad->set_material(m);
    p->set_mesh(quad);
    p->set_cast_shadow(false);
    return p;
}

}  // namespace

std::unique_ptr<CpuParticles3D> BattleBursts::pop(const Color& color) {
    // The 0.6 s lifetime ends well inside POP_SECONDS, after which the controller frees the node.
    auto p = burst("Platzer", 24, 0.6, 180.0, 3.0, 6.0, 9.8, Vec2(0.15, 0.15), Color(1, 1, 1));
    p->set_explosiveness_ratio(1.0);
    p->set_color(color);
    return p;
}

std::unique_ptr<CpuParticles3D> BattleBursts::confetti(bool mobile) {
    // The helper switches the mobile halving off, so 60 and 150 are the counts used.
    auto p = burst("Konfetti", mobile ? 60 : 150, 3.0, 40.0, 8.0, 14.0, 5.0, Vec2(0.25, 0.15), Color(1, 1, 1));
    p->set_explosiveness_ratio(0.9);
    auto ramp = std::make_shared<Gradient>();
    ramp->add_point(0.0, Color(1.0f, 0.3f, 0.3f));
    ramp->add_point(0.25, Color(1.0f, 0.8f, 0.2f));
    ramp->add_point(0.5, Color(0.3f, 0.9f, 0.4f));
    ramp->add_point(0.75, Color(0.3f, 0.6f, 1.0f));
    ramp->add_point(1.0, Color(0.8f, 0.4f, 1.0f));
    p->set_color_initial_ramp(ramp);
    return p;
}
