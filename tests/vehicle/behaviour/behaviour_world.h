#pragma once
// The flat test world with a clock that follows the simulated time, so that item rolls and
// rumbles (which run on the monotonic clock) keep step with the physics.
#include "flat_ground.h"

class BehaviourWorld : public FlatGround {
public:
    explicit BehaviourWorld(const std::string& group = "");
    ~BehaviourWorld();
    void step();
    void seconds(double s);
    // Steps until `done` answers true or `limit` seconds have passed; returns the seconds taken.
    double until(const std::function<bool()>& done, double limit = 10.0);
    // A car driven by nobody but the network input (no autopilot, no device): it rumbles and
    // its input is whatever set_net_input gave it.
    ArcadeCar* add_free_car(const std::string& vehicle_id = "racecar", const Vec3& at = Vec3(0.0));
    double clock = 100.0;
};
