#pragma once
// A collision node that is a body (not an area): surface values and collision exceptions.
#include "engine/physics/collision_object_3d.h"

#include <vector>

class PhysicsBody3D : public CollisionObject3D {
public:
    // Pairs use the smaller friction and the sum of the two bounces (at most 1).
    void set_friction(double friction) { _object->set_friction(friction); }
    double get_friction() const { return _object->get_friction(); }
    void set_bounce(double bounce) { _object->set_bounce(bounce); }
    double get_bounce() const { return _object->get_bounce(); }

    // The two bodies pass through each other until the exception is removed; it holds in both
    // directions and outlasts leaving and re-entering the tree.
    void add_collision_exception_with(CollisionObject3D* body);
    void remove_collision_exception_with(CollisionObject3D* body);
    std::vector<CollisionObject3D*> get_collision_exceptions() const;

protected:
    using CollisionObject3D::CollisionObject3D;
};
