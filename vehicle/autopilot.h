#pragma once
// Whatever drives a car that has no human at the wheel (the race and arena autopilots, scripted
// test drivers). The car calls `drive` once per rendered frame when it may drive; the call ends by
// setting the input through `set_ai_input`.
#include "engine/scene/node_ref.h"

#include <vector>

class ArcadeCar;

// The other cars an autopilot watches. Handles, not pointers: a car that leaves the race (online,
// a player who goes) is freed, and its handle then reads as null.
using CarRefs = std::vector<NodeRef<ArcadeCar>>;

class Autopilot {
public:
    virtual ~Autopilot() = default;
    virtual void drive(ArcadeCar& car, double delta) = 0;
};
