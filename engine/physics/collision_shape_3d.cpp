/*
 * Reports changes of shape, disabled flag, local placement and tree membership to the direct
 * parent, which then gathers its shapes again; a parent of another type is ignored.
 */
#include "engine/physics/collision_shape_3d.h"

#include "engine/physics/collision_object_3d.h"

CollisionShape3D::CollisionShape3D(std::string name) : Node3D(std::move(name)) {
    set_notify_transform(true);
    tree_entered.connect(this, [this] { _tell_parent(); });
    tree_exiting.connect(this, [this] { _tell_parent(); });
}

void CollisionShape3D::set_shape(std::shared_ptr<Shape3D> shape) {
    if (shape == _shape) return;
    _shape = std::move(shape);
    _tell_parent();
}

void CollisionShape3D::set_disabled(bool on) {
    if (on == _disabled) return;
    _disabled = on;
    _tell_parent();
}

void CollisionShape3D::_transform_changed() {
    // Moves of the body itself change only the global transform; those need nothing.
    if (get_transform() != _told_transform) _tell_parent();
}

void CollisionShape3D::_tell_parent() {
    // Remembers the placement last reported, so that _transform_changed can tell a local move from
    // a move of the parent.
    _told_transform = get_transform();
    if (auto* body = dynamic_cast<CollisionObject3D*>(get_parent())) body->shapes_changed();
}
