/*
 * Keeps the local transform as the source and derives the rest lazily: the global transform, and
 * the Euler angles and scale hidden in the basis. Setters write the local transform and call
 * _local_changed, which marks this node and the Node3D children below it stale; the next global
 * read climbs to the parent and recomputes. Global setters convert back into the parent's frame
 * through set_global_transform. Visibility goes down the same child links, but is announced at
 * once instead of being cached.
 */
#include "engine/scene/node_3d.h"

Node3D::Node3D(std::string name) : Node(std::move(name)) {}

std::unique_ptr<Node> Node3D::_copy_self() const {
    auto c = std::make_unique<Node3D>(get_name());
    _copy_into(*c);
    return c;
}

void Node3D::_copy_into(Node3D& copy) const {
    Node::_copy_into(copy);
    copy._local = _local;
    copy._rotation = _rotation;
    copy._scale = _scale;
    copy._rotation_scale_valid = _rotation_scale_valid;
    // The copy gets its own place in a tree, so the cached global transform is not taken over and
    // is computed on the first read.
    copy._global_dirty = true;
    copy._visible = _visible;
    copy._top_level = _top_level;
    copy._notify_transform = _notify_transform;
}

Node3D* Node3D::get_parent_node_3d() const {
    Node* p = get_parent();
    return p ? p->as_node_3d() : nullptr;
}

// --- Local transform

void Node3D::_local_changed() { _propagate_dirty(); }

// Splits the basis by dividing each basis vector by its scale and reading the angles from what is
// left. With scale (2, 1, 1) only the first vector is halved. A scale within 1e-12 of zero is not
// divided by.
void Node3D::_refresh_cache() const {
    if (_rotation_scale_valid) return;
    const Basis& b = _local.basis;
    _scale = basis_get_scale(b);
    Basis r = b;
    for (int i = 0; i < 3; ++i)
        if (std::abs(_scale[i]) > 1e-12) r[i] = b[i] / _scale[i];
    _rotation = basis_get_euler(basis_orthonormalized(r));
    _rotation_scale_valid = true;
}

void Node3D::set_transform(const Transform3D& t) {
    _local = t;
    _rotation_scale_valid = false;
    _local_changed();
}

void Node3D::set_position(const Vec3& p) {
    _local.origin = p;
    _local_changed();
}

Vec3 Node3D::get_rotation() const {
    _refresh_cache();
    return _rotation;
}

void Node3D::set_rotation(const Vec3& euler) {
    // Brings _scale up to date before the basis is rebuilt from it; otherwise a scale that came in
    // through set_transform would be lost.
    _refresh_cache();
    _rotation = euler;
    _local.basis = basis_from_euler(euler) * basis_from_scale(_scale);
    _local_changed();
}

Vec3 Node3D::get_rotation_degrees() const {
    Vec3 r = get_rotation();
    return Vec3(rad_to_deg(r.x), rad_to_deg(r.y), rad_to_deg(r.z));
}

void Node3D::set_rotation_degrees(const Vec3& d) { set_rotation(Vec3(deg_to_rad(d.x), deg_to_rad(d.y), deg_to_rad(d.z))); }

Vec3 Node3D::get_scale() const {
    _refresh_cache();
    return _scale;
}

// Rebuilds from the cached rotation, which stays valid. A zero scale leaves no orientation in the
// basis, yet a later set_scale with ones restores it from _rotation.
void Node3D::set_scale(const Vec3& s) {
    _refresh_cache();
    _scale = s;
    _local.basis = basis_from_euler(_rotation) * basis_from_scale(s);
    _local_changed();
}

void Node3D::set_basis(const Basis& b) {
    _local.basis = b;
    _rotation_scale_valid = false;
    _local_changed();
}

void Node3D::set_quaternion(const Quat& q) {
    _refresh_cache();
    _local.basis = basis_from_quat(glm::normalize(q)) * basis_from_scale(_scale);
    // The scale still fits, but the Euler angles no longer match the new basis and must be derived
    // again on the next read.
    _rotation_scale_valid = false;
    _local_changed();
}

// The basis includes the scale, so with scale 2 an offset of 1 moves the node 2 units in the
// parent's space.
void Node3D::translate(const Vec3& offset) { set_position(_local.origin + _local.basis * offset); }

void Node3D::global_translate(const Vec3& offset) {
    Transform3D g = get_global_transform();
    g.origin += offset;
    set_global_transform(g);
}

void Node3D::rotate(const Vec3& axis, double angle) {
    // Multiplying from the left turns about the parent's axes, from the right (as in
    // rotate_object_local) about the node's own. The origin stays untouched either way.
    _local.basis = basis_from_axis_angle(axis, angle) * _local.basis;
    _rotation_scale_valid = false;
    _local_changed();
}

