#pragma once
// A body moved by code (platforms, doors, rotating hazards): each move is travelled during the
// next physics step, pushing rigid bodies in the way. Its velocity is the one of its last move.
#include "engine/physics/static_body_3d.h"

#include <string>

class AnimatableBody3D : public StaticBody3D {
public:
    explicit AnimatableBody3D(std::string name = "AnimatableBody3D");

    Vec3 get_linear_velocity() const { return _object->get_linear_velocity(); }
    Vec3 get_angular_velocity() const { return _object->get_angular_velocity(); }
};
