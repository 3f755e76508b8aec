/*
 * Casts a ray from the node's global origin to a target given in its local space and keeps the
 * collider, point and normal. The node registers with its world's physics on entering the tree and
 * unregisters before it exits. _cast, which on-demand nodes skip, and force_raycast_update both
 * lead to _cast_now, which refills one reused query.
 */
#include "engine/physics/ray_cast_3d.h"

#include "engine/physics/world_physics.h"

RayCast3D::RayCast3D(std::string name) : Node3D(std::move(name)) {
    tree_entered.connect(this, [this] {
        if (World3D* world = get_world_3d()) WorldPhysics::get(world, get_tree())._add_ray_cast(this);
    });
    tree_exiting.connect(this, [this] {
        if (WorldPhysics* physics = WorldPhysics::of(get_world_3d())) physics->_remove_ray_cast(this);
    });
}

// Layers count from 1: n = 3 changes bit value 4. Others are ignored, as a shift by 32 or more is
// undefined.
void RayCast3D::set_collision_mask_value(int n, bool value) {
    if (n < 1 || n > 32) return;
    uint32_t bit = 1u << (n - 1);
    _mask = value ? _mask | bit : _mask & ~bit;
}

bool RayCast3D::get_collision_mask_value(int n) const { return n >= 1 && n <= 32 && (_mask >> (n - 1)) & 1u; }

void RayCast3D::add_exception(const CollisionObject3D* node) {
    if (!node) return;
    for (auto& e : _exceptions)
        if (e.get() == node) return;
    _exceptions.emplace_back(node);
}

void RayCast3D::remove_exception(const CollisionObject3D* node) {
    // Also sweeps out entries whose node is gone.
    std::erase_if(_exceptions, [node](const NodeRef<const CollisionObject3D>& e) { return !e || e.get() == node; });
}

void RayCast3D::force_raycast_update() {
    if (WorldPhysics* physics = is_inside_tree() ? WorldPhysics::of(get_world_3d()) : nullptr) {
        _cast_now(*physics);
    } else {
        // Only the collider is cleared; point and normal keep their last values.
        _collider.reset();
    }
}

void RayCast3D::_cast() {
    if (_on_demand) return;
    if (WorldPhysics* physics = WorldPhysics::of(get_world_3d())) _cast_now(*physics);
}

void RayCast3D::_cast_now(WorldPhysics& physics) {
    physics.update_shapes();
    _query.exclude.clear();
    for (auto& e : _exceptions)
        if (const CollisionObject3D* node = e.get()) _query.exclude.push_back(node->get_physics_object());
    if (_exclude_parent)
        if (auto* parent = dynamic_cast<const CollisionObject3D*>(get_parent()))
            _query.exclude.push_back(parent->get_physics_object());
    const Transform3D& t = get_global_transform();
    _query.from = t.origin;
    // The full transform applies, so the ray turns and scales with the node.
    _query.to = t.xform(_target);
    _query.collision_mask = _mask;
    _query.collide_with_areas = _with_areas;
    _query.collide_with_bodies = _with_bodies;
    const PhysicsRayHit hit = physics.space().intersect_ray(_query);
    _collider = CollisionObject3D::from_physics(hit.collider);
    _point = hit.position;
    _normal = hit.normal;
}
