#pragma once
// A ray from the node's origin to `target_position` (in the node's space), cast at every physics
// step before the physics callbacks, or on demand with force_raycast_update.
#include "engine/physics/collision_object_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"

#include <string>
#include <vector>

class RayCast3D : public Node3D {
public:
    explicit RayCast3D(std::string name = "RayCast3D");

    // A disabled ray keeps no result.
    void set_enabled(bool on) {
        _enabled = on;
        if (!on) _collider.reset();
    }
    bool is_enabled() const { return _enabled; }
    void set_target_position(const Vec3& p) { _target = p; }
    Vec3 get_target_position() const { return _target; }
    void set_collision_mask(uint32_t mask) { _mask = mask; }
    uint32_t get_collision_mask() const { return _mask; }
    void set_collision_mask_value(int layer_number, bool value);
    bool get_collision_mask_value(int layer_number) const;
    // A collision node parent is skipped while this is on.
    void set_exclude_parent_body(bool on) { _exclude_parent = on; }
    bool get_exclude_parent_body() const { return _exclude_parent; }
    void set_collide_with_areas(bool on) { _with_areas = on; }
    bool is_collide_with_areas_enabled() const { return _with_areas; }
    void set_collide_with_bodies(bool on) { _with_bodies = on; }
    bool is_collide_with_bodies_enabled() const { return _with_bodies; }

    void add_exception(const CollisionObject3D* node);
    void remove_exception(const CollisionObject3D* node);
    void clear_exceptions() { _exceptions.clear(); }

    // An on-demand ray is skipped by the physics step and cast only by force_raycast_update: for
    // an owner that moves the ray first and would throw the step's cast away.
    void set_cast_on_demand(bool on) { _on_demand = on; }
    bool is_cast_on_demand() const { return _on_demand; }

    // Casts now, against the space as it stands.
    void force_raycast_update();
    bool is_colliding() const { return _collider.get() != nullptr; }
    // Null when nothing was hit or the collider has been freed since.
    CollisionObject3D* get_collider() const { return _collider.get(); }
    Vec3 get_collision_point() const { return _point; }
    Vec3 get_collision_normal() const { return _normal; }

private:
    friend class WorldPhysics;
    void _cast();
    void _cast_now(WorldPhysics& physics);

    Vec3 _target{0.0, -1.0, 0.0};
    uint32_t _mask = 1;
    bool _enabled = true;
    bool _exclude_parent = true;
    bool _with_areas = false;
    bool _with_bodies = true;
    bool _on_demand = false;
    std::vector<NodeRef<const CollisionObject3D>> _exceptions;
    // Kept between casts so its exclusion list is refilled in place, not allocated each cast.
    PhysicsRayQuery _query;
    NodeRef<CollisionObject3D> _collider;
    Vec3 _point{0.0};
    Vec3 _normal{0.0};
};
