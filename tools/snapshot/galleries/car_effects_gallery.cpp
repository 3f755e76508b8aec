#include "tools/snapshot/galleries/car_effects_gallery.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/capsule_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "tools/snapshot/galleries/toolkit_gallery.h"
#include "vehicle/arcade_car.h"
#include "vehicle/autopilot.h"
#include "vehicle/skid_marks.h"

#include <cmath>

namespace {

// Holds the wheel where the gallery's script puts it.
class GalleryPilot : public Autopilot {
public:
    double throttle = 0.0, steer = 0.0;
    bool drift = false;
    void drive(ArcadeCar& car, double) override { car.set_ai_input(throttle, steer, drift); }
};

GalleryPilot& pilot_of(ArcadeCar* car) { return *static_cast<GalleryPilot*>(car->autopilot); }

void step(SceneTree& sim) {
    sim.process_pass(SceneTree::PHYSICS_STEP);
    sim.physics_pass();
    sim.end_of_frame();
}

// Where the script lets the cars go: the level-3 car drifts longest; the others join in so that
// each holds its level when the picture is taken (a join hop costs about 0.4 of charge).
constexpr double FINAL_CHARGE = 3.4;      // level 3 (from 2.8)
constexpr double JOIN_LEVEL_2 = 0.75;     // ... the level-2 car then ends near 2.25
constexpr double JOIN_LEVEL_1 = 1.75;     // ... the level-1 car near 1.25
constexpr double LIGHT_FLAMES = 1.45;     // flames burning for about 1.5 s
constexpr double CALL_TOW = 1.97;         // about 1.1 s into the 2.4 s tow: the car halfway down
constexpr double START_SPEED = 17.0;      // m/s, enough to drift at once
constexpr double LEAN_STEER = 1.0;      // full lock at speed: the body leans about 6 degrees
constexpr int SETTLE_STEPS = 18;          // the cars find the ground before the first drift

double yaw_of(const ArcadeCar* car) {
    const Vec3 f = -car->car_mesh->get_global_basis()[2];
    return std::atan2(-f.x, -f.z);
}

Vec3 turned(const Vec3& v, double yaw) { return basis_from_axis_angle(Vec3(0, 1, 0), yaw) * v; }

}  // namespace

void CarEffectsGallery::register_scene() { SceneRegistry::register_scene(SCENE, build); }

CarEffectsGallery::CarEffectsGallery() : Node3D("CarEffectsGallery") {}

// Out of line: the drivers' type is complete here. The cars never call a driver while they are
// torn down, so the order of the two does not matter.
CarEffectsGallery::~CarEffectsGallery() = default;

std::unique_ptr<Node> CarEffectsGallery::build() {
    // Where the driving cars should finish: drifters in a row at the front, sliding to the left
    // across the picture, the leaning car coming towards the camera at the back right.
    const Pose wanted[DRIVERS] = {{Vec3(-9.0, 0.0, 6.0), 1.25},
                                  {Vec3(0.0, 0.0, 7.0), 1.25},
                                  {Vec3(9.0, 0.0, 6.0), 1.25},
                                  {Vec3(12.0, 0.0, -5.0), 2.6}};
    // Rehearsal, the cars far apart, to learn each one's path from its start.
    const Pose apart[DRIVERS] = {{Vec3(-300.0, 0.0, 0.0), 0.0},
                                 {Vec3(-100.0, 0.0, 0.0), 0.0},
                                 {Vec3(100.0, 0.0, 0.0), 0.0},
                                 {Vec3(300.0, 0.0, 0.0), 0.0}};
    Pose ends[DRIVERS];
    {
        SceneTree sim;
        auto* g = static_cast<CarEffectsGallery*>(sim.get_root()->add_child(std::make_unique<CarEffectsGallery>()));
        g->_stage(sim, apart, ends);
    }
    Pose starts[DRIVERS];
    for (int i = 0; i < DRIVERS; ++i) {
        // The path in the start's own frame, laid down again so that it ends where wanted.
        const Vec3 moved = turned(ends[i].at - apart[i].at, -apart[i].yaw);
        starts[i].yaw = wanted[i].yaw - (ends[i].yaw - apart[i].yaw);
        starts[i].at = wanted[i].at - turned(moved, starts[i].yaw);
        starts[i].at.y = 0.0;
    }
    SceneTree sim;
    auto* g = static_cast<CarEffectsGallery*>(sim.get_root()->add_child(std::make_unique<CarEffectsGallery>()));
    g->_stage(sim, starts, ends);
    std::unique_ptr<Node> out = sim.get_root()->remove_child(g);
    return out;
}

void CarEffectsGallery::_stage(SceneTree& sim, const Pose (&starts)[DRIVERS], Pose (&finals)[DRIVERS]) {
    _build_ground();
    _add_cars(starts);
    _play_out(sim);
    for (int i = 0; i < DRIVERS; ++i) {
        finals[i].at = _driver(i)->car_mesh->get_global_position();
        finals[i].yaw = yaw_of(_driver(i));
    }
}

