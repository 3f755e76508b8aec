/*
 * Builds a still picture of four road crossings, one behind the other, and registers it along with
 * the trophy ceremony's own scene. crossings() sets up its light, ground and camera itself, then
 * gives each CowCrossing a different model and puts it at a chosen point of its crossing.
 */
#include "tools/snapshot/galleries/race_gallery.h"

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/environment.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_registry.h"
#include "race/cow_crossing.h"
#include "race/trophy_ceremony.h"

#include <memory>

namespace {
std::unique_ptr<Node> crossings() {
    auto root = std::make_unique<Node3D>("Kreuzungen");
    auto env = Environment::create();
    // A flat colour serves as background and another as ambient light, so the picture needs no
    // sky.
    env->background_mode = Environment::Background::COLOR;
    env->background_color = Color(0.55f, 0.7f, 0.88f);
    env->ambient_light_source = Environment::AmbientSource::COLOR;
    env->ambient_light_color = Color(0.7f, 0.74f, 0.8f);
    env->ambient_light_energy = 0.6;
    root->create_child<WorldEnvironment>("Umgebung")->set_environment(env);
    auto* sun = root->create_child<DirectionalLight3D>("Sonne");
    sun->set_rotation(Vec3(-0.9, 0.6, 0));
    sun->shadow_enabled = true;
    auto* grass = root->create_child<MeshInstance3D>("Wiese");
    grass->set_mesh(PlaneMesh::create(Vec2(120)));
    grass->set_material_override(StandardMaterial::create(Color(0.33f, 0.55f, 0.25f), 0.9));
    const char* models[] = {"cow", "ram", "forklift", "rover"};
    // The count must match the models array. The crossings lie at z = 0, -14, -28 and -42, all
    // within the grass, which reaches to -60.
    for (int i = 0; i < 4; ++i) {
        const double z = -14.0 * i;
        auto* road = root->create_child<MeshInstance3D>("Strasse");
        road->set_mesh(PlaneMesh::create(Vec2(18, 9)));
        road->set_material_override(StandardMaterial::create(Color(0.2f, 0.2f, 0.22f), 0.8));
        // Raised slightly above the grass at y = 0, as two planes at the same height would flicker
        // into each other.
        road->set_position(Vec3(0, 0.01, z));
        auto* cow = root->create_child<CowCrossing>();
        Transform3D spot;
        spot.origin = Vec3(0, 0, z);
        cow->setup(spot, {}, models[i]);
        // Spreads the animals and vehicles across the road: -3, 0, 3 and again -3 for i = 0 to 3.
        cow->_x = (i % 3 - 1) * 3.0;
        cow->_rest = 1.0;
        // Feeds the crossing its own state through the network path, with no time offset. This has
        // to come after setup() and the two fields above, so that the state carries their values.
        cow->net_apply(cow->net_state(), 0.0);
    }
    auto* cam = root->create_child<Camera3D>("Kamera");
    cam->set_fov(55);
    cam->look_at_from_position(Vec3(16, 13, 16), Vec3(0, 0.5, -19));
    cam->make_current();
    return root;
}
}  // namespace

void RaceGallery::register_scenes() {
    SceneRegistry::register_scene("demo/crossings", crossings);
    // The ceremony registers itself under its own name, so this one call makes both race scenes
    // known.
    TrophyCeremony::register_scene();
}
