/*
 * Turns the contact monitoring and freeze settings into calls on the inherited `_object`. The
 * setters store their value and then call an _apply method that reads both related fields, so the
 * order of setting does not matter.
 */
#include "engine/physics/rigid_body_3d.h"

RigidBody3D::RigidBody3D(std::string name) : PhysicsBody3D(std::move(name), PhysicsObject::Kind::RIGID) {}

void RigidBody3D::set_contact_monitor(bool on) {
    _contact_monitor = on;
    _apply_reporting();
}

void RigidBody3D::set_max_contacts_reported(int count) {
    _max_contacts = std::max(0, count);
    _apply_reporting();
}

// Needs both settings: with monitoring on and the default maximum of 0, nothing is reported.
void RigidBody3D::_apply_reporting() { _object->set_max_contacts_reported(_contact_monitor ? _max_contacts : 0); }

std::vector<Node*> RigidBody3D::get_colliding_bodies() const {
    std::vector<Node*> out;
    for (PhysicsObject* o : _object->get_touching())
        if (CollisionObject3D* node = from_physics(o)) out.push_back(node);
    return out;
}

void RigidBody3D::set_freeze_enabled(bool on) {
    if (on == _freeze) return;
    _freeze = on;
    _apply_freeze();
}

void RigidBody3D::set_freeze_mode(FreezeMode mode) {
    if (mode == _freeze_mode) return;
    _freeze_mode = mode;
    _apply_freeze();
}

void RigidBody3D::_apply_freeze() {
    using Kind = PhysicsObject::Kind;
    // The mode counts only while frozen; changing it on a free body leaves the kind RIGID.
    _object->set_kind(!_freeze ? Kind::RIGID : _freeze_mode == FREEZE_MODE_KINEMATIC ? Kind::KINEMATIC : Kind::STATIC);
    // Unfrozen, the body starts from where the node stands now.
    if (!_freeze && is_inside_tree()) _object->teleport(get_global_transform());
}
