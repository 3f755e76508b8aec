#pragma once
// A picture of what the car shows of its state, scene "demo/car_effects" of the snapshot tool:
// cars with the shield aura, the flame coat, drift sparks of all three levels leaving skid marks,
// a car being lowered by the tow drone, and one leaning through a fast curve, with a 1.8 m
// figure for scale. The cars really drive: the scene plays its few seconds in a tree of its own
// before it is handed over, so a single rendered frame already shows every effect under way. A
// first run far apart measures where each driving car ends up; the second starts them so that
// they finish side by side in front of the camera.
#include "engine/scene/node_3d.h"

#include <memory>
#include <vector>

class ArcadeCar;
class Autopilot;
class SceneTree;

class CarEffectsGallery : public Node3D {
public:
    static constexpr const char* SCENE = "demo/car_effects";
    static void register_scene();
    static std::unique_ptr<Node> build();

    CarEffectsGallery();
    ~CarEffectsGallery() override;

    // The cars by role, for tests and tools.
    ArcadeCar* shield_car = nullptr;
    ArcadeCar* flame_car = nullptr;
    ArcadeCar* drift_cars[3] = {nullptr, nullptr, nullptr};  // heading for levels 1, 2, 3
    ArcadeCar* tow_car = nullptr;
    ArcadeCar* lean_car = nullptr;

    // A ground pose of a car: its frame's place and yaw (0 facing -Z, positive turned left).
    struct Pose {
        Vec3 at{0.0};
        double yaw = 0.0;
    };
    static constexpr int DRIVERS = 4;  // drift levels 1, 2, 3 and the leaning car

private:
    // Builds the scene with the driving cars starting at `starts`, plays it out in `sim` and
    // returns the driving cars' final poses.
    void _stage(SceneTree& sim, const Pose (&starts)[DRIVERS], Pose (&finals)[DRIVERS]);
    void _build_ground();
    void _add_cars(const Pose (&starts)[DRIVERS]);
    void _play_out(SceneTree& sim);
    ArcadeCar* _add_car(const char* name, const char* vehicle, const Pose& pose);
    ArcadeCar* _driver(int i) const { return i < 3 ? drift_cars[i] : lean_car; }

    Node* _skids = nullptr;
    // The scripted drivers; the cars hold them by plain pointer.
    std::vector<std::unique_ptr<Autopilot>> _pilots;
};
