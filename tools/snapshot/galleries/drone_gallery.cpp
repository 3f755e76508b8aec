/*
 * Builds a still arrangement of drones, skid marks and simple bodies under one root node, which
 * the registry obtains through build. The stage comes first, then the props are placed by hand in
 * metres. The tow drone's height is not free: it follows from the car top, the gap to the hook and
 * the rope length.
 */
#include "tools/snapshot/galleries/drone_gallery.h"

#include "engine/render/capsule_mesh.h"
#include "engine/scene/scene_registry.h"
#include "tools/snapshot/galleries/toolkit_gallery.h"
#include "vehicle/drone_airframe.h"
#include "vehicle/skid_marks.h"
#include "vehicle/tow_drone.h"

#include <cmath>

void DroneGallery::register_scene() { SceneRegistry::register_scene(SCENE, build); }

std::unique_ptr<Node> DroneGallery::build() {
    auto root = std::make_unique<Node3D>("DroneGallery");

    ToolkitGallery::Stage look;
    look.ground = 200.0;
    look.ground_color = Color::html("#55595e");
    look.glow = true;
    look.sun_degrees = Vec2(-50, 35);
    ToolkitGallery::stage(root.get(), Vec3(-6.0, 6.0, -10.0), Vec3(0.5, 2.5, 0.5), 50, look);

    // A drift's marks: two tracks curving across the ground.
    auto* skids = root->create_child<SkidMarks>("Bremsspuren");
    for (int i = 0; i < 40; ++i) {
        double a = i * 0.04, yaw = -a;
        // About a quarter circle of radius 9 around x = 4, z = 2: a runs from 0 to 1.56, so the
        // marks go from (-5, 2) to about (3.9, -7), 0.36 m apart.
        Vec3 centre(4.0 - 9.0 * std::cos(a), 0.02, 2.0 - 9.0 * std::sin(a));
        // Points to the middle of the arc, so the two tracks lie at radius 9.8 and 8.2.
        Vec3 right(std::cos(yaw), 0.0, -std::sin(yaw));
        skids->stamp(centre - right * 0.8, yaw);
        skids->stamp(centre + right * 0.8, yaw);
    }

    // Car stand-in (4 m long, 1.4 m high) hanging 0.15 m below the hook while being lowered.
    const double car_top = 1.9;
    DroneAirframe::box(root.get(), Vec3(1.9, 1.4, 4.0), DroneAirframe::paint(Color::html("#d8453a"), 0.2),
                       Vec3(0.0, car_top - 0.7, 0.0));
    auto* tow = root->create_child<TowDrone>("Rettungsdrohne");
    tow->set_rope_length(2.05);
    // The winch comes to 1.9 + 0.15 + 2.05 = 4.10. The 2.05 repeats the rope length set above;
    // change both together, or the hook leaves its place over the car.
    tow->set_position(Vec3(0.0, car_top + 0.15 + 2.05 - TowDrone::WINCH_Y, 0.0));

    // A second one departing: rope reeled in, pitched back.
    auto* leaving = root->create_child<TowDrone>("Abflug");
    leaving->set_rope_length(0.1);
    leaving->set_position(Vec3(5.0, 5.5, 3.0));
    leaving->set_rotation(Vec3(-0.17, 0.0, 0.0));

    // The drone item's airframe.
    auto* item = root->create_child<DroneAirframe>("Jagddrohne");
    item->build(Color::html("ed7826"), Color::html("ed7826"), Color::html("78e9f4"));
    item->set_scale(Vec3(1.35));
    item->set_position(Vec3(-4.0, 1.2, 3.5));
    item->rotate_y(0.6);

    // 1.8 m figure for scale.
    DroneAirframe::part(root.get(), std::make_shared<CapsuleMesh>(0.25, 1.8),
                        DroneAirframe::paint(Color::html("#e8c13a"), 0.0), Vec3(-2.2, 0.9, -1.0));
    return root;
}
