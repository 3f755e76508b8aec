#include "tools/snapshot/scene_parts.h"

MeshInstance3D* add_mesh(Node* parent, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                         const Vec3& pos) {
    auto* mi = parent->create_child<MeshInstance3D>(name);
    mi->set_mesh(std::move(mesh));
    mi->set_material_override(std::move(mat));
    mi->set_position(pos);
    return mi;
}

std::shared_ptr<Environment> sky_environment(const char* top, const char* horizon, const char* ground_horizon,
                                             const char* ground_bottom, double ambient_energy) {
    auto env = Environment::create();
    env->background_mode = Environment::Background::SKY;
    env->sky.sky_top_color = Color::html(top);
    env->sky.sky_horizon_color = Color::html(horizon);
    env->sky.ground_horizon_color = Color::html(ground_horizon);
    env->sky.ground_bottom_color = Color::html(ground_bottom);
    env->ambient_light_source = Environment::AmbientSource::SKY;
    env->ambient_light_energy = ambient_energy;
    env->tonemap_mode = Environment::Tonemap::ACES;
    return env;
}
