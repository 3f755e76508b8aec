#pragma once
// A node with a place in 3D space. The local transform is relative to the nearest parent that is
// a Node3D and is the direct parent; under a plain Node (or as top level) the local transform is
// the global one. The basis is rotation × scale; rotation is Euler (Z, then X, then Y, as
// basis_from_euler). The global transform is cached and recomputed only after a change above.
#include "engine/core/math.h"
#include "engine/scene/node.h"

class Node3D : public Node {
public:
    explicit Node3D(std::string name = "Node3D");

    Signal<> visibility_changed;

    Node3D* as_node_3d() override { return this; }
    // The parent if it is a Node3D, else null.
    Node3D* get_parent_node_3d() const;

    // --- Local transform
    const Transform3D& get_transform() const { return _local; }
    void set_transform(const Transform3D& t);
    Vec3 get_position() const { return _local.origin; }
    void set_position(const Vec3& p);
    Vec3 get_rotation() const;
    void set_rotation(const Vec3& euler);
    Vec3 get_rotation_degrees() const;
    void set_rotation_degrees(const Vec3& degrees);
    Vec3 get_scale() const;
    void set_scale(const Vec3& s);
    const Basis& get_basis() const { return _local.basis; }
    void set_basis(const Basis& b);
    Quat get_quaternion() const { return quat_from_basis(_local.basis); }
    void set_quaternion(const Quat& q);

    void translate(const Vec3& offset);  // along the local axes
    void global_translate(const Vec3& offset);
    void rotate(const Vec3& axis, double angle);  // about a parent-space axis
    void rotate_object_local(const Vec3& axis, double angle);
    void rotate_x(double angle) { rotate(Vec3(1, 0, 0), angle); }
    void rotate_y(double angle) { rotate(Vec3(0, 1, 0), angle); }
    void rotate_z(double angle) { rotate(Vec3(0, 0, 1), angle); }

    // --- Global transform
    const Transform3D& get_global_transform() const;
    void set_global_transform(const Transform3D& t);
    Vec3 get_global_position() const { return get_global_transform().origin; }
    void set_global_position(const Vec3& p);
    Vec3 get_global_rotation() const;
    void set_global_rotation(const Vec3& euler);
    const Basis& get_global_basis() const { return get_global_transform().basis; }
    void set_global_basis(const Basis& b);
    // Turns -Z towards `target` (global), keeping position and scale. Does nothing when the
    // target is the node's own position.
    void look_at(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));
    void look_at_from_position(const Vec3& position, const Vec3& target, const Vec3& up = Vec3(0, 1, 0));
    Vec3 to_local(const Vec3& global_point) const;
    Vec3 to_global(const Vec3& local_point) const;
    // Top level: ignores the parent's transform (the local transform is global).
    void set_as_top_level(bool on);
    bool is_set_as_top_level() const { return _top_level; }

    // --- Visibility
    void set_visible(bool on);
    bool is_visible() const { return _visible; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible, and so is every Node3D parent up the chain.
    bool is_visible_in_tree() const;

    // --- Change notification
    // When on, _transform_changed runs right away when the node's own transform is set, and
    // when an ancestor's change makes its global transform stale (at least once between two
    // reads of it). Only inside a tree. Physics bodies use it to follow moves made by game code.
    void set_notify_transform(bool on) { _notify_transform = on; }
    bool is_transform_notification_enabled() const { return _notify_transform; }

protected:
    std::unique_ptr<Node> _copy_self() const override;
    // Node's settings plus transform, visibility, top level and the notification switch.
    void _copy_into(Node3D& copy) const;
    virtual void _transform_changed() {}
    virtual void _visibility_changed() {}

private:
    friend class Node;
    void _local_changed();
    void _propagate_dirty();
    void _propagate_visibility();
    void _refresh_cache() const;

    Transform3D _local;
    mutable Transform3D _global;
    // Euler angles and scale as last set, so a read gives back what was written.
    mutable Vec3 _rotation{0.0};
    mutable Vec3 _scale{1.0};
    mutable bool _rotation_scale_valid = true;
    mutable bool _global_dirty = true;
    bool _visible = true;
    bool _top_level = false;
    bool _notify_transform = false;
};
