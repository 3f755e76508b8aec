#pragma once
// A test world: flat ground (optionally in a node group), one car on it driven by a script.
#include "engine/physics/static_body_3d.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/arcade_car.h"
#include "vehicle/autopilot.h"

#include <functional>
#include <string>

// Drives with fixed or scripted values.
class ScriptPilot : public Autopilot {
public:
    double throttle = 0.0, steer = 0.0;
    bool drift = false;
    std::function<void(ArcadeCar&)> script;
    int calls = 0;
    void drive(ArcadeCar& car, double) override {
        ++calls;
        if (script) script(car);
        else car.set_ai_input(throttle, steer, drift);
    }
};

class FlatGround {
public:
    // Ground with its top at y = 0, 4 km square, in `group` when one is given.
    explicit FlatGround(const std::string& group = "");
    // A slab of ground of that size (top at y = top) in the group, centred at `center`.
    StaticBody3D* add_patch(const std::string& group, const Vec3& center, const Vec3& size, double top = 0.0);
    // A car of that vehicle, 1.1 m above the ground at `at`, driven by `pilot`.
    ArcadeCar* add_car(const std::string& vehicle_id = "racecar", const Vec3& at = Vec3(0.0),
                       const std::function<void(ArcadeCar&)>& configure = {});
    // One rendered frame and one physics step.
    void step();
    void seconds(double s);

    SceneTree tree;
    ScriptPilot pilot;
    StaticBody3D* ground = nullptr;
};

// Yaw of the car's nose: 0 facing -Z, positive turned left (towards -X).
double heading(const ArcadeCar& car);
