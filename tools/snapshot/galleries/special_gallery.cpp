/*
 * Registers one scene per special, each with a car that uses it and an opponent. build() chooses
 * camera and distances from the special's side and range, adds a solid ground, places both cars
 * and leaves a starter node in the tree. The special itself is used later, from the starter's
 * physics step, so a picture taken in the first two steps does not show it.
 */
#include "tools/snapshot/galleries/special_gallery.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene/scene_registry.h"
#include "items/special_use.h"
#include "tools/snapshot/galleries/toolkit_gallery.h"
#include "core/roster/vehicles.h"
#include "vehicle/arcade_car.h"
#include "vehicle/specials.h"

namespace {

// Uses the special once the cars stand on the ground.
class SpecialStarter : public Node3D {
public:
    explicit SpecialStarter(std::string kind) : Node3D("Start"), kind(std::move(kind)) {}
    std::string kind;
    NodeRef<ArcadeCar> user;
    std::vector<ArcadeCar*> cars;
    int frames = 0;
    void _physics_process(double) override {
        // The counter is raised before the other tests and compared for equality, so the special
        // is used at most once, on the third step. If the user is gone by then, it is not tried
        // again.
        if (++frames != 3 || !user || !get_parent()) return;
        SpecialUse::use(kind, user.get(), cars, {}, get_parent(), nullptr);
    }
};

ArcadeCar* car_at(Node* root, const std::string& id, const Vec3& at) {
    auto car = ArcadeCar::instantiate_scene();
    car->vehicle_id = id;
    car->device = "";
    car->frozen = true;
    car->set_position(at + Vec3(0.0, 1.1, 0.0));
    return root->add_child(std::move(car));
}

// The first row with this special wins; a special that no row carries is shown on the fallback
// car.
std::string user_vehicle(const std::string& kind) {
    for (const VehicleRow& row : Vehicles::LIST)
        if (row.special == kind) return row.id;
    return "racecar";
}

}  // namespace

void SpecialGallery::register_scenes() {
    for (const std::string& kind : Specials::KEYS)
        SceneRegistry::register_scene(PREFIX + kind, [kind] { return build(kind); });
}

std::unique_ptr<Node> SpecialGallery::build(const std::string& kind) {
    auto root = std::make_unique<Node3D>("Spezialitaeten");
    const Specials::Info& info = Specials::INFO.at(kind);
    // Drops are watched from behind the car, everything else from the side, looking ahead.
    const bool behind = info.side < 0;
    // For side > 0 the foe's distance grows with the range but stops at 12: a range of 20 gives z
    // = -9, a range of 40 would give -18 and is held at -12. The focus below then lies halfway
    // between the cars.
    const double ahead = behind ? 6.0 : info.side > 0 ? -std::min(info.range * 0.45, 12.0) : 4.5;
    ToolkitGallery::Stage look;
    look.ground = 400.0;
    look.ground_color = Color::html("#55595e");
    const Vec3 eye = behind ? Vec3(7.0, 4.5, 16.0) : Vec3(11.0, 5.0, 6.0);
    const Vec3 focus = behind ? Vec3(0.0, 1.0, 3.0) : Vec3(0.0, 1.2, ahead * 0.5);
    ToolkitGallery::stage(root.get(), eye, focus, 50, look);
    auto* ground = root->create_child<StaticBody3D>("Boden");
    ground->set_position(Vec3(0.0, -0.5, 0.0));
    // The stage's ground is only a mesh, so the cars need this body. The box is 1 high and centred
    // at -0.5, which puts its top at y = 0, level with the visible plane.
    ground->create_child<CollisionShape3D>()->set_shape(Shape3D::box(Vec3(400.0, 1.0, 400.0)));

    ArcadeCar* user = car_at(root.get(), user_vehicle(kind), Vec3(0.0));
    ArcadeCar* foe = car_at(root.get(), "police", behind ? Vec3(0.6, 0.0, 9.0) : Vec3(0.6, 0.0, ahead));
    auto* starter = root->create_child<SpecialStarter>(kind);
    starter->user = user;
    starter->cars = {user, foe};
    return root;
}
