/*
 * Builds one still scene from industrial models and a covered stand, and registers its builder
 * under a path. build() sets up sky, low sun, camera and ground, then hands each model to place(),
 * which turns it and gives it to the root. covered_stand() creates its node directly under the
 * root and returns a plain pointer, which goes on to receive the lamps. The plain pointers stay
 * valid because the root owns the nodes, and the caller receives the root.
 */
#include "tools/snapshot/galleries/services_gallery.h"

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_registry.h"
#include "toolkit/vehicle_geometry.h"
#include "worlds/city/industrial_park.h"
#include "worlds/islands/snow_course.h"

namespace {

Basis turn(double degrees) { return basis_from_axis_angle(Vec3(0, 1, 0), deg_to_rad(degrees)); }

void place(Node3D* parent, std::unique_ptr<Node3D> node, const Vec3& at, double degrees) {
    // The turn is multiplied in front of the node's own basis, so a scale or rotation the model
    // came with survives and only its origin is replaced. This has to happen before the next line
    // moves the pointer away.
    node->set_transform(Transform3D(turn(degrees) * node->get_basis(), at));
    parent->add_child(std::move(node));
}

// A simple covered stand: a stepped seat block, four posts and a roof slab over the front.
Node3D* covered_stand(Node3D* parent, const Vec3& at) {
    auto* stand = parent->create_child<Node3D>("grandStandCovered");
    stand->set_position(at);
    auto seats = VehicleGeometry::material(Color::html("7f8894"), 0.8);
    auto roof = VehicleGeometry::material(Color::html("d9e4f0"), 0.7);
    // The centre height is half the block height, so each step reaches down to the ground: k = 0
    // spans 0 to 1.0, k = 3 has centre 2.3 and height 4.6. Depth and spacing are both 1.0, so the
    // blocks meet without gaps.
    for (int k = 0; k < 4; ++k)
        VehicleGeometry::solid(stand, Vec3(0, 0.5 + k * 0.6, 1.5 - k * 1.0), Vec3(12, 1.0 + k * 1.2, 1.0), seats,
                               0.03);
    for (double x : {-5.8, 5.8})
        for (double z : {-2.5, 2.3}) VehicleGeometry::bar(stand, Vec3(x, 0, z), Vec3(x, 6.2, z), 0.25, seats);
    // Centre 6.4 less half of 0.4 puts the underside at 6.2, where the posts end.
    VehicleGeometry::solid(stand, Vec3(0, 6.4, 0), Vec3(13, 0.4, 6.2), roof, 0.05);
    return stand;
}

}  // namespace

void ServicesGallery::register_scene() { SceneRegistry::register_scene("demo/world_services", &ServicesGallery::build); }

std::unique_ptr<Node> ServicesGallery::build() {
    auto root = std::make_unique<Node3D>("ServicesGallery");
    Node3D* r = root.get();
    auto env = Environment::create();
    env->background_mode = Environment::Background::SKY;
    env->sky.sky_top_color = Color::html("#2b3f66");
    env->sky.sky_horizon_color = Color::html("#d9a97c");
    env->sky.ground_horizon_color = Color::html("#8c8a88");
    env->sky.ground_bottom_color = Color::html("#3c3a3a");
    env->ambient_light_source = Environment::AmbientSource::SKY;
    env->ambient_light_energy = 0.55;
    env->tonemap_mode = Environment::Tonemap::ACES;
    r->create_child<WorldEnvironment>("Umgebung")->set_environment(env);
    auto* sun = r->create_child<DirectionalLight3D>("Sonne");
    sun->light_color = Color::html("#ffd9b0");
    sun->light_energy = 0.9;
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(-28), deg_to_rad(40), 0));
    auto* cam = r->create_child<Camera3D>("Kamera");
    cam->set_fov(55);
    cam->set_position(Vec3(4, 22, 78));
    cam->look_at(Vec3(0, 9, 0));
    cam->make_current();
    VehicleGeometry::mesh_instance(r, std::make_shared<PlaneMesh>(Vec2(600, 600)),
                                   VehicleGeometry::material(Color::html("7a7670"), 0.95), "Boden");

    place(r, IndustrialPark::crane(1.0), Vec3(-26, 0, -10), 70);
    place(r, IndustrialPark::factory(1.0, 0), Vec3(-2, 0, 14), 10);
    place(r, IndustrialPark::factory(1.0, 1), Vec3(20, 0, 4), -15);
    place(r, IndustrialPark::factory(1.0, 2), Vec3(38, 0, 22), 0);
    SnowCourse::light_stand(covered_stand(r, Vec3(10, 0, 44)));
    return root;
}
