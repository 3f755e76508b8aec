#pragma once
// The driving parameters of a car: the part of an ArcadeCar that the catalogue's stats set.
// ArcadeCar inherits them, so the drive code, the tuning shop and the tools all say
// `car.max_speed`; the catalogue writes the stat-driven fields through Vehicles::apply, the car
// keeps its own values for the rest (off-road and reverse top speed, brakes, wheel turn).
#include <string>

struct CarParams {
    // Set from the catalogue row (Vehicles::apply).
    double max_speed = 30.0;       // m/s on road
    double acceleration = 45.0;    // m/s² at full throttle, before the launch/pull curve
    double grip = 6.0;             // per second decay of sideways speed
    double drift_grip = 1.0;       // lateral grip while drifting
    double steering = 130.0;       // degrees per second at full lock
    double ball_mass = 10.0;       // mass of the car's rigid sphere; the car hands it to its ball
    double weight = 3.0;           // shove weight (half the catalogue weight)
    double offroad_factor = 1.0;
    double launch = 1.0;           // push multiplier at standstill
    double pull = 1.0;             // push multiplier at top speed
    double high_steer = 0.75;      // share of steering left at top speed
    double downforce = 1.0;        // grip multiplier at top speed
    std::string vehicle_trait;
    double body_tilt = 6.0;        // degrees; negative leans into the bend

    // The car's own; the catalogue never touches these.
    double max_speed_offroad = 20.0;
    double max_speed_reverse = 10.0;
    double brake_force = 55.0;
    double drift_steering_bonus = 1.35;
    double wheel_turn = 25.0;      // degrees at full lock
};
