#pragma once
// A glowing strip on the road between two distances that speeds up every car driving over it. A
// trigger area of one box per metre; on every physics step it renews the pad boost of each car
// whose body touches it, so the boost lasts while a car is on the pad and a moment after.
#include "engine/physics/area_3d.h"

#include <functional>

class Node;
class RaceTrack;

class BoostPad : public Area3D {
public:
    static constexpr double LIFT = 0.06;
    static constexpr double HALF_WIDTH = 5.6;
    static constexpr double STEP = 1.0;
    static constexpr const char* SHADER = "materials/boost_pad";

    // What a touching car (the parent of a body "Ball" in the group "cars") gets on each step:
    // the car's own pad boost. Tests replace it to count touches.
    static std::function<void(Node* car)> boost_car;

    explicit BoostPad(std::string name = "BoostPad");

    // A pad from `from` to `to` metres past the finish line, added to `parent` (which with its
    // ancestors must be untransformed: shapes and strip use world coordinates).
    static BoostPad* create(RaceTrack* track, Node* parent, double from, double to);

    // Cars boosted on the last step (tests and tools read it).
    int last_boosted() const { return _last_boosted; }

    void _physics_process(double delta) override;

private:
    int _last_boosted = 0;
};
