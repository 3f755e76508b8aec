/*
 * Stages one shooter and one target car per item and lets the real item code play out between
 * them. register_scenes() binds each scene name to a Kind, and build() uses it to choose camera,
 * car positions and launch. The launch itself is left to a Launcher node in the tree, which counts
 * physics steps and then adds the item beside the cars.
 */
#include "tools/snapshot/galleries/projectile_gallery.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene/scene_registry.h"
#include "items/bomb.h"
#include "items/drone.h"
#include "items/rocket.h"
#include "tools/snapshot/galleries/toolkit_gallery.h"
#include "vehicle/arcade_car.h"

namespace {

// Travels as a plain int through build() and Launcher::kind, because the public header does not
// know this type.
enum Kind { ROCKET, BOMB, DRONE };

// Launches the item once the cars stand on the ground.
class Launcher : public Node3D {
public:
    explicit Launcher(std::string name) : Node3D(std::move(name)) {}
    int kind = ROCKET;
    NodeRef<ArcadeCar> shooter, target;
    std::vector<ArcadeCar*> cars;
    int frames = 0;
    void _physics_process(double) override {
        // True on the third physics step only. The counter keeps running past 3, so there is no
        // second launch.
        if (++frames != 3) return;
        ArcadeCar* from = shooter.get();
        ArcadeCar* to = target.get();
        Node* world = get_parent();
        if (!from || !to || !world) return;
        if (kind == ROCKET) {
            world->add_child(std::make_unique<Rocket>())->launch(from, cars, nullptr, 1.0);
        } else if (kind == BOMB) {
            world->add_child(std::make_unique<Bomb>())->launch(from, cars, false);
        } else {
            auto* drone = world->add_child(std::make_unique<Drone>());
            // Asks for the target at each call instead of storing the car. It is set before
            // launch() so that the drone has it from the start.
            drone->leader = [this] { return target.get(); };
            drone->launch(from, cars, nullptr, 1.0);
        }
    }
};

// The fields are set before the car joins the tree. It starts 1.1 above the given point, and the
// returned pointer is only borrowed, since root owns the car.
ArcadeCar* car_at(Node* root, const std::string& id, const Vec3& at, double yaw) {
    auto car = ArcadeCar::instantiate_scene();
    car->vehicle_id = id;
    car->device = "";
    car->frozen = true;
    car->set_position(at + Vec3(0.0, 1.1, 0.0));
    car->set_rotation(Vec3(0.0, yaw, 0.0));
    return root->add_child(std::move(car));
}

}  // namespace

void ProjectileGallery::register_scenes() {
    SceneRegistry::register_scene(ROCKET_SCENE, [] { return build(ROCKET); });
    SceneRegistry::register_scene(BOMB_SCENE, [] { return build(BOMB); });
    SceneRegistry::register_scene(DRONE_SCENE, [] { return build(DRONE); });
}

std::unique_ptr<Node> ProjectileGallery::build(int kind) {
    auto root = std::make_unique<Node3D>("Geschosse");
    ToolkitGallery::Stage look;
    look.ground = 400.0;
    look.ground_color = Color::html("#55595e");
    // The rocket is seen from beside the shooter, looking down its path. The bomb camera looks at
    // z = -28, close to the target at -30, and the drone camera at the origin, where its target
    // stands.
    const Vec3 eye = kind == ROCKET ? Vec3(9.0, 3.2, 3.0) : kind == BOMB ? Vec3(12.0, 5.0, -14.0) : Vec3(10.0, 5.0, 9.0);
    const Vec3 focus = kind == ROCKET ? Vec3(0.0, 1.2, -15.0) : kind == BOMB ? Vec3(0.0, 1.0, -28.0) : Vec3(0.0, 2.0, 0.0);
    ToolkitGallery::stage(root.get(), eye, focus, 50, look);
    auto* ground = root->create_child<StaticBody3D>("Boden");
    ground->set_position(Vec3(0.0, -0.5, 0.0));
    // The box is 1 high and centred at -0.5, so its top lies at y = 0. It is as wide as the drawn
    // ground.
    ground->create_child<CollisionShape3D>()->set_shape(Shape3D::box(Vec3(400.0, 1.0, 400.0)));

    ArcadeCar* shooter = nullptr;
    ArcadeCar* target = nullptr;
    if (kind == DRONE) {
        shooter = car_at(root.get(), "racecar", Vec3(0.0, 0.0, 45.0), 0.0);
        target = car_at(root.get(), "sedan_sports", Vec3(0.0), 0.0);
    } else {
        shooter = car_at(root.get(), "racecar", Vec3(0.0), 0.0);
        target = car_at(root.get(), "police", Vec3(kind == BOMB ? 0.8 : 0.0, 0.0, kind == BOMB ? -30.0 : -70.0), 0.4);
    }
    // A direct child of the root, because Launcher adds the item to its own parent.
    auto* launcher = root->create_child<Launcher>("Start");
    launcher->kind = kind;
    launcher->shooter = shooter;
    launcher->target = target;
    launcher->cars = {shooter, target};
    return root;
}
