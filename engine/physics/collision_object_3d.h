#pragma once
// Base of the physical node types: a Node3D that owns a PhysicsObject, takes its shapes from its
// CollisionShape3D children and joins its world's physics space while it is in the tree. Hiding
// the node leaves the collider active. Subclasses overriding _transform_changed must call this
// class's version, or the collider stops following the node.
#include "engine/physics/physics_object.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>

class PhysicsSpace;
class WorldPhysics;

class CollisionObject3D : public Node3D {
public:
    ~CollisionObject3D() override;

    PhysicsObject* get_physics_object() const { return _object.get(); }
    // The node behind a physics object (null for objects without one).
    static CollisionObject3D* from_physics(const PhysicsObject* object);
    // The space it is in; null outside a tree.
    PhysicsSpace* get_space() const;

    void set_collision_layer(uint32_t layer) { _object->set_collision_layer(layer); }
    uint32_t get_collision_layer() const { return _object->get_collision_layer(); }
    void set_collision_mask(uint32_t mask) { _object->set_collision_mask(mask); }
    uint32_t get_collision_mask() const { return _object->get_collision_mask(); }
    // Layer numbers count from 1 to 32; others are ignored (false).
    void set_collision_layer_value(int layer_number, bool value);
    bool get_collision_layer_value(int layer_number) const;
    void set_collision_mask_value(int layer_number, bool value);
    bool get_collision_mask_value(int layer_number) const;

    // A CollisionShape3D child changed (shape, disabled, place); applied before the next step.
    void shapes_changed();

protected:
    CollisionObject3D(std::string name, PhysicsObject::Kind kind);

    void _transform_changed() override;
    // Events of the last step, delivered before the physics callbacks.
    virtual void _physics_body_entered(CollisionObject3D*) {}
    virtual void _physics_body_exited(CollisionObject3D*) {}
    // Moves the node to where physics put the body.
    void _sync_from_physics();
    // The node's global transform before and after the last step (equal after a jump by code).
    Transform3D _step_from;
    Transform3D _step_to;

    std::unique_ptr<PhysicsObject> _object;

private:
    friend class WorldPhysics;

    void _on_tree_entered();
    void _on_tree_exiting();
    void _rebuild_shapes();

    WorldPhysics* _physics = nullptr;
    bool _syncing = false;
    bool _was_sleeping = false;
};
