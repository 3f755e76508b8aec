#pragma once
// A body moved by physics: gravity, contacts, forces. Its node follows the body after every step;
// writing the node's transform (or the velocities) puts the body there at once.
#include "engine/physics/physics_body_3d.h"
#include "engine/core/signal.h"

#include <string>
#include <vector>

class RigidBody3D : public PhysicsBody3D {
public:
    enum FreezeMode {
        FREEZE_MODE_STATIC,     // a frozen body stands like a static one; moving it makes it jump
        FREEZE_MODE_KINEMATIC,  // a frozen body travels where the node is moved, pushing others
    };

    explicit RigidBody3D(std::string name = "RigidBody3D");

    // With contact monitoring on: a body started touching this one, or stopped.
    Signal<Node*> body_entered;
    Signal<Node*> body_exited;

    void set_mass(double mass) { _object->set_mass(mass); }
    double get_mass() const { return _object->get_mass(); }
    void set_gravity_scale(double scale) { _object->set_gravity_scale(scale); }
    double get_gravity_scale() const { return _object->get_gravity_scale(); }
    // Fractions of the velocity lost per second.
    void set_linear_damp(double damp) { _object->set_linear_damp(damp); }
    double get_linear_damp() const { return _object->get_linear_damp(); }
    void set_angular_damp(double damp) { _object->set_angular_damp(damp); }
    double get_angular_damp() const { return _object->get_angular_damp(); }
    // Continuous collision detection for small fast bodies.
    void set_use_continuous_collision_detection(bool on) { _object->set_continuous_cd(on); }
    bool is_using_continuous_collision_detection() const { return _object->is_continuous_cd(); }
    void set_can_sleep(bool on) { _object->set_can_sleep(on); }
    bool is_able_to_sleep() const { return _object->can_sleep(); }
    bool is_sleeping() const { return _object->is_sleeping(); }

    // Contacts are reported while monitoring is on, at most max_contacts_reported of them.
    void set_contact_monitor(bool on);
    bool is_contact_monitor_enabled() const { return _contact_monitor; }
    void set_max_contacts_reported(int count);
    int get_max_contacts_reported() const { return _max_contacts; }
    int get_contact_count() const { return int(_object->get_contacts().size()); }
    const std::vector<PhysicsContact>& get_contacts() const { return _object->get_contacts(); }
    // The bodies touching it after the last step (only with contact monitoring).
    std::vector<Node*> get_colliding_bodies() const;

    // For drawing between steps: `fraction` 0 is the pose before the last step, 1 the pose after
    // it (the tree's get_physics_interpolation_fraction). A jump made by code is not smoothed.
    Transform3D get_interpolated_global_transform(double fraction) const {
        return _step_from.interpolate_with(_step_to, clampd(fraction, 0.0, 1.0));
    }

    void set_freeze_enabled(bool on);
    bool is_freeze_enabled() const { return _freeze; }
    void set_freeze_mode(FreezeMode mode);
    FreezeMode get_freeze_mode() const { return _freeze_mode; }

    Vec3 get_linear_velocity() const { return _object->get_linear_velocity(); }
    void set_linear_velocity(const Vec3& v) { _object->set_linear_velocity(v); }
    Vec3 get_angular_velocity() const { return _object->get_angular_velocity(); }
    void set_angular_velocity(const Vec3& v) { _object->set_angular_velocity(v); }
    // Forces and torques act during the next step; impulses change the velocity now. Positions
    // are offsets from the body's origin in world axes.
    void apply_central_force(const Vec3& force) { _object->apply_central_force(force); }
    void apply_force(const Vec3& force, const Vec3& position = Vec3(0.0)) { _object->apply_force(force, position); }
    void apply_torque(const Vec3& torque) { _object->apply_torque(torque); }
    void apply_central_impulse(const Vec3& impulse) { _object->apply_central_impulse(impulse); }
    void apply_impulse(const Vec3& impulse, const Vec3& position = Vec3(0.0)) { _object->apply_impulse(impulse, position); }
    void apply_torque_impulse(const Vec3& impulse) { _object->apply_torque_impulse(impulse); }

protected:
    void _physics_body_entered(CollisionObject3D* other) override { body_entered.emit(other); }
    void _physics_body_exited(CollisionObject3D* other) override { body_exited.emit(other); }

private:
    void _apply_reporting();
    void _apply_freeze();

    bool _contact_monitor = false;
    int _max_contacts = 0;
    bool _freeze = false;
    FreezeMode _freeze_mode = FREEZE_MODE_STATIC;
};
