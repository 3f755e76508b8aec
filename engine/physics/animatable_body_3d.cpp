/*
 * Constructs a static body whose physics object is of kinematic kind.
 */
#include "engine/physics/animatable_body_3d.h"

AnimatableBody3D::AnimatableBody3D(std::string name) : StaticBody3D(std::move(name), PhysicsObject::Kind::KINEMATIC) {}
