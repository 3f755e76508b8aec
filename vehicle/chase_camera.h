#pragma once
// The player's view: follows one car from behind and above, lags softly, widens its field of view
// with speed and shakes on hits and hard landings. The owner connects the car's signals to shake.
#include "engine/render/camera_3d.h"
#include "engine/scene/node_ref.h"

#include <random>

class ArcadeCar;

class ChaseCamera : public Camera3D {
public:
    static constexpr double LOOK_UP = 1.2;       // looks at the body's origin this far up
    static constexpr double JUMP_LOOK_UP = 1.0;  // ... and this far when it jumps to a new car
    static constexpr double SHAKE_FADE = 2.0;    // shake strength lost per second
    static constexpr double SHAKE_SHIFT = 0.4;   // metres of lens shift per unit of shake
    static constexpr double FOV_RATE = 3.0;

    explicit ChaseCamera(std::string name = "ChaseCamera");

    double distance = 7.5;
    double height = 3.2;
    double follow_speed = 6.0;
    double fov_slow = 70.0;
    double fov_fast = 82.0;

    // Follows the car from now on, jumping at once to the place behind it (null: follows nobody).
    void set_car(ArcadeCar* car);
    ArcadeCar* get_car() const { return _car.get(); }
    // The shake strength becomes the larger of its current value and `amount`.
    void shake(double amount);
    double get_shake() const { return _shake; }

    // Where the camera wants to be: level behind the car's heading.
    Vec3 wanted_position() const;

    void _physics_process(double delta) override;

private:
    NodeRef<ArcadeCar> _car;
    NodeRef<Node3D> _target;
    double _shake = 0.0;
    std::mt19937 _rng{std::random_device{}()};
};