void Node3D::rotate_object_local(const Vec3& axis, double angle) {
    _local.basis = _local.basis * basis_from_axis_angle(axis, angle);
    _rotation_scale_valid = false;
    _local_changed();
}

// --- Global transform

void Node3D::_propagate_dirty() {
    // A dirty node's descendants are dirty too, so an already dirty node needs no walk.
    bool was_dirty = _global_dirty;
    _global_dirty = true;
    if (!was_dirty) {
        for (int i = 0, n = get_child_count(); i < n; ++i) {
            Node3D* c = get_child(i)->as_node_3d();
            if (c && !c->_top_level) c->_propagate_dirty();
        }
    }
    // Comes after the marking, so a handler that reads the global transform gets the new one.
    if (_notify_transform && is_inside_tree()) _transform_changed();
}

const Transform3D& Node3D::get_global_transform() const {
    if (_global_dirty) {
        Node3D* p = _top_level ? nullptr : get_parent_node_3d();
        // Reading the parent cleans it first, so a clean node that follows its parent has a clean
        // parent. The early stop in _propagate_dirty depends on this.
        _global = p ? p->get_global_transform() * _local : _local;
        _global_dirty = false;
    }
    return _global;
}

void Node3D::set_global_transform(const Transform3D& t) {
    Node3D* p = _top_level ? nullptr : get_parent_node_3d();
    _local = p ? p->get_global_transform().affine_inverse() * t : t;
    _rotation_scale_valid = false;
    _local_changed();
    // Keep exactly what was asked for, rather than parent × local with its rounding.
    if (_global_dirty && (!p || !p->_global_dirty)) {
        // A _transform_changed handler may have refreshed the value already or made the parent
        // stale again; in both cases the cache is left alone.
        _global = t;
        _global_dirty = false;
    }
}

void Node3D::set_global_position(const Vec3& p) {
    Transform3D g = get_global_transform();
    g.origin = p;
    set_global_transform(g);
}

Vec3 Node3D::get_global_rotation() const {
    const Basis& b = get_global_transform().basis;
    Vec3 s = basis_get_scale(b);
    Basis r = b;
    for (int i = 0; i < 3; ++i)
        if (std::abs(s[i]) > 1e-12) r[i] = b[i] / s[i];
    return basis_get_euler(basis_orthonormalized(r));
}

void Node3D::set_global_rotation(const Vec3& euler) {
    Transform3D g = get_global_transform();
    Vec3 s = basis_get_scale(g.basis);
    g.basis = basis_from_euler(euler) * basis_from_scale(s);
    set_global_transform(g);
}

void Node3D::set_global_basis(const Basis& b) {
    Transform3D g = get_global_transform();
    g.basis = b;
    set_global_transform(g);
}

void Node3D::look_at(const Vec3& target, const Vec3& up) {
    Transform3D g = get_global_transform();
    Vec3 dir = target - g.origin;
    if (length_squared(dir) < 1e-18) return;
    // Absolute values drop mirroring: a scale read as (-1, 1, 1) goes on as (1, 1, 1).
    Vec3 s = glm::abs(basis_get_scale(g.basis));
    g.basis = basis_looking_at(dir, up) * basis_from_scale(s);
    set_global_transform(g);
}

void Node3D::look_at_from_position(const Vec3& position, const Vec3& target, const Vec3& up) {
    // The position goes first because look_at measures the direction from the current global
    // origin.
    set_global_position(position);
    look_at(target, up);
}

Vec3 Node3D::to_local(const Vec3& global_point) const { return get_global_transform().xform_inv(global_point); }

Vec3 Node3D::to_global(const Vec3& local_point) const { return get_global_transform().xform(local_point); }

void Node3D::set_as_top_level(bool on) {
    if (_top_level == on) return;
    // The node stays where it is on screen.
    Transform3D g = get_global_transform();
    _top_level = on;
    // With the flag switched, this solves the local transform against the new reference: the world
    // when on, the parent when off.
    set_global_transform(g);
}

// --- Visibility

void Node3D::set_visible(bool on) {
    if (_visible == on) return;
    _visible = on;
    _propagate_visibility();
}

void Node3D::_propagate_visibility() {
    _visibility_changed();
    visibility_changed.emit();
    for (int i = 0, n = get_child_count(); i < n; ++i) {
        Node* child = get_child(i);
        if (!child) continue;
        Node3D* c = child->as_node_3d();
        // A hidden child is skipped with its subtree: it was not visible before and is not now.
        if (c && c->_visible) c->_propagate_visibility();
    }
}

bool Node3D::is_visible_in_tree() const {
    for (const Node3D* n = this; n; n = n->get_parent_node_3d())
        if (!n->_visible) return false;
    return true;
}
