/*
 * Runs a flat-ground world whose car clock is simulated time, moved on by each physics step.
 */
#include "behaviour_world.h"

#include <cmath>

BehaviourWorld::BehaviourWorld(const std::string& group) : FlatGround(group) {
    ArcadeCar::clock_seconds = [this] { return clock; };
}

// The clock lambda captures this, so it must not outlive the world.
BehaviourWorld::~BehaviourWorld() { ArcadeCar::clock_seconds = nullptr; }

void BehaviourWorld::step() {
    // Advanced first, so whatever reads the clock during the step sees the new time.
    clock += SceneTree::PHYSICS_STEP;
    FlatGround::step();
}

void BehaviourWorld::seconds(double s) {
    const int n = int(std::lround(s * SceneTree::PHYSICS_TICKS_PER_SECOND));
    for (int i = 0; i < n; ++i) step();
}

// Checks done before each step: returns 0 if already true, roughly limit on timeout.
double BehaviourWorld::until(const std::function<bool()>& done, double limit) {
    int n = 0;
    const int max = int(limit * SceneTree::PHYSICS_TICKS_PER_SECOND);
    while (!done() && n < max) {
        step();
        ++n;
    }
    return n * SceneTree::PHYSICS_STEP;
}

ArcadeCar* BehaviourWorld::add_free_car(const std::string& vehicle_id, const Vec3& at) {
    return add_car(vehicle_id, at, [](ArcadeCar& car) {
        car.autopilot = nullptr;
        car.device = "";
        car.net_driven = true;
    });
}