void CarEffectsGallery::_build_ground() {
    // The camera is current from the start; it only shows once the played-out scene is handed over.
    ToolkitGallery::Stage look;
    look.ground = 0.0;  // the gallery's own ground below carries a collider
    look.glow = true;
    look.sun_degrees = Vec2(-50, 35);
    ToolkitGallery::stage(this, Vec3(0.0, 7.0, 19.0), Vec3(0.0, 1.6, 0.0), 55, look);

    // Flat ground: a collision plane, a meadow and a big asphalt square.
    const double h = 500.0;
    const Vec3 a(-h, 0, -h), b(h, 0, -h), c(h, 0, h), d(-h, 0, h);
    auto* ground = create_child<StaticBody3D>("Boden");
    ground->create_child<CollisionShape3D>()->set_shape(Shape3D::concave({a, d, c, a, c, b}));
    auto* meadow = ground->create_child<MeshInstance3D>("Wiese");
    meadow->set_mesh(PlaneMesh::create(Vec2(2 * h, 2 * h)));
    meadow->set_material_override(StandardMaterial::create(Color::html("#5f8f4a"), 0.9));
    meadow->set_position(Vec3(0.0, -0.02, 0.0));
    auto* asphalt = ground->create_child<MeshInstance3D>("Asphalt");
    asphalt->set_mesh(PlaneMesh::create(Vec2(140.0, 140.0)));
    asphalt->set_material_override(StandardMaterial::create(Color::html("#55585e"), 0.85));

    _skids = create_child<SkidMarks>("Bremsspuren");
}

ArcadeCar* CarEffectsGallery::_add_car(const char* name, const char* vehicle, const Pose& pose) {
    auto car = ArcadeCar::instantiate_scene();
    car->set_name(name);
    car->vehicle_id = vehicle;
    car->device = "";
    car->quiet = true;
    car->skids = _skids;
    _pilots.push_back(std::make_unique<GalleryPilot>());
    car->autopilot = _pilots.back().get();
    car->set_position(pose.at + Vec3(0.0, 1.1, 0.0));
    car->rotate_y(pose.yaw);
    return add_child(std::move(car));
}

void CarEffectsGallery::_add_cars(const Pose (&starts)[DRIVERS]) {
    shield_car = _add_car("Schutzmantel", "racecar", {Vec3(-9.0, 0.0, -1.5), 0.6});
    flame_car = _add_car("Flammenmantel", "sports", {Vec3(-2.5, 0.0, -2.5), 0.6});
    tow_car = _add_car("Abschleppen", "taxi", {Vec3(4.0, 0.0, -2.5), 0.6});
    drift_cars[0] = _add_car("Driftstufe 1", "racecar_green", starts[0]);
    drift_cars[1] = _add_car("Driftstufe 2", "future", starts[1]);
    drift_cars[2] = _add_car("Driftstufe 3", "hatchback", starts[2]);
    lean_car = _add_car("Schräglage", "sedan_sports", starts[3]);

    // 1.8 m figure for scale.
    auto* figure = create_child<MeshInstance3D>("Figur");
    figure->set_mesh(std::make_shared<CapsuleMesh>(0.25, 1.8));
    figure->set_material_override(StandardMaterial::create(Color::html("#e8c13a"), 0.8));
    figure->set_position(Vec3(-5.6, 0.9, 0.0));
}

void CarEffectsGallery::_play_out(SceneTree& sim) {
    step(sim);  // cars ready, standing
    // The cars pass through each other: the picture is about their looks, not their crashes.
    ArcadeCar* all[] = {shield_car, flame_car, tow_car, drift_cars[0], drift_cars[1], drift_cars[2], lean_car};
    for (ArcadeCar* a : all)
        for (ArcadeCar* b : all)
            if (a != b) a->ball->add_collision_exception_with(b->ball);
    for (ArcadeCar* car : {drift_cars[0], drift_cars[1], drift_cars[2], lean_car}) {
        const Vec3 forward = -car->car_mesh->get_global_basis()[2];
        car->ball->set_linear_velocity(forward * START_SPEED);
        pilot_of(car).throttle = 1.0;
    }
    pilot_of(lean_car).steer = LEAN_STEER;
    shield_car->give_shield();

    auto join = [](ArcadeCar* car) {
        GalleryPilot& p = pilot_of(car);
        p.steer = 1.0;
        p.drift = true;
    };
    for (int i = 0; i < SETTLE_STEPS; ++i) step(sim);
    join(drift_cars[2]);
    bool flames = false, towed = false;
    const int limit = 12 * SceneTree::PHYSICS_TICKS_PER_SECOND;
    for (int i = 0; i < limit && drift_cars[2]->drift().charge < FINAL_CHARGE; ++i) {
        const double charge = drift_cars[2]->drift().charge;
        if (charge >= JOIN_LEVEL_2 && !pilot_of(drift_cars[1]).drift) join(drift_cars[1]);
        if (charge >= JOIN_LEVEL_1 && !pilot_of(drift_cars[0]).drift) join(drift_cars[0]);
        if (charge >= LIGHT_FLAMES && !flames) {
            flame_car->give_flames();
            flames = true;
        }
        if (charge >= CALL_TOW && !towed) {
            tow_car->bench(tow_car->car_mesh->get_global_transform());
            towed = true;
        }
        step(sim);
    }
}

