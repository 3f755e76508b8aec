#pragma once
// Whatever drives a car that has no human at the wheel (the race and arena autopilots, scripted
// test drivers). The car calls `drive` once per rendered frame when it may drive; the call ends by
// setting the input through `set_ai_input`.
class ArcadeCar;

class Autopilot {
public:
    virtual ~Autopilot() = default;
    virtual void drive(ArcadeCar& car, double delta) = 0;
};
