#pragma once
// What a model root with its own throttle animation offers the car (hover craft jets, kart
// exhaust flames): the car feeds it 0..1 on every physics step.
class ThrottleHook {
public:
    virtual ~ThrottleHook() = default;
    virtual void set_throttle(double value) = 0;
};
