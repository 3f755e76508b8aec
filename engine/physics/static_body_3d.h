#pragma once
// A body that never moves under physics. Moving the node makes it jump, without pushing.
#include "engine/physics/physics_body_3d.h"

#include <string>

class StaticBody3D : public PhysicsBody3D {
public:
    explicit StaticBody3D(std::string name = "StaticBody3D");

protected:
    StaticBody3D(std::string name, PhysicsObject::Kind kind);
};
