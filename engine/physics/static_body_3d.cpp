/*
 * Passes the name and physics kind to PhysicsBody3D, STATIC unless a subclass chooses.
 */
#include "engine/physics/static_body_3d.h"

StaticBody3D::StaticBody3D(std::string name) : StaticBody3D(std::move(name), PhysicsObject::Kind::STATIC) {}

StaticBody3D::StaticBody3D(std::string name, PhysicsObject::Kind kind) : PhysicsBody3D(std::move(name), kind) {}
