/*
 * Translates collision exceptions between nodes into exceptions between their physics objects,
 * which hold the lists, and back into nodes when read.
 */
#include "engine/physics/physics_body_3d.h"

void PhysicsBody3D::add_collision_exception_with(CollisionObject3D* body) {
    if (body && body != this) _object->add_exception(body->get_physics_object());
}

void PhysicsBody3D::remove_collision_exception_with(CollisionObject3D* body) {
    if (body) _object->remove_exception(body->get_physics_object());
}

// Objects without a node are left out, so the result can be shorter than the stored list.
std::vector<CollisionObject3D*> PhysicsBody3D::get_collision_exceptions() const {
    std::vector<CollisionObject3D*> out;
    for (PhysicsObject* o : _object->get_exceptions())
        if (CollisionObject3D* node = from_physics(o)) out.push_back(node);
    return out;
}
