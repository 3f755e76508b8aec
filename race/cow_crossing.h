#pragma once
// A road-crossing hazard: an animal or a machine that walks back and forth across the track at one
// spot. The walking figure is the child "Figur"; the autopilots steer round its position.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"
#include "vehicle/autopilot_queries.h"

#include <string>

class CowCrossing : public Node3D, public CrossingQueries {
public:
    explicit CowCrossing(std::string name = "CowCrossing");

    // The walking figure (created with the crossing).
    Node3D* figure() const { return _figure; }

    // World position of the walking figure, on the ground at the model's origin. Inline so that the
    // autopilots can ask it without linking the race mode.
    Vec3 cow_position() const override { return _figure ? _figure->get_global_position() : get_global_position(); }
    Vec3 crossing_spot() const override { return get_global_position(); }

private:
    Node3D* _figure = nullptr;
};
