/*
 * Answers overlap queries for a trigger volume by mapping the physics objects it overlaps back to
 * scene nodes.
 */
#include "engine/physics/area_3d.h"

Area3D::Area3D(std::string name) : CollisionObject3D(std::move(name), PhysicsObject::Kind::AREA) {}

std::vector<Node*> Area3D::get_overlapping_bodies() const {
    std::vector<Node*> out;
    // Objects without a node are left out.
    for (PhysicsObject* o : _object->get_overlapping())
        if (CollisionObject3D* node = from_physics(o)) out.push_back(node);
    return out;
}

bool Area3D::overlaps_body(const Node* body) const {
    for (PhysicsObject* o : _object->get_overlapping())
        if (from_physics(o) == body) return true;
    return false;
}
